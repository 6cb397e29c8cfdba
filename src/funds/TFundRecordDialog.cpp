/*
 * Carries a fund record through its dialog, from filling the inputs to sending the result. The Run
 * functions set the mode, and for an existing record its id and date, then load it and show the
 * form; OK checks the inputs where they can be edited and calls the service that belongs to the
 * mode. FMode, FItemID, FDateText and FVerifyFlag are shared by these steps and shape both the
 * load request and the saved document, so they must be set before LoadRecord runs. The fund
 * account list depends on the chosen account set and is refilled when that changes.
 */
#include "TFundRecordDialog.h"

#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "VerifySetting.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"
#include "Vypubedit.h"
#include "Vypubutils.h"

#include <QGridLayout>
#include <QLabel>
#include <QMargins>
#include <QPushButton>

#include <stdexcept>
#include <utility>

namespace {

// Twelve digits before the point and two after, few enough for a double to tell neighbouring cents
// apart.
constexpr double kAmountLimit = 999999999999.99;
const QString kNotice = QStringLiteral("提示");

// Ties a dialog mode to the base dialog's mode and to the description shown under the title.
struct TModeTexts
{
    TRecordDialog::TRecordMode Mode;
    const char16_t *Desc; // %1 is the dialog's record: 资金变动 or 资金结息
};

// By TDialogMode.
const TModeTexts kModes[] = {
    {TRecordDialog::TRecordMode::View, u"查看%1记录"},   {TRecordDialog::TRecordMode::New, u"维护%1记录"},
    {TRecordDialog::TRecordMode::Edit, u"维护%1记录"},   {TRecordDialog::TRecordMode::Verify, u"复核%1记录"},
    {TRecordDialog::TRecordMode::UnVerify, u"取消%1记录"},
};

// A whole number, or 2 (no verification) when the parameter is no number.
int dialogVerifySetting()
{
    try {
        return ReadVerifySetting();
    } catch (const std::invalid_argument &) {
        return 2;
    }
}

} // namespace

TFundRecordDialog::TFundRecordDialog(TKind kind) : FKind(std::move(kind))
{
    setFont(SongFont(13));
    QWidget *panel = AddInputPanel(QMargins(16, 12, 16, 12), 10, Qt::AlignRight | Qt::AlignVCenter);
    InputGrid()->setColumnMinimumWidth(2, 110);

    cbZT = new TvyComboBook(panel);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->SetBookType(QStringLiteral("用户账套"));
    cbZT->SetMultiSelect(false);
    cbZT->SetShowEditButton(true);
    cbZT->OnChange = [this] { cbZTChange(); };
    cbbJydsf = new TvyComboBoxValue(panel);
    cbbJydsf->setObjectName(QStringLiteral("cbbJydsf"));
    dtpRQ = new TvyfDateTimePicker(panel);
    dtpRQ->setObjectName(QStringLiteral("dtpRQ"));
    cbbZjzh = new TvyComboBoxValue(panel);
    cbbZjzh->setObjectName(QStringLiteral("cbbZjzh"));
}

// The fund account box has no row here and no check in InputChecks, so a dialog that saves or
// requires it must add both itself.
QList<TRecordField> TFundRecordDialog::CommonFields()
{
    return {
        {.Control = cbZT, .ItemField = QStringLiteral("l_ztbh"), .SaveName = QStringLiteral("ztbh"), .SaveAt = 1,
         .Changed = [this] { cbZTChange(); }},
        {cbbJydsf, QStringLiteral("VC_JYDSF"), QStringLiteral("jydsf"), 2},
        {dtpRQ, QStringLiteral("D_RQ"), QStringLiteral("sDate"), 3},
    };
}

// The amount is read when the returned function is called, not now, so edit must outlive the
// function.
std::function<QString()> TFundRecordDialog::AmountValue(const TCurrencyEdit *edit)
{
    return [edit] { return AmountText(edit->Value(), 2); };
}

void TFundRecordDialog::FormCreate()
{
    TBaseDialogForm::FormCreate();
    FVerifyFlag = dialogVerifySetting() != 2;
    // The limits reach only the amounts already among Fields(), so a derived dialog must have
    // registered its amount fields before this runs.
    const QList<TCurrencyEdit *> amounts = Fields().Amounts();
    for (TCurrencyEdit *edit : amounts) {
        edit->SetMinValue(-kAmountLimit);
        edit->SetMaxValue(kAmountLimit);
    }
    LoadCounterparties();
    LoadFundAccounts();
}

void TFundRecordDialog::FormShow()
{
    TBaseDialogForm::FormShow();
    Bevel2()->setVisible(true);
}

// Leaves a read-only box and an existing choice alone; otherwise a record opened for viewing could
// show the first entry as if it were its own.
void TFundRecordDialog::SelectFirst(TvyComboBoxValue *box)
{
    if (!box->ReadOnly() && box->ItemIndex() < 0 && box->count() > 0)
        box->SetItemIndex(0);
}

