/*
 * Exercises a list frame that shows option contracts in a summary grid with a detail grid below
 * it. The fixture creates the frame through its factory, supplies the filter document by callback
 * and answers the summary and detail services from data the tests can change. RefreshCurrent sends
 * the filter to the summary service; whenever the current summary row changes, the frame asks the
 * detail service for that row's contract. The tests follow this chain through sorting, failures,
 * empty results and a reload during a detail load, and then cover column choice, row colours,
 * export and printing.
 */
#include "FileChooserScript.h"
#include "MessageBoxRecorder.h"
#include "PrintToPdf.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TColumnChooser.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TPopupMenu.h"
#include "WorkbookReader.h"
#include "uframeQQHYMX.h"

#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>

using namespace TestKit;

namespace {

// summaryRow fills these columns by position, so the two must be changed together.
const QVector<TFieldDef> kSummaryFields = {
    {"L_BH", TFieldType::ftInteger},           {"d_rq", TFieldType::ftDate},
    {"l_ztbh", TFieldType::ftInteger},         {"vc_cpdm", TFieldType::ftString, 20},
    {"vc_jydsf", TFieldType::ftString, 20},    {"vc_jydsfmc", TFieldType::ftString, 40},
    {"vc_hybh", TFieldType::ftString, 40},     {"vc_qqlx", TFieldType::ftString, 2},
    {"en_bbqqcb", TFieldType::ftBCD, 0, 18, 2}, {"en_qqsz", TFieldType::ftBCD, 0, 18, 2},
    {"en_jscb", TFieldType::ftBCD, 0, 18, 2},   {"en_jsje", TFieldType::ftBCD, 0, 18, 2}};

const QVector<TFieldDef> kDetailFields = {{"l_bh", TFieldType::ftInteger},
                                          {"vc_hybh", TFieldType::ftString, 40},
                                          {"en_jscb", TFieldType::ftBCD, 0, 18, 2},
                                          {"en_jsje", TFieldType::ftBCD, 0, 18, 2},
                                          {"en_hymybj", TFieldType::ftBCD, 0, 18, 2}};

// The key doubles as the day in March 2024, so it has to lie between 1 and 31. Row 3 is dated
// 2024-03-03, which lets the date in a detail request identify its row.
QVariantList summaryRow(int key, const QString &counterparty, const QString &contract)
{
    return {key, QDate(2024, 3, key), 3, "SCJ003", counterparty, "中信证券", contract, "2", "1234.5", "0", "0", "0"};
}

// Attributes of a parameter document in their order, as name=value.
QStringList attributes(const QString &xml)
{
    pugi::xml_document document;
    const QByteArray text = xml.toUtf8();
    EXPECT_TRUE(document.load_buffer(text.constData(), size_t(text.size()))) << xml.toStdString();
    // The root's name is left out of the result; the test of the summary document checks it
    // separately on the raw text.
    QStringList result;
    for (const pugi::xml_attribute attribute : document.document_element().attributes())
        result << QString::fromUtf8(attribute.name()) + u'=' + QString::fromUtf8(attribute.value());
    return result;
}

class QQHYMXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetDictionary("用户账套", {"3", "7"}, {"三号基金", "七号基金"});
        // The contracts are deliberately not in alphabetical order, so sorting changes which row
        // comes first. The third row has no counterparty and tests how a null is sent.
        summary = {summaryRow(1, "A1", "O'K"), summaryRow(2, "B2", "HY2"), summaryRow(3, QString(), "HY3")};
        // Reads summary when the service is called, so a test can assign new rows and just reload.
        host.Handle("CWQQ_QQHYMX_MXHZ", [this](const QString &) { return RowsetAnswer(kSummaryFields, summary); });
        // The details echo the contract they were asked for, so each load can be told apart.
        host.Handle("CWQQ_QQHYMX_MX", [this](const QString &params) {
            // The counter and the hook come before the answer is built, so a hook can act on the
            // frame while the detail request is still open.
            ++detailLoads;
            if (onDetail)
                onDetail();
            // Takes the entry that starts with "HYBH=" and cuts those five characters; "HYBH=HY2"
            // gives HY2.
            const QString contract = attributes(params).filter(QRegularExpression("^HYBH=")).value(0).mid(5);
            // The two amounts order the rows differently: by en_jscb the keys run 10, 30, 20, by
            // en_jsje 20, 10, 30. A test can therefore tell which sort is in force.
            return RowsetAnswer(kDetailFields,
                                {{10, contract, "1", "5", "9"}, {20, contract, "3", "4", "7"}, {30, contract, "2", "6", "8"}});
        });
        // The callback reads the filter member on each request, so changing it takes effect at the
        // next refresh.
        frame.reset(static_cast<TframeQQHYMX *>(CreateQQHYMXList(&parent, 1001, [this](QString &document) {
            document = filter;
            return true;
        })));
    }

    // Contract of the current detail row. As the answer echoes the request, this shows which
    // summary row the details belong to.
    QString detailContract() const { return frame->adsMX->FieldByName("vc_hybh")->AsString(); }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    QWidget parent;
    // Declared after parent so that it is destroyed first and leaves the parent's child list. In
    // the other order the parent would delete the frame and this pointer would delete it again.
    std::unique_ptr<TframeQQHYMX> frame;
    QString filter = R"(<param ZTBH="3" StartDate="2024-03-01" EndDate="2024-03-31" HYBH="" Jydsf="A1,B2" Qqlx="1,2,3"/>)";
    QVector<QVariantList> summary;
    int detailLoads = 0;
    std::function<void()> onDetail;
};

