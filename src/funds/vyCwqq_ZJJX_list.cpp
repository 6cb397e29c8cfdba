#include "vyCwqq_ZJJX_list.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "FundListSupport.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TFilterDocument.h"
#include "TLegendPanel.h"
#include "VerifySetting.h"
#include "vyCwqq_ZJJX_Edit.h"

namespace {

TGridDesign design()
{
    return {3,
            {{QStringLiteral("d_rq"), QStringLiteral("估值日期"), 90, Qt::AlignCenter},
             {QStringLiteral("l_ztbh"), QStringLiteral("账套编号"), 200, Qt::AlignLeft},
             {QStringLiteral("vc_jydsf"), QStringLiteral("交易对手方"), 135, Qt::AlignCenter},
             {QStringLiteral("EN_JXJE"), QStringLiteral("结息金额"), 120, Qt::AlignRight},
             {QStringLiteral("VC_JSKJSZH"), QStringLiteral("结息账户"), 120},
             {QStringLiteral("vc_zjzhmc"), QStringLiteral("资金账户"), 122, Qt::AlignLeft},
             {QStringLiteral("vc_llr"), QStringLiteral("修改人"), 83},
             {QStringLiteral("l_clbz"), QStringLiteral("处理标志"), 73}}};
}

const TFrameFactoryRegistration registration(3003, CreateZJJXList);

} // namespace

TFramZJJX::TFramZJJX(QWidget *owner, TFilterRequest request)
    : TBaseListFrame(owner, design()), ADODataSet1(new TADODataSet(this)),
      PanelSM(new TLegendPanel(this, 22)), FRequest(std::move(request)),
      FReport(this, FRequest, {QStringLiteral("场外期权_资金结息")})
{
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    // The grid draws its own cells; the colours still come from the frame.
    DBGridEh1->OnDrawColumnCell = nullptr;
    actExcel = TListReport::AddAction(this, QStringLiteral("actExcel"), QStringLiteral("导出"), 9,
                                      [this] { actExcelExecute(actExcel); });
    actPrint = TListReport::AddAction(this, QStringLiteral("actPrint"), QStringLiteral("打印"), 19,
                                      [this] { actPrintExecute(actPrint); });

    SetLookField(QStringLiteral("l_bh"));
    SetOnRefresh([this](TADODataSet *&dataSet) { RefreshList(dataSet); });
    SetOnAddNode([this](QVariant &nodeId) { return AddNode(nodeId); });
    SetOnEditNode([this](const QVariant &nodeId) { return EditNode(nodeId); });
    SetOnDelNode([this](const QVariant &nodeId) { return DelNode(nodeId); });
    SetOnOpenNode([this](const QVariant &nodeId) { return OpenNode(nodeId); });
    SetOnVerifyNode([this](const QVariant &nodeId) { return VerifyNode(nodeId); });
    SetOnUnVerifyNode([this](const QVariant &nodeId) { return UnVerifyNode(nodeId); });
    SetSortEnabled(true);
    SetHistoryKind(QStringLiteral("ZJJX"));
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jydsf"));
    // Interest is settled to the first three kinds only.
    ShowCodeNames(DBGridEh1, QStringLiteral("VC_JSKJSZH"), AccountKindCodes().mid(0, 3), AccountKindNames().mid(0, 3),
                  Qt::AlignCenter);
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames(), Qt::AlignCenter);
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"), Qt::AlignCenter);
    SetVerifyEnabled(ReadVerifySetting() != 2);
    PanelSM->setVisible(VerifyEnabled());
    // Several records are verified at once by ticking them.
    SetMultiSelect(VerifyEnabled());
    SetBulkVerify({QStringLiteral("VyZJJX_Verify_CWQQ"), QStringLiteral("VyZJJX_UnVerify_CWQQ"),
                   QStringLiteral("<Params/>"), QStringLiteral("ItemID"), QStringLiteral("资金结息记录"),
                   TBulkVerify::FundRecordName()});
}

// The data set is handed to the frame on every load, so the first binds it even when the
// service fails.
void TFramZJJX::RefreshList(TADODataSet *&dataSet)
{
    if (FundList::LoadRecords(FRequest, QStringLiteral("ZJJX"), QStringLiteral("获取资金结息记录列表"),
                              ADODataSet1, {QStringLiteral("EN_JXJE")}))
        dataSet = ADODataSet1;
}

bool TFramZJJX::AddNode(QVariant &nodeId)
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    return filter && ShowZJJXNew(filter->FirstAccountSet(), nodeId);
}

bool TFramZJJX::EditNode(const QVariant &nodeId)
{
    return ShowZJJXEdit(nodeId, QString());
}

bool TFramZJJX::OpenNode(const QVariant &nodeId)
{
    return ShowZJJXView(nodeId, QString());
}

bool TFramZJJX::VerifyNode(const QVariant &nodeId)
{
    ShowZJJXVerify(nodeId, QString());
    return true;
}

bool TFramZJJX::UnVerifyNode(const QVariant &nodeId)
{
    ShowZJJXUnVerify(nodeId, QString());
    return true;
}

bool TFramZJJX::DelNode(const QVariant &nodeId)
{
    return FundList::DeleteRecord(QStringLiteral("VyZJJX_Del_CWQQ"),
                                  QuestionNamingCurrent(QStringLiteral("请确认是否删除所选的资金结息记录"),
                                                        {QStringLiteral("d_rq"), QStringLiteral("vc_jydsf"),
                                                         QStringLiteral("EN_JXJE")}),
                                  QStringLiteral("删除资金结息记录"), *this, nodeId, VerifyEnabled());
}

void TFramZJJX::actExcelExecute(TAction *)
{
    FReport.Export(DBGridEh1);
}

void TFramZJJX::actPrintExecute(TAction *)
{
    FReport.Print(DBGridEh1);
}

TBaseListFrame *CreateZJJXList(QWidget *parent, int, const TFilterRequest &request)
{
    auto *frame = new TFramZJJX(parent, request);
    frame->setObjectName(QString());
    return frame;
}
