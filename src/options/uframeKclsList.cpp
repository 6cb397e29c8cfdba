#include "uframeKclsList.h"

#include "BusinessCodes.h"
#include "CodeColumns.h"
#include "Dllinterface.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "TFilterDocument.h"
#include "TLegendPanel.h"
#include "TRecordSet.h"
#include "VerifySetting.h"
#include "Vyfuncs.h"
#include "Vypubutils.h"
#include "Vyxmloperate.h"
#include "vykclsSetFrm.h"

namespace {

constexpr int kErrorIcon = 16;
constexpr int kOkCancelQuestion = 289;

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
             {"en_bbqqcb", "期权成本", 120, right},
             {"vc_qljszzh", "权利金收支账户", 100, centre},
             {"vc_zjzhmc", "资金账户", 120, left},
             {"vc_llr", "修改人", 80, centre},
             {"l_clbz", "处理标志", 80, centre}}};
}

QString paramDocument(const QStringList &names, const QStringList &values)
{
    TXMLOperator xml(QStringLiteral("<Param/>"));
    xml.SetElement(QString(), names, values);
    return xml.XML();
}

} // namespace

TvyKclsList::TvyKclsList(QWidget *owner, TFilterRequest request)
    : TBaseListFrame(owner, gridDesign()), FRequest(request),
      FReport(this, std::move(request), {QStringLiteral("场外期权_开仓流水")})
{
    setToolTip(QStringLiteral("开仓流水"));
    adsKcls = new TADODataSet(this);
    adsKcls->setObjectName(QStringLiteral("adsKcls"));
    dsData->SetDataSet(adsKcls);
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qqlx"), OptionTypeCodes(), OptionTypeNames());
    ShowCodeNames(DBGridEh1, QStringLiteral("vc_qljszzh"), AccountKindCodes(), AccountKindNames());
    ShowCodeNames(DBGridEh1, QStringLiteral("l_clbz"), ProcessingFlagCodes(), ProcessingFlagNames());
    PanelSM = new TLegendPanel(this, 17);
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
    SetOnVerifyNode([](const QVariant &nodeId) { return ShowKclsEdit(nodeId, kmVerify); });
    SetOnUnVerifyNode([](const QVariant &nodeId) { return ShowKclsEdit(nodeId, kmUnVerify); });
    SetSortEnabled(true);
    SetHistoryKind(QStringLiteral("KCLS"));
    SetVerifyEnabled(ReadVerifySetting() == 1);
    PanelSM->setVisible(VerifyEnabled());

    ShowAccountSetNames(DBGridEh1, QStringLiteral("l_ztbh"));
    ShowCounterpartyNames(DBGridEh1, QStringLiteral("vc_jyds"));
    ShowUserNames(DBGridEh1, QStringLiteral("vc_llr"));
    // Several records are verified at once by ticking them.
    SetMultiSelect(VerifyEnabled());
    SetBulkVerify({QStringLiteral("CWQQ_KCLS_Verify"), QStringLiteral("CWQQ_KCLS_UnVerify"),
                   QStringLiteral("<param/>"), QStringLiteral("id"), QStringLiteral("开仓流水"),
                   TBulkVerify::FlowRecordName()});
}

void TvyKclsList::RefreshList(TADODataSet *&)
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    if (!filter)
        return;
    QVariant data;
    QString error;
    const QString params = paramDocument({QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate")},
                                         {filter->ZTBH, filter->StartDate, filter->EndDate});
    if (BussinessMethod(QStringLiteral("CWQQ_KCLS_List"), params, data, error) < 0) {
        if (!error.isEmpty())
            vyMsgBox(error, QStringLiteral("开仓流水"), kErrorIcon);
        return;
    }
    std::shared_ptr<TRecordSet> rows;
    if (!XmlToRecordSet(data, rows))
        return;
    adsKcls->SetRecordset(rows);
    if (TField *cost = adsKcls->FindField(QStringLiteral("en_bbqqcb")))
        cost->SetDisplayFormat(QStringLiteral("#,##0.00"));
}

bool TvyKclsList::AddNode(QVariant &nodeId)
{
    const std::optional<TFilterDocument> filter = TFilterDocument::Request(FRequest);
    if (!filter)
        return false;
    const int number = ShowKclsNew(filter->FirstAccountSet());
    nodeId = number;
    return number > 0;
}

bool TvyKclsList::EditNode(const QVariant &nodeId)
{
    return ShowKclsEdit(nodeId, kmEdit);
}

bool TvyKclsList::OpenNode(const QVariant &nodeId)
{
    return ShowKclsView(nodeId);
}

bool TvyKclsList::DelNode(const QVariant &nodeId)
{
    const QString question = QuestionNamingCurrent(
        QStringLiteral("请确认是否删除所选的开仓流水"),
        {QStringLiteral("d_rq"), QStringLiteral("vc_hybh"), QStringLiteral("en_bbqqcb")});
    if (vyMsgBox(question, QStringLiteral("确认删除"), kOkCancelQuestion) != 1)
        return false;
    QStringList names{QStringLiteral("l_bh")};
    QStringList values{nodeId.toString()};
    AppendCurrentVersion(names, values);
    QVariant data;
    QString error;
    if (BussinessMethod(QStringLiteral("CWQQ_KCLS_Del"), paramDocument(names, values),
                        data, error) < 0) {
        if (!error.isEmpty())
            vyMsgBox(error, QStringLiteral("删除开仓流水"), kErrorIcon);
        return false;
    }
    return true;
}

void TvyKclsList::actExcelExecute(TAction *)
{
    FReport.Export(DBGridEh1);
}

void TvyKclsList::actPrintExecute(TAction *)
{
    FReport.Print(DBGridEh1);
}

TBaseListFrame *CreateKclsList(QWidget *parent, int, const TFilterRequest &request)
{
    auto *frame = new TvyKclsList(parent, request);
    frame->setObjectName(QString());
    frame->setParent(parent);
    return frame;
}

static const TFrameFactoryRegistration reg(2001, CreateKclsList);
