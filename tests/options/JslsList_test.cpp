/*
 * Checks the settlement flow list as a whole frame, from its filter document through the service
 * call to the grid, the record dialogs and the exported workbook. The fixture scripts the host
 * with one record, builds the frame through the factory registered under 2003 and loads it once,
 * so a test starts with a filled grid. Answers are scripted too and have to be queued before the
 * action that uses them.
 */
#include "Base_dlgform.h"
#include "FileChooserScript.h"
#include "JslsList.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"
#include "TField.h"
#include "TFrameFactoryRegistry.h"
#include "WorkbookReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace TestKit;

namespace {

const QString kList = QStringLiteral("CWQQ_GZLS_List");

// The row queued in SetUp gives its values in this order, so a field moved here must move there
// too. The seventh value, 1234567.50, lands in en_jscb.
const QVector<TFieldDef> kListFields = {
    {QStringLiteral("l_bh"), TFieldType::ftInteger},          {QStringLiteral("d_rq"), TFieldType::ftDate},
    {QStringLiteral("l_ztbh"), TFieldType::ftInteger},        {QStringLiteral("vc_jydsf"), TFieldType::ftString, 20},
    {QStringLiteral("vc_qqlx"), TFieldType::ftString, 1},     {QStringLiteral("vc_hybh"), TFieldType::ftString, 40},
    {QStringLiteral("en_jscb"), TFieldType::ftBCD, 0, 18, 2}, {QStringLiteral("en_jsje"), TFieldType::ftBCD, 0, 18, 2},
    {QStringLiteral("vc_jskjszh"), TFieldType::ftString, 1},  {QStringLiteral("vc_qljszzh"), TFieldType::ftString, 1},
    {QStringLiteral("vc_zjzh"), TFieldType::ftString, 30},    {QStringLiteral("vc_zjzhmc"), TFieldType::ftString, 40},
    {QStringLiteral("vc_llr"), TFieldType::ftString, 20},     {QStringLiteral("l_clbz"), TFieldType::ftInteger},
    {QStringLiteral("state"), TFieldType::ftInteger}};

class JslsListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetDictionary(QStringLiteral("用户账套"), {"3"}, {QStringLiteral("多策略3号")});
        host.Queue(kList, RowsetAnswer(kListFields, {{5, QDate(2024, 1, 20), 3, QStringLiteral("A002"), QStringLiteral("2"),
                                                       QStringLiteral("H-5"), QStringLiteral("1234567.50"),
                                                       QStringLiteral("-8.00"), QStringLiteral("3"), QStringLiteral("5"),
                                                       QStringLiteral("622203001"), QStringLiteral("托管户"),
                                                       QStringLiteral("lisi"), 2, 0}}));
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with a
        // null factory or frame.
        const TFrameFactory factory = TFrameFactoryRegistry::Find(2003);
        ASSERT_NE(factory, nullptr);
        // The callback copies the filter member when it is called, so the frame gets the value
        // filter has at that moment.
        list.reset(dynamic_cast<TvyJslsList *>(factory(&parent, 2003, [this](QString &document) {
            document = filter;
            return true;
        })));
        ASSERT_NE(list, nullptr);
        list->RefreshCurrent();
    }

    QString Shown(const char *field) const { return FindColumn(list->DBGridEh1, QLatin1String(field))->DisplayText(1); }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
    QWidget parent;
    // Declared after parent and so destroyed before it; a parent that went first would delete its
    // child frame and leave this pointer to delete it again.
    std::unique_ptr<TvyJslsList> list;
    QString filter = QStringLiteral(R"(<Filter ZTBH="3" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
};

