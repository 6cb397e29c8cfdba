/*
 * Drives the three fund list frames, TZjyeList, TFramZJBD and TFramZJJX, against a scripted host
 * instead of a real service. A test first sets the system parameter and the answers of the list
 * service, then has the fixture build a list and load it once, and finally reads the grid, the
 * recorded calls, the message boxes or the written files. The order matters because the
 * constructors read the parameter and the first load takes its answer from the host. Filter text
 * and the operator's consent are fixture members read at each request, so a test can change them
 * under a living list.
 */
#include "FileChooserScript.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "PrintToPdf.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TLegendPanel.h"
#include "TPopupMenu.h"
#include "Vypubedit.h"
#include "WorkbookReader.h"
#include "vyCwqq_ZJBD_Edit.h"
#include "vyCwqq_ZJBD_list.h"
#include "vyCwqq_ZJJX_list.h"
#include "TVariantList.h"
#include "vyZjyeList.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace TestKit;

namespace {

// Row values in RowsetAnswer are matched to these fields by position, so a reordered field needs
// the same change in each row below. L_WFHS is a grid column without a field here.
const QVector<TFieldDef> kBalanceFields = {{"D_RQ", TFieldType::ftDate},
                                           {"L_ZTBH", TFieldType::ftInteger},
                                           {"VC_JYDSF", TFieldType::ftString, 20},
                                           {"EN_BZJ", TFieldType::ftBCD, 0, 18, 2},
                                           {"EN_BFJ", TFieldType::ftBCD, 0, 18, 2},
                                           {"EN_ZJLX", TFieldType::ftBCD, 0, 18, 2}};
// Thirteen fields for the thirteen values of each row in changes(). The amounts are ftBCD and
// written as strings, which keeps 0.10 and 0.20 exact decimals.
const QVector<TFieldDef> kChangeFields = {
    {"l_bh", TFieldType::ftInteger},          {"d_rq", TFieldType::ftDate},
    {"l_ztbh", TFieldType::ftInteger},        {"vc_jydsf", TFieldType::ftString, 20},
    {"EN_ZJLX", TFieldType::ftBCD, 0, 18, 2}, {"EN_BZJ", TFieldType::ftBCD, 0, 18, 2},
    {"EN_BFJ", TFieldType::ftBCD, 0, 18, 2},  {"EN_TGH", TFieldType::ftBCD, 0, 18, 2},
    {"vc_zjzhmc", TFieldType::ftString, 40},  {"vc_llr", TFieldType::ftString, 20},
    {"vc_fhr", TFieldType::ftString, 20},     {"l_clbz", TFieldType::ftInteger},
    {"state", TFieldType::ftInteger}};
// Here the amount EN_JXJE is ftFloat and its row gives a plain double, unlike the string amounts
// of the two other lists.
const QVector<TFieldDef> kInterestFields = {
    {"l_bh", TFieldType::ftInteger},         {"d_rq", TFieldType::ftDate},
    {"l_ztbh", TFieldType::ftInteger},       {"vc_jydsf", TFieldType::ftString, 20},
    {"EN_JXJE", TFieldType::ftFloat},        {"VC_JSKJSZH", TFieldType::ftString, 2},
    {"vc_zjzhmc", TFieldType::ftString, 40}, {"vc_llr", TFieldType::ftString, 20},
    {"vc_fhr", TFieldType::ftString, 20},    {"l_clbz", TFieldType::ftInteger},
    {"state", TFieldType::ftInteger}};

ServiceAnswer balances()
{
    // The first row has a value long enough for thousands separators and a negative one, the
    // second has zeros. The expected texts "1,234,567.50" and "-3.00" come from row one, the set
    // name 量化2号 from row two.
    return RowsetAnswer(kBalanceFields, {{QDate(2024, 3, 1), 1, "A001", "1234567.50", "-3.00", "0.30"},
                                         {QDate(2024, 3, 1), 2, "A002", "0", "0", "0"}});
}

ServiceAnswer changes()
{
    // The keys 5 and 6 differ from the row numbers 1 and 2, so a mix-up of key and position shows.
    // Record 5 has no vc_fhr, while record 6 has one and state 1. Their interest amounts add up to
    // 0.30 in the summary test.
    return RowsetAnswer(
        kChangeFields,
        {{5, QDate(2024, 3, 1), 1, "A001", "0.10", "1234567.5", "-2", "0", "托管户", "zhangsan", {}, 1, 0},
         {6, QDate(2024, 3, 2), 2, "A002", "0.20", "0", "0", "0", "托管户", "zhangsan", "lisi", 2, 1}});
}

ServiceAnswer interest()
{
    // Written as -10.0 so that the export test can expect the bare number -10 in the sheet.
    return RowsetAnswer(kInterestFields,
                        {{8, QDate(2024, 3, 1), 1, "A001", -10.0, "3", "托管户", "zhangsan", {}, 1, 0}});
}

// Collects one text per column in grid order, so a single list comparison catches a missing, extra
// or moved column as well as a wrong caption or width.
QStringList columnTexts(TDBGridEh *grid, const std::function<QString(TColumnEh *)> &text)
{
    QStringList texts;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        texts << text(grid->Columns()[i]);
    return texts;
}

// Holds what the tests share: the host, the recorders and the current filter. The lists are locals
// of a test and so die before these members, which matters because the filter callback of each
// list keeps a pointer to the fixture.
class FundListTest : public ::testing::Test
{
protected:
    // The dictionaries turn stored codes into the names the grids show, for example set 2 into
    // 量化2号 and zhangsan into 张三. The list services themselves get no answer here; each test
    // supplies its own before building a list.
    void SetUp() override
    {
        host.SetDictionary("用户账套", {"1", "2"}, {"稳健1号", "量化2号"});
        host.SetDictionary("用户列表", {"zhangsan", "lisi"}, {"张三", "李四"});
        host.SetAccountSets(0, {{1, "稳健1号"}, {2, "量化2号"}});
        host.SetAccountSets(1, {{1, "稳健1号"}, {2, "量化2号"}});
        host.Always("VyZJBD_Qsbh_List",
                    RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 40}},
                                 {{"A001", "中信证券"}}));
        host.Always("VyZJBD_Zjzh_List",
                    RowsetAnswer({{"vc_zh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 40}},
                                 {{"Z1", "托管户"}}));
        // A failed fatal assertion in SetUp keeps the test body from running, so no export is
        // tried without a directory.
        ASSERT_TRUE(dir.isValid());
    }

    // Builds the callback a list uses to ask for its filter. It reads both members when called,
    // not when created, so assigning filter or answers affects lists that already exist. A false
    // result stands for an operator who gave no filter.
    TFilterRequest request()
    {
        return [this](QString &document) {
            document = filter;
            return answers;
        };
    }

    // The list gets no parent, which leaves the unique_ptr as its sole owner. The refresh runs at
    // once and consumes an answer, so a queued answer has to be in place before this call. Tests
    // that want an unloaded list call the constructor directly.
    template <typename TList> std::unique_ptr<TList> make()
    {
        auto list = std::make_unique<TList>(nullptr, request());
        list->RefreshCurrent();
        return list;
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    // Queued handlers run in place of the operator: each receives the open dialog and returns its
    // modal result.
    ModalScript modals;
    QTemporaryDir dir;
    // The sets are listed as "1,2"; their order counts, because a new record proposes the first of
    // them.
    QString filter =
        R"(<param ZTBH="1,2" StartDate="2024-03-01" EndDate="2024-03-31" HYBH="" Jydsf="" Qqlx=""/>)";
    bool answers = true;
};

// The designed grids and what each constructor does to them.
TEST_F(FundListTest, ListsAreSetUpAsDesigned)
{
    host.Always("ZJYE_query", balances());
    host.Always("CWQQ_GZLS_List", changes());
    const auto zjye = make<TZjyeList>();
    EXPECT_EQ(
        columnTexts(zjye->DBGridEh1,
                    [](TColumnEh *c) {
                        return c->FieldName() + ":" + c->Title().Caption() + ":" +
                               QString::number(c->Width());
                    }),
        QStringList({"D_RQ:估值日期:80", "L_ZTBH:账套编号:136", "VC_JYDSF:交易对手方:100",
                     "EN_BZJ:期权保证金余额:101", "EN_BFJ:期权备付金余额:111", "EN_ZJLX:资金累计利息:96",
                     "L_WFHS:未复核笔数:76"}));
    EXPECT_EQ(zjye->DBGridEh1->FrozenCols(), 3);
    // The index counts each action of the menu, the separator itself included, so an inserted menu
    // item above it changes this number.
    EXPECT_EQ(zjye->PopupMenu1->actions().indexOf(zjye->N1), 5);
    EXPECT_TRUE(zjye->N1->isSeparator());
    for (TAction *action : {zjye->acOpen, zjye->acAdd, zjye->acEdit, zjye->acDel, zjye->acUndo, zjye->acVerify,
                            zjye->acUnVerify, zjye->acHistory})
        EXPECT_FALSE(action->isVisible()) << "the balances have no record commands: " << action->objectName().toStdString();
    EXPECT_TRUE(zjye->acRefresh->isVisible() && zjye->acFind->isVisible());
    EXPECT_TRUE(zjye->FindEnabled());
    EXPECT_TRUE(zjye->SortEnabled());
    EXPECT_FALSE(zjye->OnAddNode() || zjye->OnEditNode() || zjye->OnDelNode() || zjye->OnOpenNode() ||
                 zjye->OnVerifyNode() || zjye->OnUnVerifyNode() || zjye->OnUndoNode());
    EXPECT_EQ(zjye->LookField(), "D_RQ") << "the first field, after the first refresh";
    EXPECT_EQ(zjye->DBGridEh1->Columns()[1]->Alignment(), Qt::AlignLeft);
    // DisplayText takes a record number starting at 1: record 2 holds the raw value 2 in this
    // column and shows the dictionary name. Record 1 below holds "1234567.50" and shows it with
    // separators.
    EXPECT_EQ(zjye->DBGridEh1->Columns()[1]->DisplayText(2), "量化2号");
    EXPECT_EQ(zjye->DBGridEh1->Columns()[3]->DisplayText(1), "1,234,567.50");
    EXPECT_EQ(zjye->DBGridEh1->Columns()[4]->DisplayText(1), "-3.00");
    // Forgets the call of the first load, so the emptiness check below speaks of the executed
    // actions alone.
    host.ClearCalls();
    for (TAction *action :
         {zjye->acOpen, zjye->acAdd, zjye->acEdit, zjye->acDel, zjye->acVerify, zjye->acUnVerify})
        action->Execute();
    EXPECT_TRUE(host.Calls().isEmpty()) << "the balances are read-only";

    // "2" turns verification off and "1" leaves it on. With "1" the change lists expect
    // multi-selection and 5 frozen columns, with "2" no multi-selection and 3.
    for (const char *param : {"1", "2"}) {
        // Has to precede both make calls, since the constructors read the parameter and fix the
        // layout by it.
        host.SetSysParam("JCSZ_CWQQSFFH", param);
        const bool verify = QString(param) != "2";
        const auto zjbd = make<TFramZJBD>();
        // Both frames load from the same service and so get the fund change rows here. That is
        // enough, because the checks on this frame concern its design and not its interest
        // amounts.
        const auto zjjx = make<TFramZJJX>();
        for (TBaseListFrame *list : std::initializer_list<TBaseListFrame *>{zjbd.get(), zjjx.get()}) {
            EXPECT_EQ(list->VerifyEnabled(), verify) << param;
            EXPECT_EQ(list->MultiSelect(), verify);
            EXPECT_EQ(list->DBGridEh1->FrozenCols(), verify ? 5 : 3);
            EXPECT_EQ(list->LookField(), "l_bh");
            EXPECT_TRUE(list->SortEnabled());
            EXPECT_TRUE(list->OnOpenNode() && list->OnAddNode() && list->OnVerifyNode() &&
                        list->OnUnVerifyNode());
        }
        // The lists are not shown in this test, so isVisible would be false for their panels in
        // either mode; isHidden tells an explicitly hidden panel apart.
        EXPECT_EQ(zjbd->pnlSM->isHidden(), !verify);
        EXPECT_EQ(zjbd->pnlSM->objectName(), "pnlSM");
        EXPECT_EQ(zjbd->pnlSM->height(), 19);
        EXPECT_NE(zjbd->findChild<QLabel *>("lbl5"), nullptr);
        EXPECT_EQ(zjjx->PanelSM->isHidden(), !verify);
        EXPECT_EQ(zjjx->PanelSM->height(), 22);
        EXPECT_TRUE(zjbd->FindEnabled());
        EXPECT_TRUE(zjjx->FindEnabled());
        EXPECT_FALSE(zjjx->DBGridEh1->OnDrawColumnCell) << "the grid draws its cells itself";
        EXPECT_TRUE(zjbd->DBGridEh1->OnDrawColumnCell);
        TColumnEh *state = zjbd->FindColumn("state", false);
        // Fatal, because the next line would otherwise dereference a null column.
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->Visible(), verify);
        const TColumnEh *flag = zjbd->FindColumn("l_clbz", false);
        // Keys and texts pair up by position: key 1 goes with 手动 and key 2 with 自动.
        EXPECT_EQ(flag->KeyList(), QStringList({"1", "2"}));
        EXPECT_EQ(flag->PickList(), QStringList({"手动", "自动"}));
        EXPECT_EQ(zjbd->FindColumn("vc_llr", false)->DisplayText(1), "张三");
        EXPECT_EQ(zjjx->FindColumn("VC_JSKJSZH", false)->PickList(),
                  QStringList({"期权保证金账户", "期权备付金账户", "产品托管户"}));
        EXPECT_EQ(zjjx->FindColumn("VC_JSKJSZH", false)->Alignment(), Qt::AlignCenter);
    }
    // Neither "1" nor "2", and the constructor itself refuses it, before any refresh could be
    // made.
    host.SetSysParam("JCSZ_CWQQSFFH", "是");
    EXPECT_THROW(TFramZJBD(nullptr, request()), std::invalid_argument) << "a misconfigured book is told";
    EXPECT_THROW(TFramZJJX(nullptr, request()), std::invalid_argument);
    // Without this the invalid value would stay and the next constructor would throw as well. An
    // absent parameter is accepted.
    host.RemoveSysParam("JCSZ_CWQQSFFH");

    // The find is offered in the pop-up of every list, whatever its action does.
    const auto zjjx = make<TFramZJJX>();
    for (TBaseListFrame *list : std::initializer_list<TBaseListFrame *>{zjye.get(), zjjx.get()}) {
        list->acFind->Update();
        // Flips whatever state Update left behind, so the check does not depend on whether the
        // action starts enabled.
        list->acFind->SetEnabled(!list->acFind->isEnabled());
        EXPECT_TRUE(list->NacFind->isVisible());
        EXPECT_TRUE(list->NacRefresh->isVisible());
    }
}

