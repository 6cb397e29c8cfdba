#include "vykclsSetFrm.h"

#include "BusinessCodes.h"
#include "HandlerErrors.h"
#include "SqlLiteral.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"
#include "Vypubedit.h"
#include "Vypubutils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kDropDownRows = 16;
const QString kFundAccountRequired = QStringLiteral("＊资金账户");
const QString kFundAccount = QStringLiteral("资金账户");
const QString kRecordName = QStringLiteral("开仓流水");

// Appends caption and value of every record, in the order the service gave them.
void appendItems(TvyComboBoxValue *box, TRecordSet &rows, const QString &captionField, const QString &valueField)
{
    const int caption = rows.FieldIndex(captionField);
    const int value = rows.FieldIndex(valueField);
    // An answer lacking either column adds nothing and raises no message.
    if (caption < 0 || value < 0)
        return;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        box->AddItemValue(rows.Value(caption).toString(), rows.Value(value).toString());
}

TvyComboBoxValue *valueBox(QWidget *parent, const char *name, bool editable)
{
    auto *box = new TvyComboBoxValue(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->setMaxVisibleItems(kDropDownRows);
    return box;
}

TRecordDialog::TRecordMode recordMode(int mode)
{
    switch (mode) {
    case kmEdit:
        return TRecordDialog::TRecordMode::Edit;
    case kmVerify:
        return TRecordDialog::TRecordMode::Verify;
    case kmUnVerify:
        return TRecordDialog::TRecordMode::UnVerify;
    case kmView:
        return TRecordDialog::TRecordMode::View;
    default:
        return TRecordDialog::TRecordMode::New;
    }
}

// The window's caption and head title in the mode, as the other record dialogs: 开仓流水_新建 ...
QString modeCaption(int mode)
{
    return kRecordName + TRecordDialog::ModeSuffix(recordMode(mode));
}

} // namespace

TvyKclsSetForm::TvyKclsSetForm(QWidget *owner) : TRecordDialog(owner)
{
    setObjectName(QStringLiteral("vyKclsSetForm"));
    setWindowTitle(QStringLiteral("开仓流水维护"));
    LabelDesc()->setText(QStringLiteral("维护开仓流水"));
    buildPanel();
    resize(632, 212);
    FormCreate();
}

