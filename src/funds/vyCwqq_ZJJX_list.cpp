/*
 * Sets up the list of fund interest records from two descriptions, the grid's columns and the
 * list's service calls, texts and dialog entries, which the shared TRecordListFrame works from.
 * The frame is created by the factory function registered under 3003. Once the base is built, the
 * constructor drops the column drawing handler and has codes shown as names.
 */
#include "vyCwqq_ZJJX_list.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "TDBGridEh.h"
#include "vyCwqq_ZJJX_Edit.h"

namespace {

using TAmount = TColumnDesign::TAmount;

TGridDesign design()
{
    return {3,
            {{QStringLiteral("d_rq"), QStringLiteral("估值日期"), 90, Qt::AlignCenter},
             {QStringLiteral("l_ztbh"), QStringLiteral("账套编号"), 200, Qt::AlignLeft},
             {QStringLiteral("vc_jydsf"), QStringLiteral("交易对手方"), 135, Qt::AlignCenter},
             {QStringLiteral("EN_JXJE"), QStringLiteral("结息金额"), 120, Qt::AlignRight, TAmount::Summed},
             {QStringLiteral("VC_JSKJSZH"), QStringLiteral("结息账户"), 120},
             {QStringLiteral("vc_zjzhmc"), QStringLiteral("资金账户"), 122, Qt::AlignLeft},
             {QStringLiteral("vc_llr"), QStringLiteral("修改人"), 83},
             {QStringLiteral("l_clbz"), QStringLiteral("处理标志"), 73}}};
}

TRecordListFrame::TKind listKind()
{
    // Filled by position. The entry {22} gives its first member only and leaves the others at
    // their defaults. The four dialog entries after the one for new records share one signature,
    // so a swap among them would compile unnoticed.
    return {QStringLiteral("ADODataSet1"),
            QStringLiteral("ZJJX"),
            {QStringLiteral("CWQQ_GZLS_List"), QStringLiteral("ZJJX"), QStringLiteral("获取资金结息记录列表")},
            {QStringLiteral("VyZJJX_Del_CWQQ"), QStringLiteral("ItemID"), true,
             QStringLiteral("请确认是否删除所选的资金结息记录"),
             {QStringLiteral("d_rq"), QStringLiteral("vc_jydsf"), QStringLiteral("EN_JXJE")},
             QStringLiteral("删除资金结息记录")},
            {QStringLiteral("VyZJJX_Verify_CWQQ"), QStringLiteral("VyZJJX_UnVerify_CWQQ"), QStringLiteral("<Params/>"),
             QStringLiteral("ItemID"), QStringLiteral("资金结息记录"), TBulkVerify::FundRecordName()},
            design().AmountFields(),
            QStringLiteral(",##0.00"),
            {22},
            TRecordListFrame::TVerifyTest::UnlessOff,
            QStringLiteral("场外期权_资金结息"),
            TRecordListFrame::DatedEntries(&ShowZJJXNew, &ShowZJJXEdit, &ShowZJJXView, &ShowZJJXVerify,
                                           &ShowZJJXUnVerify),
            TRecordListFrame::TImport{QStringLiteral("VyZJJX_Add_CWQQ"), &TRecordDialog::ImportKind<TFrmZJJX_Edit>}};
}

// CreateZJJXList is defined further down, outside this unnamed namespace; the header's declaration
// makes it known here.
const TFrameFactoryRegistration registration(3003, CreateZJJXList);

} // namespace

// The request is moved into the base, so the body must not read it afterwards.
TFramZJJX::TFramZJJX(QWidget *owner, TFilterRequest request)
    : TRecordListFrame(owner, design(), listKind(), std::move(request))
{
    // The grid draws its own cells; the colours still come from the frame.
    DBGridEh1->OnDrawColumnCell = nullptr;
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jydsf"));
    // Interest is settled to the first three kinds only.
    ShowCodeNames(DBGridEh1, QStringLiteral("VC_JSKJSZH"), AccountKindCodes().mid(0, 3), AccountKindNames().mid(0, 3),
                  Qt::AlignCenter);
    // Codes and names are passed as two lists that belong together by position, so one must not be
    // cut or extended without the other.
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames(), Qt::AlignCenter);
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"), Qt::AlignCenter);
}

TBaseListFrame *CreateZJJXList(QWidget *parent, int, const TFilterRequest &request)
{
    return TRecordListFrame::Create<TFramZJJX>(parent, request);
}