// The list services get the filter unchanged and their ywlx; failures keep the rows.
TEST_F(FundListTest, RefreshSendsTheFilterAndKeepsRowsOnFailure)
{
    // One row per list. The factory is a function because the list must be built after the loop
    // has queued its rows; boxWithoutText says whether failures without a message still raise a
    // box.
    struct Case
    {
        std::function<std::unique_ptr<TBaseListFrame>()> make;
        QString service, ywlx, caption;
        ServiceAnswer rows;
        bool boxWithoutText;
    };
    // The last two lists call the same service and are told apart by ywlx alone.
    const QVector<Case> cases = {
        {[this] { return make<TZjyeList>(); }, "ZJYE_query", "ZJYE", "获取数据错误", balances(), true},
        {[this] { return make<TFramZJBD>(); }, "CWQQ_GZLS_List", "ZJBD", "获取资金变动记录列表", changes(),
         false},
        {[this] { return make<TFramZJJX>(); }, "CWQQ_GZLS_List", "ZJJX", "获取资金结息记录列表", interest(),
         false},
    };
    for (const Case &c : cases) {
        // Two cases share a service, so the counts of 1 and 4 below hold only if each case starts
        // without earlier calls.
        host.ClearCalls();
        boxes.Clear();
        host.Queue(c.service, c.rows);
        const auto list = c.make();
        ASSERT_EQ(host.CallsTo(c.service).size(), 1);
        EXPECT_EQ(host.CallsTo(c.service)[0].Params,
                  QString(R"(<Param ztbh="1,2" begindate="2024-03-01" enddate="2024-03-31" ywlx="%1"/>)")
                      .arg(c.ywlx));
        TADODataSet *data = list->dsData->DataSet();
        ASSERT_NE(data, nullptr);
        const int rows = data->RecordCount();
        // Guards the later comparison: with no rows at the start, "the rows were kept" would hold
        // for an emptied list too.
        EXPECT_GT(rows, 0);

        // Three ways to fail, one per refresh: an error code with a text, an error code without
        // one, and a zero code without a rowset. The first raises a box for each list. The two
        // silent ones together add one more for the balances and none for the others, giving 2
        // against 1.
        host.Queue(c.service, {-1, {}, "数据库不可用"});
        host.Queue(c.service, {-1, {}, {}});
        host.Queue(c.service, {0, {}, {}});
        for (int i = 0; i < 3; ++i)
            list->RefreshCurrent();
        // Asks the source for its data set again instead of using the earlier pointer, so the
        // check is on what the grid is bound to after the failures.
        EXPECT_EQ(list->dsData->DataSet()->RecordCount(), rows) << c.ywlx.toStdString();
        ASSERT_EQ(boxes.Count(), c.boxWithoutText ? 2 : 1) << c.ywlx.toStdString();
        EXPECT_EQ(boxes.Boxes()[0].Text, "数据库不可用");
        EXPECT_EQ(boxes.Last().Caption, c.caption);
        EXPECT_EQ(boxes.Last().Flags, 16);

        // The request now returns false, so the count stays at 4: the first load and the three
        // failures. The flag is set back because the next case builds its list through the same
        // callback.
        answers = false;
        list->RefreshCurrent();
        answers = true;
        EXPECT_EQ(host.CallsTo(c.service).size(), 4) << "no filter, no call";
    }
    // A rowset with fields but no rows counts as a success, unlike the answer without a rowset
    // above: the data set opens empty and no box appears.
    filter = R"(<param ZTBH="-1" StartDate="2024-03-01" EndDate="2024-03-31"/>)";
    boxes.Clear();
    host.Queue("ZJYE_query", RowsetAnswer(kBalanceFields, {}));
    const auto empty = make<TZjyeList>();
    EXPECT_TRUE(host.CallsTo("ZJYE_query").last().Params.contains(R"(ztbh="-1")"));
    EXPECT_TRUE(empty->dsData->DataSet()->Active() && empty->dsData->DataSet()->IsEmpty())
        << "an empty grid, no error";
    EXPECT_EQ(boxes.Count(), 0);
}

