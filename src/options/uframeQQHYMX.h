#pragma once

#include "Base_ListFrame.h"
#include "TAction.h"
#include "TFrameFactoryRegistry.h"
#include "TListReport.h"

#include <QString>

class QSplitter;
class TADODataSet;
class TColumnChooser;
class TDataSource;

// The six values the summary service takes, built from the window's filter document: the
// account sets, the period as "yyyyMMdd" and the condition fragments of contract number,
// counterparties and option types, their values quoted.
struct TQQHYMXSummaryParams
{
    QString ZTBH;
    QString StartDate;
    QString EndDate;
    QString HYBH;
    QString Jydsf;
    QString Qqlx;

    static TQQHYMXSummaryParams FromFilter(const QString &filterDocument);
    // The parameter document of CWQQ_QQHYMX_MXHZ.
    QString Document() const;
};

// The option contract details: a summary per valuation date, account set, counterparty and
// contract above, the details of the summary row under the cursor below. Read-only; every
// refresh reloads the summary through the window's filters.
class TframeQQHYMX : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(TAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(TAction *acPrint READ acPrint CONSTANT)
public:
    TframeQQHYMX(QWidget *owner, TFilterRequest request);

    QSplitter *Splitter1;
    TDBGridEh *dbgrdMX;
    TColumnChooser *DetailColumnChooser;
    TADODataSet *adsMXHZ;
    TADODataSet *adsMX;
    TDataSource *dsMX;
    TAction *actExport;
    TAction *actPrint;

    TAction *acExcel() const { return actExport; }
    TAction *acPrint() const { return actPrint; }

    void RefreshData(const QVariant &nodeId) override;
    void acFindExecute(TAction *sender) override;
    void LoadSummary();
    void LoadDetail();

    void adsMXHZAfterScroll(TADODataSet *dataSet);
    void dbgrdMXTitleBtnClick(int colIndex, TColumnEh *column);
    void dbgrdMXGetCellParams(TColumnEh *column, QFont &font, QColor &background, QColor &textColor,
                              TGridDrawState state);
    void actExportExecute(TAction *sender);
    void actPrintExecute(TAction *sender);

private:
    void buildDetailGrid();
    // The grid's own marking of a clicked title: down first, then up and down in turn; the
    // other titles lose theirs.
    void markSortedTitle(TColumnEh *column);

    TFilterRequest FRequest;
    TListReport FReport;
    // Each load takes a ticket; a load that finds a newer ticket when its service answers was
    // overtaken (a reload while it waited) and drops its answer.
    int FSummaryTicket = 0;
    int FDetailTicket = 0;
};

TBaseListFrame *CreateQQHYMXList(QWidget *parent, int categoryId, const TFilterRequest &request);
