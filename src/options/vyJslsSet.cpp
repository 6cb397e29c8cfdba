#include "vyJslsSet.h"

#include "HandlerErrors.h"
#include "BusinessCodes.h"
#include "TCurrencyEdit.h"
#include "TRecordSet.h"
#include "TServiceCall.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

#include <QLineEdit>

namespace {

// Built once on first use and kept until the program ends, so the reference handed to the base
// constructor does not dangle.
const TFlowSetForm::TFlowKind &settlementKind()
{
    static const TFlowSetForm::TFlowKind kind{QStringLiteral("结算流水"),
                                              QStringLiteral("结算流水维护"),
                                              QStringLiteral("维护结算流水数据"),
                                              QStringLiteral("获取结算流水明细"),
                                              QStringLiteral("CWQQ_JSLS_Add"),
                                              QStringLiteral("CWQQ_JSLS_Edit"),
                                              QStringLiteral("CWQQ_JSLS_Verify"),
                                              QStringLiteral("CWQQ_JSLS_UnVerify")};
    return kind;
}

} // namespace

TvyJslsSetForm::TvyJslsSetForm(QWidget *parent) : TFlowSetForm(settlementKind(), parent)
{
    cbbZJZH = new TvyComboBoxValue(Panel1);
    cbbZJZH->setObjectName(QStringLiteral("cbbZJZH"));
    AddInput(4, 0, QStringLiteral("资金账户"), cbbZJZH);
    // The fund account is filled after its kind, which decides whether there are any; the list
    // shows its name. The typed option cost travels as jscb; qqcb is always "0". The contract
    // number is tabbed to before the option type, the amounts before the account kinds.
    SetFields({
        {.Control = cbZT, .ItemField = QStringLiteral("l_ztbh"), .SaveName = QStringLiteral("ztbh"), .SaveAt = 1,
         .Changed = [this] { cbZTChange(); }},
        {dtpRQ, QStringLiteral("d_rq"), QStringLiteral("rq"), 2},
        {.Control = edtJSJE = AddAmount("edtJSJE", 2, 1, QStringLiteral("＊结算金额")), .ItemField = QStringLiteral("en_jsje"),
         .SaveName = QStringLiteral("jsje"), .SaveAt = 6, .TabAt = 6},
        {cbbQQLX, QStringLiteral("vc_qqlx"), QStringLiteral("qqlx"), 3},
        {cbbJYDSF, QStringLiteral("vc_jydsf"), QStringLiteral("jyds"), 4, [this] { return CounterpartyValue(); }},
        {.Control = cbbjskjszh = AddAccountKind("cbbjskjszh", 3, 1, QStringLiteral("＊结算款交收账户")),
         .ItemField = QStringLiteral("vc_jskjszh"), .SaveName = QStringLiteral("jskjszh"), .SaveAt = 8,
         .Changed = [this] { cbbjskjszhChange(); }, .TabAt = 8},
        {.Control = cbbZJZH, .ItemField = QStringLiteral("vc_zjzh"), .SaveName = QStringLiteral("zjzh"), .SaveAt = 9,
         .ListField = QStringLiteral("vc_zjzhmc"), .ListShowsName = true, .TabAt = 9},
        {.Control = edtHYBH, .ItemField = QStringLiteral("vc_hybh"), .SaveName = QStringLiteral("hybh"), .SaveAt = 5,
         .TabAt = 3},
        {.Control = edtQQCB = AddAmount("edtQQCB", 3, 0, QStringLiteral("＊期权成本")), .ItemField = QStringLiteral("en_jscb"),
         .SaveName = QStringLiteral("jscb"), .SaveAt = 11, .TabAt = 7},
        {cbbqljszzh = AddAccountKind("cbbqljszzh", 4, 1, QStringLiteral("＊权利金收支账户")), QStringLiteral("vc_qljszzh"),
         QStringLiteral("qljszzh"), 10},
        {nullptr, {}, QStringLiteral("qqcb"), 7, [] { return QStringLiteral("0"); }},
    });

    cbZT->OnChange = [this] { RunReportingErrors([this] { cbZTChange(); }); };
    for (TvyComboBoxValue *kind : {cbbjskjszh, cbbqljszzh})
        kind->OnChange = [this] { RunReportingErrors([this] { cbbjskjszhChange(); }); };
    FormCreate();
}