void TFundRecordDialog::LoadCounterparties()
{
    cbbJydsf->Clear();
    const auto rows = Lookup(QStringLiteral("VyZJBD_Qsbh_List"), QString(), QStringLiteral("获取交易对手信息"), mbError);
    if (rows) {
        const int code = rows->FieldIndex(QStringLiteral("vc_bh"));
        const int name = rows->FieldIndex(QStringLiteral("vc_mc"));
        // A negative column index stops the loop before the first row, so an answer lacking either
        // column leaves the box empty. The name is shown and the code is the value.
        for (rows->MoveFirst(); code >= 0 && name >= 0 && !rows->Eof(); rows->MoveNext())
            cbbJydsf->AddItemValue(rows->Value(name).toString(), rows->Value(code).toString());
    }
    SelectFirst(cbbJydsf);
}

// Uses the account set chosen at the time of the call, so it has to run again after each change of
// cbZT.
void TFundRecordDialog::LoadFundAccounts()
{
    cbbZjzh->Clear();
    const auto rows = Lookup(QStringLiteral("VyZJBD_Zjzh_List"),
                             ParamDocument(QStringLiteral("<param/>"), {QStringLiteral("ztbh"), QStringLiteral("KMDM")},
                                           {cbZT->Value(), QStringLiteral("100201")}),
                             QStringLiteral("获取资金账户信息"), mbError);
    if (rows) {
        const int number = rows->FieldIndex(QStringLiteral("vc_zh"));
        const int name = rows->FieldIndex(QStringLiteral("vc_mc"));
        for (rows->MoveFirst(); number >= 0 && name >= 0 && !rows->Eof(); rows->MoveNext()) {
            const QString account = rows->Value(number).toString();
            // Account 123 named ABC is listed as "123_ABC", while the box's value stays "123", the
            // part the services know.
            cbbZjzh->AddItemValue(account + u'_' + rows->Value(name).toString(), account);
        }
    }
    SelectFirst(cbbZjzh);
}

void TFundRecordDialog::cbZTChange()
{
    // With no account set chosen, the present list of accounts is kept rather than asked for with
    // an empty key.
    if (!cbZT->Value().isEmpty())
        LoadFundAccounts();
}

void TFundRecordDialog::SetUpMode(int mode)
{
    FMode = mode;
    // The mode is the index into kModes: dmVerify is 3 and takes the fourth row. The rows must
    // therefore keep the order of TDialogMode, and mode must lie between 0 and 4.
    const TModeTexts &texts = kModes[mode];
    LabelTitle()->setText(FKind.Record + ModeSuffix(texts.Mode));
    // For the record 资金变动, dmNew gives "维护资金变动记录"; cancelling a verification takes its text from
    // FKind instead.
    LabelDesc()->setText(mode == dmUnVerify ? FKind.UnVerifyDesc
                                            : QString::fromUtf16(texts.Desc).arg(FKind.Record));
    SetModeButtons(texts.Mode, mode == dmView);
    if (mode == dmView || mode == dmVerify || mode == dmUnVerify)
        AllReadOnly();
    cbZT->SetEntryID(mode == dmNew || mode == dmEdit ? 1 : 0);
    setWindowTitle(LabelTitle()->text());
}

// Business "ZJBD" and operation "Item" give "VyZJBD_Item".
QString TFundRecordDialog::Service(const QString &operation) const
{
    return QStringLiteral("Vy%1_%2").arg(FKind.Business, operation);
}

bool TFundRecordDialog::LoadRecord()
{
    BeforeLoad();
    // A record without an id has nothing to fetch, but BeforeLoad has already run by then, and
    // RunNew relies on that.
    if (FItemID == 0)
        return false;
    QStringList names{QStringLiteral("ItemID"), QStringLiteral("Date"), QStringLiteral("Verify")};
    QStringList values{QString::number(FItemID), FDateText,
                       FVerifyFlag ? QStringLiteral("1") : QStringLiteral("0")};
    // Action is sent only while verification is on, and not for a new record or a cancellation.
    // dmEdit sends "Edit"; dmView and dmVerify send "View".
    if (FVerifyFlag && FMode != dmNew && FMode != dmUnVerify) {
        names << QStringLiteral("Action");
        values << (FMode == dmEdit ? QStringLiteral("Edit") : QStringLiteral("View"));
    }
    const TServiceCall call(Service(QStringLiteral("Item")), ParamDocument(QStringLiteral("<Params/>"), names, values));
    const std::shared_ptr<TRecordSet> rows = call.Rows();
    if (!rows) {
        call.Tell(QStringLiteral("获取%1记录").arg(FKind.Record), mbWarning);
        return false;
    }
    // An answer without rows is not a failure: the inputs keep what they hold, AfterLoad still
    // runs and the dialog opens.
    if (!rows->IsEmpty())
        Fields().Load(rows);
    AfterLoad();
    return true;
}

void TFundRecordDialog::BtnOkClick()
{
    BBtnOKClick();
}

void TFundRecordDialog::BBtnOKClick()
{
    const QString caption = BBtnOK()->text();
    // The button's caption, not FMode, decides whether the inputs are checked. Whoever changes the
    // verify captions must change these two strings too, or the checks will also run on read-only
    // records.
    const bool checked = caption != QStringLiteral("复核") && caption != QStringLiteral("取消复核");
    if (checked && !PassChecks(kNotice, InputChecks()))
        return;
    // A failed action leaves the dialog open with the inputs as entered, so the user can correct
    // them and try again.
    if (RunAction())
        SetModalResult(mrOk);
}

