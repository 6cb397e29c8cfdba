/*
 * Runs a record list whose differences from other lists are held in FKind: services, entry
 * functions, captions and legend. The constructor makes the data set, legend and actions and hands
 * the node handlers to the base frame, which calls them back. RefreshList loads rows for the
 * current filter into ListData, the set the grid's data source shows. Adding, editing, viewing and
 * verifying are passed to FKind.Entries, while deleting is done here with a service call. Export,
 * print and import work on the same grid.
 */
#include "TRecordListFrame.h"

#include "TADODataSet.h"
#include "TDataSource.h"
#include "TFilterDocument.h"
#include "TLegendPanel.h"
#include "TPopupMenu.h"
#include "TServiceCall.h"
#include "VerifySetting.h"
#include "Vyfuncs.h"

#include <QAction>
#include <QLabel>

namespace {

constexpr int kNoVerification = 2;
constexpr int kVerification = 1;

TLegendPanel *makeLegend(QWidget *frame, const TRecordListFrame::TLegend &kind)
{
    auto *legend = new TLegendPanel(frame, kind.Height);
    legend->setObjectName(kind.Name);
    const QList<QLabel *> labels{legend->Label31, legend->Label32, legend->Label33, legend->Label34,
                                 legend->Label35};
    // Names go to the labels in the order listed above; with fewer names the remaining labels keep
    // none, and surplus names are ignored.
    for (int i = 0; i < kind.LabelNames.size() && i < labels.size(); ++i)
        labels[i]->setObjectName(kind.LabelNames[i]);
    return legend;
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. Legend
// reads the parameter kind and so has to come before FKind, which moves it away; FReport reads
// FKind.ReportTitle and has to come after it.
TRecordListFrame::TRecordListFrame(QWidget *owner, const TGridDesign &design, TKind kind,
                                   TFilterRequest request)
    : TBaseListFrame(owner, design), ListData(new TADODataSet(this)), Legend(makeLegend(this, kind.Legend)),
      FKind(std::move(kind)), FRequest(std::move(request)),
      FReport(this, [this](QString &document) { return FRequest && FRequest(document); }, {FKind.ReportTitle})
{
    ListData->setObjectName(FKind.DataSetName);
    dsData->SetDataSet(ListData);
    actExcel = TListReport::AddAction(this, QStringLiteral("actExcel"), QStringLiteral("导出"), 9,
                                      [this] { actExcelExecute(actExcel); });
    actPrint = TListReport::AddAction(this, QStringLiteral("actPrint"), QStringLiteral("打印"), 19,
                                      [this] { actPrintExecute(actPrint); });
    if (FKind.Import)
        addImport();
    SetHistoryKind(FKind.HistoryKind);

    // The setting is read once, while the frame is built, and the same answer decides verification
    // and the legend, so the two agree.
    const bool on = verifies();
    SetVerifyEnabled(on);
    Legend->setVisible(on);
    SetLookField(QStringLiteral("l_bh"));
    SetOnRefresh([this](TADODataSet *&) { RefreshList(); });
    SetOnAddNode([this](QVariant &key) { return AddNode(key); });
    SetOnEditNode([this](const QVariant &key) { return EditNode(key); });
    SetOnDelNode([this](const QVariant &key) { return DelNode(key); });
    SetOnOpenNode([this](const QVariant &key) { return OpenNode(key); });
    SetOnVerifyNode([this](const QVariant &key) { return VerifyNode(key); });
    SetOnUnVerifyNode([this](const QVariant &key) { return UnVerifyNode(key); });
    SetSortEnabled(true);
    // Several records are verified at once by ticking them.
    SetMultiSelect(VerifyEnabled());
    SetBulkVerify(FKind.BulkVerify);
}

// Adapts entry functions that take a second text argument to handlers that take the key alone,
// passing an empty text. Edit and view hand on the entry's answer; verify and unverify drop it and
// answer true even if the entry said false. The returned list is filled by position: new, edit,
// view, verify, unverify.
TRecordListFrame::TEntries TRecordListFrame::DatedEntries(bool (*add)(const QString &, QVariant &),
                                                          TDatedEntry edit, TDatedEntry view,
                                                          TDatedEntry verify, TDatedEntry unVerify)
{
    const auto undated = [](TDatedEntry entry) {
        return [entry](const QVariant &key) { return entry(key, QString()); };
    };
    const auto reloading = [](TDatedEntry entry) {
        return [entry](const QVariant &key) {
            entry(key, QString());
            return true;
        };
    };
    return {add, undated(edit), undated(view), reloading(verify), reloading(unVerify)};
}

void TRecordListFrame::addImport()
{
    actImport = TListReport::AddAction(this, QStringLiteral("actImport"), QStringLiteral("导入"), 22,
                                       [this] { actImportExecute(actImport); });
    NacImport = PopupMenu1->AddActionItem(QStringLiteral("NacImport"), actImport);
    // AddActionItem has put the item at the end of the menu; inserting an action the menu already
    // holds moves it, here to just before NacEdit.
    PopupMenu1->insertAction(NacEdit, NacImport);
}

bool TRecordListFrame::verifies() const
{
    const int setting = ReadVerifySetting();
    // The two tests differ for a setting that is neither 1 nor 2: with 0, an OnlyWhenOn list does
    // not verify, while the other kind does.
    return FKind.Verifies == TVerifyTest::OnlyWhenOn ? setting == kVerification : setting != kNoVerification;
}

// The data set the base frame passes stays: dsData shows ListData.
void TRecordListFrame::RefreshList()
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    // Without a filter, after a failed call or without a record set the method returns early, and
    // the rows loaded before stay in the list.
    if (!filter)
        return;
    QStringList names{QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate")};
    QStringList values{filter->ZTBH, filter->StartDate, filter->EndDate};
    // Names and values pair up by index, so an optional parameter is added to both lists or to
    // neither.
    if (!FKind.List.Ywlx.isEmpty()) {
        names << QStringLiteral("ywlx");
        values << FKind.List.Ywlx;
    }
    const TServiceCall call(FKind.List.Service, ParamDocument(QStringLiteral("<Param/>"), names, values));
    if (!call.Tell(FKind.List.Caption))
        return;
    const std::shared_ptr<TRecordSet> rows = call.Rows();
    if (!rows)
        return;
    ListData->SetRecordset(rows);
    ListData->SetDisplayFormat(FKind.MoneyFields, FKind.MoneyFormat);
}

bool TRecordListFrame::AddNode(QVariant &key)
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    // The filter may cover several account sets, but a new record is offered only the first. The
    // entry function fills key.
    return filter && FKind.Entries.New(filter->FirstAccountSet(), key);
}

bool TRecordListFrame::EditNode(const QVariant &key)
{
    return FKind.Entries.Edit(key);
}

bool TRecordListFrame::DelNode(const QVariant &key)
{
    const TDeleteService &kind = FKind.Delete;
    // Any answer but 1 leaves before the service is called, and false tells the base frame that
    // nothing was deleted.
    if (vyMsgBox(QuestionNamingCurrent(kind.Question, kind.NameFields), QStringLiteral("确认删除"),
                 mbOkCancelQuestion) != 1)
        return false;
    QStringList names{kind.KeyName};
    QStringList values{key.toString()};
    // Only services that expect it get the Verify flag, as 1 or 0 after the frame's current
    // verification state.
    if (kind.SendsVerify) {
        names << QStringLiteral("Verify");
        values << (VerifyEnabled() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    AppendCurrentVersion(names, values);
    return TServiceCall(kind.Service, ParamDocument(QStringLiteral("<Param/>"), names, values))
        .Tell(kind.Caption);
}

bool TRecordListFrame::OpenNode(const QVariant &key)
{
    return FKind.Entries.View(key);
}

bool TRecordListFrame::VerifyNode(const QVariant &key)
{
    return FKind.Entries.Verify(key);
}

bool TRecordListFrame::UnVerifyNode(const QVariant &key)
{
    return FKind.Entries.UnVerify(key);
}

void TRecordListFrame::actExcelExecute(TAction *)
{
    FReport.Export(DBGridEh1);
}

void TRecordListFrame::actPrintExecute(TAction *)
{
    FReport.Print(DBGridEh1);
}

void TRecordListFrame::actImportExecute(TAction *)
{
    // FKind.Import can be dereferenced because actImport, which leads here, is created only when
    // it is set.
    const TImport &kind = *FKind.Import;
    TRecordImport::TKind importKind = kind.Dialog(FKind.BulkVerify.Noun, kind.AddService);
    importKind.MoneyFormat = FKind.MoneyFormat;
    // Made anew for each run, so captions, order and code lists are those the grid has at that
    // moment.
    const TRecordImport import(DBGridEh1, importKind);
    const QStringList keys = import.Run(this);
    // Reloads only after a write that returned keys, passing the last one: for 501,502 that is
    // 502.
    if (!keys.isEmpty())
        RefreshData(keys.last().toLongLong());
}
