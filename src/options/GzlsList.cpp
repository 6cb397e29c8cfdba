/*
 * Supplies what is particular to one record list: its grid design, its TKind and the display of
 * its code columns. The shared behaviour comes from TRecordListFrame, which receives the design
 * and the kind while the list is constructed. A registration object ties CreateGzlsList to the
 * number 2002, and that factory builds the list and then hands it the window's filter request.
 */
#include "GzlsList.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "vyGzlsSet.h"

namespace {

using TAmount = TColumnDesign::TAmount;

// The grid's default of 64 pixels cuts a yyyy-MM-dd date.
constexpr int kDateWidth = 80;

// Only the day's change adds up: cost, accumulated gain and market value restate the contract
// on each valuation date.
const TGridDesign &gridDesign()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // frame and for listKind().
    static const TGridDesign design{3,
                                    {{QStringLiteral("d_rq"), QStringLiteral("估值日期"), kDateWidth, Qt::AlignHCenter},
                                     {QStringLiteral("l_ztbh"), QStringLiteral("账套编号"), 200},
                                     {QStringLiteral("vc_jydsf"), QStringLiteral("交易对手方"), 80},
                                     {QStringLiteral("vc_qqlx"), QStringLiteral("期权类型"), 120},
                                     {QStringLiteral("vc_hybh"), QStringLiteral("合约编号"), 120, Qt::AlignHCenter},
                                     {QStringLiteral("en_qqcb"), QStringLiteral("期权成本"), 120, Qt::AlignRight, TAmount::Restated},
                                     {QStringLiteral("en_ljgz"), QStringLiteral("期权累计估增"), 120, Qt::AlignRight, TAmount::Restated},
                                     {QStringLiteral("en_gzzz"), QStringLiteral("当日估值变动"), 122, Qt::AlignRight, TAmount::Summed},
                                     {QStringLiteral("en_qqsz"), QStringLiteral("期权市值"), 120, Qt::AlignRight, TAmount::Restated},
                                     {QStringLiteral("vc_llr"), QStringLiteral("修改人"), 83},
                                     {QStringLiteral("l_clbz"), QStringLiteral("处理标志"), 73}}};
    return design;
}

// The values are matched to TKind's members by position, so a member added or moved there must be
// followed here. The amount fields come from the grid design, which keeps the money format in step
// with the columns.
TRecordListFrame::TKind listKind()
{
    return {QStringLiteral("AdoQhfy"),
            QStringLiteral("GZ"),
            {QStringLiteral("CWQQ_GZLS_List"), QStringLiteral("GZ"), QStringLiteral("获取估增流水列表")},
            {QStringLiteral("CWQQ_GZLS_Del"), QStringLiteral("id"), false, QStringLiteral("请确认是否删除所选的估增流水"),
             {QStringLiteral("d_rq"), QStringLiteral("vc_hybh"), QStringLiteral("en_gzzz")}, QStringLiteral("删除估增流水")},
            {QStringLiteral("CWQQ_GZLS_Verify"), QStringLiteral("CWQQ_GZLS_UnVerify"), QStringLiteral("<Param/>"),
             QStringLiteral("id"), QStringLiteral("估增流水"), TBulkVerify::FlowRecordName()},
            gridDesign().AmountFields(),
            QStringLiteral("#,##0.00"),
            {17},
            TRecordListFrame::TVerifyTest::UnlessOff,
            QStringLiteral("场外期权_估增流水"),
            {&ShowGzlsNew, &ShowGzlsEdit, &ShowGzlsView, &ShowGzlsVerify, &ShowGzlsUnVerify},
            TRecordListFrame::TImport{QStringLiteral("CWQQ_GZLS_Add"), &TRecordDialog::ImportKind<TvyGzlsSetForm>}};
}

// Constructed during static initialisation, so the factory is registered without any call from
// this code.
const TFrameFactoryRegistration registration(2002, &CreateGzlsList);

} // namespace

TvyGzlsList::TvyGzlsList(QWidget *owner) : TRecordListFrame(owner, gridDesign(), listKind())
{
    // The columns are set up here because DBGridEh1 exists only once the base constructor has run.
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jydsf"));
    // Codes and names are separate lists, so both must keep the same order.
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qqlx"), OptionTypeCodes(), OptionTypeNames(), Qt::AlignHCenter);
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames(), Qt::AlignHCenter);
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"));
}

TBaseListFrame *CreateGzlsList(QWidget *parent, int, const TFilterRequest &request)
{
    // The request is set after construction, so the constructor must not load records. The int
    // argument is ignored.
    return TRecordListFrame::Create<TvyGzlsList>(parent, request);
}
