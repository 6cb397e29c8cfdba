#pragma once

#include "Base_ListFrame.h"
#include "TAction.h"
#include "TFrameFactoryRegistry.h"
#include "TListReport.h"
#include "TRecordImport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TADODataSet;
class TLegendPanel;

// What the valuation-change and the settlement flow lists share: both list the flows of
// CWQQ_GZLS_List for their business kind, delete through CWQQ_GZLS_Del, hand the record
// actions to their dialog's entry functions (or, for ticked records, verify them at once),
// show the verification legend and export and print their grid. A list gives its
// designed grid, its texts and its entry functions, and sets its code columns up.
class TFlowListFrame : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(TAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(TAction *acPrint READ acPrint CONSTANT)
    Q_PROPERTY(TAction *acImport READ acImport CONSTANT)
public:
    // The dialog's entry functions.
    struct TFlowEntries
    {
        bool (*New)(const QString &accountSet, QVariant &key);
        bool (*Edit)(const QVariant &key);
        bool (*View)(const QVariant &key);
        bool (*Verify)(const QVariant &key);
        bool (*UnVerify)(const QVariant &key);
    };

    struct TFlowKind
    {
        QString Ywlx;           // business kind of the list service: "GZ", "JS"
        QString ListCaption;    // caption of a failed load
        QString DeleteQuestion;
        QStringList DeleteNames; // the fields that name the record under the question
        QString DeleteCaption;  // caption of a failed delete
        QStringList MoneyFields;
        QString ReportTitle;    // title of the export and the print
        TFlowEntries Entries;
        QString Noun;           // the records in the bulk verification's question
        QString VerifyService;
        QString UnVerifyService;
        // The import from a file the export wrote: the add service, the dialog's record
        // fields and, per import, the dialog's filling of a row; none without an add service.
        QString ImportService = {};
        QStringList ImportFields = {};
        std::function<TRecordImport::TRowDocument()> ImportRows = {};
    };

    TADODataSet *AdoQhfy;
    TLegendPanel *PanelSM;
    TAction *actExcel;
    TAction *actPrint;
    TAction *actImport = nullptr; // only in lists that import
    QAction *NacImport = nullptr;

    TAction *acExcel() const { return actExcel; }
    TAction *acImport() const { return actImport; }
    TAction *acPrint() const { return actPrint; }

    // The business window's filter request, which every load, new record and export asks.
    void SetFilterRequest(TFilterRequest request) { FRequest = std::move(request); }

    void RefreshList();
    bool AddNode(QVariant &key);
    bool EditNode(const QVariant &key);
    bool DelNode(const QVariant &key);
    bool OpenNode(const QVariant &key);
    bool VerifyNode(const QVariant &key);
    bool UnVerifyNode(const QVariant &key);
    void actExcelExecute(TAction *sender);
    void actPrintExecute(TAction *sender);
    void actImportExecute(TAction *sender);

protected:
    // Runs the shared configuration steps; the list's own constructor then sets its columns.
    TFlowListFrame(QWidget *owner, const TGridDesign &design, TFlowKind kind);

private:
    TFlowKind FKind;
    TFilterRequest FRequest;
    TListReport FReport;
};
