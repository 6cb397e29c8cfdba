/*
 * Builds the dialog for one fund change record and opens it for the five things a list can ask of
 * it: new, edit, view, verify and cancel verification. The constructor places the inputs and
 * describes in one field table how they are loaded and saved; the run itself is left to
 * TFundRecordDialog. Each entry function makes its own dialog on the stack, so nothing entered in
 * one call carries over to the next.
 */
#include "vyCwqq_ZJBD_Edit.h"

#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

// Each amount edit is created inside its own table entry: a braced list is evaluated left to
// right, so AmountValue already gets the edit that AddAmount has just returned. Moving the
// assignment behind it would pass an unset pointer.
TFrmZJBD_Edit::TFrmZJBD_Edit()
    : TFundRecordDialog({QStringLiteral("ZJBD"), QStringLiteral("资金变动"), QStringLiteral("取消资金变动记录"),
                         QStringLiteral("修改复核"), QStringLiteral("修改复核")})
{
    setObjectName(QStringLiteral("FrmZJBD_Edit"));
    resize(645, 235);
    AddInput(0, 0, QStringLiteral("＊账    套"), cbZT);
    AddInput(0, 1, QStringLiteral("＊交易对手方"), cbbJydsf);
    AddInput(1, 0, QStringLiteral("＊估值日期"), dtpRQ);
    AddInput(1, 1, QStringLiteral("＊资金账户"), cbbZjzh);
    // The list shows the fund account's name.
    SetFields(CommonFields() + QList<TRecordField>{
        {.Control = cbbZjzh, .ItemField = QStringLiteral("VC_ZJZH"), .SaveName = QStringLiteral("zjzh"), .SaveAt = 4,
         .ListField = QStringLiteral("vc_zjzhmc"), .ListShowsName = true},
        {edtZjlxbd = AddAmount(QStringLiteral("edtZjlxbd"), 2, 0, QStringLiteral("资金利息变动")), QStringLiteral("EN_ZJLX"),
         QStringLiteral("zjlxbd"), 5, AmountValue(edtZjlxbd)},
        {edtBzjbdje = AddAmount(QStringLiteral("edtBzjbdje"), 2, 1, QStringLiteral("保证金变动金额")), QStringLiteral("EN_BZJ"),
         QStringLiteral("bzjbd"), 6, AmountValue(edtBzjbdje)},
        {edtBfjbdje = AddAmount(QStringLiteral("edtBfjbdje"), 3, 0, QStringLiteral("备付金变动金额")), QStringLiteral("EN_BFJ"),
         QStringLiteral("bfjbd"), 7, AmountValue(edtBfjbdje)},
        {edtTghbdje = AddAmount(QStringLiteral("edtTghbdje"), 3, 1, QStringLiteral("托管户变动金额")), QStringLiteral("EN_TGH"),
         QStringLiteral("tghbd"), 8, AmountValue(edtTghbdje)},
    });
    FormCreate();
}

// The amounts may be zero or negative: a change is saved as entered.
QList<TInputCheck> TFrmZJBD_Edit::RecordChecks() const
{
    // The condition is true when the input is wrong; the message and the control it concerns
    // follow.
    return {{cbbZjzh->Value().isEmpty(), QStringLiteral("请选择资金账户"), cbbZjzh}};
}

bool ShowZJBDNew(const QString &ztbh, QVariant &nodeId)
{
    TFrmZJBD_Edit dialog;
    return TFundRecordDialog::RunNew(dialog, ztbh, nodeId);
}

bool ShowZJBDEdit(const QVariant &nodeId, const QString &date)
{
    TFrmZJBD_Edit dialog;
    return TFundRecordDialog::RunEdit(dialog, TFundRecordDialog::dmEdit, nodeId, date);
}

bool ShowZJBDView(const QVariant &nodeId, const QString &date)
{
    // Viewing takes the same path as editing; only the mode differs.
    TFrmZJBD_Edit dialog;
    return TFundRecordDialog::RunEdit(dialog, TFundRecordDialog::dmView, nodeId, date);
}

bool ShowZJBDVerify(const QVariant &nodeId, const QString &date)
{
    TFrmZJBD_Edit dialog;
    return TFundRecordDialog::RunVerify(dialog, TFundRecordDialog::dmVerify, nodeId, date);
}

bool ShowZJBDUnVerify(const QVariant &nodeId, const QString &date)
{
    TFrmZJBD_Edit dialog;
    return TFundRecordDialog::RunVerify(dialog, TFundRecordDialog::dmUnVerify, nodeId, date);
}