// The first value of each row is true when the input is wrong. The common checks come before those
// of the derived dialog.
QList<TInputCheck> TFundRecordDialog::InputChecks() const
{
    return QList<TInputCheck>{
               {cbZT->Value().isEmpty(), QStringLiteral("请选择账套"), cbZT},
               {cbbJydsf->Value().isEmpty(), QStringLiteral("请选择交易对手方"), cbbJydsf},
               {!dtpRQ->Checked() || !dtpRQ->DateTime().isValid(), QStringLiteral("请选择估值日期"), dtpRQ},
           } +
           RecordChecks();
}

// Prepares the dialog as for a new record without loading or showing it, so that AddDocument
// yields the same document as a save in dmNew.
void TFundRecordDialog::PrepareImport()
{
    SetUpMode(dmNew);
    BeforeLoad();
}

QString TFundRecordDialog::AddDocument() const
{
    return SaveDocument();
}

// Names and values are separate lists paired by position, so an entry added to one needs its
// partner at the same place in the other. ItemID is 0 until a record has been saved or opened.
QString TFundRecordDialog::SaveDocument() const
{
    return ParamDocument(QStringLiteral("<Param/>"),
                         QStringList{QStringLiteral("ItemID"), QStringLiteral("Verify"), QStringLiteral("ywlb")} +
                             Fields().SaveNames(),
                         QStringList{QString::number(FItemID), FVerifyFlag ? QStringLiteral("1") : QStringLiteral("0"),
                                     FKind.Business} +
                             Fields().SaveValues());
}

// The date is the one the caller passed for the record, not the one in dtpRQ.
QString TFundRecordDialog::KeyDocument() const
{
    return ParamDocument(QStringLiteral("<Params/>"), {QStringLiteral("ItemID"), QStringLiteral("Date")},
                         {QString::number(FItemID), FDateText});
}

bool TFundRecordDialog::RunAction()
{
    QString service;
    QString params;
    QString caption;
    switch (FMode) {
    case dmNew:
        service = Service(QStringLiteral("Add_CWQQ"));
        params = SaveDocument();
        caption = QStringLiteral("新增数据");
        break;
    case dmEdit:
        service = Service(QStringLiteral("Edit_CWQQ"));
        params = SaveDocument();
        caption = QStringLiteral("修改数据");
        break;
    case dmVerify:
        service = Service(QStringLiteral("Verify_CWQQ"));
        params = KeyDocument();
        caption = FKind.VerifyCaption;
        break;
    case dmUnVerify:
        service = Service(QStringLiteral("UnVerify_CWQQ"));
        params = KeyDocument();
        caption = FKind.UnVerifyCaption;
        break;
    // dmView has no service, so OK does not close the dialog in that mode.
    default:
        return false;
    }
    const TServiceCall call(service, params);
    if (!call.Tell(caption, mbWarning))
        return false;
    // The add service answers with the new record's id, which RunNew then hands to its caller.
    if (FMode == dmNew)
        FItemID = call.Result();
    return true;
}

bool TFundRecordDialog::RunNew(TFundRecordDialog &dialog, const QString &ztbh, QVariant &nodeId)
{
    dialog.SetUpMode(dmNew);
    dialog.cbZT->SetValue(ztbh);
    // The value is read back because the box may not have taken ztbh; if it is empty, the user has
    // no account set to work with and the dialog is not shown.
    if (dialog.cbZT->Value().isEmpty()) {
        vyMsgBox(QStringLiteral("该用户没有可操作的账套权限，请联系管理员"), dialog.windowTitle(), mbWarning);
        return false;
    }
    dialog.cbZTChange();
    dialog.dtpRQ->SetDateTime(GetAccountDate());
    // The result is ignored on purpose: while FItemID is 0 this call only runs BeforeLoad and
    // returns false.
    dialog.LoadRecord();
    if (dialog.ShowModal() != mrOk)
        return false;
    nodeId = dialog.FItemID;
    return true;
}

bool TFundRecordDialog::RunEdit(TFundRecordDialog &dialog, int mode, const QVariant &nodeId,
                                const QString &date)
{
    dialog.FItemID = nodeId.toInt();
    dialog.FDateText = date;
    dialog.SetUpMode(mode);
    return dialog.LoadRecord() && dialog.ShowModal() == mrOk;
}

bool TFundRecordDialog::RunVerify(TFundRecordDialog &dialog, int mode, const QVariant &nodeId,
                                  const QString &date)
{
    dialog.FItemID = nodeId.toInt();
    dialog.FDateText = date;
    // Set before LoadRecord whatever the parameter says, so the request carries Verify as 1.
    dialog.FVerifyFlag = true;
    dialog.SetUpMode(mode);
    if (dialog.LoadRecord())
        dialog.ShowModal();
    // True is returned even when the load failed or the user cancelled, so the result does not
    // tell whether the record was verified.
    return true;
}
