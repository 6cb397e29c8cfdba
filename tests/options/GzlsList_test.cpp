/*
 * Drives the option valuation-flow list frame from outside, with a scripted service host, message
 * box recorder and dialog script in place of the real ones. The fixture fills the host's
 * dictionaries, makes the frame through the factory registry and hands it a filter callback whose
 * answer each test can change. Rows travel from a queued rowset through a refresh into the grid,
 * where tests read the displayed text, or out again into a workbook and a PDF. Answers have to be
 * queued before the action that uses them, because that action runs to its end before the test
 * continues.
 */
#include "FileChooserScript.h"
#include "GzlsList.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "PrintToPdf.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TCurrencyEdit.h"
#include "TDataSource.h"
#include "TDBGridEh.h"
#include "TField.h"
#include "TFrameFactoryRegistry.h"
#include "TLegendPanel.h"
#include "WorkbookReader.h"
#include "Vypubedit.h"
#include "vyGzlsSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace TestKit;

namespace {

const QString kList = QStringLiteral("CWQQ_GZLS_List");

// Rows are matched to these definitions by position, so a change of order here has to be repeated
// in row(). The money fields are BCD with 18 digits and 2 decimals, which is why row() passes
// amounts as text such as "100.00".
const QVector<TFieldDef> kListFields = {
    {QStringLiteral("l_bh"), TFieldType::ftInteger},          {QStringLiteral("d_rq"), TFieldType::ftDate},
    {QStringLiteral("l_ztbh"), TFieldType::ftInteger},        {QStringLiteral("vc_jydsf"), TFieldType::ftString, 20},
    {QStringLiteral("vc_qqlx"), TFieldType::ftString, 1},     {QStringLiteral("vc_hybh"), TFieldType::ftString, 40},
    {QStringLiteral("en_qqcb"), TFieldType::ftBCD, 0, 18, 2}, {QStringLiteral("en_ljgz"), TFieldType::ftBCD, 0, 18, 2},
    {QStringLiteral("en_gzzz"), TFieldType::ftBCD, 0, 18, 2}, {QStringLiteral("en_qqsz"), TFieldType::ftBCD, 0, 18, 2},
    {QStringLiteral("vc_llr"), TFieldType::ftString, 20},     {QStringLiteral("vc_fhr"), TFieldType::ftString, 20},
    {QStringLiteral("l_clbz"), TFieldType::ftInteger},        {QStringLiteral("state"), TFieldType::ftInteger}};

// Builds one record in the order of kListFields. The arguments are the values the tests vary; the
// rest is fixed, so row(7, 3, "1", "1.00", 0) is contract H-7 of account set 3 with a daily change
// of 1.00. The reviewer vc_fhr stays null, even when state is 1.
QVariantList row(int key, int accountSet, const char *optionType, const char *change, int state)
{
    return {key, QDate(2024, 1, 30), accountSet, QStringLiteral("A001"), QString::fromLatin1(optionType),
            QStringLiteral("H-%1").arg(key), QStringLiteral("100.00"), QStringLiteral("-20.00"),
            QString::fromLatin1(change), QStringLiteral("80.00"), QStringLiteral("zhangsan"), QVariant(), 1, state};
}

ServiceAnswer listAnswer(const QVector<QVariantList> &rows)
{
    return RowsetAnswer(kListFields, rows);
}

// Gives back what the program wrote to standard output; its exit code and error output are not
// looked at. A tool that cannot be started or runs past 30 seconds yields a marker text, which
// holds none of the strings the callers search for, so their checks fail instead of hanging.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class GzlsListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lists pair keys with texts by position: "3" shows as 多策略3号 and "7" as 雪球7号. The rows
        // used below stay within these keys, so the grid can be checked for names instead of raw
        // codes.
        host.SetDictionary(QStringLiteral("用户账套"), {"3", "7"}, {QStringLiteral("多策略3号"), QStringLiteral("雪球7号")});
        host.SetDictionary(QStringLiteral("用户列表"), {"zhangsan"}, {QStringLiteral("张三")});
        host.SetAccountSets(1, {{3, QStringLiteral("多策略3号")}, {7, QStringLiteral("雪球7号")}});
        // Set with Always and not Queue, because the dialogs opened from the list ask for the
        // counterparties again and again, and the number of those calls is of no interest here.
        host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"), RowsetAnswer({{"vc_bh", TFieldType::ftString, 10},
                                                                         {"vc_mc", TFieldType::ftString, 40}},
                                                                        {{QStringLiteral("A001"), QStringLiteral("中信证券")}}));
    }

    // Made as the business window makes it: through the registered factory.
    TvyGzlsList *Make()
    {
        const TFrameFactory factory = TFrameFactoryRegistry::Find(2002);
        EXPECT_NE(factory, nullptr);
        // The callback reads filter and answers at the moment the frame asks, so a test can change
        // either member after the frame exists and see the effect on the next action. Calling
        // Make() again replaces the previous frame.
        list.reset(dynamic_cast<TvyGzlsList *>(factory(&parent, 2002, [this](QString &document) {
            document = filter;
            return answers;
        })));
        return list.get();
    }

    TvyGzlsList *Loaded(const QVector<QVariantList> &rows)
    {
        // The answer has to be waiting before RefreshCurrent() asks for it. One answer is queued
        // for the one call, so tests that refresh again must queue their own.
        host.Queue(kList, listAnswer(rows));
        Make()->RefreshCurrent();
        return list.get();
    }

    // Reads the text the grid would show, after code lookup and number formatting, not the stored
    // value. Record numbers start at 1. An unknown field gives a marker text, so the comparison
    // fails with a readable reason instead of a null access.
    QString Shown(const char *field, int recNo = 1) const
    {
        const TColumnEh *column = FindColumn(list->DBGridEh1, QLatin1String(field));
        return column ? column->DisplayText(recNo) : QStringLiteral("<no column>");
    }

    // Members are destroyed from the last to the first, so list goes before parent. The frame is
    // also a Qt child of parent; in the opposite order parent would delete it first and the
    // unique_ptr would delete it a second time. The host and the recorders outlive both widgets.
    ScriptedHost host;
    MessageBoxRecorder boxes;
    ModalScript modals;
    QWidget parent;
    std::unique_ptr<TvyGzlsList> list;
    QString filter = QStringLiteral(R"(<Filter ZTBH="3,7" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
    bool answers = true;
};