TEST_F(QQHYMXTest, FactoryConfiguresBothGridsUnderOneSplitter)
{
    EXPECT_EQ(frame->parentWidget(), &parent);
    EXPECT_EQ(frame->LookField(), "L_BH");
    EXPECT_TRUE(frame->FindEnabled());
    EXPECT_TRUE(frame->SortEnabled());
    EXPECT_EQ(frame->Splitter1->handleWidth(), 5);
    EXPECT_TRUE(frame->Splitter1->widget(0)->isAncestorOf(frame->DBGridEh1));
    EXPECT_TRUE(frame->Splitter1->widget(1)->isAncestorOf(frame->dbgrdMX));
    EXPECT_EQ(frame->DBGridEh1->PopupMenu(), frame->PopupMenu1) << "for 查找";
    EXPECT_EQ(frame->dbgrdMX->PopupMenu(), frame->PopupMenu1);
    EXPECT_EQ(frame->DBGridEh1->Columns().Count(), 10);
    EXPECT_EQ(frame->dbgrdMX->Columns().Count(), 21);
    // Both grids must meet the same column rules, although they have different numbers of columns.
    for (TDBGridEh *grid : {frame->DBGridEh1, frame->dbgrdMX}) {
        EXPECT_EQ(grid->FrozenCols(), 2);
        TColumnEh *books = FindColumn(grid, "L_ZTBH");
        EXPECT_EQ(books->PickList(), QStringList({"三号基金", "七号基金"}));
        // The alignment can also carry a vertical flag, so the mask keeps just the horizontal part
        // for the comparison.
        EXPECT_EQ(books->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        EXPECT_EQ(FindColumn(grid, "vc_qqlx")->PickList(), QStringList({"权利方", "义务方", "其他"}));
    }
    EXPECT_EQ(frame->property("acExcel").value<QObject *>(), frame->actExport);
    EXPECT_EQ(frame->property("acPrint").value<QObject *>(), frame->actPrint);
    EXPECT_EQ(frame->actExport->ImageIndex(), 9);
    EXPECT_EQ(frame->actPrint->ImageIndex(), 19);
}

// A contract number and an amount of the millions fit their detail columns whole, as they do
// in the summary above.
TEST_F(QQHYMXTest, DetailColumnsHoldAContractNumberAndAnAmountOfMillionsWhole)
{
    const struct { const char *Field; const char *Text; } cases[] = {
        {"vc_hybh", "OTC202610010"}, {"en_jscb", "-9,999,999.99"}, {"en_jsje", "-9,999,999.99"}};
    for (TDBGridEh *grid : {frame->DBGridEh1, frame->dbgrdMX}) {
        for (const auto &c : cases) {
            const TColumnEh *column = FindColumn(grid, QLatin1String(c.Field));
            ASSERT_NE(column, nullptr) << c.Field;
            // Measures the text in the grid's own font and allows 4 pixels on top of it, so the
            // column's width must cover both.
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(QLatin1String(c.Text)) + 4, column->Width())
                << grid->objectName().toStdString() << " " << c.Field;
        }
    }
}

