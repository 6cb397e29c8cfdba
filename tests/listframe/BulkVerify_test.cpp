/*
 * Checks how list frames of five categories verify, unverify and delete records, using a scripted
 * host in place of the real services and recorders for message boxes and dialogs. A test scripts
 * the host's answers, builds a list through the frame factory and loads it, then ticks records or
 * moves the current one. It clears the calls logged so far, queues an answer and executes an
 * action. What is asserted is the traffic that results: the services called, the exact parameter
 * documents, the texts of the boxes and the dialog titles. Scripting must come before the step
 * that triggers the call, and clearing must come after loading.
 */
#include "Base_ListFrame.h"
#include "Base_dlgform.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TDataSource.h"
#include "TFrameFactoryRegistry.h"
#include "TVariantList.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <memory>

using namespace TestKit;

namespace {

// What every verifying list reads of its records, the version its service lists included.
const QVector<TFieldDef> kFields = {
    {"l_bh", TFieldType::ftInteger},       {"d_rq", TFieldType::ftDate},
    {"l_ztbh", TFieldType::ftInteger},     {"vc_jydsf", TFieldType::ftString, 20},
    {"vc_hybh", TFieldType::ftString, 40}, {"vc_llr", TFieldType::ftString, 20},
    {"vc_fhr", TFieldType::ftString, 20},  {"l_clbz", TFieldType::ftInteger},
    {"state", TFieldType::ftInteger},      {"l_version", TFieldType::ftInteger}};

// The values follow kFields by position, so a field added there needs a value here at the same
// place. The key also feeds the contract number: record(7, 3) has l_bh 7, vc_hybh H-7 and
// l_version 3. The null variant leaves vc_fhr empty.
QVariantList record(int key, int version)
{
    return {key,
            QDate(2024, 1, 30),
            3,
            QStringLiteral("A001"),
            QStringLiteral("H-%1").arg(key),
            QStringLiteral("zhangsan"),
            QVariant(),
            1,
            0,
            version};
}

class BulkVerifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetDictionary(QStringLiteral("用户账套"), {"3"}, {QStringLiteral("多策略3号")});
        host.SetDictionary(QStringLiteral("用户列表"), {"zhangsan"}, {QStringLiteral("张三")});
        // No rows come back here, so no name is supplied for a counterparty; the delete test
        // accordingly expects the bare code A001 in its question.
        host.Always(
            QStringLiteral("CWQQ_GZLS_JYDSList"),
            RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 40}}, {}));
    }

    // The category's list as the window makes it, loaded with records.
    TBaseListFrame *Loaded(int categoryId, const QVector<QVariantList> &records)
    {
        // Of the categories used here only 2001 loads from its own list service; 2002, 2003, 3002
        // and 3003 all take their rows from CWQQ_GZLS_List.
        const QString service =
            categoryId == 2001 ? QStringLiteral("CWQQ_KCLS_List") : QStringLiteral("CWQQ_GZLS_List");
        host.Always(service, RowsetAnswer(kFields, records));
        // Resetting replaces the list of an earlier call, so a loop over categories starts each
        // round with a new frame. The callback supplies the filter document and returns true to
        // let the load go ahead.
        list.reset(TFrameFactoryRegistry::Find(categoryId)(&parent, categoryId, [](QString &document) {
            document = QStringLiteral(R"(<Filter ZTBH="3" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        }));
        list->RefreshCurrent();
        return list.get();
    }

    // Ticks the records at these positions of the list, in this order.
    void Tick(std::initializer_list<int> recNos)
    {
        // Positions count from 1, as SetRecNo does, and are turned into node ids because the
        // selection holds ids, not positions.
        for (const int recNo : recNos)
            list->Selection()->Add(list->ReadNodeIdAt(recNo));
    }

    // As the toolbar button runs it, once the window's rules enabled it.
    static void Run(TAction *action)
    {
        action->SetEnabled(true);
        action->Execute();
    }

    QStringList ParamsOf(const QString &service) const
    {
        // Parameters come back in call order, one entry a call, so comparing the whole list checks
        // number, order and content at once.
        QStringList params;
        for (const ServiceCall &call : host.CallsTo(service))
            params << call.Params;
        return params;
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
    QWidget parent;
    // Declared last, so it is destroyed first, while the parent widget, the host and the recorders
    // still exist. A parent destroyed earlier would delete its Qt children itself, and this
    // pointer would then delete the frame a second time.
    std::unique_ptr<TBaseListFrame> list;
};

TEST_F(BulkVerifyTest, EachTickedRecordGoesThroughTheServiceAndTheSummaryNamesTheRefusedOne)
{
    Loaded(2002, {record(7, 3), record(8, 5), record(9, 2)});
    // Ticked as 3, 1, 2 so that tick order differs from list order; the calls are still expected
    // for 7, 8, 9.
    Tick({3, 1, 2});
    host.ClearCalls();
    // Only key 8 is refused, and it is the middle one, so the call for 9 shows that a refusal
    // doesn't stop the run. The default answer counts as success.
    host.Handle(QStringLiteral("CWQQ_GZLS_Verify"), [](const QString &params) {
        if (params.contains(QStringLiteral(R"(id="8")")))
            return ServiceAnswer{-1, {}, QStringLiteral("记录已被他人修改，请刷新后重试")};
        return ServiceAnswer{};
    });
    boxes.Answer(1);

    Run(list->acVerify);

    EXPECT_EQ(host.CallNames(),
              QStringList({"CWQQ_GZLS_Verify", "CWQQ_GZLS_Verify", "CWQQ_GZLS_Verify", "CWQQ_GZLS_List"}))
        << "one call a record, then one reload";
    EXPECT_EQ(ParamsOf(QStringLiteral("CWQQ_GZLS_Verify")),
              QStringList({R"(<Param id="7" version="3"/>)", R"(<Param id="8" version="5"/>)",
                           R"(<Param id="9" version="2"/>)"}))
        << "in the list's order, each with the version the list showed";
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("请确认是否复核所选的 3 条估增流水"));
    EXPECT_EQ(boxes.Boxes()[0].Caption, QStringLiteral("确认复核"));
    EXPECT_EQ(boxes.Boxes()[0].Flags, 289);
    // Two accepted and one refused give the counts 2 and 1; the refused record follows with its
    // date, its contract number and the service's own message.
    EXPECT_EQ(boxes.Boxes()[1].Text,
              QStringLiteral("已复核 2 条，未复核 1 条：\n估值日期 2024-01-30，合约编号 H-8："
                             "记录已被他人修改，请刷新后重试"));
    EXPECT_EQ(boxes.Boxes()[1].Caption, QStringLiteral("复核"));
    // The summary carries 48 when a record was refused; the next test expects 64 when none was.
    EXPECT_EQ(boxes.Boxes()[1].Flags, 48);
    EXPECT_TRUE(modals.Titles().isEmpty()) << "no dialog for a bulk verification";
    EXPECT_EQ(list->Selection()->Count(), 3) << "the ticks stay for another look";
}

// Each list names its own services and documents, as its dialog writes them.
TEST_F(BulkVerifyTest, EveryVerifyingListSendsItsOwnDocuments)
{
    struct Case
    {
        int Category;
        const char *Verify;
        const char *UnVerify;
        const char *Documents; // %1 the key
        const char *Noun;
    };
    // The documents differ in element name, its case and the key attribute, so they are compared
    // as whole strings.
    const Case cases[] = {
        {2001, "CWQQ_KCLS_Verify", "CWQQ_KCLS_UnVerify", R"(<param id="%1" version="4"/>)", "开仓流水"},
        {2002, "CWQQ_GZLS_Verify", "CWQQ_GZLS_UnVerify", R"(<Param id="%1" version="4"/>)", "估增流水"},
        {2003, "CWQQ_JSLS_Verify", "CWQQ_JSLS_UnVerify", R"(<Param id="%1" version="4"/>)", "结算流水"},
        {3002, "VyZJBD_Verify_CWQQ", "VyZJBD_UnVerify_CWQQ", R"(<Params ItemID="%1" version="4"/>)",
         "资金变动记录"},
        {3003, "VyZJJX_Verify_CWQQ", "VyZJJX_UnVerify_CWQQ", R"(<Params ItemID="%1" version="4"/>)",
         "资金结息记录"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Category);
        Loaded(c.Category, {record(21, 4), record(22, 4)});
        ASSERT_TRUE(list->MultiSelect());
        Tick({1, 2});
        // One Tick serves both passes, since the ticks outlast the first run and its reload.
        for (const bool verify : {true, false}) {
            const QString service = QString::fromLatin1(verify ? c.Verify : c.UnVerify);
            const QString action = verify ? QStringLiteral("复核") : QStringLiteral("取消复核");
            host.ClearCalls();
            boxes.Clear();
            host.Always(service, {});
            boxes.Answer(1);
            Run(verify ? list->acVerify : list->acUnVerify);
            const QString document = QString::fromUtf8(c.Documents);
            EXPECT_EQ(ParamsOf(service), QStringList({document.arg(21), document.arg(22)}));
            ASSERT_EQ(boxes.Count(), 2);
            EXPECT_EQ(boxes.Boxes()[0].Text,
                      QStringLiteral("请确认是否%1所选的 2 条%2").arg(action, QString::fromUtf8(c.Noun)));
            // QString::arg replaces both %1 markers, which gives 已复核 2 条，未复核 0 条。 on the first
            // pass.
            EXPECT_EQ(boxes.Boxes()[1].Text, QStringLiteral("已%1 2 条，未%1 0 条。").arg(action));
            EXPECT_EQ(boxes.Boxes()[1].Flags, 64);
        }
        EXPECT_TRUE(modals.Titles().isEmpty());
    }
}

// A delete takes the current record and names the version the list showed, so the services
// keep a record that changed since.
TEST_F(BulkVerifyTest, EveryListsDeleteNamesTheVersionOfTheCurrentRecord)
{
    const struct
    {
        int Category;
        const char *Service;
        const char *Document;
    } cases[] = {
        {2001, "CWQQ_KCLS_Del", R"(<Param l_bh="22" version="9"/>)"},
        {2002, "CWQQ_GZLS_Del", R"(<Param id="22" version="9"/>)"},
        {2003, "CWQQ_GZLS_Del", R"(<Param id="22" version="9"/>)"},
        {3002, "VyZJBD_Del_CWQQ", R"(<Param ItemID="22" Verify="1" version="9"/>)"},
        {3003, "VyZJJX_Del_CWQQ", R"(<Param ItemID="22" Verify="1" version="9"/>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Category);
        // The versions differ, 4 and 9, so a document built from the wrong record would show.
        Loaded(c.Category, {record(21, 4), record(22, 9)});
        list->dsData->DataSet()->SetRecNo(2);
        host.ClearCalls();
        host.Always(QString::fromLatin1(c.Service), {});
        boxes.Answer(1);
        Run(list->acDel);
        EXPECT_EQ(ParamsOf(QString::fromLatin1(c.Service)), QStringList({QString::fromUtf8(c.Document)}));
    }
}

// Without a tick the dialog opens for the current record; a tick, even one on another record,
// goes the bulk way, so the question names exactly what is verified.
TEST_F(BulkVerifyTest, WithoutATickTheDialogTakesTheCurrentRecordWithTicksTheBulkPathTakesThem)
{
    Loaded(2002, {record(7, 1), record(8, 1)});
    host.Always(QStringLiteral("CWQQ_GZLS_ITEM"), RowsetAnswer(kFields, {}));
    host.Always(QStringLiteral("CWQQ_GZLS_Verify"), {});
    list->dsData->DataSet()->SetRecNo(1);
    host.ClearCalls();
    // The dialog is closed with cancel, so this half checks only that it opened and asked for
    // record 7.
    modals.Queue([](QDialog &) { return int(mrCancel); });
    Run(list->acVerify);
    EXPECT_EQ(modals.Titles().last(), QStringLiteral("估增流水_复核"));
    EXPECT_EQ(ParamsOf(QStringLiteral("CWQQ_GZLS_ITEM")), QStringList({R"(<Param id="7"/>)"}));
    EXPECT_EQ(boxes.Count(), 0);

    // The current record is still the first, key 7, while the tick is on key 8.
    Tick({2});
    host.ClearCalls();
    boxes.Answer(1);
    Run(list->acVerify);
    EXPECT_EQ(ParamsOf(QStringLiteral("CWQQ_GZLS_Verify")), QStringList({R"(<Param id="8" version="1"/>)"}))
        << "the ticked record, not the current one";
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("请确认是否复核所选的 1 条估增流水"));
    EXPECT_EQ(modals.Titles().size(), 1) << "no dialog for ticked records";

    host.ClearCalls();
    boxes.Clear();
    boxes.Answer(2);
    // The tick on key 8 is still set, so this takes the bulk way too; the single box is the
    // question, with no summary after it.
    Run(list->acUnVerify);
    EXPECT_TRUE(host.Calls().isEmpty()) << "declined: nothing sent, no reload";
    EXPECT_EQ(boxes.Count(), 1);
}

// The delete question keeps its text and names, on its second line, the record that goes, as
// the list shows it; the answer Cancel deletes nothing.
TEST_F(BulkVerifyTest, TheDeleteQuestionNamesTheCurrentRecordAsTheListShowsIt)
{
    // One set of rows serves all five lists, each of which names a different amount from it.
    const QVector<TFieldDef> fields =
        kFields +
        QVector<TFieldDef>{{"en_gzzz", TFieldType::ftFloat},        {"en_jsje", TFieldType::ftFloat},
                           {"en_bbqqcb", TFieldType::ftFloat},      {"EN_ZJLX", TFieldType::ftBCD, 0, 18, 2},
                           {"EN_BZJ", TFieldType::ftBCD, 0, 18, 2}, {"EN_BFJ", TFieldType::ftBCD, 0, 18, 2},
                           {"EN_TGH", TFieldType::ftBCD, 0, 18, 2}, {"EN_JXJE", TFieldType::ftFloat}};
    const auto withAmounts = [](int key) {
        QVariantList row = record(key, 1);
        // Fund amounts as exact decimals, the way the services send them.
        row << 1234.5 << -2000000.0 << 88.0 << QStringLiteral("0.00") << QStringLiteral("1234.50")
            << QStringLiteral("0") << QStringLiteral("-0.00") << -0.5;
        return row;
    };
    struct Case
    {
        int Category;
        const char *Question;
        const char *Record;
    };
    const Case cases[] = {
        {2001, "请确认是否删除所选的开仓流水", "估值日期 2024-01-30，合约编号 H-32，期权成本 88.00"},
        {2002, "请确认是否删除所选的估增流水", "估值日期 2024-01-30，合约编号 H-32，当日估值变动 1,234.50"},
        {2003, "请确认是否删除所选的结算流水", "估值日期 2024-01-30，合约编号 H-32，结算金额 -2,000,000.00"},
        {3002, "请确认是否删除所选的资金变动记录",
         "估值日期 2024-01-30，交易对手方 A001，保证金变动金额 1,234.50"},
        {3003, "请确认是否删除所选的资金结息记录", "估值日期 2024-01-30，交易对手方 A001，结息金额 -0.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Category);
        const QString service =
            c.Category == 2001 ? QStringLiteral("CWQQ_KCLS_List") : QStringLiteral("CWQQ_GZLS_List");
        // Loaded always answers with kFields, so the list is built here by hand to carry the
        // amount columns.
        host.Always(service, RowsetAnswer(fields, {withAmounts(31), withAmounts(32), withAmounts(33)}));
        list.reset(TFrameFactoryRegistry::Find(c.Category)(&parent, c.Category, [](QString &document) {
            document = QStringLiteral(R"(<Filter ZTBH="3" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
            return true;
        }));
        list->RefreshCurrent();
        // Records 1 and 3 are ticked and 2 is current; the question must name H-32, which shows
        // that a delete ignores ticks.
        Tick({1, 3});
        list->dsData->DataSet()->SetRecNo(2);
        host.ClearCalls();
        boxes.Clear();
        boxes.Answer(2);
        Run(list->acDel);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text, QString::fromUtf8(c.Question) + u'\n' + QString::fromUtf8(c.Record));
        EXPECT_EQ(boxes.Last().Caption, QStringLiteral("确认删除"));
        EXPECT_EQ(boxes.Last().Flags, 289);
        EXPECT_TRUE(host.Calls().isEmpty()) << "cancelled: nothing deleted";
    }
}

} // namespace
