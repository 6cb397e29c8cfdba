#include "vyGzlsSet.h"

#include "TCurrencyEdit.h"
#include "Vycalendar.h"
#include "Vyctrls.h"
#include "Vypubedit.h"

#include <QLineEdit>

namespace {

constexpr int kMoneyLength = 21;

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
    edtDRGZBD = AddMoney("edtDRGZBD", 2, 1, QStringLiteral("＊当日估值变动"));
    edtQQLJGZ = AddMoney("edtQQLJGZ", 3, 0, QStringLiteral("期权累计估值"));
    edtQQCB = AddMoney("edtQQCB", 3, 1, QStringLiteral("期权成本"));
    edtQQSZ = AddMoney("edtQQSZ", 4, 0, QStringLiteral("期权市值"));
    SetTabChain({cbZT, dtpRQ, edtHYBH, cbbQQLX, cbbJYDSF, edtDRGZBD, edtQQCB, edtQQLJGZ, edtQQSZ});
    SetFields({
        {cbZT, QStringLiteral("l_ztbh"), QStringLiteral("ztbh"), 1},
        {dtpRQ, QStringLiteral("d_rq"), QStringLiteral("rq"), 2},
        {edtDRGZBD, QStringLiteral("en_gzzz"), QStringLiteral("drgzbd"), 6},
        {cbbQQLX, QStringLiteral("vc_qqlx"), QStringLiteral("qqlx"), 3},
        {cbbJYDSF, QStringLiteral("vc_jydsf"), QStringLiteral("jyds"), 4, [this] { return CounterpartyValue(); }},
        {edtHYBH, QStringLiteral("vc_hybh"), QStringLiteral("hybh"), 5},
        {edtQQLJGZ, QStringLiteral("en_ljgz"), QStringLiteral("ljgz"), 7},
        {edtQQCB, QStringLiteral("en_qqcb"), QStringLiteral("qqcb"), 8},
        {edtQQSZ, QStringLiteral("en_qqsz"), QStringLiteral("qqsz"), 9},
    });
    FormCreate();
}

TCurrencyEdit *TvyGzlsSetForm::AddMoney(const char *name, int row, int column, const QString &label)
{
    auto *edit = new TCurrencyEdit(Panel1);
    edit->setObjectName(QLatin1String(name));
    SetupMoneyEdit(edit, kMoneyLength);
    AddInput(row, column, label, edit);
    return edit;
}

void TvyGzlsSetForm::FormCreate()
{
    TFlowSetForm::FormCreate();
    for (TCurrencyEdit *edit : {edtDRGZBD, edtQQLJGZ, edtQQCB, edtQQSZ})
        BoundMoneyEdit(edit);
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