void TvyKclsSetForm::buildPanel()
{
    Panel1 = new QWidget(ClientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFont(SongFont(12));
    ClientLayout()->addWidget(Panel1);

    cbZT = new TvyComboBook(Panel1);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->SetBookType(QStringLiteral("用户账套"));
    cbZT->SetMultiSelect(false);
    cbZT->SetEntryID(1);
    cbZT->OnChange = [this] { RunReportingErrors([this] { cbZTChange(); }); };
    dtpRQ = new TvyfDateTimePicker(Panel1);
    dtpRQ->setObjectName(QStringLiteral("dtpRQ"));
    cbvJYDS = valueBox(Panel1, "cbvJYDS", true);
    cbvQQLX = valueBox(Panel1, "cbvQQLX", false);
    AddCodeItems(cbvQQLX, OptionTypeCodes(), OptionTypeNames());
    edtHYBH = new QLineEdit(Panel1);
    edtHYBH->setObjectName(QStringLiteral("edtHYBH"));
    cbvQLJSZZZ = valueBox(Panel1, "cbvQLJSZZZ", false);
    AddCodeItems(cbvQLJSZZZ, AccountKindCodes(), AccountKindNames());
    cbvQLJSZZZ->OnChange = [this] { RunReportingErrors([this] { cbvQLJSZZZChange(); }); };
    cedtQQCB = new TCurrencyEdit(Panel1);
    cedtQQCB->setObjectName(QStringLiteral("cedtQQCB"));
    SetupMoneyEdit(cedtQQCB, 18);
    cbvZJZH = valueBox(Panel1, "cbvZJZH", true);

    const auto label = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *caption = new QLabel(text, Panel1);
        caption->setObjectName(QLatin1String(name));
        caption->setBuddy(buddy);
        return caption;
    };
    lblZT = label("lblZT", QStringLiteral("＊账    套"), cbZT);
    lblRQ = label("lblRQ", QStringLiteral("＊估值日期"), dtpRQ);
    lblJYDS = label("lblJYDS", QStringLiteral("＊交易对手方"), cbvJYDS);
    lblQQLX = label("lblQQLX", QStringLiteral("＊期权类型"), cbvQQLX);
    lblHYBH = label("lblHYBH", QStringLiteral("＊合约编号"), edtHYBH);
    lblQLJSZZZ = label("lblQLJSZZZ", QStringLiteral("＊权利金收支账户"), cbvQLJSZZZ);
    lblQQCB = label("lblQQCB", QStringLiteral("＊期权成本"), cedtQQCB);
    lblZJZH = label("lblZJZH", kFundAccount, cbvZJZH);

    // Left column: account set, counterparty, contract, premium account; right column: date,
    // option type, cost, fund account.
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<QPair<QLabel *, QWidget *>> left = {{lblZT, cbZT}, {lblJYDS, cbvJYDS}, {lblHYBH, edtHYBH},
                                                    {lblQLJSZZZ, cbvQLJSZZZ}};
    const QList<QPair<QLabel *, QWidget *>> right = {{lblRQ, dtpRQ}, {lblQQLX, cbvQQLX}, {lblQQCB, cedtQQCB},
                                                     {lblZJZH, cbvZJZH}};
    for (int row = 0; row < left.size(); ++row) {
        grid->addWidget(left[row].first, row, 0, Qt::AlignRight);
        grid->addWidget(left[row].second, row, 1);
        grid->addWidget(right[row].first, row, 3, Qt::AlignRight);
        grid->addWidget(right[row].second, row, 4);
    }
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    // The fund accounts are those of the record's set; the list shows the counterparty under
    // its own field and the fund account by its name. The values travel quoted, the premium
    // account unquoted in an update. The premium account is tabbed to before the cost.
    const auto quoted = [](const std::function<QString()> &value) { return [value] { return QuotedStr(value()); }; };
    SetFields({
        {.Control = cbZT, .ItemField = QStringLiteral("l_ztbh"), .SaveName = QStringLiteral("l_ztbh"), .SaveAt = 1,
         .Changed = [this] { cbZTChange(); }},
        {dtpRQ, QStringLiteral("d_rq"), QStringLiteral("d_rq"), 2,
         [this] { return dtpRQ->Date().toString(QStringLiteral("yyyyMMdd")); }},
        {.Control = cbvJYDS, .ItemField = QStringLiteral("vc_jydsf"), .SaveName = QStringLiteral("vc_jydsf"), .SaveAt = 3,
         .SaveValue = quoted([this] { return cbvJYDS->Value(); }), .ListField = QStringLiteral("vc_jyds")},
        {cbvQQLX, QStringLiteral("vc_qqlx"), QStringLiteral("vc_qqlx"), 4},
        {edtHYBH, QStringLiteral("vc_hybh"), QStringLiteral("vc_hybh"), 5, quoted([this] { return edtHYBH->text().trimmed(); })},
        {.Control = cedtQQCB, .ItemField = QStringLiteral("en_bbqqcb"), .SaveName = QStringLiteral("en_bbqqcb"), .SaveAt = 6,
         .SaveValue = quoted([this] { return cedtQQCB->text().trimmed(); }), .TabAt = 7},
        {.Control = cbvQLJSZZZ, .ItemField = QStringLiteral("vc_qljszzh"), .SaveName = QStringLiteral("vc_qljszzh"), .SaveAt = 7,
         .SaveValue = [this] { return FMode == kmNew ? QuotedStr(cbvQLJSZZZ->Value()) : cbvQLJSZZZ->Value(); },
         .TabAt = 6},
        {.Control = cbvZJZH, .ItemField = QStringLiteral("vc_zjzh"), .SaveName = QStringLiteral("vc_zjzh"), .SaveAt = 8,
         .SaveValue = quoted([this] { return cbvZJZH->Value(); }), .ListField = QStringLiteral("vc_zjzhmc"),
         .ListShowsName = true},
    });
    const QList<QWidget *> order = Inputs();
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QList<QWidget *> TvyKclsSetForm::Inputs() const
{
    return Fields().TabChain();
}

void TvyKclsSetForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    const QList<TCurrencyEdit *> amounts = Fields().Amounts();
    for (TCurrencyEdit *edit : amounts)
        BoundMoneyEdit(edit);
    loadCounterparties();
}