TvyComboBoxValue *TvyJslsSetForm::AddAccountKind(const char *name, int row, int column, const QString &label)
{
    auto *combo = new TvyComboBoxValue(Panel1);
    combo->setObjectName(QLatin1String(name));
    AddCodeItems(combo, AccountKindCodes(), AccountKindNames());
    AddInput(row, column, label, combo);
    return combo;
}

void TvyJslsSetForm::FormCreate()
{
    TFlowSetForm::FormCreate();
    for (TvyComboBoxValue *combo : {cbbQQLX, cbbjskjszh, cbbqljszzh})
        combo->SetItemIndex(0);
    LoadJydsList();
}

// The kind rule has to come second. For a kind other than custody it empties the list that
// cbZTChange has just loaded; in the reverse order the locked box would keep an account.
void TvyJslsSetForm::PrepareNew()
{
    cbZTChange();
    cbbjskjszhChange();
}

void TvyJslsSetForm::LoadZjzhList()
{
    const QString accountSet = cbZT->Value();
    if (accountSet.isEmpty())
        return;
    cbbZJZH->Clear();
    const std::shared_ptr<TRecordSet> answer =
        Lookup(QStringLiteral("VyZJBD_Zjzh_List"), ParamDocument(QStringLiteral("<Param/>"), {QStringLiteral("ztbh")}, {accountSet}),
               QStringLiteral("获取资金账户列表"), mbWarning);
    if (!answer || answer->RecordCount() == 0)
        return;
    const TRecordSet &rows = *answer;
    const int number = RequiredField(rows, QStringLiteral("vc_zh"));
    const int name = RequiredField(rows, QStringLiteral("vc_mc"));
    FillChoices(
        cbbZJZH, rows,
        [&](int position) { return rows.TextAt(position, number) + QLatin1Char('_') + rows.TextAt(position, name); },
        QStringLiteral("vc_zh"));
}

// Clearing goes with locking, so that an account chosen under custody is not saved with another
// kind. Going back to custody loads the list afresh instead of restoring the earlier choice.
void TvyJslsSetForm::cbbjskjszhChange()
{
    if (cbbjskjszh->Value() != CustodyAccountKind()) {
        SetControlReadOnly(cbbZJZH, true);
        cbbZJZH->Clear();
        return;
    }
    SetControlReadOnly(cbbZJZH, false);
    LoadZjzhList();
}

// Only the custody account kind offers fund accounts: a grey box stays empty, so a record
// never saves a fund account no one chose.
void TvyJslsSetForm::cbZTChange()
{
    if (cbbjskjszh->Value() == CustodyAccountKind())
        LoadZjzhList();
}

QList<TInputCheck> TvyJslsSetForm::InputChecks() const
{
    return CommonChecks() << TInputCheck{edtJSJE->Value() == 0, QStringLiteral("请输入结算金额！"), edtJSJE}
                             << TInputCheck{edtQQCB->Value() == 0, QStringLiteral("请输入期权成本！"), edtQQCB}
                             << TInputCheck{cbbjskjszh->Value().trimmed().isEmpty(),
                                            QStringLiteral("请选择结算款交收账户！"), cbbjskjszh}
                             << TInputCheck{!cbbZJZH->ReadOnly() && cbbZJZH->Value().trimmed().isEmpty(),
                                            QStringLiteral("请选择资金账户！"), cbbZJZH}
                             << TInputCheck{cbbqljszzh->Value().trimmed().isEmpty(),
                                            QStringLiteral("请选择权利金收支账户！"), cbbqljszzh};
}

bool ShowJslsNew(const QString &accountSet, QVariant &key)
{
    TvyJslsSetForm form;
    return form.ShowNew(accountSet, key);
}

bool ShowJslsEdit(const QVariant &key)
{
    TvyJslsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmEdit, key);
}

bool ShowJslsView(const QVariant &key)
{
    TvyJslsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmView, key);
}

bool ShowJslsVerify(const QVariant &key)
{
    TvyJslsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmVerify, key);
}

bool ShowJslsUnVerify(const QVariant &key)
{
    TvyJslsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmUnVerify, key);
}