TEST_F(GzlsListTest, ColumnsCodesAndLegendAreSetUp)
{
    Make();
    EXPECT_TRUE(list->objectName().isEmpty());
    EXPECT_EQ(list->parentWidget(), &parent);
    struct Column
    {
        const char *field;
        const char *title;
        int width;
        Qt::Alignment alignment;
    };
    const int dateWidth = 80; // wide enough for the whole date
    const QVector<Column> columns = {
        {"state", "复核状态", 60, Qt::AlignHCenter},       {"d_rq", "估值日期", dateWidth, Qt::AlignHCenter},
        {"l_ztbh", "账套编号", 200, Qt::AlignLeft},         {"vc_jydsf", "交易对手方", 80, Qt::AlignLeft},
        {"vc_qqlx", "期权类型", 120, Qt::AlignHCenter},     {"vc_hybh", "合约编号", 120, Qt::AlignHCenter},
        {"en_qqcb", "期权成本", 120, Qt::AlignRight},       {"en_ljgz", "期权累计估增", 120, Qt::AlignRight},
        {"en_gzzz", "当日估值变动", 122, Qt::AlignRight},   {"en_qqsz", "期权市值", 120, Qt::AlignRight},
        // The verification columns give 修改人 its width of 60.
        {"vc_llr", "修改人", 60, Qt::AlignLeft},            {"l_clbz", "处理标志", 73, Qt::AlignHCenter},
        {"VC_FHR", "复核人", 60, Qt::AlignLeft},
    };
    const TColumnsEh &grid = list->DBGridEh1->Columns();
    // The extra column is the tick box column at index 0. Every designed column therefore sits one
    // place further right than its entry in the table, hence grid[i + 1] in the loop.
    ASSERT_EQ(grid.Count(), columns.size() + 1);
    EXPECT_EQ(grid[0]->FieldName(), QStringLiteral("_Select")) << "records are ticked for a bulk verification";
    EXPECT_TRUE(grid[0]->Checkboxes());
    for (int i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].field);
        const TColumnEh *column = grid[i + 1];
        // This comparison is case-sensitive: the reviewer column is expected as VC_FHR although
        // the dataset field is defined as vc_fhr.
        EXPECT_EQ(column->FieldName(), QLatin1String(columns[i].field));
        EXPECT_EQ(column->Title().Caption(), QString::fromUtf8(columns[i].title));
        EXPECT_EQ(column->Title().Alignment(), Qt::AlignCenter);
        EXPECT_EQ(column->Width(), columns[i].width);
        // The mask drops the vertical flags, so a column that is also centred vertically still
        // matches its expected horizontal alignment.
        EXPECT_EQ(column->Alignment() & Qt::AlignHorizontal_Mask, columns[i].alignment);
    }
    EXPECT_EQ(list->DBGridEh1->FrozenCols(), 5) << "three designed, one for the ticks, one for the state";
    EXPECT_EQ(FindColumn(list->DBGridEh1, "vc_qqlx")->PickList(), QStringList({"权利方", "义务方", "其他"}));
    EXPECT_EQ(FindColumn(list->DBGridEh1, "l_clbz")->PickList(), QStringList({"手动", "自动"}));
    EXPECT_EQ(FindColumn(list->DBGridEh1, "l_ztbh")->PickList(), QStringList({"多策略3号", "雪球7号"}));
    EXPECT_EQ(FindColumn(list->DBGridEh1, "vc_llr")->KeyList(), QStringList({"zhangsan"}));

    EXPECT_EQ(list->LookField(), QStringLiteral("l_bh"));
    EXPECT_TRUE(list->SortEnabled());
    EXPECT_TRUE(list->FindEnabled());
    list->acFind->Update();
    EXPECT_TRUE(list->NacFind->isVisible());
    EXPECT_TRUE(list->acOpen->Visible());
    EXPECT_FALSE(list->PanelSM->isHidden());
    EXPECT_EQ(list->PanelSM->height(), 17);
    EXPECT_EQ(list->PanelSM->Label32->text(), QStringLiteral("未复核"));
    EXPECT_EQ(list->PanelSM->Label35->text(), QStringLiteral("注意：当前操作员修改的部分不能复核"));
    // The actions must also be reachable by property name, not just as members. The lines below
    // show that acExcel is another name for the same object as actExcel.
    for (const char *name : {"acExcel", "acPrint"})
        EXPECT_NE(list->property(name).value<QObject *>(), nullptr) << name;
    EXPECT_EQ(list->property("acExcel").value<QObject *>(), list->actExcel);
    EXPECT_EQ(list->actExcel->text(), QStringLiteral("导出"));
    EXPECT_EQ(list->actExcel->ImageIndex(), 9);
    EXPECT_EQ(list->actPrint->text(), QStringLiteral("打印"));
    EXPECT_EQ(list->actPrint->ImageIndex(), 19);
}

