#include "vykclsSetFrm.h"

#include "BusinessCodes.h"
#include "Dllinterface.h"
#include "HandlerErrors.h"
#include "OptionDialogParts.h"
#include "SqlLiteral.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"
#include "Vypubedit.h"
#include "Vypubutils.h"
#include "Vyxmloperate.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kErrorIcon = 16;
constexpr int kWarningIcon = 48;
constexpr int kDropDownRows = 16;
const QString kFundAccountRequired = QStringLiteral("＊资金账户");
const QString kFundAccount = QStringLiteral("资金账户");

QString document(const QString &root, const QStringList &names, const QStringList &values)
{
    TXMLOperator xml(root);
    xml.SetElement(QString(), names, values);
    return xml.XML();
}

// The rows a list service answered, or nothing when it failed (error then says why).
std::shared_ptr<TRecordSet> callList(const QString &service, const QString &params, QString &error)
{
    QVariant data;
    std::shared_ptr<TRecordSet> rows;
    if (BussinessMethod(service, params, data, error) < 0 || !XmlToRecordSet(data, rows))
        return nullptr;
    return rows;
}

// Appends caption and value of every record, in the order the service gave them.
void appendItems(TvyComboBoxValue *box, TRecordSet &rows, const QString &captionField, const QString &valueField)
{
    const int caption = rows.FieldIndex(captionField);
    const int value = rows.FieldIndex(valueField);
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

QString modeTitle(int mode)
{
    switch (mode) {
    case kmEdit:
        return QStringLiteral("编辑开仓流水");
    case kmVerify:
        return QStringLiteral("复核开仓流水");
    case kmUnVerify:
        return QStringLiteral("取消开仓流水复核");
    case kmView:
        return QStringLiteral("查看开仓流水");
    default:
        return QStringLiteral("新建开仓流水");
    }
}

} // namespace

TvyKclsSetForm::TvyKclsSetForm(QWidget *owner) : TBaseDialogForm(owner)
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

    const QList<QWidget *> order = Inputs();
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QList<QWidget *> TvyKclsSetForm::Inputs() const
{
    return {cbZT, dtpRQ, cbvJYDS, cbvQQLX, edtHYBH, cbvQLJSZZZ, cedtQQCB, cbvZJZH};
}

void TvyKclsSetForm::FormCreate()
{
    TBaseDialogForm::FormCreate();
    cedtQQCB->SetMaxValue(99999999999.99);
    cedtQQCB->SetMinValue(-99999999999.99);
    loadCounterparties();
}

void TvyKclsSetForm::loadCounterparties()
{
    cbvJYDS->Clear();
    QString error;
    const std::shared_ptr<TRecordSet> rows = callList(QStringLiteral("CWQQ_KCLS_GetQSList"), QString(), error);
    if (!rows) {
        if (!error.isEmpty())
            vyMsgBox(error, QStringLiteral("获取券商编号"), kErrorIcon);
        return;
    }
    appendItems(cbvJYDS, *rows, QStringLiteral("vc_mc"), QStringLiteral("vc_bh"));
    cbvJYDS->SetItemIndex(-1);
}

void TvyKclsSetForm::LoadFundAccounts(const QString &ztbh)
{
    QString error;
    const std::shared_ptr<TRecordSet> rows = callList(
        QStringLiteral("CWQQ_KCLS_GetZJZHListByZT"),
        document(QStringLiteral("<Param/>"), {QStringLiteral("l_ztbh")}, {ztbh}), error);
    if (!rows) {
        if (!error.isEmpty())
            vyMsgBox(error, QStringLiteral("获取资金帐户"), kErrorIcon);
        return;
    }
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
    LabelTitle()->setText(modeTitle(mode));
    // The read-only modes show the record's account set also to a user who may not edit it.
    cbZT->SetEntryID(mode == kmNew || mode == kmEdit ? 1 : 0);
}

void TvyKclsSetForm::LoadRecord()
{
    QString error;
    const std::shared_ptr<TRecordSet> rows = callList(
        QStringLiteral("CWQQ_KCLS_Item"), document(QStringLiteral("<Param/>"), {QStringLiteral("ID")}, {FRecordNumber}),
        error);
    if (!rows || rows->IsEmpty())
        return;
    rows->MoveFirst();
    ShowData(rows, {cbZT, dtpRQ, cbvJYDS, cbvQQLX, edtHYBH, cedtQQCB, cbvQLJSZZZ},
             {QStringLiteral("l_ztbh"), QStringLiteral("d_rq"), QStringLiteral("vc_jydsf"), QStringLiteral("vc_qqlx"),
              QStringLiteral("vc_hybh"), QStringLiteral("en_bbqqcb"), QStringLiteral("vc_qljszzh")});
    LoadFundAccounts(cbZT->Value());
    const int account = rows->FieldIndex(QStringLiteral("vc_zjzh"));
    cbvZJZH->SetValue(account < 0 ? QString() : rows->Value(account).toString());
}

void TvyKclsSetForm::cbvQLJSZZZChange()
{
    const bool custody = cbvQLJSZZZ->Value() == CustodyAccountKind();
    ControlsReadOnly({cbvZJZH}, !custody);
    if (!custody)
        cbvZJZH->SetItemIndex(-1);
    lblZJZH->setText(custody ? kFundAccountRequired : kFundAccount);
}