TEST_F(QQHYMXTest, SummaryDocumentQuotesEveryValueAsTheServicesReadIt)
{
    struct Case
    {
        const char *filter;
        QStringList expected;
    };
    // An empty contract adds no condition, but an empty code list becomes "is null". In the third
    // case the list splits at its comma, and the code 'B' has its quotes doubled and is then
    // wrapped, giving '''B'''. A document that cannot be parsed and one without usable values lead
    // to the same request, with 18991230 for both dates. Blanks at the end of a condition count in
    // the comparison.
    const Case cases[] = {
        {R"(<param ZTBH="3,7" StartDate="2024-03-01" EndDate="2024-03-31" HYBH="O'K" Jydsf="A1,B2" Qqlx="1,3"/>)",
         {"ZTBH=3,7", "StartDate=20240301", "EndDate=20240331", "HYBH= and t.vc_hybh = 'O''K'",
          "Jydsf= and vc_jydsf in ('A1','B2') ", "Qqlx= and vc_qqlx in ('1','3') "}},
        {R"(<param ZTBH="-1" StartDate="2024-03-01" EndDate="2024-03-01" HYBH="" Jydsf="" Qqlx=""/>)",
         {"ZTBH=-1", "StartDate=20240301", "EndDate=20240301", "HYBH=", "Jydsf= and vc_jydsf is null ",
          "Qqlx= and vc_qqlx is null"}},
        // Blanks, percent signs and Chinese text stay inside their literal; commas alone separate codes.
        {R"(<param ZTBH="3" StartDate="2024-03-01" EndDate="2024-03-01" HYBH="合约 50%'" Jydsf="甲 方,'B'" Qqlx="2"/>)",
         {"ZTBH=3", "StartDate=20240301", "EndDate=20240301", "HYBH= and t.vc_hybh = '合约 50%'''",
          "Jydsf= and vc_jydsf in ('甲 方','''B''') ", "Qqlx= and vc_qqlx in ('2') "}},
        {"not a document",
         {"ZTBH=''", "StartDate=18991230", "EndDate=18991230", "HYBH=", "Jydsf= and vc_jydsf is null ",
          "Qqlx= and vc_qqlx is null"}},
        {R"(<param StartDate="bad"/>)",
         {"ZTBH=''", "StartDate=18991230", "EndDate=18991230", "HYBH=", "Jydsf= and vc_jydsf is null ",
          "Qqlx= and vc_qqlx is null"}},
    };
    for (const Case &c : cases) {
        host.ClearCalls();
        filter = QString::fromUtf8(c.filter);
        frame->RefreshCurrent();
        const QVector<ServiceCall> calls = host.CallsTo("CWQQ_QQHYMX_MXHZ");
        // One refresh must send one summary request; the assertion also protects the index below
        // it.
        ASSERT_EQ(calls.size(), 1) << c.filter;
        EXPECT_TRUE(calls[0].Params.startsWith("<Param ")) << calls[0].Params.toStdString();
        EXPECT_EQ(attributes(calls[0].Params), c.expected) << c.filter;
    }
}

