/*
 * Sets up the list of fund change records mostly as data: one function describes the grid's
 * columns, another the service calls, texts and dialog entries, and the shared TRecordListFrame
 * works from both. A registration object ties the number 3002 to the factory function, which
 * creates the frame. The frame's constructor then has codes shown as names and hides the
 * verification state when verification is off.
 */
#include "vyCwqq_ZJBD_list.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "TColumnEh.h"
#include "vyCwqq_ZJBD_Edit.h"

namespace {

using TAmount = TColumnDesign::TAmount;

TGridDesign design()
{
    // listKind asks this design for its amount fields instead of naming them again, so an amount
    // column added here needs its TAmount mark.
    return {3,
            {{QStringLiteral("d_rq"), QStringLiteral("估值日期"), 94, Qt::AlignCenter},
             {QStringLiteral("l_ztbh"), QStringLiteral("账套编号"), 200, Qt::AlignLeft},
             {QStringLiteral("vc_jydsf"), QStringLiteral("交易对手方"), 80, Qt::AlignCenter},
             {QStringLiteral("EN_ZJLX"), QStringLiteral("资金利息变动"), 120, Qt::AlignRight, TAmount::Summed},
             {QStringLiteral("EN_BZJ"), QStringLiteral("保证金变动金额"), 120, Qt::AlignRight, TAmount::Summed},
             {QStringLiteral("EN_BFJ"), QStringLiteral("备付金变动金额"), 120, Qt::AlignRight, TAmount::Summed},
             {QStringLiteral("EN_TGH"), QStringLiteral("托管户变动金额"), 120, Qt::AlignRight, TAmount::Summed},
             {QStringLiteral("vc_zjzhmc"), QStringLiteral("资金账户"), 122, Qt::AlignLeft},
             {QStringLiteral("vc_llr"), QStringLiteral("修改人"), 83},
             {QStringLiteral("l_clbz"), QStringLiteral("处理标志"), 73},
             {QStringLiteral("state"), QStringLiteral("复核状态")}}};
}

TRecordListFrame::TKind listKind()
{
    // The members are filled by position, so their order must stay that of TKind. Take care with
    // the entry functions: edit, view, verify and cancel verification share one signature, and two
    // of them swapped would still compile.
    return {QStringLiteral("AdoQhfy"),
            QStringLiteral("ZJBD"),
            {QStringLiteral("CWQQ_GZLS_List"), QStringLiteral("ZJBD"), QStringLiteral("获取资金变动记录列表")},
            {QStringLiteral("VyZJBD_Del_CWQQ"), QStringLiteral("ItemID"), true,
             QStringLiteral("请确认是否删除所选的资金变动记录"),
             {QStringLiteral("d_rq"), QStringLiteral("vc_jydsf"), QStringLiteral("EN_ZJLX"), QStringLiteral("EN_BZJ"),
              QStringLiteral("EN_BFJ"), QStringLiteral("EN_TGH")},
             QStringLiteral("删除资金变动记录")},
            {QStringLiteral("VyZJBD_Verify_CWQQ"), QStringLiteral("VyZJBD_UnVerify_CWQQ"), QStringLiteral("<Params/>"),
             QStringLiteral("ItemID"), QStringLiteral("资金变动记录"), TBulkVerify::FundRecordName()},
            design().AmountFields(),
            QStringLiteral(",##0.00"),
            // This list's legend goes by its own names.
            {19, QStringLiteral("pnlSM"),
             {QStringLiteral("lbl1"), QStringLiteral("lbl2"), QStringLiteral("lbl3"), QStringLiteral("lbl4"),
              QStringLiteral("lbl5")}},
            TRecordListFrame::TVerifyTest::UnlessOff,
            QStringLiteral("场外期权_资金变动"),
            TRecordListFrame::DatedEntries(&ShowZJBDNew, &ShowZJBDEdit, &ShowZJBDView, &ShowZJBDVerify,
                                           &ShowZJBDUnVerify),
            TRecordListFrame::TImport{QStringLiteral("VyZJBD_Add_CWQQ"), &TRecordDialog::ImportKind<TFrmZJBD_Edit>}};
}

// Constructed during static initialisation, so the number is registered without a call from
// elsewhere.
const TFrameFactoryRegistration registration(3002, CreateZJBDList);

} // namespace

// Both descriptions come from free functions, since the base class needs them before this object's
// own members exist.
TFramZJBD::TFramZJBD(QWidget *owner, TFilterRequest request)
    : TRecordListFrame(owner, design(), listKind(), std::move(request))
{
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jydsf"));
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames(), Qt::AlignCenter);
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"), Qt::AlignCenter);
    if (!VerifyEnabled()) {
        // The column may be missing, so the result is tested before use.
        if (TColumnEh *state = FindColumn(QStringLiteral("state"), false))
            state->SetVisible(false);
    }
}

TBaseListFrame *CreateZJBDList(QWidget *parent, int, const TFilterRequest &request)
{
    return TRecordListFrame::Create<TFramZJBD>(parent, request);
}
