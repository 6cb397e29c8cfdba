#include "FlowSetForm.h"

#include "Dllinterface.h"
#include "HandlerErrors.h"
#include "BusinessCodes.h"
#include "TRecordSet.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"
#include "Vypubedit.h"
#include "Vypubutils.h"
#include "Vyxmloperate.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWarningIcon = 48;
constexpr char kCtrlY = 25;

QString modeSuffix(TFlowSetForm::TMode mode)
{
    switch (mode) {
    case TFlowSetForm::dmNew:
        return QStringLiteral("_新建");
    case TFlowSetForm::dmEdit:
        return QStringLiteral("_编辑");
    case TFlowSetForm::dmView:
        return QStringLiteral("_查看");
    case TFlowSetForm::dmVerify:
        return QStringLiteral("_复核");
    case TFlowSetForm::dmUnVerify:
        return QStringLiteral("_取消复核");
    }
    return {};
}

QString idDocument(const QString &id)
{
    TXMLOperator document(QStringLiteral("<Param/>"));
    document.SetElement(QString(), {QStringLiteral("id")}, {id});
    return document.XML();
}

} // namespace

TFlowSetForm::TFlowSetForm(const TFlowKind &kind, QWidget *parent)
    : TBaseDialogForm(parent), FKind(kind)
{
    setWindowTitle(kind.Caption);
    LabelDesc()->setText(kind.Description);

    Panel1 = new QWidget(ClientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFont(SongFont(12));
    FGrid = new QGridLayout(Panel1);
    FGrid->setContentsMargins(16, 10, 16, 10);
    FGrid->setHorizontalSpacing(8);
    FGrid->setVerticalSpacing(8);
    FGrid->setColumnStretch(1, 1);
    FGrid->setColumnStretch(3, 1);
    ClientLayout()->addWidget(Panel1);

    cbZT = new TvyComboBook(Panel1);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->SetBookType(QStringLiteral("用户账套"));
    cbZT->SetMultiSelect(false);
    cbZT->SetEntryID(1);
    dtpRQ = new TvyfDateTimePicker(Panel1);
    dtpRQ->setObjectName(QStringLiteral("dtpRQ"));
    cbbQQLX = new TvyComboBoxValue(Panel1);
    cbbQQLX->setObjectName(QStringLiteral("cbbQQLX"));
    AddCodeItems(cbbQQLX, OptionTypeCodes(), OptionTypeNames());
    cbbJYDSF = new TvyComboBoxValue(Panel1);
    cbbJYDSF->setObjectName(QStringLiteral("cbbJYDSF"));
    cbbJYDSF->setMaxVisibleItems(16);
    edtHYBH = new QLineEdit(Panel1);
    edtHYBH->setObjectName(QStringLiteral("edtHYBH"));
    // Not a tab stop: the contract number is reached with the mouse.
    edtHYBH->setFocusPolicy(Qt::ClickFocus);

    AddInput(1, 0, QStringLiteral("＊账套编号"), cbZT);
    AddInput(1, 1, QStringLiteral("＊估值日期"), dtpRQ);
    AddInput(2, 0, QStringLiteral("＊期权类型"), cbbQQLX);
    AddInput(2, 1, QStringLiteral("＊交易对手方"), cbbJYDSF);
    AddInput(3, 0, QStringLiteral("＊合约编号"), edtHYBH);
    resize(632, 253);
}

void TFlowSetForm::AddInput(int row, int column, const QString &label, QWidget *input)
{
    auto *caption = new QLabel(label, Panel1);
    caption->setBuddy(input);
    FGrid->addWidget(caption, row - 1, column * 2);
    FGrid->addWidget(input, row - 1, column * 2 + 1);
}

void TFlowSetForm::SetTabChain(const QList<QWidget *> &inputs)
{
    QList<QWidget *> chain = inputs;
    chain << BBtnOK() << BBtnCancel();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TFlowSetForm::FillChoices(TvyComboBoxValue *combo, const TRecordSet &rows,
                               const std::function<QString(int position)> &text, const QString &valueField)
{
    const int value = RequiredField(rows, valueField);
    for (int position = 1; position <= rows.RecordCount(); ++position) {
        const QString caption = text(position);
        const QString code = rows.TextAt(position, value);
        combo->AddItemValue(caption, code);
        combo->AddItemValue2(caption, code);
    }
    combo->SetItemIndex(0);
    combo->SetAutoFilter(true);
}

void TFlowSetForm::SetModeTitle(TMode mode)
{
    LabelTitle()->setText(FKind.Name + modeSuffix(mode));
    setWindowTitle(LabelTitle()->text());
}

bool TFlowSetForm::ShowNew(const QString &accountSet, QVariant &key)
{
    Mode = dmNew;
    if (!accountSet.isEmpty())
        cbZT->SetValue(accountSet);
    SetModeTitle(dmNew);
    dtpRQ->SetDateTime(GetAccountDate());
    PrepareNew();
    LoadJydsList();
    const bool ok = ShowModal() == mrOk;
    key = RecordID;
    return ok;
}

bool TFlowSetForm::ShowRecord(TMode mode, const QVariant &key)
{
    const bool browsing = mode >= dmView;
    if (browsing)
        cbZT->SetEntryID(0);
    Mode = mode;
    SetModeTitle(mode);
    if (mode == dmView)
        BBtnOK()->hide();
    else if (mode == dmVerify)
        BBtnOK()->setText(QStringLiteral("复核"));
    else if (mode == dmUnVerify)
        BBtnOK()->setText(QStringLiteral("取消复核"));
    if (browsing)
        BBtnCancel()->setText(QStringLiteral("关闭"));
    if (!LoadRecord(key))
        return false;
    if (browsing) {
        BBtnCancel()->setFocus(Qt::OtherFocusReason);
        ControlsReadOnly(InputControls(), true);
    }
    RecordID = key;
    return ShowModal() == mrOk;
}

bool TFlowSetForm::LoadRecord(const QVariant &key)
{
    const TListAnswer answer =
        CallListService(QByteArrayLiteral("CWQQ_GZLS_ITEM"), idDocument(key.toString()), FKind.ItemCaption, kWarningIcon);
    if (answer.Told)
        return false;
    if (answer.HasRecords())
        ShowRecordData(answer.Rows);
    return true;
}

void TFlowSetForm::LoadJydsList()
{
    cbbJYDSF->Clear();
    const TListAnswer answer = CallListService(QByteArrayLiteral("CWQQ_GZLS_JYDSList"), QString(),
                                               QStringLiteral("获取交易对手方信息"), kWarningIcon);
    if (!answer.HasRecords())
        return;
    const TRecordSet &rows = *answer.Rows;
    const int name = RequiredField(rows, QStringLiteral("vc_mc"));
    FillChoices(cbbJYDSF, rows, [&](int position) { return rows.TextAt(position, name); }, QStringLiteral("vc_bh"));
}

bool TFlowSetForm::IsReadOnlyControl() const
{
    return IsReadOnlyInput(focusWidget());
}

QString TFlowSetForm::ImportDocument(const std::shared_ptr<TRecordSet> &record, QStringList &problems)
{
    Mode = dmNew;
    ShowRecordData(record);
    // A counterparty may come as its name; a value that no list holds is named, since the box
    // would only be empty.
    const QString counterparty = record->TextAt(1, RequiredField(*record, QStringLiteral("vc_jydsf"))).trimmed();
    if (cbbJYDSF->Value() != counterparty) {
        cbbJYDSF->SetItemIndex(int(cbbJYDSF->Items().indexOf(counterparty)));
        if (cbbJYDSF->ItemIndex() < 0 && !counterparty.isEmpty())
            problems.append(QStringLiteral("交易对手方“%1”不存在").arg(counterparty));
    }
    const QString accountSet = record->TextAt(1, RequiredField(*record, QStringLiteral("l_ztbh")));
    if (cbZT->Value() != accountSet)
        problems.append(QStringLiteral("账套编号“%1”不在您可录入的账套中").arg(accountSet));
    if (!problems.isEmpty())
        return {};
    for (const TInputCheck &check : InputChecks()) {
        if (check.Fails)
            problems.append(check.Message);
    }
    return problems.isEmpty() ? SaveDocument({}, {}) : QString();
}

QList<TInputCheck> TFlowSetForm::CommonChecks() const
{
    return {
        {cbZT->Value().isEmpty(), QStringLiteral("请选择账套！"), cbZT},
        {cbbQQLX->Value().trimmed().isEmpty(), QStringLiteral("请选择期权类型！"), cbbQQLX},
        {cbbJYDSF->Value().trimmed().isEmpty(), QStringLiteral("请选择交易对手方！"), cbbJYDSF},
        {edtHYBH->text().trimmed().isEmpty(), QStringLiteral("请输入合约编号！"), edtHYBH},
    };
}

QStringList TFlowSetForm::CommonSaveValues() const
{
    const QString counterparty = cbbJYDSF->Value();
    return {cbZT->Value(), vyDateToStr(dtpRQ->DateTime()), cbbQQLX->Value(),
            counterparty.isEmpty() ? QStringLiteral("无") : counterparty, edtHYBH->text()};
}

QString TFlowSetForm::SaveDocument(const QStringList &keyNames, const QStringList &keyValues) const
{
    TXMLOperator document(QStringLiteral("<Param/>"));
    document.SetElement(QString(), keyNames + SaveNames(), keyValues + SaveValues());
    return document.XML();
}

int TFlowSetForm::AddRecord()
{
    QVariant data;
    QString error;
    const int result = BussinessMethod(FKind.AddService, SaveDocument({}, {}), data, error);
    if (result < 0 && !error.isEmpty())
        vyMsgBox(error, windowTitle(), kWarningIcon);
    return result;
}

bool TFlowSetForm::EditRecord(qint64 key)
{
    QVariant data;
    QString error;
    if (BussinessMethod(FKind.EditService, SaveDocument({QStringLiteral("id")}, {QString::number(key)}), data, error) >= 0)
        return true;
    vyMsgBox(error, windowTitle(), kWarningIcon);
    return false;
}

bool TFlowSetForm::CallById(const QString &service, qint64 key)
{
    QVariant data;
    QString error;
    if (BussinessMethod(service, idDocument(QString::number(key)), data, error) >= 0)
        return true;
    vyMsgBox(error, windowTitle(), kWarningIcon);
    return false;
}

bool TFlowSetForm::VerifyRecord(qint64 key)
{
    return CallById(FKind.VerifyService, key);
}

bool TFlowSetForm::UnVerifyRecord(qint64 key)
{
    return CallById(FKind.UnVerifyService, key);
}

void TFlowSetForm::BtnOkClick()
{
    // A click comes from the event loop: an error is told, never thrown through it.
    RunReportingErrors([this] { RunOk(); });
}

void TFlowSetForm::RunOk()
{
    if (Mode != dmVerify && Mode != dmUnVerify && !PassChecks(this, InputChecks()))
        return;
    bool ok = true;
    switch (Mode) {
    case dmNew:
        RecordID = AddRecord();
        ok = RecordID.toInt() > 0;
        break;
    case dmEdit:
        ok = EditRecord(RecordID.toLongLong());
        break;
    case dmVerify:
        ok = VerifyRecord(RecordID.toLongLong());
        break;
    case dmUnVerify:
        ok = UnVerifyRecord(RecordID.toLongLong());
        break;
    default:
        break;
    }
    SetModalResult(ok ? mrOk : mrNone);
}

void TFlowSetForm::FormKeyPress(QKeyEvent *event, bool &handled)
{
    handled = false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        handled = true;
        FocusNextControl();
    } else if ((event->key() == Qt::Key_Y && event->modifiers().testFlag(Qt::ControlModifier))
               || event->text() == QString(QChar(kCtrlY))) {
        handled = true;
        SetModalResult(mrCancel);
    }
}