TEST_F(QQHYMXTest, DetailsFollowTheSummaryRowFromTheFirstOn)
{
    frame->RefreshCurrent();
    ASSERT_EQ(frame->adsMXHZ->RecordCount(), 3);
    EXPECT_EQ(frame->dsData->DataSet(), frame->adsMXHZ);
    EXPECT_EQ(frame->adsMXHZ->FieldByName("en_bbqqcb")->DisplayFormat(), "#,##0.00");
    ASSERT_EQ(host.CallsTo("CWQQ_QQHYMX_MX").size(), 1) << "the first row's details at once";
    // The detail service gets plain values: O'K keeps its single apostrophe here, while the
    // summary request doubles it inside a condition.
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_QQHYMX_MX")[0].Params),
              QStringList({"ZTBH=3", "RQ=20240301", "JYDS=A1", "HYBH=O'K", "QQLX=2"}));
    EXPECT_EQ(detailContract(), "O'K");
    EXPECT_EQ(frame->adsMX->FieldByName("en_hymybj")->DisplayFormat(), "#,##0.00");

    // Moves to the row without a counterparty, whose attribute is still sent, with an empty value.
    frame->adsMXHZ->Last();
    EXPECT_EQ(attributes(host.CallsTo("CWQQ_QQHYMX_MX").last().Params),
              QStringList({"ZTBH=3", "RQ=20240303", "JYDS=", "HYBH=HY3", "QQLX=2"}));
    EXPECT_EQ(detailContract(), "HY3");
    frame->adsMXHZ->Prior();
    EXPECT_EQ(detailContract(), "HY2");

    // A title click sorts the summary; the order and its marker stay over a reload, which
    // starts again on the first row in that order.
    TColumnEh *contract = FindColumn(frame->DBGridEh1, "vc_hybh");
    // Calls the handler a title click would call. The ascending order is HY2, HY3, O'K, and the
    // current row is HY2, so its details must stay.
    frame->DBGridEh1->OnTitleBtnClick(contract->Index(), contract);
    EXPECT_EQ(frame->adsMXHZ->Sort(), "vc_hybh ASC");
    EXPECT_EQ(detailContract(), "HY2") << "the current summary row stays";
    const TSortMarkerEh marker = contract->Title().SortMarker();
    // Without this check the comparison after the reload would also pass if there were no marker
    // at all.
    ASSERT_NE(marker, smNoneEh);
    frame->RefreshCurrent();
    EXPECT_EQ(frame->adsMXHZ->Sort(), "vc_hybh ASC");
    EXPECT_EQ(contract->Title().SortMarker(), marker);
    // In the service's own order the first row is O'K; landing on HY2 shows that the sort was
    // applied before the first row was chosen.
    EXPECT_EQ(frame->adsMXHZ->FieldByName("vc_hybh")->AsString(), "HY2");
    EXPECT_EQ(detailContract(), "HY2");
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(QQHYMXTest, FailuresShowTheirCaptionAndEmptyTheGridsTheyFailedToFill)
{
    frame->RefreshCurrent();
    // A queued answer is used for one call, after which the fixture's handler answers again. The
    // first row is already loaded, so the failure hits the move to the second.
    host.Queue("CWQQ_QQHYMX_MX", {-1, {}, "明细查询失败"});
    frame->adsMXHZ->Next();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption, "获取场外期权明细数据错误");
    EXPECT_EQ(boxes.Last().Text, "明细查询失败");
    EXPECT_EQ(boxes.Last().Flags, 16);

    // Whatever way a detail load fails, the previous row's details never stay under the new row.
    struct Case
    {
        const char *name;
        ServiceAnswer answer;
        int boxes;
    };
    // The third answer reports success but holds no rowset: the details must be emptied, yet no
    // message appears.
    const Case cases[] = {{"refused with a text", {-1, {}, "明细查询失败"}, 1},
                          {"refused without a text", {-1, {}, {}}, 1},
                          {"an answer that is no rowset", {0, "<xml/>", {}}, 0}};
    for (const Case &c : cases) {
        // Going back to the first row reloads good details, so the following failure really has
        // something to clear.
        frame->adsMXHZ->First();
        ASSERT_EQ(detailContract(), "O'K") << c.name;
        const int before = boxes.Count();
        host.Queue("CWQQ_QQHYMX_MX", c.answer);
        frame->adsMXHZ->Next();
        EXPECT_FALSE(frame->adsMX->Active()) << c.name;
        EXPECT_EQ(boxes.Count() - before, c.boxes) << c.name;
    }

    // Losing the summary must close the details too, as they have no row left to belong to.
    for (const ServiceAnswer &answer : {ServiceAnswer{-1, {}, {}}, ServiceAnswer{-1, {}, "汇总查询失败"}}) {
        host.Queue("CWQQ_QQHYMX_MXHZ", answer);
        frame->RefreshCurrent();
        EXPECT_EQ(boxes.Last().Caption, "获取场外期权汇总数据错误");
        EXPECT_EQ(boxes.Last().Text, answer.Error) << "shown also when empty";
        EXPECT_FALSE(frame->adsMXHZ->Active());
        EXPECT_FALSE(frame->adsMX->Active());
    }
    host.Queue("CWQQ_QQHYMX_MXHZ", {0, {}, {}});
    frame->RefreshCurrent();
    // One message from the first detail failure, two from the three cases and two from the summary
    // failures make 5, so this last refresh added none.
    EXPECT_EQ(boxes.Count(), 5) << "no record set, no message";
    EXPECT_FALSE(frame->adsMXHZ->Active());
}