// The balances count unverified records unless the operator ticks 只含已复核, which asks the
// service with yfh="1"; without verification there is no choice and no count.
TEST_F(FundListTest, BalancesSayTheyCountUnverifiedRecordsAndMayLeaveThemOut)
{
    // A standing answer, since ticking and unticking the box each load the list again.
    host.Always("ZJYE_query", balances());
    const auto list = make<TZjyeList>();
    // The system parameter is not set here, and the list then behaves as with verification on.
    ASSERT_FALSE(list->pnlYfh->isHidden());
    EXPECT_TRUE(list->FindColumn("L_WFHS", false)->Visible());
    EXPECT_TRUE(list->lblYfh->text().contains("含未复核")) << list->lblYfh->text().toStdString();
    EXPECT_FALSE(host.CallsTo("ZJYE_query").last().Params.contains("yfh"));
    host.ClearCalls();
    // No event loop runs between the tick and the count, so the reload must happen inside the
    // signal itself.
    list->chkYfh->setChecked(true);
    ASSERT_EQ(host.CallsTo("ZJYE_query").size(), 1) << "the list reloads at once";
    EXPECT_EQ(host.CallsTo("ZJYE_query")[0].Params,
              R"(<Param ztbh="1,2" begindate="2024-03-01" enddate="2024-03-31" ywlx="ZJYE" yfh="1"/>)");
    EXPECT_EQ(list->lblYfh->text(), "余额只计已复核的记录");
    // Unticking drops the attribute altogether; it is not sent with another value.
    list->chkYfh->setChecked(false);
    EXPECT_FALSE(host.CallsTo("ZJYE_query").last().Params.contains("yfh"));

    host.SetSysParam("JCSZ_CWQQSFFH", "2");
    const auto unverified = make<TZjyeList>();
    EXPECT_TRUE(unverified->pnlYfh->isHidden());
    EXPECT_FALSE(unverified->FindColumn("L_WFHS", false)->Visible());
    // Ticking the hidden box from code shows that the request depends on the verification setting
    // too, not on the box alone.
    unverified->chkYfh->setChecked(true);
    EXPECT_FALSE(host.CallsTo("ZJYE_query").last().Params.contains("yfh"));
    host.RemoveSysParam("JCSZ_CWQQSFFH");
}