void TvyKclsSetForm::loadCounterparties()
{
    cbvJYDS->Clear();
    const std::shared_ptr<TRecordSet> rows =
        Lookup(QStringLiteral("CWQQ_KCLS_GetQSList"), QString(), QStringLiteral("获取券商编号"), mbError);
    if (!rows)
        return;
    appendItems(cbvJYDS, *rows, QStringLiteral("vc_mc"), QStringLiteral("vc_bh"));
    cbvJYDS->SetItemIndex(-1);
}

void TvyKclsSetForm::LoadFundAccounts(const QString &ztbh)
{
    const std::shared_ptr<TRecordSet> rows =
        Lookup(QStringLiteral("CWQQ_KCLS_GetZJZHListByZT"),
               ParamDocument(QStringLiteral("<Param/>"), {QStringLiteral("l_ztbh")}, {ztbh}), QStringLiteral("获取资金帐户"),
               mbError);
    if (!rows)
        return;
    appendItems(cbvZJZH, *rows, QStringLiteral("vc_mc"), QStringLiteral("vc_zh"));
}

// The service accepts only a fund account of the record's set.
void TvyKclsSetForm::cbZTChange()
{
    const QString chosen = cbvZJZH->Value();
    cbvZJZH->Clear();
    LoadFundAccounts(cbZT->Value());
    cbvZJZH->SetValue(chosen);
}

void TvyKclsSetForm::SetMode(int mode)
{
    FMode = mode;
    LabelTitle()->setText(modeCaption(mode));
    SetModeButtons(recordMode(mode), mode != kmNew);
    // The read-only modes show the record's account set also to a user who may not edit it.
    cbZT->SetEntryID(mode == kmNew || mode == kmEdit ? 1 : 0);
}

void TvyKclsSetForm::LoadRecord()
{
    const std::shared_ptr<TRecordSet> rows =
        TServiceCall(QStringLiteral("CWQQ_KCLS_Item"),
                     ParamDocument(QStringLiteral("<Param/>"), {QStringLiteral("ID")}, {FRecordNumber}))
            .Rows();
    if (!rows || rows->IsEmpty())
        return;
    Fields().Load(rows);
}

// Custody unlocks the fund account and marks its label with the star of required inputs. Any other
// kind locks it and drops the selection, in line with failedCheck, which demands an account for
// custody alone.
void TvyKclsSetForm::cbvQLJSZZZChange()
{
    const bool custody = cbvQLJSZZZ->Value() == CustodyAccountKind();
    ControlsReadOnly({cbvZJZH}, !custody);
    if (!custody)
        cbvZJZH->SetItemIndex(-1);
    lblZJZH->setText(custody ? kFundAccountRequired : kFundAccount);
}

QList<TInputCheck> TvyKclsSetForm::InputChecks() const
{
    return {
        {cbZT->Value().isEmpty(), QStringLiteral("请选择账套！"), cbZT},
        {cbvJYDS->Value().isEmpty(), QStringLiteral("请选择交易对手方！"), cbvJYDS},
        {cbvQQLX->Value().isEmpty(), QStringLiteral("请选择期权类型！"), cbvQQLX},
        {edtHYBH->text().trimmed().isEmpty(), QStringLiteral("请输入合约编号！"), edtHYBH},
        {cedtQQCB->Value() == 0, QStringLiteral("请输入期权成本！"), cedtQQCB},
        {cbvQLJSZZZ->Value().isEmpty(), QStringLiteral("请选择权利金账户！"), cbvQLJSZZZ},
        {cbvQLJSZZZ->Value() == CustodyAccountKind() && cbvZJZH->Value().trimmed().isEmpty(),
         QStringLiteral("请选择资金账户！"), cbvZJZH},
    };
}

