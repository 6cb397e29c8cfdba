#include "TFundRecordDialog.h"

#include "Dllinterface.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "VerifySetting.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"
#include "Vypubedit.h"
#include "Vypubutils.h"
#include "Vyxmloperate.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>
#include <utility>

namespace {

constexpr double kAmountLimit = 999999999999.99;
constexpr int kWarning = 48;
constexpr int kError = 16;
const QString kNotice = QStringLiteral("提示");

struct TModeTexts
{
    const char16_t *Title;
    const char16_t *Desc;
};

// %1 is the dialog's record: 资金变动 or 资金结息.
const TModeTexts kModes[] = {
    {u"%1_查看", u"查看%1记录"}, {u"%1_新建", u"维护%1记录"},     {u"%1_编辑", u"维护%1记录"},
    {u"%1_复核", u"复核%1记录"}, {u"%1_取消复核", u"取消%1记录"},
};

QString document(const QString &element, const QStringList &names, const QStringList &values)
{
    TXMLOperator xml(QStringLiteral("<%1/>").arg(element));
    xml.SetElement(QString(), names, values);
    return xml.XML();
}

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
    auto *panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("Panel1"));
    FInputs = new QGridLayout(panel);
    FInputs->setContentsMargins(16, 12, 16, 12);
    FInputs->setHorizontalSpacing(8);
    FInputs->setVerticalSpacing(10);
    FInputs->setColumnStretch(1, 1);
    FInputs->setColumnStretch(3, 1);
    FInputs->setColumnMinimumWidth(2, 110);
    ClientLayout()->addWidget(panel);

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

QLabel *TFundRecordDialog::AddInput(int row, int column, const QString &caption, QWidget *input)
{
    auto *label = new QLabel(caption, input->parentWidget());
    label->setBuddy(input);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FInputs->addWidget(label, row, column * 2);
    FInputs->addWidget(input, row, column * 2 + 1);
    return label;
}

TCurrencyEdit *TFundRecordDialog::MakeAmountEdit(const QString &name, int maxLength)
{
    auto *edit = new TCurrencyEdit(cbZT->parentWidget());
    edit->setObjectName(name);
    edit->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    edit->SetFormatOnEditing(true);
    edit->SetMaxLength(maxLength);
    FAmounts.append(edit);
    return edit;
}