TEST_F(GzlsListTest, VerificationFollowsTheSystemParameter)
{
    struct Case
    {
        const char *value; // nullptr: not set
        bool verifies;
    };
    // A missing parameter counts as switched on, the same as "1"; "2" switches verification off.
    // The parameter is set before Make(), so each case gets a new frame that is built under its
    // own setting.
    for (const Case &c : {Case{"1", true}, Case{nullptr, true}, Case{"2", false}}) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        if (c.value)
            host.SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QString::fromLatin1(c.value));
        else
            host.RemoveSysParam(QStringLiteral("JCSZ_CWQQSFFH"));
        Make();
        EXPECT_EQ(list->VerifyEnabled(), c.verifies);
        EXPECT_EQ(list->acVerify->Visible(), c.verifies);
        EXPECT_EQ(list->acUnVerify->Visible(), c.verifies);
        EXPECT_EQ(list->PanelSM->isHidden(), !c.verifies);
        EXPECT_EQ(list->MultiSelect(), c.verifies);
        // With verification there are five frozen columns: three designed, the ticks and the
        // state. Without it just the three designed ones remain, which fits MultiSelect() being
        // off as well.
        EXPECT_EQ(list->DBGridEh1->FrozenCols(), c.verifies ? 5 : 3);
    }
}