bool TvyKclsSetForm::failedCheck(QString &message, QWidget *&input) const
{
    const struct
    {
        bool failed;
        const char *message;
        QWidget *input;
    } checks[] = {
        {cbZT->Value().isEmpty(), "请选择账套！", cbZT},
        {cbvJYDS->Value().isEmpty(), "请选择交易对手方！", cbvJYDS},
        {cbvQQLX->Value().isEmpty(), "请选择期权类型！", cbvQQLX},
        {edtHYBH->text().trimmed().isEmpty(), "请输入合约编号！", edtHYBH},
        {cedtQQCB->Value() == 0, "请输入期权成本！", cedtQQCB},
        {cbvQLJSZZZ->Value().isEmpty(), "请选择权利金账户！", cbvQLJSZZZ},
        {cbvQLJSZZZ->Value() == CustodyAccountKind() && cbvZJZH->Value().trimmed().isEmpty(), "请选择资金账户！", cbvZJZH},
    };
    for (const auto &check : checks) {
        if (check.failed) {
            message = QString::fromUtf8(check.message);
            input = check.input;
            return true;
        }
    }
    return false;
}

void TvyKclsSetForm::BtnOkClick()
{
    RunReportingErrors([this] {
        if (FMode == kmView)
            return;
        QString message;
        QWidget *input = nullptr;
        // Cancelling a verification is never blocked by the record's values.
        if (FMode != kmUnVerify && failedCheck(message, input)) {
            vyMsgBox(message, windowTitle(), kWarningIcon);
            input->setFocus();
            return;
        }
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

QString TvyKclsSetForm::saveDocument(bool update) const
{
    QStringList names{QStringLiteral("l_ztbh"), QStringLiteral("d_rq"), QStringLiteral("vc_jydsf"),
                      QStringLiteral("vc_qqlx"), QStringLiteral("vc_hybh"), QStringLiteral("en_bbqqcb"),
                      QStringLiteral("vc_qljszzh"), QStringLiteral("vc_zjzh")};
    const QString premium = cbvQLJSZZZ->Value();
    QStringList values{cbZT->Value(),
                       dtpRQ->Date().toString(QStringLiteral("yyyyMMdd")),
                       QuotedStr(cbvJYDS->Value()),
                       cbvQQLX->Value(),
                       QuotedStr(edtHYBH->text().trimmed()),
                       QuotedStr(cedtQQCB->text().trimmed()),
                       update ? premium : QuotedStr(premium),
                       QuotedStr(cbvZJZH->Value())};
    if (update) {
        names.prepend(QStringLiteral("l_bh"));
        values.prepend(FRecordNumber);
    }
    return document(QStringLiteral("<Param/>"), names, values);
}

void TvyKclsSetForm::save()
{
    QVariant data;
    QString error;
    if (FMode == kmNew) {
        setWindowTitle(QStringLiteral("开仓流水_新建"));
        const int number = BussinessMethod(QStringLiteral("CWQQ_KCLS_Insert"), saveDocument(false), data, error);
        FRecordNumber = QString::number(number);
        if (number > 0)
            SetModalResult(mrOk);
        else if (number < 0 && !error.isEmpty())
            vyMsgBox(error, windowTitle(), kWarningIcon);
        return;
    }
    if (BussinessMethod(QStringLiteral("CWQQ_KCLS_ItemUpdate"), saveDocument(true), data, error) < 0) {
        vyMsgBox(error, windowTitle(), kErrorIcon);
        return;
    }
    SetModalResult(mrOk);
}

void TvyKclsSetForm::callById(const QString &service, const QString &caption)
{
    QVariant data;
    QString error;
    if (BussinessMethod(service, document(QStringLiteral("<param/>"), {QStringLiteral("id")}, {FRecordNumber}), data,
                        error) < 0) {
        vyMsgBox(error, caption, kWarningIcon);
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
    form->setWindowTitle(QStringLiteral("开仓流水_新建"));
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
    form->BBtnOK()->show();
    form->BBtnCancel()->setText(QStringLiteral("关闭"));
    if (mode == kmEdit) {
        form->setWindowTitle(QStringLiteral("开仓流水_编辑"));
    } else if (mode == kmVerify) {
        form->setWindowTitle(QStringLiteral("开仓流水_复核"));
        form->BBtnOK()->setText(QStringLiteral("复核"));
    } else {
        form->setWindowTitle(QStringLiteral("开仓流水_取消复核"));
        form->BBtnOK()->setText(QStringLiteral("取消复核"));
    }
    form->SetRecordNumber(nodeId.toString());
    form->LoadRecord();
    if (mode == kmEdit)
        form->cbvQLJSZZZChange();
    else
        TBaseDialogForm::ControlsReadOnly(form->Inputs(), true);
    return form->ShowModal() == mrOk;
}

bool ShowKclsView(const QVariant &nodeId)
{
    const auto form = std::make_unique<TvyKclsSetForm>();
    form->SetMode(kmView);
    form->setWindowTitle(QStringLiteral("开仓流水_查看"));
    form->BBtnOK()->hide();
    form->BBtnCancel()->setText(QStringLiteral("关闭"));
    form->SetRecordNumber(nodeId.toString());
    form->LoadRecord();
    TBaseDialogForm::ControlsReadOnly(form->Inputs(), true);
    return form->ShowModal() == mrOk;
}