TEST_F(QQHYMXTest, EmptyOneRowAndReloadWhileTheDetailsLoad)
{
    summary.clear();
    frame->RefreshCurrent();
    // An answer without rows is still a valid, open data set, in contrast to a failed one, which
    // is closed.
    EXPECT_TRUE(frame->adsMXHZ->Active());
    EXPECT_EQ(detailLoads, 0) << "no row, no details";
    EXPECT_FALSE(frame->adsMX->Active());

    summary = {summaryRow(1, "A1", "ONE")};
    frame->RefreshCurrent();
    EXPECT_EQ(detailLoads, 1);
    EXPECT_EQ(detailContract(), "ONE");

    // The detail service is still answering when a reload comes: the stale answer is dropped.
    summary = {summaryRow(1, "A1", "OLD")};
    onDetail = [this] {
        onDetail = nullptr;
        summary = {summaryRow(2, "B2", "NEW")};
        frame->RefreshCurrent();
    };
    // This reload requests details for OLD. While that call is open, the hook reloads with NEW and
    // its details; the answer for OLD returns last and must not replace them.
    frame->RefreshCurrent();
    EXPECT_EQ(frame->adsMXHZ->FieldByName("vc_hybh")->AsString(), "NEW");
    EXPECT_EQ(detailContract(), "NEW");
    EXPECT_EQ(boxes.Count(), 0);

    // The contract-number filter of the window can leave no summary row: no details then.
    frame->adsMXHZ->SetFiltered(true);
    // The one row left is NEW, which does not begin with X, so the filter hides it and the details
    // must close.
    frame->adsMXHZ->SetFilter("VC_HYBH like  'X%'");
    EXPECT_FALSE(frame->adsMX->Active());
}

TEST_F(QQHYMXTest, DetailTitleClickAlternatesTheOrderAndKeepsTheRow)
{
    frame->RefreshCurrent();
    // Starts on the middle row, so that keeping the row differs from jumping to the first or last
    // one.
    frame->adsMX->Locate("l_bh", 20, 0);
    TColumnEh *cost = FindColumn(frame->dbgrdMX, "en_jscb");
    // The detail order is written without a suffix when ascending, while the summary's reads
    // "vc_hybh ASC". In this grid a descending sort goes with smUpEh.
    const QString expected[] = {"en_jscb", "en_jscb DESC", "en_jscb"};
    for (const QString &sort : expected) {
        frame->dbgrdMX->OnTitleBtnClick(cost->Index(), cost);
        EXPECT_EQ(frame->adsMX->Sort(), sort);
        EXPECT_EQ(cost->Title().SortMarker(), sort.endsWith("DESC") ? smUpEh : smDownEh);
        EXPECT_EQ(frame->adsMX->FieldByName("l_bh")->AsInteger(), 20) << sort.toStdString();
    }
    TColumnEh *other = FindColumn(frame->dbgrdMX, "en_jsje");
    frame->dbgrdMX->OnTitleBtnClick(other->Index(), other);
    // Sorting by another column must clear the old marker, so that a single column shows as
    // sorted.
    EXPECT_EQ(cost->Title().SortMarker(), smNoneEh);
    EXPECT_EQ(frame->adsMX->FieldByName("l_bh")->AsInteger(), 20);
    EXPECT_EQ(boxes.Count(), 0);

    // The details of the next summary row and of a reload come in the order chosen.
    for (const auto &load : {std::function<void()>([this] { frame->adsMXHZ->Next(); }),
                             std::function<void()>([this] { frame->RefreshCurrent(); })}) {
        load();
        EXPECT_EQ(frame->adsMX->Sort(), "en_jsje");
        // The amounts are 5, 4 and 6, so key 20 comes first in this order, whereas unsorted
        // details would start at 10.
        EXPECT_EQ(frame->adsMX->FieldByName("l_bh")->AsInteger(), 20) << "the smallest 结算金额 first";
    }

    frame->adsMX->Close();
    frame->dbgrdMX->OnTitleBtnClick(cost->Index(), cost);
    // The click comes with the data set closed; the remembered order must stay on en_jsje and not
    // switch to the clicked column.
    EXPECT_EQ(frame->adsMX->Sort(), "en_jsje") << "nothing without details";
}

