#include "vyCwqq_ZJBD_list.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "FundListSupport.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TDataSource.h"
#include "TFilterDocument.h"
#include "TLegendPanel.h"
#include "VerifySetting.h"
#include "vyCwqq_ZJBD_Edit.h"

#include <QLabel>

namespace {

const QStringList kMoneyFields{QStringLiteral("EN_ZJLX"), QStringLiteral("EN_BZJ"), QStringLiteral("EN_BFJ"),
                               QStringLiteral("EN_TGH")};

TGridDesign design()
{
    return {3,
            {{QStringLiteral("d_rq"), QStringLiteral("估值日期"), 94, Qt::AlignCenter},
             {QStringLiteral("l_ztbh"), QStringLiteral("账套编号"), 200, Qt::AlignLeft},
             {QStringLiteral("vc_jydsf"), QStringLiteral("交易对手方"), 80, Qt::AlignCenter},
             {QStringLiteral("EN_ZJLX"), QStringLiteral("资金利息变动"), 120, Qt::AlignRight},
             {QStringLiteral("EN_BZJ"), QStringLiteral("保证金变动金额"), 120, Qt::AlignRight},
             {QStringLiteral("EN_BFJ"), QStringLiteral("备付金变动金额"), 120, Qt::AlignRight},
             {QStringLiteral("EN_TGH"), QStringLiteral("托管户变动金额"), 120, Qt::AlignRight},
             {QStringLiteral("vc_zjzhmc"), QStringLiteral("资金账户"), 122, Qt::AlignLeft},
             {QStringLiteral("vc_llr"), QStringLiteral("修改人"), 83},
             {QStringLiteral("l_clbz"), QStringLiteral("处理标志"), 73},
             {QStringLiteral("state"), QStringLiteral("复核状态")}}};
}

// This list's legend goes by its own names.
void nameLegend(TLegendPanel *legend)
{
    legend->setObjectName(QStringLiteral("pnlSM"));
    const QList<QLabel *> labels{legend->Label31, legend->Label32, legend->Label33, legend->Label34,
                                 legend->Label35};
    for (int i = 0; i < labels.size(); ++i)
        labels[i]->setObjectName(QStringLiteral("lbl%1").arg(i + 1));
}

const TFrameFactoryRegistration registration(3002, CreateZJBDList);

} // namespace

TFramZJBD::TFramZJBD(QWidget *owner, TFilterRequest request)
    : TBaseListFrame(owner, design()), AdoQhfy(new TADODataSet(this)), pnlSM(new TLegendPanel(this, 19)),
      FRequest(std::move(request)), FReport(this, FRequest, {QStringLiteral("场外期权_资金变动")})
{
    AdoQhfy->setObjectName(QStringLiteral("AdoQhfy"));
    dsData->SetDataSet(AdoQhfy);
    nameLegend(pnlSM);
    actExcel = TListReport::AddAction(this, QStringLiteral("actExcel"), QStringLiteral("导出"), 9,
                                      [this] { actExcelExecute(actExcel); });
    actPrint = TListReport::AddAction(this, QStringLiteral("actPrint"), QStringLiteral("打印"), 19,
                                      [this] { actPrintExecute(actPrint); });

    SetVerifyEnabled(ReadVerifySetting() != 2);
    pnlSM->setVisible(VerifyEnabled());
    SetLookField(QStringLiteral("l_bh"));
    SetOnRefresh([this](TADODataSet *&dataSet) { RefreshList(dataSet); });
    SetOnAddNode([this](QVariant &nodeId) { return AddNode(nodeId); });
    SetOnEditNode([this](const QVariant &nodeId) { return EditNode(nodeId); });
    SetOnDelNode([this](const QVariant &nodeId) { return DelNode(nodeId); });
    SetOnOpenNode([this](const QVariant &nodeId) { return OpenNode(nodeId); });
    SetOnVerifyNode([this](const QVariant &nodeId) { return VerifyNode(nodeId); });
    SetOnUnVerifyNode([this](const QVariant &nodeId) { return UnVerifyNode(nodeId); });
    SetSortEnabled(true);
    SetHistoryKind(QStringLiteral("ZJBD"));
    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jydsf"));
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames(), Qt::AlignCenter);
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"), Qt::AlignCenter);
    if (!VerifyEnabled()) {
        if (TColumnEh *state = FindColumn(QStringLiteral("state"), false))
            state->SetVisible(false);
    }
    // Several records are verified at once by ticking them.
    SetMultiSelect(VerifyEnabled());
    SetBulkVerify({QStringLiteral("VyZJBD_Verify_CWQQ"), QStringLiteral("VyZJBD_UnVerify_CWQQ"),
                   QStringLiteral("<Params/>"), QStringLiteral("ItemID"), QStringLiteral("资金变动记录"),
                   TBulkVerify::FundRecordName()});
}

void TFramZJBD::RefreshList(TADODataSet *&)
{
    FundList::LoadRecords(FRequest, QStringLiteral("ZJBD"), QStringLiteral("获取资金变动记录列表"), AdoQhfy,
                          kMoneyFields);
}

bool TFramZJBD::AddNode(QVariant &nodeId)
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    return filter && ShowZJBDNew(filter->FirstAccountSet(), nodeId);
}

bool TFramZJBD::EditNode(const QVariant &nodeId)
{
    return ShowZJBDEdit(nodeId, QString());
}

bool TFramZJBD::OpenNode(const QVariant &nodeId)
{
    return ShowZJBDView(nodeId, QString());
}

bool TFramZJBD::VerifyNode(const QVariant &nodeId)
{
    ShowZJBDVerify(nodeId, QString());
    return true;
}

bool TFramZJBD::UnVerifyNode(const QVariant &nodeId)
{
    ShowZJBDUnVerify(nodeId, QString());
    return true;
}

bool TFramZJBD::DelNode(const QVariant &nodeId)
{
    return FundList::DeleteRecord(
        QStringLiteral("VyZJBD_Del_CWQQ"),
        QuestionNamingCurrent(QStringLiteral("请确认是否删除所选的资金变动记录"),
                              {QStringLiteral("d_rq"), QStringLiteral("vc_jydsf"), QStringLiteral("EN_ZJLX"),
                               QStringLiteral("EN_BZJ"), QStringLiteral("EN_BFJ"), QStringLiteral("EN_TGH")}),
        QStringLiteral("删除资金变动记录"), *this, nodeId, VerifyEnabled());
}

void TFramZJBD::actExcelExecute(TAction *)
{
    FReport.Export(DBGridEh1);
}

void TFramZJBD::actPrintExecute(TAction *)
{
    FReport.Print(DBGridEh1);
}

TBaseListFrame *CreateZJBDList(QWidget *parent, int, const TFilterRequest &request)
{
    auto *frame = new TFramZJBD(parent, request);
    frame->setObjectName(QString());
    return frame;
}