void TFundRecordDialog::FormCreate()
{
    TBaseDialogForm::FormCreate();
    FVerifyFlag = dialogVerifySetting() != 2;
    for (TCurrencyEdit *edit : std::as_const(FAmounts)) {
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

std::shared_ptr<TRecordSet> TFundRecordDialog::Lookup(const QString &service, const QString &params,
                                                      const QString &caption)
{
    QVariant data;
    QString error;
    if (BussinessMethod(service, params, data, error) < 0) {
        if (!error.isEmpty())
            vyMsgBox(error, caption, kError);
        return nullptr;
    }
    std::shared_ptr<TRecordSet> rows;
    XmlToRecordSet(data, rows);
    return rows;
}

void TFundRecordDialog::SelectFirst(TvyComboBoxValue *box)
{
    if (!box->ReadOnly() && box->ItemIndex() < 0 && box->count() > 0)
        box->SetItemIndex(0);
}

void TFundRecordDialog::LoadCounterparties()
{
    cbbJydsf->Clear();
    const auto rows =
        Lookup(QStringLiteral("VyZJBD_Qsbh_List"), QString(), QStringLiteral("获取交易对手信息"));
    if (rows) {
        const int code = rows->FieldIndex(QStringLiteral("vc_bh"));
        const int name = rows->FieldIndex(QStringLiteral("vc_mc"));
        for (rows->MoveFirst(); code >= 0 && name >= 0 && !rows->Eof(); rows->MoveNext())
            cbbJydsf->AddItemValue(rows->Value(name).toString(), rows->Value(code).toString());
    }
    SelectFirst(cbbJydsf);
}

void TFundRecordDialog::LoadFundAccounts()
{
    cbbZjzh->Clear();
    const auto rows =
        Lookup(QStringLiteral("VyZJBD_Zjzh_List"),
               document(QStringLiteral("param"), {QStringLiteral("ztbh"), QStringLiteral("KMDM")},
                        {cbZT->Value(), QStringLiteral("100201")}),
               QStringLiteral("获取资金账户信息"));
    if (rows) {
        const int number = rows->FieldIndex(QStringLiteral("vc_zh"));
        const int name = rows->FieldIndex(QStringLiteral("vc_mc"));
        for (rows->MoveFirst(); number >= 0 && name >= 0 && !rows->Eof(); rows->MoveNext()) {
            const QString account = rows->Value(number).toString();
            cbbZjzh->AddItemValue(account + u'_' + rows->Value(name).toString(), account);
        }
    }
    SelectFirst(cbbZjzh);
}

void TFundRecordDialog::cbZTChange()
{
    if (!cbZT->Value().isEmpty())
        LoadFundAccounts();
}

void TFundRecordDialog::SetUpMode(int mode)
{
    FMode = mode;
    const TModeTexts &texts = kModes[mode];
    LabelTitle()->setText(QString::fromUtf16(texts.Title).arg(FKind.Record));
    LabelDesc()->setText(mode == dmUnVerify ? FKind.UnVerifyDesc
                                            : QString::fromUtf16(texts.Desc).arg(FKind.Record));
    switch (mode) {
    case dmView:
        BBtnOK()->setVisible(false);
        BBtnCancel()->setText(QStringLiteral("关闭"));
        break;
    case dmVerify:
        BBtnOK()->setText(QStringLiteral("复核"));
        break;
    case dmUnVerify:
        BBtnOK()->setText(QStringLiteral("取消复核"));
        break;
    default:
        break;
    }
    if (mode == dmView || mode == dmVerify || mode == dmUnVerify)
        AllReadOnly();
    cbZT->SetEntryID(mode == dmNew || mode == dmEdit ? 1 : 0);
    setWindowTitle(LabelTitle()->text());
}

QString TFundRecordDialog::Service(const QString &operation) const
{
    return QStringLiteral("Vy%1_%2").arg(FKind.Business, operation);
}

bool TFundRecordDialog::LoadRecord()
{
    BeforeLoad();
    if (FItemID == 0)
        return false;
    QStringList names{QStringLiteral("ItemID"), QStringLiteral("Date"), QStringLiteral("Verify")};
    QStringList values{QString::number(FItemID), FDateText,
                       FVerifyFlag ? QStringLiteral("1") : QStringLiteral("0")};
    if (FVerifyFlag && FMode != dmNew && FMode != dmUnVerify) {
        names << QStringLiteral("Action");
        values << (FMode == dmEdit ? QStringLiteral("Edit") : QStringLiteral("View"));
    }
    QVariant data;
    QString error;
    std::shared_ptr<TRecordSet> rows;
    if (BussinessMethod(Service(QStringLiteral("Item")), document(QStringLiteral("Params"), names, values),
                        data, error) < 0 ||
        !XmlToRecordSet(data, rows)) {
        if (!error.isEmpty())
            vyMsgBox(error, QStringLiteral("获取%1记录").arg(FKind.Record), kWarning);
        return false;
    }
    if (!rows->IsEmpty()) {
        ShowData(rows, {cbZT}, {QStringLiteral("l_ztbh")});
        cbZTChange();
        ShowData(rows, RecordControls(), RecordFields());
    }
    AfterLoad();
    return true;
}

bool TFundRecordDialog::Refuse(QWidget *input, const QString &message)
{
    vyMsgBox(message, kNotice, kWarning);
    input->setFocus();
    return false;
}

QString TFundRecordDialog::AmountText(const TCurrencyEdit *edit)
{
    return QString::number(edit->Value(), 'f', 2);
}

void TFundRecordDialog::BtnOkClick()
{
    BBtnOKClick();
}

void TFundRecordDialog::BBtnOKClick()
{
    const QString caption = BBtnOK()->text();
    if (caption != QStringLiteral("复核") && caption != QStringLiteral("取消复核")) {
        if (cbZT->Value().isEmpty()) {
            Refuse(cbZT, QStringLiteral("请选择账套"));
            return;
        }
        if (cbbJydsf->Value().isEmpty()) {
            Refuse(cbbJydsf, QStringLiteral("请选择交易对手方"));
            return;
        }
        if (!dtpRQ->Checked() || !dtpRQ->DateTime().isValid()) {
            Refuse(dtpRQ, QStringLiteral("请选择估值日期"));
            return;
        }
        if (!CheckRecord())
            return;
    }
    if (RunAction())
        SetModalResult(mrOk);
}

QString TFundRecordDialog::SaveDocument() const
{
    return document(QStringLiteral("Param"),
                    QStringList{QStringLiteral("ItemID"), QStringLiteral("Verify"), QStringLiteral("ywlb"),
                                QStringLiteral("ztbh"), QStringLiteral("jydsf"), QStringLiteral("sDate")} +
                        SaveNames(),
                    QStringList{QString::number(FItemID),
                                FVerifyFlag ? QStringLiteral("1") : QStringLiteral("0"), FKind.Business,
                                cbZT->Value(), cbbJydsf->Value(), vyDateToStr(dtpRQ->DateTime())} +
                        SaveValues());
}

QString TFundRecordDialog::KeyDocument() const
{
    return document(QStringLiteral("Params"), {QStringLiteral("ItemID"), QStringLiteral("Date")},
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
    default:
        return false;
    }
    QVariant data;
    QString error;
    const int result = BussinessMethod(service, params, data, error);
    if (result < 0) {
        if (!error.isEmpty())
            vyMsgBox(error, caption, kWarning);
        return false;
    }
    if (FMode == dmNew)
        FItemID = result;
    return true;
}

bool TFundRecordDialog::RunNew(TFundRecordDialog &dialog, const QString &ztbh, QVariant &nodeId)
{
    dialog.SetUpMode(dmNew);
    dialog.cbZT->SetValue(ztbh);
    if (dialog.cbZT->Value().isEmpty()) {
        vyMsgBox(QStringLiteral("该用户没有可操作的账套权限，请联系管理员"), dialog.windowTitle(), kWarning);
        return false;
    }
    dialog.cbZTChange();
    dialog.dtpRQ->SetDateTime(GetAccountDate());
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
    dialog.FVerifyFlag = true;
    dialog.SetUpMode(mode);
    if (dialog.LoadRecord())
        dialog.ShowModal();
    return true;
}