// The detail grid has the title row's column chooser as the summary grid has, with its own
// defaults.
TEST_F(QQHYMXTest, DetailColumnChooserHidesAndResetsTheDetailColumns)
{
    frame->RefreshCurrent();
    TColumnEh *notional = FindColumn(frame->dbgrdMX, "en_hymybj");
    ASSERT_TRUE(notional && notional->Visible());
    // Taken before any change, as the reset has to bring back this width.
    const int width = notional->Width();
    QMenu menu;
    frame->DetailColumnChooser->Fill(&menu);
    // The chooser names its actions after the field, which is how a test finds the entry without
    // relying on its position.
    QAction *item = menu.findChild<QAction *>(QStringLiteral("NacColumn_en_hymybj"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), notional->Title().Caption());
    item->toggle();
    EXPECT_FALSE(notional->Visible());
    EXPECT_TRUE(FindColumn(frame->DBGridEh1, "en_bbqqcb")->Visible()) << "the summary grid keeps its columns";
    // Also widens the column and moves it to the front, so that the reset has to restore width and
    // position as well as visibility. The reload in between must not disturb it.
    notional->SetWidth(width + 40);
    notional->SetIndex(0);
    frame->RefreshCurrent();
    menu.findChild<QAction *>(QStringLiteral("NacColumnReset"))->trigger();
    EXPECT_TRUE(notional->Visible());
    EXPECT_EQ(notional->Width(), width);
    EXPECT_NE(frame->dbgrdMX->Columns()[0], notional);
    ASSERT_TRUE(frame->dbgrdMX->OnTitleContextMenu) << "a right click on the titles opens it";
}

TEST_F(QQHYMXTest, DetailRowsTakeTheSkinColoursInBlack)
{
    const TSkinSchema skin{Qt::white, Qt::lightGray, Qt::blue, Qt::red};
    host.SetSkin(skin);
    frame->RefreshCurrent();
    struct Case
    {
        int flags;
        int recNo;
        QColor background;
    };
    for (const Case &c : {Case{0, 1, skin.GridBackground}, Case{0, 2, skin.AlternateRow},
                          Case{TGridDrawState::gdSelected, 2, skin.SelectedRow}}) {
        QFont font;
        QColor background;
        // Starts from green so that black can only come from the handler.
        QColor text = Qt::green;
        // Calls the handler directly with a made-up cell state, so no painting is needed. Record 2
        // takes the alternate colour, and selection overrides it.
        frame->dbgrdMX->OnGetCellParams(frame->dbgrdMX->Columns()[0], font, background, text, {c.flags, c.recNo});
        EXPECT_EQ(background, c.background) << c.recNo;
        EXPECT_EQ(text, QColor(Qt::black));
    }
}

TEST_F(QQHYMXTest, ExportAndPrintTheSummaryGrid)
{
    frame->RefreshCurrent();
    // Provides the account set's name, which goes into the suggested file name beside the number 3
    // and the two dates of the filter.
    host.Always("GetZtmc", RowsetAnswer({{"vc_name", TFieldType::ftString, 50}}, {{"三号基金"}}));
    QTemporaryDir dir;
    FileChooserScript files;
    files.Queue(dir.filePath("summary.xlsx"));
    frame->actExport->Execute();
    EXPECT_EQ(files.SuggestedNames(),
              QStringList({"场外期权_期权合约明细数据_3_三号基金_[2024-03-01_2024-03-31].xlsx"}));
    const QString sheet = ReadWorkbookPart(dir.filePath("summary.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<t>期权市值</t>"));
    // An apostrophe in XML text may be written plainly or as an entity; both mean the same, so
    // either is accepted.
    EXPECT_TRUE(sheet.contains("<t>O'K</t>") || sheet.contains("<t>O&apos;K</t>"));
    EXPECT_FALSE(sheet.contains("协议编号")) << "the detail grid stays out";
    // The pattern allows only a style attribute on the cell, so an amount stored as text, which
    // needs a type attribute, would not match.
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="G4" s="\d+"><v>1234.5</v></c>)"))) << "amounts as numbers";

    // Has to exist before the print action runs, because it captures the output and the title.
    PrintToPdf printer(dir.filePath("summary.pdf"));
    frame->actPrint->Execute();
    EXPECT_EQ(printer.Titles(), QStringList({"场外期权_期权合约明细数据"}));
    EXPECT_EQ(boxes.Count(), 1) << "the export's closing message only";
}

} // namespace
