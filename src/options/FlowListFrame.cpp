/*
 * Runs a flow list from its TFlowKind: the constructor wires the base frame's events to the
 * methods here, and these use the kind's texts, services and entry functions. Loading, adding and
 * exporting ask FRequest for the window's filter at the moment of use, and loading and adding do
 * nothing without one. Loaded rows reach the grid through AdoQhfy, which dsData shows. Single
 * records are added, edited, viewed and verified in the dialog, whereas deletion calls its service
 * from here.
 */
#include "FlowListFrame.h"

#include "Dllinterface.h"
#include "TADODataSet.h"
#include "TDataSource.h"
#include "TField.h"
#include "TFilterDocument.h"
#include "TLegendPanel.h"
#include "TPopupMenu.h"
#include "TRecordSet.h"
#include "VerifySetting.h"
#include "Vyfuncs.h"
#include "Vyxmloperate.h"

#include <QAction>

namespace {

constexpr int kErrorIcon = 16;
constexpr int kConfirmIcon = 289;
constexpr int kNoVerification = 2;

} // namespace

// The body and FReport read FKind, since kind has been moved from; FKind is declared before
// FReport and so is filled first. The report's lambda looks at FRequest when it runs, so a request
// set after construction still counts, and an unset one yields false.
TFlowListFrame::TFlowListFrame(QWidget *owner, const TGridDesign &design, TFlowKind kind)
    : TBaseListFrame(owner, design),
      FKind(std::move(kind)),
      FReport(this, [this](QString &document) { return FRequest && FRequest(document); }, {FKind.ReportTitle})
{
    AdoQhfy = new TADODataSet(this);
    AdoQhfy->setObjectName(QStringLiteral("AdoQhfy"));
    dsData->SetDataSet(AdoQhfy);
    PanelSM = new TLegendPanel(this, 17);
    actExcel = TListReport::AddAction(this, QStringLiteral("actExcel"), QStringLiteral("导出"), 9,
                                      [this] { actExcelExecute(actExcel); });
    actPrint = TListReport::AddAction(this, QStringLiteral("actPrint"), QStringLiteral("打印"), 19,
                                      [this] { actPrintExecute(actPrint); });
    // Lists without an add service keep actImport and NacImport null, so code using them must
    // check first.
    if (!FKind.ImportService.isEmpty()) {
        actImport = TListReport::AddAction(this, QStringLiteral("actImport"), QStringLiteral("导入"), 22,
                                           [this] { actImportExecute(actImport); });
        NacImport = PopupMenu1->AddActionItem(QStringLiteral("NacImport"), actImport);
        PopupMenu1->insertAction(NacEdit, NacImport);
    }
    SetHistoryKind(FKind.Ywlx);

    // Only 2 turns verification off; 0, 1 and 3 all leave it on. A value that is no whole number
    // throws out of this constructor.
    const bool verifies = ReadVerifySetting() != kNoVerification;
    // Has to precede SetMultiSelect below, which reads the state back through VerifyEnabled().
    SetVerifyEnabled(verifies);
    PanelSM->setVisible(verifies);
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
    SetBulkVerify({FKind.VerifyService, FKind.UnVerifyService, QStringLiteral("<Param/>"), QStringLiteral("id"), FKind.Noun,
                   TBulkVerify::FlowRecordName()});
}

// The data set the base frame passes stays: dsData shows AdoQhfy.
void TFlowListFrame::RefreshList()
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    if (!filter)
        return;
    TXMLOperator params(QStringLiteral("<Param/>"));
    // Names and values pair up by position, so a new element needs an entry at the same place in
    // both lists.
    params.SetElement(QString(),
                      {QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("ywlx")},
                      {filter->ZTBH, filter->StartDate, filter->EndDate, FKind.Ywlx});
    QVariant data;
    QString error;
    // A negative result means failure and 0 is a success. On failure the rows loaded before stay
    // on display.
    if (BussinessMethod(QStringLiteral("CWQQ_GZLS_List"), params.XML(), data, error) < 0) {
        if (!error.isEmpty())
            vyMsgBox(error, FKind.ListCaption, kErrorIcon);
        return;
    }
    std::shared_ptr<TRecordSet> rows;
    if (!XmlToRecordSet(data, rows))
        return;
    // Reached only with converted rows, so an unreadable answer never replaces the current ones.
    AdoQhfy->SetRecordset(rows);
    // Applied after each load, to the record set just attached; 1234.5 shows as 1,234.50.
    AdoQhfy->SetDisplayFormat(FKind.MoneyFields, QStringLiteral("#,##0.00"));
}

bool TFlowListFrame::AddNode(QVariant &key)
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    if (!filter)
        return false;
    return FKind.Entries.New(filter->FirstAccountSet(), key);
}

bool TFlowListFrame::EditNode(const QVariant &key)
{
    return FKind.Entries.Edit(key);
}

bool TFlowListFrame::DelNode(const QVariant &key)
{
    // Any answer but 1 leaves the record alone and reports that nothing was deleted.
    if (vyMsgBox(QuestionNamingCurrent(FKind.DeleteQuestion, FKind.DeleteNames), QStringLiteral("确认删除"),
                 kConfirmIcon) != 1)
        return false;
    QStringList names{QStringLiteral("id")};
    QStringList values{QString::number(key.toLongLong())};
    // Extends both lists together, so it must run before SetElement writes them into the document.
    AppendCurrentVersion(names, values);
    TXMLOperator params(QStringLiteral("<Param/>"));
    params.SetElement(QString(), names, values);
    QVariant data;
    QString error;
    if (BussinessMethod(QStringLiteral("CWQQ_GZLS_Del"), params.XML(), data, error) >= 0)
        return true;
    if (!error.isEmpty())
        vyMsgBox(error, FKind.DeleteCaption, kErrorIcon);
    return false;
}

bool TFlowListFrame::OpenNode(const QVariant &key)
{
    return FKind.Entries.View(key);
}

bool TFlowListFrame::VerifyNode(const QVariant &key)
{
    return FKind.Entries.Verify(key);
}

bool TFlowListFrame::UnVerifyNode(const QVariant &key)
{
    return FKind.Entries.UnVerify(key);
}

void TFlowListFrame::actExcelExecute(TAction *)
{
    FReport.Export(DBGridEh1);
}

void TFlowListFrame::actPrintExecute(TAction *)
{
    FReport.Print(DBGridEh1);
}

void TFlowListFrame::actImportExecute(TAction *)
{
    // ImportRows is called anew for each import. A kind that names an ImportService must supply it
    // too, because calling an empty std::function throws.
    const TRecordImport import(DBGridEh1, {FKind.Noun, FKind.ImportService, FKind.ImportFields, FKind.ImportRows()});
    const QStringList keys = import.Run(this);
    // No keys means nothing to show, so the list is not reloaded. With keys 101 and 102 the reload
    // is given 102.
    if (!keys.isEmpty())
        RefreshData(keys.last().toLongLong());
}