TEST_F(GzlsListTest, RefreshSendsTheFilterAndShowsCodesAndMoney)
{
    // The two rows differ in account set, option type, sign of the amount and state, so a lookup
    // that ignored the record number or the code would show up in one of them.
    Loaded({row(7, 3, "1", "1234567.50", 0), row(8, 7, "3", "-20.00", 1)});
    ASSERT_EQ(host.CallsTo(kList).size(), 1);
    // The filter's ZTBH, StartDate and EndDate come out as ztbh, begindate and enddate, with the
    // account set list "3,7" passed on unsplit. ywlx="GZ" is not in the filter; the frame adds it.
    EXPECT_EQ(host.CallsTo(kList)[0].Params,
              QStringLiteral(R"(<Param ztbh="3,7" begindate="2024-01-01" enddate="2024-01-31" ywlx="GZ"/>)"));
    EXPECT_EQ(list->dsData->DataSet(), list->AdoQhfy);
    EXPECT_EQ(list->AdoQhfy->RecordCount(), 2);
    EXPECT_EQ(Shown("en_gzzz"), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(Shown("en_gzzz", 2), QStringLiteral("-20.00"));
    for (const char *money : {"en_qqcb", "en_ljgz", "en_gzzz", "en_qqsz"})
        EXPECT_EQ(list->AdoQhfy->FieldByName(QLatin1String(money))->DisplayFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(Shown("l_ztbh", 2), QStringLiteral("雪球7号"));
    EXPECT_EQ(Shown("vc_qqlx"), QStringLiteral("权利方"));
    EXPECT_EQ(Shown("vc_qqlx", 2), QStringLiteral("其他"));
    EXPECT_EQ(Shown("l_clbz"), QStringLiteral("手动"));
    EXPECT_EQ(Shown("vc_llr"), QStringLiteral("张三"));
    EXPECT_EQ(Shown("state", 2), QStringLiteral("复核"));

    // A failing service keeps the rows; its text is told when there is one.
    host.Queue(kList, {-1, {}, QStringLiteral("数据库不可用")});
    // Two failures are queued for the two refreshes that follow, the first with a text and the
    // second without. One message box in total proves that the silent failure stays silent, and a
    // record count of 2 that neither of them emptied the grid.
    host.Queue(kList, {-1, {}, {}});
    list->RefreshCurrent();
    list->RefreshCurrent();
    EXPECT_EQ(list->AdoQhfy->RecordCount(), 2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("数据库不可用"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取估增流水列表"));
    EXPECT_EQ(boxes.Last().Flags, 16);

    answers = false;
    list->RefreshCurrent();
    // The three calls are the one made by Loaded() and the two failed refreshes. The last refresh
    // adds none because the callback returned false.
    EXPECT_EQ(host.CallsTo(kList).size(), 3) << "no filter, no call";
}

TEST_F(GzlsListTest, RecordEventsOpenTheDialogInTheirMode)
{
    Loaded({row(7, 3, "1", "1.00", 0)});
    // The record lookup succeeds but holds no row. That is enough here, since the cases look at
    // the dialog's title, the id sent and the returned result, not at the filled inputs.
    host.Always(QStringLiteral("CWQQ_GZLS_ITEM"), RowsetAnswer(kListFields, {}));
    struct Case
    {
        std::function<bool()> event;
        const char *title;
    };
    const QVector<Case> cases = {
        {[this] { return list->EditNode(7); }, "估增流水_编辑"},
        {[this] { return list->OpenNode(7); }, "估增流水_查看"},
        {[this] { return list->VerifyNode(7); }, "估增流水_复核"},
        {[this] { return list->UnVerifyNode(7); }, "估增流水_取消复核"},
    };
    for (const Case &c : cases) {
        // The dialog's script is queued before the event, as the event does not return until the
        // dialog has closed. Cancelling makes each event return false, which tells the list that
        // nothing changed.
        modals.Queue([](QDialog &) { return int(mrCancel); });
        EXPECT_FALSE(c.event()) << c.title;
        EXPECT_EQ(modals.Titles().last(), QString::fromUtf8(c.title));
        EXPECT_EQ(host.CallsTo(QStringLiteral("CWQQ_GZLS_ITEM")).last().Params, QStringLiteral(R"(<Param id="7"/>)"));
    }

    // New: the first account set of the filter is preselected, and the new record is current.
    host.Queue(QStringLiteral("CWQQ_GZLS_Add"), {42, {}, {}});
    // This second answer serves the list refresh that follows a successful add. The new record
    // comes second, so finding key 42 current shows that the list moved to it and did not just
    // stay on the first row.
    host.Queue(kList, listAnswer({row(7, 3, "1", "1.00", 0), row(42, 3, "2", "5.00", 0)}));
    modals.Queue([](QDialog &dialog) {
        auto &form = static_cast<TvyGzlsSetForm &>(dialog);
        EXPECT_EQ(form.cbZT->Value(), QStringLiteral("3"));
        form.edtHYBH->setText(QStringLiteral("H-42"));
        form.edtDRGZBD->SetValue(5);
        QTest::mouseClick(form.BBtnOK(), Qt::LeftButton);
        return form.result();
    });
    // The whole round trip runs inside this call: the dialog opens with set 3, the first of "3,7",
    // OK sends the add, the service answers 42, and the list reloads and selects that key.
    list->acAdd->Execute();
    EXPECT_EQ(list->GetCurrentNodeID(), QVariant(42));

    // Same frame, new filter text: the callback hands it over at the next AddNode(). An account
    // set of -1 must leave the choice empty instead of being looked up as a key.
    filter = QStringLiteral(R"(<Filter ZTBH="-1" StartDate="2024-01-01" EndDate="2024-01-31"/>)");
    modals.Queue([](QDialog &dialog) {
        EXPECT_TRUE(static_cast<TvyGzlsSetForm &>(dialog).cbZT->Value().isEmpty()) << "-1 chooses no set";
        return int(mrCancel);
    });
    QVariant key;
    EXPECT_FALSE(list->AddNode(key));
    // No dialog script is queued for this call, because AddNode() has to give up before it opens
    // anything.
    answers = false;
    EXPECT_FALSE(list->AddNode(key)) << "no filter, no dialog";
}

TEST_F(GzlsListTest, DeleteAsksFirstAndTellsAFailure)
{
    Loaded({row(7, 3, "1", "1.00", 0)});
    const QString del = QStringLiteral("CWQQ_GZLS_Del");
    // Answer 2 declines the question and answer 1, used further down, confirms it. The answer is
    // set up before DelNode() because the question is asked inside it.
    boxes.Answer(2);
    EXPECT_FALSE(list->DelNode(7));
    EXPECT_TRUE(host.CallsTo(del).isEmpty()) << "cancelled: nothing called";
    // The question has more than one line in mind: just the text up to the first line break is
    // compared, so anything that follows it is free to change.
    EXPECT_EQ(boxes.Last().Text.section(u'\n', 0, 0), QStringLiteral("请确认是否删除所选的估增流水"));
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("确认删除"));
    EXPECT_EQ(boxes.Last().Flags, 289);

    host.Queue(del, {0, {}, {}});
    host.Queue(del, {-1, {}, QStringLiteral("已复核的记录不能删除")});
    host.Queue(del, {-1, {}, {}});
    boxes.Answer(1);
    EXPECT_TRUE(list->DelNode(7));
    EXPECT_EQ(host.CallsTo(del)[0].Params, QStringLiteral(R"(<Param id="7"/>)"));
    // The count restarts here. The refused delete adds two boxes, the question and the service's
    // text; the next one fails without a text and adds the question alone, which makes 3.
    boxes.Clear();
    boxes.Answer(1);
    EXPECT_FALSE(list->DelNode(7));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("删除估增流水"));
    EXPECT_EQ(boxes.Last().Flags, 16);
    boxes.Answer(1);
    EXPECT_FALSE(list->DelNode(7));
    EXPECT_EQ(boxes.Count(), 3) << "only the question: no text, no message";
}

TEST_F(GzlsListTest, ExportWritesTheWorkbookAndPrintMakesAPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Loaded({row(7, 3, "1", "1234567.50", 0), row(8, 7, "2", "-20.00", 1)});
    // This lookup supplies the name 多策略 that stands in the suggested file name, between the
    // account set list "3,7" and the date range.
    host.Always(QStringLiteral("GetZtmc"), RowsetAnswer({{"vc_name", TFieldType::ftString, 50}}, {{QStringLiteral("多策略")}}));
    FileChooserScript files;
    const QString xlsx = dir.filePath(QStringLiteral("flows.xlsx"));
    // The path is queued before the export runs, since the export asks for a file name while it
    // executes. The suggested name is recorded separately and does not affect where the file goes.
    files.Queue(xlsx);
    list->actExcel->Execute();
    EXPECT_EQ(files.SuggestedNames(), QStringList({"场外期权_估增流水_3,7_多策略_[2024-01-01_2024-01-31].xlsx"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("已导出到“%1”。").arg(xlsx));
    // An xlsx file is a zip package of XML parts. Cell contents and frozen panes are in the sheet
    // part, number formats in the styles part, so both are read.
    const QString sheet = ReadWorkbookPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString styles = ReadWorkbookPart(xlsx, QStringLiteral("xl/styles.xml"));
    // Matching the whole element means that a cell holds exactly this text. It also shows that
    // codes are exported as their names, such as 权利方 for "1", and not as raw keys.
    for (const char *text : {"场外期权_估增流水", "估值日期", "当日估值变动", "多策略3号", "雪球7号", "权利方", "义务方", "张三", "复核"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(text)))) << text;
    // The amount has to be stored as a number, 1234567.5, so that it can still be summed in the
    // workbook; the thousands separators come from the format checked in the styles part.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<v>1234567.5</v>)"))));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<pane [^>]*state="frozen")"))));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(formatCode="#,##0.00")")));

    const QString pdf = dir.filePath(QStringLiteral("flows.pdf"));
    // The PDF target has to exist before the print action runs and stay in scope until its titles
    // have been read.
    PrintToPdf printer(pdf);
    list->actPrint->Execute();
    EXPECT_EQ(printer.Titles(), QStringList({"场外期权_估增流水"}));
    // The final "-" sends the text to standard output, where run() collects it, and -layout keeps
    // the table's columns in place. The test needs pdftotext and pdffonts to be installed.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char *expected : {"场外期权_估增流水", "当日估值变动", "1,234,567.50", "-20.00", "权利方", "雪球7号"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // pdffonts lists one font per line with yes or no columns, embedding among them, so the search
    // for a separate "yes" relies on that table layout.
    EXPECT_TRUE(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral(" yes ")))
        << "the CJK font is embedded";
}

} // namespace
