/*
 * Describes the opening flow list as data for the shared record list frame, which does the
 * loading, verifying, deleting and importing from it. The grid design and the kind go to the base
 * constructor; the class itself only gives the code columns their texts. Small adapters bring the
 * dialog functions to the signatures that the kind expects. The registration at the end ties
 * category 2001 to the factory.
 */
#include "uframeKclsList.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "vykclsSetFrm.h"

namespace {

using TAmount = TColumnDesign::TAmount;

// Built anew on each call, once for the grid and once for the amount fields in listKind(), so it
// must give the same columns every time.
TGridDesign gridDesign()
{
    const auto centre = Qt::Alignment(Qt::AlignCenter);
    const auto left = Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
    const auto right = Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter);
    return {3,
            {{"d_rq", "估值日期", 100, centre},
             {"l_ztbh", "账套编号", 200},
             {"vc_jyds", "交易对手方", 120, centre},
             {"vc_qqlx", "期权类型", 80, centre},
             {"vc_hybh", "合约编号", 120, centre},
             {"en_bbqqcb", "期权成本", 120, right, TAmount::Summed},
             {"vc_qljszzh", "权利金收支账户", 100, centre},
             {"vc_zjzhmc", "资金账户", 120, left},
             {"vc_llr", "修改人", 80, centre},
             {"l_clbz", "处理标志", 80, centre}}};
}

// Turns the number answered by the dialog into a result and a key: 57 gives true with key 57,
// while 0 or less gives false, though key is still overwritten.
bool showNew(const QString &accountSet, QVariant &key)
{
    const int number = ShowKclsNew(accountSet);
    key = number;
    return number > 0;
}

TRecordListFrame::TKind listKind()
{
    // Values are matched to TKind by position. Editing, verifying and cancelling verification
    // share ShowKclsEdit, and the lambdas fix its mode; their order must not change, since their
    // types would not reveal a swap.
    return {QStringLiteral("adsKcls"),
            QStringLiteral("KCLS"),
            {QStringLiteral("CWQQ_KCLS_List"), QString(), QStringLiteral("开仓流水")},
            {QStringLiteral("CWQQ_KCLS_Del"), QStringLiteral("l_bh"), false, QStringLiteral("请确认是否删除所选的开仓流水"),
             {QStringLiteral("d_rq"), QStringLiteral("vc_hybh"), QStringLiteral("en_bbqqcb")},
             QStringLiteral("删除开仓流水")},
            {QStringLiteral("CWQQ_KCLS_Verify"), QStringLiteral("CWQQ_KCLS_UnVerify"), QStringLiteral("<param/>"),
             QStringLiteral("id"), QStringLiteral("开仓流水"), TBulkVerify::FlowRecordName()},
            gridDesign().AmountFields(),
            QStringLiteral("#,##0.00"),
            {17},
            TRecordListFrame::TVerifyTest::OnlyWhenOn,
            QStringLiteral("场外期权_开仓流水"),
            {&showNew, [](const QVariant &key) { return ShowKclsEdit(key, kmEdit); }, &ShowKclsView,
             [](const QVariant &key) { return ShowKclsEdit(key, kmVerify); },
             [](const QVariant &key) { return ShowKclsEdit(key, kmUnVerify); }},
            TRecordListFrame::TImport{QStringLiteral("CWQQ_KCLS_Insert"), &TRecordDialog::ImportKind<TvyKclsSetForm>}};
}

} // namespace

TvyKclsList::TvyKclsList(QWidget *owner, TFilterRequest request)
    : TRecordListFrame(owner, gridDesign(), listKind(), std::move(request))
{
    // From here the base has built the grid, so its columns can be found by field name.
    setToolTip(QStringLiteral("开仓流水"));
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qqlx"), OptionTypeCodes(), OptionTypeNames());
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qljszzh"), AccountKindCodes(), AccountKindNames());
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames());
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jyds"));
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"));
}

TBaseListFrame *CreateKclsList(QWidget *parent, int, const TFilterRequest &request)
{
    return TRecordListFrame::Create<TvyKclsList>(parent, request);
}

// Registers during static initialisation; the object is not used by name anywhere.
static const TFrameFactoryRegistration reg(2001, CreateKclsList);
