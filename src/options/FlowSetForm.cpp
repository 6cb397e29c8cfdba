/*
 * Carries a flow record between the dialog's inputs and the services named in FKind. ShowNew and
 * ShowRecord set Mode, fill the inputs and run the dialog modally; the OK click then picks the
 * service call by Mode. RecordID links the two halves: ShowRecord sets it before the dialog opens,
 * and adding a record stores the service's result in it. Saving builds its document from the field
 * table, while verifying and un-verifying send just the id. A refused call leaves the dialog open
 * for another try.
 */
#include "FlowSetForm.h"

#include "BusinessCodes.h"
#include "HandlerErrors.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vyfuncs.h"
#include "Vypubedit.h"
#include "Vypubutils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>

namespace {

// The control character that Ctrl+Y produces, Y being the 25th letter.
constexpr char kCtrlY = 25;

TRecordDialog::TRecordMode recordMode(TFlowSetForm::TMode mode)
{
    // Shifts the modes to start at 0, so dmNew (1) becomes 0 and dmUnVerify (5) becomes 4.
    // TRecordMode must therefore list the same modes in the same order.
    return TRecordDialog::TRecordMode(mode - TFlowSetForm::dmNew);
}

QString idDocument(const QString &id)
{
    return ParamDocument(QStringLiteral("<Param/>"), {QStringLiteral("id")}, {id});
}

} // namespace

TFlowSetForm::TFlowSetForm(const TFlowKind &kind, QWidget *parent)
    : TRecordDialog(parent), FKind(kind)
{
    setWindowTitle(kind.Caption);
    LabelDesc()->setText(kind.Description);

    Panel1 = AddInputPanel(QMargins(16, 10, 16, 10), 8);
    Panel1->setFont(SongFont(12));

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

    AddInput(0, 0, QStringLiteral("＊账套编号"), cbZT);
    AddInput(0, 1, QStringLiteral("＊估值日期"), dtpRQ);
    AddInput(1, 0, QStringLiteral("＊期权类型"), cbbQQLX);
    AddInput(1, 1, QStringLiteral("＊交易对手方"), cbbJYDSF);
    AddInput(2, 0, QStringLiteral("＊合约编号"), edtHYBH);
    resize(632, 253);
}

void TFlowSetForm::FormCreate()
{
    TRecordDialog::FormCreate();
    const QList<TCurrencyEdit *> amounts = Fields().Amounts();
    for (TCurrencyEdit *edit : amounts)
        BoundMoneyEdit(edit);
    QList<QWidget *> chain = Fields().TabChain();
    chain << BBtnOK() << BBtnCancel();
    // Links each widget to the one before it, hence the start at 1: inputs A and B give A to B, B
    // to OK, OK to Cancel.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Adds to what the combo already holds, so a caller that refills it must clear it first. Record
// positions count from 1, and text is called within this function only, so it may capture the
// caller's locals by reference.
void TFlowSetForm::FillChoices(TvyComboBoxValue *combo, const TRecordSet &rows,
                               const std::function<QString(int position)> &text, const QString &valueField)
{
    // Looked up once, before any item is added, as the column is the same for every record.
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
    LabelTitle()->setText(FKind.Name + ModeSuffix(recordMode(mode)));
    setWindowTitle(LabelTitle()->text());
}

bool TFlowSetForm::ShowNew(const QString &accountSet, QVariant &key)
{
    Mode = dmNew;
    if (!accountSet.isEmpty())
        cbZT->SetValue(accountSet);
    SetModeTitle(dmNew);
    dtpRQ->SetDateTime(GetAccountDate());
    // The derived dialog's set-up runs before the counterparties load, so a counterparty it chose
    // here would be lost when LoadJydsList clears the combo.
    PrepareNew();
    LoadJydsList();
    const bool ok = ShowModal() == mrOk;
    // Written after a cancel as well, so the caller has to look at the returned bool before using
    // key.
    key = RecordID;
    return ok;
}

bool TFlowSetForm::ShowRecord(TMode mode, const QVariant &key)
{
    // Relies on the order of TMode: view (3), verify (4) and un-verify (5) only browse, edit (2)
    // does not.
    const bool browsing = mode >= dmView;
    if (browsing)
        cbZT->SetEntryID(0);
    Mode = mode;
    SetModeTitle(mode);
    SetModeButtons(recordMode(mode), browsing);
    if (!LoadRecord(key))
        return false;
    // The inputs are locked after the record has filled them, and the focus is moved to Cancel
    // first.
    if (browsing) {
        BBtnCancel()->setFocus(Qt::OtherFocusReason);
        ControlsReadOnly(Fields().Inputs(), true);
    }
    // RunOk hands this key to the service, so it must be set before the dialog runs.
    RecordID = key;
    return ShowModal() == mrOk;
}

bool TFlowSetForm::LoadRecord(const QVariant &key)
{
    const TServiceCall call(QStringLiteral("CWQQ_GZLS_ITEM"), idDocument(key.toString()));
    // A failure without a text opens the dialog unfilled.
    if (!call.Tell(FKind.ItemCaption, mbWarning) && !call.Error().isEmpty())
        return false;
    const std::shared_ptr<TRecordSet> rows = call.Rows();
    // An answer without records leaves the inputs as they are, and the dialog still opens.
    if (rows && rows->RecordCount() > 0)
        Fields().Load(rows);
    return true;
}

void TFlowSetForm::LoadJydsList()
{
    // Clearing comes first so that a reload does not double the items; if the lookup then fails or
    // finds nothing, the combo stays empty.
    cbbJYDSF->Clear();
    const std::shared_ptr<TRecordSet> answer =
        Lookup(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), QStringLiteral("获取交易对手方信息"), mbWarning);
    if (!answer || answer->RecordCount() == 0)
        return;
    const TRecordSet &rows = *answer;
    const int name = RequiredField(rows, QStringLiteral("vc_mc"));
    FillChoices(cbbJYDSF, rows, [&](int position) { return rows.TextAt(position, name); }, QStringLiteral("vc_bh"));
}