// The status line sums what adds up over the ticked records, each in its column's format.
TEST_F(FundListTest, TickedFundChangesAreCountedAndSummed)
{
    host.Always("CWQQ_GZLS_List", changes());
    const auto list = make<TFramZJBD>();
    ASSERT_TRUE(list->MultiSelect());
    // The selection holds l_bh keys, not row numbers: 5 is the first record and 6 the second.
    list->Selection()->Add(5);
    EXPECT_EQ(list->SelectionSummary(),
              "已选 1 条，资金利息变动 0.10，保证金变动金额 1,234,567.50，备付金变动金额 -2.00，托管户变动金额 0.00");
    // Adds 0.10 and 0.20 to 0.30. The other amounts of record 6 are zero, so those sums stay as
    // they were, and the stored "-2" reads -2.00.
    list->Selection()->Add(6);
    EXPECT_EQ(list->SelectionSummary(),
              "已选 2 条，资金利息变动 0.30，保证金变动金额 1,234,567.50，备付金变动金额 -2.00，托管户变动金额 0.00");
}

// The service answered the sets that fit and named the one it left out: both are shown.
TEST_F(FundListTest, BalancesThatCameBackAreShownWithTheServicesNote)
{
    // Rows and a message in one answer. The row has to be loaded although a text is present, and
    // the box then carries flags 48 where a failed load has 16.
    ServiceAnswer answer = RowsetAnswer(kBalanceFields, {{QDate(2024, 3, 1), 2, "A002", "5", "0", "0"}});
    answer.Error = "账套“一号”（1）与交易对手方“中信”（A001）的资金余额超出可表示的范围（最多16位整数、2位小数），该账套的资金余额未列出。";
    host.Queue("ZJYE_query", answer);
    const auto list = make<TZjyeList>();
    EXPECT_EQ(list->dsData->DataSet()->RecordCount(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, answer.Error);
    EXPECT_EQ(boxes.Last().Caption, "获取数据错误");
    EXPECT_EQ(boxes.Last().Flags, 48);
}

// A list whose first load fails still needs its data source bound, or a later successful load
// would have nothing to show in the grid.
TEST_F(FundListTest, InterestListBindsItsDataSetEvenWhenTheFirstLoadFails)
{
    host.Queue("CWQQ_GZLS_List", {-1, {}, "数据库不可用"});
    const auto list = make<TFramZJJX>();
    EXPECT_EQ(list->dsData->DataSet(), list->ADODataSet1);
    // Built without make and so not refreshed: the binding seen here can't come from a load.
    const auto change = std::make_unique<TFramZJBD>(nullptr, request());
    EXPECT_EQ(change->dsData->DataSet(), change->AdoQhfy) << "bound by the form";
}

// Delete asks first and sends the list's verification flag; verify refreshes even when the
// dialog is cancelled; new proposes the first of the chosen sets.
TEST_F(FundListTest, RecordHandlersFollowTheDialogsAndTheQuestion)
{
    host.Always("CWQQ_GZLS_List", changes());
    for (const char *param : {"1", "2"}) {
        host.SetSysParam("JCSZ_CWQQSFFH", param);
        // Makes index 0 in the checks below mean the call of this pass and not that of the
        // previous parameter.
        host.ClearCalls();
        const auto zjbd = make<TFramZJBD>();
        const auto zjjx = make<TFramZJJX>();
        // The reply has to be set before DelNode, which asks while it runs. With 2 nothing is
        // sent, with 1 the deletion goes out.
        boxes.Answer(2);
        EXPECT_FALSE(zjbd->DelNode(5));
        EXPECT_EQ(boxes.Last().Text.section(u'\n', 0, 0), "请确认是否删除所选的资金变动记录");
        EXPECT_EQ(boxes.Last().Caption, "确认删除");
        EXPECT_EQ(boxes.Last().Flags, 289);
        EXPECT_TRUE(host.CallsTo("VyZJBD_Del_CWQQ").isEmpty()) << "cancelled: nothing sent";
        boxes.Answer(1);
        host.Queue("VyZJBD_Del_CWQQ", {0, {}, {}});
        EXPECT_TRUE(zjbd->DelNode(5));
        boxes.Answer(1);
        // A refusal by the service makes DelNode return false and is reported under the list's own
        // caption. Id 8 is not among the loaded rows; the handler sends the id it is given.
        host.Queue("VyZJJX_Del_CWQQ", {-1, {}, "已复核的记录不能删除"});
        EXPECT_FALSE(zjjx->DelNode(8));
        EXPECT_EQ(boxes.Last().Caption, "删除资金结息记录");
        EXPECT_EQ(boxes.Last().Flags, 16);
        // Parameter "2" must arrive as Verify="0" and "1" as Verify="1", so the list sends a flag
        // and not the raw parameter.
        const QString verify = QString(param) == "2" ? "0" : "1";
        EXPECT_EQ(host.CallsTo("VyZJBD_Del_CWQQ")[0].Params,
                  QString(R"(<Param ItemID="5" Verify="%1"/>)").arg(verify));
        EXPECT_EQ(host.CallsTo("VyZJJX_Del_CWQQ")[0].Params,
                  QString(R"(<Param ItemID="8" Verify="%1"/>)").arg(verify));
    }

    const auto zjbd = make<TFramZJBD>();
    // Taken after the list's own first load, so the difference of one below is the reload after
    // the dialog.
    const int loads = host.CallsTo("CWQQ_GZLS_List").size();
    // The codes agree with the fixture: set 1, counterparty A001 and account Z1 are all among the
    // answers given in SetUp.
    host.Always("VyZJBD_Item", RowsetAnswer({{"l_bh", TFieldType::ftInteger},
                                             {"l_ztbh", TFieldType::ftInteger},
                                             {"VC_JYDSF", TFieldType::ftString, 20},
                                             {"D_RQ", TFieldType::ftDate},
                                             {"VC_ZJZH", TFieldType::ftString, 30},
                                             {"EN_ZJLX", TFieldType::ftFloat},
                                             {"EN_BZJ", TFieldType::ftFloat},
                                             {"EN_BFJ", TFieldType::ftFloat},
                                             {"EN_TGH", TFieldType::ftFloat}},
                                            {{5, 1, "A001", QDate(2024, 3, 1), "Z1", 0.1, 0, 0, 0}}));
    modals.Queue([](QDialog &) { return int(mrCancel); });
    zjbd->acVerifyExecute(zjbd->acVerify);
    EXPECT_EQ(host.CallsTo("CWQQ_GZLS_List").size(), loads + 1) << "a cancelled verify still reloads";

    // Listed in reverse, so that the first chosen set, 2, differs from the lowest number and from
    // the set of the first row.
    filter = R"(<param ZTBH="2,1" StartDate="2024-03-01" EndDate="2024-03-31"/>)";
    modals.Queue([](QDialog &dialog) {
        // The cast to a reference throws if another dialog opened, so the handler also checks the
        // dialog's type.
        EXPECT_EQ(dynamic_cast<TFrmZJBD_Edit &>(dialog).cbZT->Value(), "2");
        return int(mrCancel);
    });
    QVariant id;
    EXPECT_FALSE(zjbd->AddNode(id));
    answers = false;
    EXPECT_FALSE(zjbd->AddNode(id)) << "no filter, no dialog";
}

// Export names the file after the list, the set and the period and writes a real workbook;
// print goes out under the list's title.
TEST_F(FundListTest, ExportAndPrintUnderEachListsTitle)
{
    host.Always("ZJYE_query", balances());
    host.Always("CWQQ_GZLS_List", changes());
    // The amount is the text expected in the sheet's XML, where numbers stand unformatted:
    // "1234567.50" becomes 1234567.5 and -10.0 becomes -10.
    struct Case
    {
        std::function<std::unique_ptr<TBaseListFrame>()> make;
        QString title, nameCaption, amount;
    };
    const QVector<Case> cases = {
        {[this] { return make<TZjyeList>(); }, "场外期权_资金余额", "获取指定账套的账套名称", "1234567.5"},
        {[this] { return make<TFramZJBD>(); }, "场外期权_资金变动", "获取账套名称", "1234567.5"},
        {[this] {
             // The queued answer is taken ahead of the standing one, which holds fund changes, so
             // this list exports its interest row.
             host.Queue("CWQQ_GZLS_List", interest());
             return make<TFramZJJX>();
         },
         "场外期权_资金结息", "获取账套名称", "-10"},
    };
    for (const Case &c : cases) {
        const auto list = c.make();
        // The base type is all the loop knows of a list, so the two actions are fetched as Qt
        // properties. A missing property yields null and stops the test at the assertion.
        auto *excel = qobject_cast<TAction *>(list->property("acExcel").value<QObject *>());
        auto *print = qobject_cast<TAction *>(list->property("acPrint").value<QObject *>());
        ASSERT_TRUE(excel && print);
        EXPECT_EQ(excel->text(), "导出");
        EXPECT_EQ(excel->ImageIndex(), 9);
        EXPECT_EQ(print->text(), "打印");
        EXPECT_EQ(print->ImageIndex(), 19);

        FileChooserScript files;
        // The suggested name needs the account set's name from this service, so it is answered
        // before the export starts.
        host.Queue("GetZtmc", RowsetAnswer({{"vc_name", TFieldType::ftString, 50}}, {{"稳健1号"}}));
        const QString path = dir.filePath(c.title + ".xlsx");
        // The path the chooser returns is separate from the name the list suggests: the file is
        // written to the first, the second is compared below.
        files.Queue(path);
        excel->Execute();
        EXPECT_EQ(files.SuggestedNames().last(), c.title + "_1,2_稳健1号_[2024-03-01_2024-03-31].xlsx");
        const QString sheet = ReadWorkbookPart(path, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(sheet.contains("<t>" + c.title + "</t>"));
        EXPECT_TRUE(sheet.contains("<t>稳健1号</t>")) << "the account set as its name";
        // Row 4 is the first data row, after title, period and header. The pattern asks for a bare
        // value in the cell, so an amount stored as text would not match.
        EXPECT_TRUE(sheet.contains(
            QRegularExpression(QString(R"(<c r="[A-Z]+4" s="\d+"><v>%1</v></c>)").arg(c.amount))))
            << c.title.toStdString();
        EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<pane ySplit="3"[^>]*state="frozen")"))) << "title, period, header";
        EXPECT_TRUE(ReadWorkbookPart(path, "xl/styles.xml").contains(R"(formatCode="#,##0.00")"));

        // Without a name the export goes on: the failure is reported and the suggestion shrinks to
        // title and period. The null path then ends it as a cancelled file dialog would.
        host.Queue("GetZtmc", {-1, {}, "账套不存在"});
        files.Queue(QString());
        boxes.Clear();
        excel->Execute();
        EXPECT_EQ(boxes.Last().Caption, c.nameCaption);
        EXPECT_EQ(files.SuggestedNames().last(), c.title + "[2024-03-01_2024-03-31].xlsx");

        // Lives until the end of the pass, so each list's print job is recorded on its own and
        // must be the single title there.
        PrintToPdf pdf(dir.filePath(c.title + ".pdf"));
        print->Execute();
        EXPECT_EQ(pdf.Titles(), QStringList{c.title});
    }
}

} // namespace
