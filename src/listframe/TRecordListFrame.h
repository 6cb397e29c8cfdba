#pragma once

#include "Base_ListFrame.h"
#include "TAction.h"
#include "TBulkVerify.h"
#include "TFrameFactoryRegistry.h"
#include "TListReport.h"
#include "TRecordImport.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class TADODataSet;
class TLegendPanel;

// A list of records that a second operator verifies: the option flows and the fund records.
// Each loads the window's account sets and period through its list service, deletes through
// its delete service after a question naming the record, hands the record actions to its
// dialog's entry functions (ticked records are verified at once), shows the verification
// legend and exports and prints its grid. What differs between them is the list's kind; the
// list unit gives its designed grid and its kind, then sets its code columns up.
class TRecordListFrame : public TBaseListFrame
{
    Q_OBJECT
    Q_PROPERTY(TAction *acExcel READ acExcel CONSTANT)
    Q_PROPERTY(TAction *acPrint READ acPrint CONSTANT)
    Q_PROPERTY(TAction *acImport READ acImport CONSTANT)
public:
    // The dialog's entry functions; each answers whether the list should reload.
    struct TEntries
    {
        std::function<bool(const QString &accountSet, QVariant &key)> New;
        TEditNodeEvent Edit;
        TEditNodeEvent View;
        TEditNodeEvent Verify;
        TEditNodeEvent UnVerify;
    };
    using TDatedEntry = bool (*)(const QVariant &key, const QString &date);
    // The entries of dialogs that open a record on a date, which the list leaves empty, and
    // after whose verification the list always reloads, cancelled or not.
    static TEntries DatedEntries(bool (*add)(const QString &accountSet, QVariant &key), TDatedEntry edit,
                                 TDatedEntry view, TDatedEntry verify, TDatedEntry unVerify);

    // The list service gets ztbh, begindate and enddate of the filter, then ywlx when given.
    struct TListService
    {
        QString Service;
        QString Ywlx;    // business kind in the document: "GZ", "ZJBD"; none when empty
        QString Caption; // of a failed load
    };

    // The delete document names the record by KeyName, then (fund records) the list's
    // verification as Verify, then the version the list shows.
    struct TDeleteService
    {
        QString Service;
        QString KeyName; // "id", "ItemID", "l_bh"
        bool SendsVerify;
        QString Question;
        QStringList NameFields; // the fields that name the record under the question
        QString Caption;        // of a failed delete
    };

    struct TLegend
    {
        int Height;
        QString Name = QStringLiteral("PanelSM");
        QStringList LabelNames = {}; // the five labels' names where the list gives its own
    };

    // How JCSZ_CWQQSFFH turns verification on.
    enum class TVerifyTest { UnlessOff /* any value but 2 */, OnlyWhenOn /* 1 */ };

    // The import from a file the export wrote: the add service, and the dialog that reads the
    // rows, its record fields and its filling of a row, made when the user imports.
    struct TImport
    {
        QString AddService;
        TRecordImport::TKind (*Dialog)(const QString &noun, const QString &addService);
    };

    struct TKind
    {
        QString DataSetName; // the records' data set: "AdoQhfy"
        QString HistoryKind; // ywlx of the history: "GZ", "KCLS"
        TListService List;
        TDeleteService Delete;
        TBulkVerify::TSettings BulkVerify; // its Noun names the records of the import too
        QStringList MoneyFields; // a list gives its design's AmountFields()
        QString MoneyFormat; // "#,##0.00", ",##0.00"
        TLegend Legend;
        TVerifyTest Verifies;
        QString ReportTitle; // of the export and the print
        TEntries Entries;
        std::optional<TImport> Import = std::nullopt;
    };

    TADODataSet *const ListData;
    TLegendPanel *const Legend;
    TAction *actExcel;
    TAction *actPrint;
    TAction *actImport = nullptr; // only in lists that import
    QAction *NacImport = nullptr;

    TAction *acExcel() const { return actExcel; }
    TAction *acImport() const { return actImport; }
    TAction *acPrint() const { return actPrint; }

    // A category's frame factory: a TList in parent, unnamed, asking request for the filter.
    template <class TList> static TBaseListFrame *Create(QWidget *parent, const TFilterRequest &request)
    {
        auto *list = new TList(parent);
        list->setObjectName(QString());
        list->SetFilterRequest(request);
        list->setParent(parent);
        return list;
    }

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
    TRecordListFrame(QWidget *owner, const TGridDesign &design, TKind kind, TFilterRequest request = {});

private:
    void addImport();
    bool verifies() const;

    TKind FKind;
    TFilterRequest FRequest;
    TListReport FReport;
};