bool TFlowSetForm::IsReadOnlyControl() const
{
    return IsReadOnlyInput(focusWidget());
}

void TFlowSetForm::PrepareImport()
{
    // An import does not pass through ShowNew, so the mode is set here.
    Mode = dmNew;
}

QString TFlowSetForm::AddDocument() const
{
    return SaveDocument({}, {});
}

QList<TInputCheck> TFlowSetForm::CommonChecks() const
{
    // Each entry holds the condition that fails, its message and the input concerned. Except for
    // the account set the values are trimmed, so a contract number of blanks counts as missing.
    return {
        {cbZT->Value().isEmpty(), QStringLiteral("请选择账套！"), cbZT},
        {cbbQQLX->Value().trimmed().isEmpty(), QStringLiteral("请选择期权类型！"), cbbQQLX},
        {cbbJYDSF->Value().trimmed().isEmpty(), QStringLiteral("请选择交易对手方！"), cbbJYDSF},
        {edtHYBH->text().trimmed().isEmpty(), QStringLiteral("请输入合约编号！"), edtHYBH},
    };
}

QString TFlowSetForm::CounterpartyValue() const
{
    const QString counterparty = cbbJYDSF->Value();
    return counterparty.isEmpty() ? QStringLiteral("无") : counterparty;
}

QString TFlowSetForm::SaveDocument(const QStringList &keyNames, const QStringList &keyValues) const
{
    // Key names and key values must be equally long, as the field table's names and values follow
    // them by position. Editing record 42 puts id = 42 in front; adding passes empty lists and
    // sends no id.
    return ParamDocument(QStringLiteral("<Param/>"), keyNames + Fields().SaveNames(), keyValues + Fields().SaveValues());
}

int TFlowSetForm::AddRecord()
{
    const TServiceCall call(FKind.AddService, SaveDocument({}, {}));
    call.Tell(windowTitle(), mbWarning);
    // Returned even after a failure has been told, since RunOk decides by its sign.
    return call.Result();
}

bool TFlowSetForm::EditRecord(qint64 key)
{
    return Answer(TServiceCall(FKind.EditService, SaveDocument({QStringLiteral("id")}, {QString::number(key)})));
}

bool TFlowSetForm::CallById(const QString &service, qint64 key)
{
    return Answer(TServiceCall(service, idDocument(QString::number(key))));
}

// A refused save, verification or cancellation is told even without a text.
bool TFlowSetForm::Answer(const TServiceCall &call) const
{
    if (!call.Ok())
        vyMsgBox(call.Error(), windowTitle(), mbWarning);
    return call.Ok();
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
    // Verifying and un-verifying skip the checks because they send the id alone, not the inputs.
    if (Mode != dmVerify && Mode != dmUnVerify && !PassChecks(windowTitle(), InputChecks()))
        return;
    bool ok = true;
    switch (Mode) {
    case dmNew:
        RecordID = AddRecord();
        // A result of 57 is the new key and closes the dialog; 0 or less counts as a refusal.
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
    // Viewing has nothing to send, so ok stays true.
    default:
        break;
    }
    // mrNone keeps the dialog open with its inputs intact.
    SetModalResult(ok ? mrOk : mrNone);
}

void TFlowSetForm::FormKeyPress(QKeyEvent *event, bool &handled)
{
    handled = false;
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter; both move to the next
    // control instead of pressing a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        handled = true;
        FocusNextControl();
    } else if ((event->key() == Qt::Key_Y && event->modifiers().testFlag(Qt::ControlModifier))
               || event->text() == QString(QChar(kCtrlY))) {
        handled = true;
        SetModalResult(mrCancel);
    }
}
