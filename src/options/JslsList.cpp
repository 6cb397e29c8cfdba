/*
 * Describes the settlement flow list as data for the shared record list frame: one grid design,
 * and one kind naming the services, the confirmation texts, the dialog functions and the import.
 * The constructor hands both to TRecordListFrame and then only gives the code columns their
 * readable texts. The registration ties category 2003 to CreateJslsList.
 */
#include "JslsList.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "vyJslsSet.h"

namespace {

using TAmount = TColumnDesign::TAmount;

// The grid's default of 64 pixels cuts a yyyy-MM-dd date.
constexpr int kDateWidth = 80;

// Built on the first call and shared after that: the constructor lays out the grid from it and
// listKind() takes its amount fields from the same object. The field names must stay equal to
// those the constructor passes to the Show functions.
const TGridDesign &gridDesign()
{
    static const TGridDesign design{3,
                                    {{QStringLiteral("d_rq"), QStringLiteral("估值日期"), kDateWidth, Qt::AlignHCenter},
                                     {QStringLiteral("l_ztbh"), QStringLiteral("账套编号"), 200},
                                     {QStringLiteral("vc_jydsf"), QStringLiteral("交易对手方"), 80},
                                     {QStringLiteral("vc_qqlx"), QStringLiteral("期权类型"), 120},
                                     {QStringLiteral("vc_hybh"), QStringLiteral("合约编号"), 120, Qt::AlignHCenter},
                                     {QStringLiteral("en_jscb"), QStringLiteral("期权成本"), 120, Qt::AlignRight, TAmount::Summed},
                                     {QStringLiteral("en_jsje"), QStringLiteral("结算金额"), 120, Qt::AlignRight, TAmount::Summed},
                                     {QStringLiteral("vc_jskjszh"), QStringLiteral("结算款交收账户"), 122},
                                     {QStringLiteral("vc_qljszzh"), QStringLiteral("权利金收支账户"), 121},
                                     {QStringLiteral("vc_zjzhmc"), QStringLiteral("资金账户"), 120},
                                     {QStringLiteral("vc_llr"), QStringLiteral("修改人"), 83},
                                     {QStringLiteral("l_clbz"), QStringLiteral("处理标志"), 73}}};
    return design;
}

TRecordListFrame::TKind listKind()
{
    // The values are matched to TKind by position, and many neighbours are plain strings, so two
    // swapped entries would still compile. List and delete go to CWQQ_GZLS services, while
    // verifying, its cancelling and the import use CWQQ_JSLS ones.
    return {QStringLiteral("AdoQhfy"),
            QStringLiteral("JS"),
            {QStringLiteral("CWQQ_GZLS_List"), QStringLiteral("JS"), QStringLiteral("获取结算流水列表")},
            {QStringLiteral("CWQQ_GZLS_Del"), QStringLiteral("id"), false, QStringLiteral("请确认是否删除所选的结算流水"),
             {QStringLiteral("d_rq"), QStringLiteral("vc_hybh"), QStringLiteral("en_jsje")}, QStringLiteral("删除结算流水")},
            {QStringLiteral("CWQQ_JSLS_Verify"), QStringLiteral("CWQQ_JSLS_UnVerify"), QStringLiteral("<Param/>"),
             QStringLiteral("id"), QStringLiteral("结算流水"), TBulkVerify::FlowRecordName()},
            gridDesign().AmountFields(),
            QStringLiteral("#,##0.00"),
            {17},
            TRecordListFrame::TVerifyTest::UnlessOff,
            QStringLiteral("场外期权_结算流水"),
            {&ShowJslsNew, &ShowJslsEdit, &ShowJslsView, &ShowJslsVerify, &ShowJslsUnVerify},
            TRecordListFrame::TImport{QStringLiteral("CWQQ_JSLS_Add"), &TRecordDialog::ImportKind<TvyJslsSetForm>}};
}

// Constructed during static initialisation for its effect alone; no other code here refers to it.
const TFrameFactoryRegistration registration(2003, &CreateJslsList);

} // namespace

TvyJslsList::TvyJslsList(QWidget *owner) : TRecordListFrame(owner, gridDesign(), listKind())
{
    // The base class has been constructed by now, so the grid already has the columns that these
    // calls look up by field name.
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jydsf"));
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qqlx"), OptionTypeCodes(), OptionTypeNames(), Qt::AlignHCenter);
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_jskjszh"), AccountKindCodes(), AccountKindNames(), Qt::AlignHCenter);
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qljszzh"), AccountKindCodes(), AccountKindNames(), Qt::AlignHCenter);
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames(), Qt::AlignHCenter);
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"));
}

// The category number is ignored, as this factory is registered for one category only.
TBaseListFrame *CreateJslsList(QWidget *parent, int, const TFilterRequest &request)
{
    return TRecordListFrame::Create<TvyJslsList>(parent, request);
}