void TvyKclsSetForm::PrepareImport()
{
    SetMode(kmNew);
    ControlsReadOnly({cbvZJZH}, true);
}

QString TvyKclsSetForm::AddDocument() const
{
    return saveDocument();
}

void TvyKclsSetForm::BtnOkClick()
{
    RunReportingErrors([this] {
        if (FMode == kmView)
            return;
        // Cancelling a verification is never blocked by the record's values.
        if (FMode != kmUnVerify && !PassChecks(windowTitle(), InputChecks()))
            return;
        switch (FMode) {
        case kmNew:
        case kmEdit:
            save();
            break;
        case kmVerify:
            callById(QStringLiteral("CWQQ_KCLS_Verify"), QStringLiteral("复核开仓流水"));
            break;
        case kmUnVerify:
            callById(QStringLiteral("CWQQ_KCLS_UnVerify"), QStringLiteral("取消开仓流水复核"));
            break;
        }
    });
}

QString TvyKclsSetForm::saveDocument() const
{
    QStringList names = Fields().SaveNames();
    QStringList values = Fields().SaveValues();
    if (FMode != kmNew) {
        names.prepend(QStringLiteral("l_bh"));
        values.prepend(FRecordNumber);
    }
    return ParamDocument(QStringLiteral("<Param/>"), names, values);
}

void TvyKclsSetForm::save()
{
    if (FMode == kmNew) {
        setWindowTitle(modeCaption(kmNew));
        const TServiceCall call(QStringLiteral("CWQQ_KCLS_Insert"), saveDocument());
        FRecordNumber = QString::number(call.Result());
        if (call.Result() > 0)
            SetModalResult(mrOk);
        else
            call.Tell(windowTitle(), mbWarning);
        return;
    }
    const TServiceCall call(QStringLiteral("CWQQ_KCLS_ItemUpdate"), saveDocument());
    if (!call.Ok()) {
        vyMsgBox(call.Error(), windowTitle(), mbError);
        return;
    }
    SetModalResult(mrOk);
}

void TvyKclsSetForm::callById(const QString &service, const QString &caption)
{
    const TServiceCall call(service, ParamDocument(QStringLiteral("<param/>"), {QStringLiteral("id")}, {FRecordNumber}));
    if (!call.Ok()) {
        vyMsgBox(call.Error(), caption, mbWarning);
        return;
    }
    SetModalResult(mrOk);
}

int ShowKclsNew(const QString &ztbh)
{
    const auto form = std::make_unique<TvyKclsSetForm>();
    form->SetMode(kmNew);
    if (!ztbh.isEmpty())
        form->cbZT->SetValue(ztbh);
    TBaseDialogForm::ControlsReadOnly({form->cbvZJZH}, true);
    form->setWindowTitle(modeCaption(kmNew));
    form->dtpRQ->SetDateTime(GetAccountDate());
    form->LoadFundAccounts(form->cbZT->Value());
    if (form->ShowModal() != mrOk)
        return -1;
    bool ok = false;
    const int number = form->RecordNumber().toInt(&ok);
    return ok ? number : -1;
}

bool ShowKclsEdit(const QVariant &nodeId, int mode)
{
    if (mode != kmEdit && mode != kmVerify && mode != kmUnVerify)
        return false;
    const auto form = std::make_unique<TvyKclsSetForm>();
    form->SetMode(mode);
    form->setWindowTitle(modeCaption(mode));
    form->SetRecordNumber(nodeId.toString());
    form->LoadRecord();
    if (mode == kmEdit)
        form->cbvQLJSZZZChange();
    else
        TBaseDialogForm::ControlsReadOnly(form->Fields().Inputs(), true);
    return form->ShowModal() == mrOk;
}

bool ShowKclsView(const QVariant &nodeId)
{
    const auto form = std::make_unique<TvyKclsSetForm>();
    form->SetMode(kmView);
    form->setWindowTitle(modeCaption(kmView));
    form->SetRecordNumber(nodeId.toString());
    form->LoadRecord();
    TBaseDialogForm::ControlsReadOnly(form->Fields().Inputs(), true);
    return form->ShowModal() == mrOk;
}
