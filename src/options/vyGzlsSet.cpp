#include "vyGzlsSet.h"

#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

#include <QLineEdit>

namespace {

// The static local is built on the first call and lives until the program ends, so the returned
// reference stays valid for as long as a dialog uses it.
const TFlowSetForm::TFlowKind &valuationKind()
{
    static const TFlowSetForm::TFlowKind kind{QStringLiteral("估增流水"),
                                              QStringLiteral("估增流水维护"),
                                              QStringLiteral("维护估增流水数据"),
                                              QStringLiteral("获取估增流水明细"),
                                              QStringLiteral("CWQQ_GZLS_Add"),
                                              QStringLiteral("CWQQ_GZLS_Edit"),
                                              QStringLiteral("CWQQ_GZLS_Verify"),
                                              QStringLiteral("CWQQ_GZLS_UnVerify")};
    return kind;
}

} // namespace

TvyGzlsSetForm::TvyGzlsSetForm(QWidget *parent) : TFlowSetForm(valuationKind(), parent)
{
    // The contract number is tabbed to before the option type, the cost before the
    // accumulated valuation.
    SetFields({
        {cbZT, QStringLiteral("l_ztbh"), QStringLiteral("ztbh"), 1},
        {dtpRQ, QStringLiteral("d_rq"), QStringLiteral("rq"), 2},
        {.Control = edtDRGZBD = AddAmount("edtDRGZBD", 2, 1, QStringLiteral("＊当日估值变动")),
         .ItemField = QStringLiteral("en_gzzz"), .SaveName = QStringLiteral("drgzbd"), .SaveAt = 6, .TabAt = 6},
        {cbbQQLX, QStringLiteral("vc_qqlx"), QStringLiteral("qqlx"), 3},
        {cbbJYDSF, QStringLiteral("vc_jydsf"), QStringLiteral("jyds"), 4, [this] { return CounterpartyValue(); }},
        {.Control = edtHYBH, .ItemField = QStringLiteral("vc_hybh"), .SaveName = QStringLiteral("hybh"), .SaveAt = 5,
         .TabAt = 3},
        {.Control = edtQQLJGZ = AddAmount("edtQQLJGZ", 3, 0, QStringLiteral("期权累计估值")),
         .ItemField = QStringLiteral("en_ljgz"), .SaveName = QStringLiteral("ljgz"), .SaveAt = 7, .TabAt = 8},
        {.Control = edtQQCB = AddAmount("edtQQCB", 3, 1, QStringLiteral("期权成本")), .ItemField = QStringLiteral("en_qqcb"),
         .SaveName = QStringLiteral("qqcb"), .SaveAt = 8, .TabAt = 7},
        {edtQQSZ = AddAmount("edtQQSZ", 4, 0, QStringLiteral("期权市值")), QStringLiteral("en_qqsz"), QStringLiteral("qqsz"), 9},
    });
    FormCreate();
}

void TvyGzlsSetForm::FormCreate()
{
    TFlowSetForm::FormCreate();
    cbbQQLX->SetItemIndex(0);
    LoadJydsList();
}

QList<TInputCheck> TvyGzlsSetForm::InputChecks() const
{
    return CommonChecks() << TInputCheck{edtDRGZBD->Value() == 0,
                                                          QStringLiteral("请输入当日估值变动！"), edtDRGZBD};
}

bool ShowGzlsNew(const QString &accountSet, QVariant &key)
{
    TvyGzlsSetForm form;
    return form.ShowNew(accountSet, key);
}

bool ShowGzlsEdit(const QVariant &key)
{
    TvyGzlsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmEdit, key);
}

bool ShowGzlsView(const QVariant &key)
{
    TvyGzlsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmView, key);
}

bool ShowGzlsVerify(const QVariant &key)
{
    TvyGzlsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmVerify, key);
}

bool ShowGzlsUnVerify(const QVariant &key)
{
    TvyGzlsSetForm form;
    return form.ShowRecord(TFlowSetForm::dmUnVerify, key);
}
