/*
 * Tests the opening flow list frame against a scripted host: its layout with and without
 * verification, loading, the record actions, export and print. The list service answers from the
 * fixture's rows at the time of each call, so a test changes rows, lets an action reload the list
 * and looks at where the cursor ends up. The number of calls to that service tells whether an
 * action reloaded the list: a confirmed change does, while a cancelled or refused one does not.
 * Each test calls open() for its frame, after any host setting that the frame reads while it is
 * built.
 */
#include "FileChooserScript.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "PrintToPdf.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TLegendPanel.h"
#include "Vypubedit.h"
#include "WorkbookReader.h"
#include "uframeKclsList.h"
#include "vykclsSetFrm.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <stdexcept>

using namespace TestKit;

namespace {

const QVector<TFieldDef> kListFields = {
    {"l_bh", TFieldType::ftInteger},          {"d_rq", TFieldType::ftDate},
    {"l_ztbh", TFieldType::ftInteger},        {"vc_jyds", TFieldType::ftString, 20},
    {"vc_qqlx", TFieldType::ftString, 2},     {"vc_hybh", TFieldType::ftString, 40},
    {"en_bbqqcb", TFieldType::ftBCD, 0, 18, 2}, {"vc_qljszzh", TFieldType::ftString, 2},
    {"vc_zjzhmc", TFieldType::ftString, 40},  {"vc_llr", TFieldType::ftString, 20},
    {"vc_fhr", TFieldType::ftString, 20},     {"l_clbz", TFieldType::ftInteger},
    {"state", TFieldType::ftInteger}};

// The values follow the order of kListFields. The key also goes into the contract number, so key
// 12 gives HY12; the verifier is null.
QVariantList listRow(int key, int state)
{
    return {key, QDate(2024, 3, 1), 3, "A1", "1", QStringLiteral("HY%1").arg(key), "1234.5", "3", "托管户", "zhangsan",
            QVariant(), 1, state};
}

// Turns a parameter document into its element name followed by name=value entries in document
// order, so <Param l_bh="12"/> becomes Param, l_bh=12. Tests can then compare content and order
// without depending on quotes or spacing. Text that does not parse fails the test here.
QStringList attributes(const QString &xml)
{
    pugi::xml_document document;
    const QByteArray text = xml.toUtf8();
    EXPECT_TRUE(document.load_buffer(text.constData(), size_t(text.size()))) << xml.toStdString();
    QStringList result{QString::fromUtf8(document.document_element().name())};
    for (const pugi::xml_attribute attribute : document.document_element().attributes())
        result << QString::fromUtf8(attribute.name()) + u'=' + QString::fromUtf8(attribute.value());
    return result;
}

class KclsListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetSysParam("JCSZ_CWQQSFFH", "1");
        host.SetDictionary("用户账套", {"3", "7"}, {"三号基金", "七号基金"});
        host.SetDictionary("用户列表", {"zhangsan", "lisi"}, {"张三", "李四"});
        host.SetAccountSets(1, {{3, "三号基金"}, {7, "七号基金"}});
        host.SetAccountSets(0, {{3, "三号基金"}, {7, "七号基金"}});
        // Reads rows on each call, not once, so rows changed by a test appear at the next load.
        host.Handle("CWQQ_KCLS_List", [this](const QString &) { return RowsetAnswer(kListFields, rows); });
        host.Always("CWQQ_KCLS_GetQSList", RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 20}}, {}));
        host.Always("CWQQ_KCLS_GetZJZHListByZT", RowsetAnswer({{"vc_zh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 20}}, {}));
        // Answers with record 12 whatever ID is asked for, so tests that open a record work on 12
        // and check the ID in the call.
        host.Always("CWQQ_KCLS_Item",
                    RowsetAnswer({{"l_bh", TFieldType::ftInteger}, {"l_ztbh", TFieldType::ftInteger}, {"d_rq", TFieldType::ftDate},
                                  {"vc_jydsf", TFieldType::ftString, 20}, {"vc_qqlx", TFieldType::ftString, 2},
                                  {"vc_hybh", TFieldType::ftString, 40}, {"en_bbqqcb", TFieldType::ftBCD, 0, 18, 2},
                                  {"vc_qljszzh", TFieldType::ftString, 2}, {"vc_zjzh", TFieldType::ftString, 20}},
                                 {{12, 3, QDate(2024, 3, 1), "A1", "1", "HY12", "1234.5", "3", "622203001"}}));
    }

    // Builds a frame and loads it once, so listLoads() is 1 after the first open(). A second call
    // replaces the frame before it. The callback reads filter and answers when it is called, so
    // tests can change both afterwards; with answers false it reports that there is no filter.
    TvyKclsList &open()
    {
        list.reset(static_cast<TvyKclsList *>(CreateKclsList(&parent, 2001, [this](QString &document) {
            document = filter;
            return answers;
        })));
        list->RefreshCurrent();
        return *list;
    }

    int listLoads() const { return int(host.CallsTo("CWQQ_KCLS_List").size()); }
    int current() const { return list->adsKcls->FieldByName("l_bh")->AsInteger(); }

    // The dialog the list opens: its caption, then OK (true) or Cancel.
    void answerDialog(const QString &caption, bool ok)
    {
        // Captures by value because the script runs later, when the action opens the dialog and
        // this function has long returned.
        modals.Queue([caption, ok](QDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), caption);
            // OK is set as the modal result and not clicked; for Cancel the result the dialog
            // already has is returned.
            if (ok)
                static_cast<TvyKclsSetForm &>(dialog).SetModalResult(mrOk);
            return dialog.result();
        });
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
    QWidget parent;
    // Comes after parent, so the frame is destroyed first and parent does not delete it a second
    // time.
    std::unique_ptr<TvyKclsList> list;
    QString filter = R"(<param ZTBH="3,7" StartDate="2024-03-01" EndDate="2024-03-31"/>)";
    bool answers = true;
    // Record 12 sits in the middle, so the tests can tell apart staying on it, falling back to the
    // first record 11 and moving on to 13.
    QVector<QVariantList> rows = {listRow(11, 1), listRow(12, 0), listRow(13, 0)};
};

TEST_F(KclsListTest, ConstructionFollowsTheFormAndTheVerificationSetting)
{
    for (const QString setting : {"1", "2", "5"}) {
        host.SetSysParam("JCSZ_CWQQSFFH", setting);
        TvyKclsList &frame = open();
        // Only the value 1 turns verification on; 2 and 5 are valid numbers that leave it off.
        const bool on = setting == "1";
        EXPECT_EQ(frame.objectName(), QString());
        EXPECT_EQ(frame.parentWidget(), &parent);
        EXPECT_EQ(frame.toolTip(), "开仓流水");
        EXPECT_EQ(frame.LookField(), "l_bh");
        EXPECT_TRUE(frame.SortEnabled());
        EXPECT_TRUE(frame.FindEnabled());
        EXPECT_TRUE(frame.NacFind->isVisible());
        // Verify and cancel verification open the dialog through the frame's own events, so
        // the frame decides which record they take.
        EXPECT_TRUE(frame.OnVerifyNode());
        EXPECT_TRUE(frame.OnUnVerifyNode());
        EXPECT_TRUE(frame.acOpen->Visible());
        EXPECT_EQ(frame.VerifyEnabled(), on) << setting.toStdString();
        // isVisibleTo asks whether the panel would show if the frame did, so the answer does not
        // depend on a window being on screen.
        EXPECT_EQ(frame.PanelSM->isVisibleTo(&frame), on);
        EXPECT_EQ(frame.MultiSelect(), on);
        // Verification puts two columns in front, 选择 and 复核状态, so the three frozen columns become
        // five.
        EXPECT_EQ(frame.DBGridEh1->FrozenCols(), on ? 5 : 3);
        QStringList titles;
        for (int i = 0; i < frame.DBGridEh1->Columns().Count(); ++i)
            titles << frame.DBGridEh1->Columns()[i]->Title().Caption();
        const QStringList designed = {"估值日期", "账套编号", "交易对手方", "期权类型", "合约编号", "期权成本",
                                      "权利金收支账户", "资金账户", "修改人", "处理标志"};
        // The designed 修改人 column is the one verification sets up for VC_LLR.
        const QStringList verification = QStringList({"选择", "复核状态"}) + designed + QStringList({"复核人"});
        EXPECT_EQ(titles, on ? verification : designed);
        EXPECT_EQ(FindColumn(frame.DBGridEh1, "l_ztbh")->PickList(), QStringList({"三号基金", "七号基金"}));
        EXPECT_EQ(FindColumn(frame.DBGridEh1, "l_ztbh")->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        EXPECT_EQ(FindColumn(frame.DBGridEh1, "vc_llr")->PickList(), QStringList({"张三", "李四"}));
        // The cells show texts in place of the codes in listRow: 3, 1 and 1 here, and 1234.5 with
        // a separator and two decimals.
        EXPECT_EQ(FindColumn(frame.DBGridEh1, "vc_qljszzh")->DisplayText(1), "产品托管户");
        EXPECT_EQ(FindColumn(frame.DBGridEh1, "l_clbz")->DisplayText(1), "手动");
        EXPECT_EQ(FindColumn(frame.DBGridEh1, "vc_qqlx")->DisplayText(1), "权利方");
        EXPECT_EQ(FindColumn(frame.DBGridEh1, "en_bbqqcb")->DisplayText(1), "1,234.50");
        EXPECT_EQ(frame.property("acExcel").value<QObject *>(), frame.actExcel);
        EXPECT_EQ(frame.property("acPrint").value<QObject *>(), frame.actPrint);
    }
    host.SetSysParam("JCSZ_CWQQSFFH", "是");
    EXPECT_THROW(open(), std::invalid_argument) << "a setting that is no whole number is told";
}

TEST_F(KclsListTest, RefreshSendsTheFilterAndAFailureKeepsTheRows)
{
    open();
    ASSERT_EQ(listLoads(), 1);
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_List")[0].Params),
              QStringList({"Param", "ztbh=3,7", "begindate=2024-03-01", "enddate=2024-03-31"}));
    EXPECT_EQ(list->adsKcls->RecordCount(), 3);

    // A failure with text, one without, and a success without a rowset. Each leaves the three rows
    // in place, but only the one with text opens a box, hence the count of 1 below.
    for (const ServiceAnswer &answer : {ServiceAnswer{-1, {}, "查询失败"}, ServiceAnswer{-1, {}, {}}, ServiceAnswer{0, {}, {}}}) {
        host.Queue("CWQQ_KCLS_List", answer);
        list->RefreshCurrent();
        EXPECT_EQ(list->adsKcls->RecordCount(), 3) << answer.Error.toStdString();
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, "查询失败");
    EXPECT_EQ(boxes.Last().Flags, 16);

    answers = false;
    list->RefreshCurrent();
    // One load from open() and three from the loop make 4; the refused filter adds none.
    EXPECT_EQ(listLoads(), 4) << "no filter document, no call";
}

TEST_F(KclsListTest, NewProposesTheFirstAccountSetAndMovesToTheNewRecord)
{
    open();
    modals.Queue([this](QDialog &dialog) {
        auto &form = static_cast<TvyKclsSetForm &>(dialog);
        EXPECT_EQ(form.windowTitle(), "开仓流水_新建");
        // The filter names sets 3 and 7, and the dialog proposes the first of them.
        EXPECT_EQ(form.cbZT->Value(), "3");
        // Sets the key the list reads after OK. The row must be in rows before the dialog ends,
        // because the reload that follows looks for record 55.
        form.SetRecordNumber("55");
        rows.append(listRow(55, 0));
        form.SetModalResult(mrOk);
        return dialog.result();
    });
    list->acAdd->Execute();
    EXPECT_EQ(listLoads(), 2);
    EXPECT_EQ(current(), 55);

    filter = R"(<param ZTBH="-1" StartDate="2024-03-01" EndDate="2024-03-31"/>)";
    answerDialog("开仓流水_新建", false);
    list->acAdd->Execute();
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_GetZJZHListByZT").last().Params), QStringList({"Param", "l_ztbh="}))
        << "-1 chooses no account set in the dialog";
    EXPECT_EQ(listLoads(), 2) << "cancelled: no reload";
}

TEST_F(KclsListTest, DeleteAsksThenCallsItsServiceAndReportsARefusal)
{
    open();
    // Record numbers count from 1, so this is record 12.
    list->adsKcls->SetRecNo(2);
    // Answer 2 declines, so no delete call may go out; answer 1 further down confirms.
    boxes.Answer(2);
    list->acDel->Execute();
    EXPECT_EQ(boxes.Last().Text.section(u'\n', 0, 0), "请确认是否删除所选的开仓流水");
    EXPECT_EQ(boxes.Last().Caption, "确认删除");
    EXPECT_EQ(boxes.Last().Flags, 289);
    EXPECT_TRUE(host.CallsTo("CWQQ_KCLS_Del").isEmpty());

    host.Queue("CWQQ_KCLS_Del", {-1, {}, "已复核的记录不能删除"});
    boxes.Answer(1);
    list->acDel->Execute();
    EXPECT_EQ(boxes.Last().Caption, "删除开仓流水");
    EXPECT_EQ(boxes.Last().Text, "已复核的记录不能删除");
    EXPECT_EQ(boxes.Last().Flags, 16);
    // A refused delete leaves the list as it was, without a reload.
    EXPECT_EQ(listLoads(), 1);

    host.Queue("CWQQ_KCLS_Del", {0, {}, {}});
    // Takes record 12 out before the reload, as the service would after a delete. Record 13 then
    // moves up to second place, where the cursor is expected.
    rows.removeAt(1);
    boxes.Answer(1);
    list->acDel->Execute();
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_Del").last().Params), QStringList({"Param", "l_bh=12"}));
    EXPECT_EQ(listLoads(), 2);
    EXPECT_EQ(current(), 13) << "the record now at the deleted one's place";
}

TEST_F(KclsListTest, RecordActionsOpenTheDialogInTheirMode)
{
    open();
    // Enabled by hand, so the test does not depend on the state the frame gave these actions for
    // the current record.
    for (TAction *action : {list->acVerify, list->acUnVerify})
        action->SetEnabled(true);
    struct Case
    {
        TAction *action;
        QString caption;
        bool ok;
        int loads; // after the action
    };
    // The loads add up from the 1 that open() made, so the order of the cases matters: a cancelled
    // verification stays at 1, the three confirmed dialogs lead to 4, and viewing adds none.
    const Case cases[] = {
        {list->acVerify, "开仓流水_复核", false, 1},   {list->acVerify, "开仓流水_复核", true, 2},
        {list->acUnVerify, "开仓流水_取消复核", true, 3}, {list->acEdit, "开仓流水_编辑", true, 4},
        {list->acOpen, "开仓流水_查看", false, 4},
    };
    for (const Case &c : cases) {
        // Puts the cursor back on record 12 for each case, so the check after the action does not
        // rest on the case before.
        list->adsKcls->SetRecNo(2);
        answerDialog(c.caption, c.ok);
        c.action->Execute();
        EXPECT_EQ(listLoads(), c.loads) << c.caption.toStdString();
        EXPECT_EQ(current(), 12) << "the same record stays current";
        EXPECT_EQ(attributes(host.CallsTo("CWQQ_KCLS_Item").last().Params), QStringList({"Param", "ID=12"}));
    }
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(KclsListTest, ExportAndPrintCarryTheListsTitle)
{
    open();
    host.Always("GetZtmc", RowsetAnswer({{"vc_name", TFieldType::ftString, 50}}, {{"三号基金"}}));
    QTemporaryDir dir;
    FileChooserScript files;
    files.Queue(dir.filePath("kcls.xlsx"));
    list->actExcel->Execute();
    // The name has the title, the set numbers as in the filter, the one name the service gave and
    // the date range.
    EXPECT_EQ(files.SuggestedNames(), QStringList({"场外期权_开仓流水_3,7_三号基金_[2024-03-01_2024-03-31].xlsx"}));
    const QString sheet = ReadWorkbookPart(dir.filePath("kcls.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<t>权利金收支账户</t>"));
    EXPECT_TRUE(sheet.contains("<t>产品托管户</t>")) << "codes as their texts";
    // The first three rows are frozen as header, so data starts in row 4. Column G is 期权成本 when
    // counting from 复核状态 as A, which means the 选择 column is not exported.
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="G4" s="\d+"><v>1234.5</v></c>)"))) << "amounts as numbers";
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<pane ySplit="3"[^>]*state="frozen")"))) << "header frozen";
    EXPECT_TRUE(ReadWorkbookPart(dir.filePath("kcls.xlsx"), "xl/styles.xml").contains(R"(formatCode="#,##0.00")"));

    PrintToPdf printer(dir.filePath("kcls.pdf"));
    list->actPrint->Execute();
    EXPECT_EQ(printer.Titles(), QStringList({"场外期权_开仓流水"}));
    // Needs the pdftotext program on the path. The final dash sends the text to standard output,
    // and the ASSERT below ends the test if the program does not start or finish within 30
    // seconds.
    QProcess text;
    text.start("pdftotext", {"-layout", dir.filePath("kcls.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *expected : {"场外期权_开仓流水", "权利金收支账户", "产品托管户", "1,234.50"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
    // Printing adds no box of its own.
    EXPECT_EQ(boxes.Count(), 1) << "the export's closing message only";
}

} // namespace
