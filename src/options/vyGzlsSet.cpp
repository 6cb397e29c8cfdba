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
    edtDRGZBD = AddMoney("edtDRGZBD", 3, 1, QStringLiteral("＊当日估值变动"));
    edtQQLJGZ = AddMoney("edtQQLJGZ", 4, 0, QStringLiteral("期权累计估值"));
    edtQQCB = AddMoney("edtQQCB", 4, 1, QStringLiteral("期权成本"));
    edtQQSZ = AddMoney("edtQQSZ", 5, 0, QStringLiteral("期权市值"));
    SetTabChain({cbZT, dtpRQ, edtHYBH, cbbQQLX, cbbJYDSF, edtDRGZBD, edtQQCB, edtQQLJGZ, edtQQSZ});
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

QStringList TvyGzlsSetForm::SaveNames() const
{
    return {QStringLiteral("ztbh"), QStringLiteral("rq"),     QStringLiteral("qqlx"),
            QStringLiteral("jyds"), QStringLiteral("hybh"),   QStringLiteral("drgzbd"),
            QStringLiteral("ljgz"), QStringLiteral("qqcb"),   QStringLiteral("qqsz")};
}

QStringList TvyGzlsSetForm::SaveValues() const
{
    return CommonSaveValues() << AmountText(edtDRGZBD->Value()) << AmountText(edtQQLJGZ->Value())
                              << AmountText(edtQQCB->Value()) << AmountText(edtQQSZ->Value());
}

void TvyGzlsSetForm::ShowRecordData(const std::shared_ptr<TRecordSet> &rows)
{
    ShowData(rows, {cbZT, dtpRQ, edtDRGZBD, cbbQQLX, cbbJYDSF, edtHYBH, edtQQLJGZ, edtQQCB, edtQQSZ},
             {QStringLiteral("l_ztbh"), QStringLiteral("d_rq"), QStringLiteral("en_gzzz"), QStringLiteral("vc_qqlx"),
              QStringLiteral("vc_jydsf"), QStringLiteral("vc_hybh"), QStringLiteral("en_ljgz"),
              QStringLiteral("en_qqcb"), QStringLiteral("en_qqsz")});
}

QList<QWidget *> TvyGzlsSetForm::InputControls() const
{
    return {cbZT, dtpRQ, cbbQQLX, cbbJYDSF, edtHYBH, edtDRGZBD, edtQQLJGZ, edtQQCB, edtQQSZ};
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
