/*
 * Builds the dialog for one fund interest record, with entry functions for new, edit, view, verify
 * and cancel verification. It adds one rule that links two inputs: the fund account counts only
 * when interest is settled on the custody account. cbbJxzhChange applies the rule to the screen
 * when the choice changes and around loading, the field table applies it to the saved value, and
 * RecordChecks to the required inputs.
 */
#include "vyCwqq_ZJJX_Edit.h"

#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

#include <QLabel>

namespace {

const QString kCustody = QStringLiteral("3");
const QString kRequiredAccount = QStringLiteral("＊资金账户");

} // namespace

TFrmZJJX_Edit::TFrmZJJX_Edit()
    : TFundRecordDialog({QStringLiteral("ZJJX"), QStringLiteral("资金结息"), QStringLiteral("取消复核资金结息记录"),
                         QStringLiteral("复核数据"), QStringLiteral("取消复核数据")})
{
    setObjectName(QStringLiteral("FrmZJJX_Edit"));
    resize(645, 203);
    cbbJxzh = new TvyComboBoxValue(cbZT->parentWidget());
    cbbJxzh->setObjectName(QStringLiteral("cbbJxzh"));
    cbbJxzh->AddItemValue(QStringLiteral("期权保证金账户"), QStringLiteral("1"));
    cbbJxzh->AddItemValue(QStringLiteral("期权备付金账户"), QStringLiteral("2"));
    cbbJxzh->AddItemValue(QStringLiteral("产品托管户"), kCustody);
    // The handler writes to Label18, which is created further down with the fund account's input,
    // so the choice must not change between here and there.
    cbbJxzh->OnChange = [this] { cbbJxzhChange(); };
    AddInput(0, 0, QStringLiteral("＊账    套"), cbZT);
    AddInput(0, 1, QStringLiteral("＊交易对手方"), cbbJydsf);
    AddInput(1, 0, QStringLiteral("＊估值日期"), dtpRQ);
    AddInput(1, 1, QStringLiteral("＊结息账户"), cbbJxzh);
    Label18 = AddInput(2, 1, QStringLiteral("资金账户"), cbbZjzh);
    Label18->setObjectName(QStringLiteral("Label18"));
    // The interest account decides whether the fund account is wanted, which the list shows by
    // its name; only the custody account saves one.
    SetFields(CommonFields() + QList<TRecordField>{
        {.Control = cbbJxzh, .ItemField = QStringLiteral("VC_JSKJSZH"), .SaveName = QStringLiteral("jskjszh"), .SaveAt = 5,
         .Changed = [this] { cbbJxzhChange(); }},
        {.Control = cbbZjzh, .ItemField = QStringLiteral("VC_ZJZH"), .SaveName = QStringLiteral("zjzh"), .SaveAt = 4,
         .SaveValue = [this] { return cbbJxzh->Value() == kCustody ? cbbZjzh->Value() : QString(); },
         .ListField = QStringLiteral("vc_zjzhmc"), .ListShowsName = true},
        {edtJxje = AddAmount(QStringLiteral("edtJxje"), 2, 0, QStringLiteral("＊结息金额")), QStringLiteral("EN_JXJE"),
         QStringLiteral("jxje"), 6, AmountValue(edtJxje)},
    });
    FormCreate();
}

// Works from the current choice alone, so it can run at each change and around loading. Switching
// from the custody account to another kind clears the fund account; switching back leaves it
// empty, to be chosen anew.
void TFrmZJJX_Edit::cbbJxzhChange()
{
    const bool custody = cbbJxzh->Value() == kCustody;
    Label18->setText(custody ? kRequiredAccount : QStringLiteral("资金账户"));
    if (custody) {
        // Only new and edit unlock the input; in the other modes it keeps the state it has.
        if (Mode() == dmNew || Mode() == dmEdit)
            ControlsReadOnly({cbbZjzh}, false);
        return;
    }
    cbbZjzh->SetItemIndex(-1);
    ControlsReadOnly({cbbZjzh}, true);
}

void TFrmZJJX_Edit::BeforeLoad()
{
    // An empty choice is not the custody value, so a fresh dialog starts with the plain label and
    // a cleared, locked fund account.
    cbbJxzhChange();
}

void TFrmZJJX_Edit::AfterLoad()
{
    // Loading may have brought another choice, so label and lock are settled again.
    cbbJxzhChange();
}

// Interest may be negative, never zero; the fund account is required exactly when its label
// says so.
QList<TInputCheck> TFrmZJJX_Edit::RecordChecks() const
{
    // An interest of -100 passes the first check; 0 and an empty edit fail it. The second and
    // third cannot both fail, since an empty choice is not the custody value.
    return {
        {edtJxje->text().trimmed().isEmpty() || edtJxje->Value() == 0, QStringLiteral("请输入结息金额"), edtJxje},
        {cbbJxzh->Value().isEmpty(), QStringLiteral("请选择结息账户"), cbbJxzh},
        {cbbJxzh->Value() == kCustody && cbbZjzh->Value().isEmpty(), QStringLiteral("请选择资金账户"), cbbZjzh},
    };
}

bool ShowZJJXNew(const QString &ztbh, QVariant &nodeId)
{
    TFrmZJJX_Edit dialog;
    return TFundRecordDialog::RunNew(dialog, ztbh, nodeId);
}

bool ShowZJJXEdit(const QVariant &nodeId, const QString &date)
{
    TFrmZJJX_Edit dialog;
    return TFundRecordDialog::RunEdit(dialog, TFundRecordDialog::dmEdit, nodeId, date);
}

bool ShowZJJXView(const QVariant &nodeId, const QString &date)
{
    TFrmZJJX_Edit dialog;
    return TFundRecordDialog::RunEdit(dialog, TFundRecordDialog::dmView, nodeId, date);
}

bool ShowZJJXVerify(const QVariant &nodeId, const QString &date)
{
    TFrmZJJX_Edit dialog;
    return TFundRecordDialog::RunVerify(dialog, TFundRecordDialog::dmVerify, nodeId, date);
}

bool ShowZJJXUnVerify(const QVariant &nodeId, const QString &date)
{
    TFrmZJJX_Edit dialog;
    return TFundRecordDialog::RunVerify(dialog, TFundRecordDialog::dmUnVerify, nodeId, date);
}