TEST_F(JslsListTest, ListsTheSettlementKindWithItsColumns)
{
    // The account set and the dates come from the filter; ywlx="JS" is not in it and comes from
    // the frame.
    EXPECT_EQ(host.CallsTo(kList).value(0).Params,
              QStringLiteral(R"(<Param ztbh="3" begindate="2024-01-01" enddate="2024-01-31" ywlx="JS"/>)"));
    QStringList fields;
    QStringList titles;
    const TColumnsEh &columns = list->DBGridEh1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        fields << columns[i]->FieldName();
        titles << columns[i]->Title().Caption();
    }
    // The layout does not follow the rowset: _Select and VC_FHR have columns without a field in
    // the answer, and vc_zjzh is a field without a column.
    EXPECT_EQ(fields, QStringList({"_Select", "state", "d_rq", "l_ztbh", "vc_jydsf", "vc_qqlx", "vc_hybh", "en_jscb", "en_jsje",
                                   "vc_jskjszh", "vc_qljszzh", "vc_zjzhmc", "vc_llr", "l_clbz", "VC_FHR"}));
    EXPECT_EQ(titles, QStringList({"选择", "复核状态", "估值日期", "账套编号", "交易对手方", "期权类型", "合约编号", "期权成本",
                                   "结算金额", "结算款交收账户", "权利金收支账户", "资金账户", "修改人", "处理标志", "复核人"}));
    // By the order checked above, columns 9 and 10 are vc_jskjszh and vc_qljszzh, and the five
    // frozen ones run from _Select to vc_jydsf.
    EXPECT_EQ(columns[9]->Width(), 122);
    EXPECT_EQ(columns[10]->Width(), 121);
    EXPECT_EQ(list->DBGridEh1->FrozenCols(), 5);

    EXPECT_EQ(Shown("vc_jskjszh"), QStringLiteral("产品托管户"));
    EXPECT_EQ(Shown("vc_qljszzh"), QStringLiteral("后收挂账"));
    EXPECT_EQ(Shown("vc_qqlx"), QStringLiteral("义务方"));
    EXPECT_EQ(Shown("l_clbz"), QStringLiteral("自动"));
    EXPECT_EQ(Shown("l_ztbh"), QStringLiteral("多策略3号"));
    EXPECT_EQ(Shown("en_jscb"), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(Shown("en_jsje"), QStringLiteral("-8.00"));

    // A failed reload keeps the record already shown and reports the failure in a box.
    host.Queue(kList, {-1, {}, QStringLiteral("服务不可用")});
    list->RefreshCurrent();
    EXPECT_EQ(list->AdoQhfy->RecordCount(), 1);
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取结算流水列表"));
    EXPECT_EQ(boxes.Last().Flags, 16);
}

TEST_F(JslsListTest, RecordEventsReachTheSettlementDialogAndDeleteAsksForIt)
{
    // The item has no rows, yet the verify dialog still opens, as its title below shows. The
    // lookups answer with empty rowsets, so filling the dialog raises no box and the count of zero
    // holds.
    host.Always(QStringLiteral("CWQQ_GZLS_ITEM"), RowsetAnswer(kListFields, {}));
    for (const char *lookup : {"CWQQ_GZLS_JYDSList", "VyZJBD_Zjzh_List"})
        host.Always(QLatin1String(lookup), RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}}, {}));
    modals.Queue([](QDialog &) { return int(mrCancel); });
    EXPECT_FALSE(list->VerifyNode(5));
    modals.Queue([](QDialog &) { return int(mrCancel); });
    QVariant key;
    EXPECT_FALSE(list->AddNode(key));
    EXPECT_EQ(modals.Titles(), QStringList({"结算流水_复核", "结算流水_新建"}));
    EXPECT_EQ(boxes.Count(), 0);

    host.Queue(QStringLiteral("CWQQ_GZLS_Del"), {-1, {}, QStringLiteral("已复核的记录不能删除")});
    // Answer 1 confirms the question, so the delete call goes out; its refusal then opens the
    // second box and DelNode returns false.
    boxes.Answer(1);
    EXPECT_FALSE(list->DelNode(5));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Boxes()[0].Text.section(u'\n', 0, 0), QStringLiteral("请确认是否删除所选的结算流水"));
    EXPECT_EQ(boxes.Boxes()[0].Flags, 289);
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("删除结算流水"));
    EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_GZLS_Del")).last().Params, QStringLiteral(R"(<Param id="5"/>)"));
}

TEST_F(JslsListTest, ExportNamesTheSettlementFlows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The export goes on without the account set's name; the suggested file name then has just the
    // title and the date range.
    host.Always(QStringLiteral("GetZtmc"), {-1, {}, QStringLiteral("账套不存在")});
    FileChooserScript files;
    const QString xlsx = dir.filePath(QStringLiteral("js.xlsx"));
    files.Queue(xlsx);
    list->acExcel()->Execute();
    EXPECT_EQ(files.SuggestedNames(), QStringList({"场外期权_结算流水[2024-01-01_2024-01-31].xlsx"}));
    EXPECT_EQ(boxes.Boxes().first().Caption, QStringLiteral("获取账套名称")) << "told first, then the short name";
    const QString sheet = ReadWorkbookPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char *text : {"场外期权_结算流水", "结算款交收账户", "产品托管户", "后收挂账", "托管户"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(text)))) << text;
    // The amount is a number cell, so 1234567.50 loses its trailing zero and has no thousands
    // separators.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1234567.5</v>")));
}

} // namespace
