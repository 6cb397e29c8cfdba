/*
 * Checks the balance chart beneath the TZjyeList grid, on screen and on paper. The fixture loads a
 * list with six balance rows of two account sets; the tests then toggle the menu item, move the
 * current row, filter or refresh, and compare the balances the chart reports and the points it
 * plots with sums worked out by hand. The print test writes PDF files and reads them back with the
 * command line tools pdfinfo and pdftotext, which must be on the search path. A refresh takes its
 * rows from the answer queued beforehand.
 */
#include "MessageBoxRecorder.h"
#include "PrintToPdf.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TPopupMenu.h"
#include "TZjyeChart.h"
#include "vyZjyeList.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QProcess>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace TestKit;

namespace {

const QVector<TFieldDef> kBalanceFields = {{"D_RQ", TFieldType::ftDate},
                                           {"L_ZTBH", TFieldType::ftInteger},
                                           {"VC_JYDSF", TFieldType::ftString, 20},
                                           {"EN_BZJ", TFieldType::ftBCD, 0, 18, 2},
                                           {"EN_BFJ", TFieldType::ftBCD, 0, 18, 2},
                                           {"EN_ZJLX", TFieldType::ftBCD, 0, 18, 2}};

// Two account sets, the first with two counterparties, of which one moves on one day only.
ServiceAnswer book()
{
    // The sets are interleaved so that row 2 belongs to set 2, which lets a test change the set by
    // moving one row. A003 has no row on 2 or 5 March and A001 none on 3 March, so the two sets
    // have different dates.
    return RowsetAnswer(kBalanceFields, {{QDate(2024, 3, 1), 1, "A001", "1000.00", "200.00", "0"},
                                         {QDate(2024, 3, 1), 2, "A003", "800.00", "100.00", "0"},
                                         {QDate(2024, 3, 1), 1, "A002", "500.50", "0", "0"},
                                         {QDate(2024, 3, 2), 1, "A001", "1500.00", "250.00", "0"},
                                         {QDate(2024, 3, 3), 2, "A003", "900.00", "120.00", "0"},
                                         {QDate(2024, 3, 5), 1, "A001", "1200.00", "-30.00", "0"}});
}

using Balances = std::vector<TZjyeBalance>;

// The points of both lines, as balances.
Balances plotted(const TZjyeChart &chart)
{
    // Turns the two lines back into balances, pairing their points by index and checking that both
    // have the same x. A wrong series count is reported and answered with an empty list, since a
    // fatal assertion can't be used in a function that returns a value.
    const QList<QAbstractSeries *> series = chart.ChartView->chart()->series();
    EXPECT_EQ(series.size(), 2);
    if (series.size() != 2)
        return {};
    EXPECT_EQ(series[0]->name(), "期权保证金余额");
    EXPECT_EQ(series[1]->name(), "期权备付金余额");
    const QList<QPointF> margin = static_cast<QLineSeries *>(series[0])->points();
    const QList<QPointF> reserve = static_cast<QLineSeries *>(series[1])->points();
    Balances points;
    for (qsizetype i = 0; i < margin.size() && i < reserve.size(); ++i) {
        EXPECT_EQ(margin[i].x(), reserve[i].x());
        // The x values are milliseconds since the epoch, read back as local dates.
        points.push_back({QDateTime::fromMSecsSinceEpoch(qint64(margin[i].x())).date(), margin[i].y(), reserve[i].y()});
    }
    return points;
}

// Returns the standard output of a program. If it can't start or takes over 30 seconds, a marker
// with its name comes back instead, so the failing check names the tool.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Without a match the captured text is empty and the result 0, and the tool's output is printed
// with the failure.
int pdfPageCount(const QString &pdf)
{
    const QString info = run("pdfinfo", {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    EXPECT_TRUE(pages.hasMatch()) << info.toStdString();
    return pages.captured(1).toInt();
}

// One page's text without the blanks pdftotext puts between glyphs at its own judgement.
QString pdfPageText(const QString &pdf, int page)
{
    // First and last page are the same number, and the final dash sends the text to standard
    // output. Expected strings have to be written without blanks to match.
    return run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
        .remove(QLatin1Char(' '));
}

// The list is the last member and so the first to be destroyed, while the host and the message
// recorder still exist.
class ZjyeChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.SetDictionary("用户账套", {"1", "2"}, {"稳健1号", "量化2号"});
        host.SetDictionary("用户列表", {"zhangsan"}, {"张三"});
        host.SetCurrentUser("zhangsan");
        // Queued before the refresh at the end of SetUp, which uses it up. A test that wants other
        // rows queues them itself.
        host.Queue("ZJYE_query", book());
        list = std::make_unique<TZjyeList>(nullptr, [](QString &document) {
            document = R"(<param ZTBH="1,2" StartDate="2024-03-01" EndDate="2024-03-31"/>)";
            return true;
        });
        // A fixed size, because the splitter heights checked later depend on the room the list
        // has.
        list->resize(888, 600);
        list->RefreshCurrent();
    }

    // Asks the source each time instead of keeping the pointer, so a test gets the data set bound
    // after its latest refresh.
    TADODataSet *rows() const { return list->dsData->DataSet(); }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    QTemporaryDir dir;
    std::unique_ptr<TZjyeList> list;
};

// A002 keeps its balance of the first day on the days it has no row.
const Balances kFirstSet = {{QDate(2024, 3, 1), 1500.50, 200.00},
                            {QDate(2024, 3, 2), 2000.50, 250.00},
                            {QDate(2024, 3, 5), 1700.50, -30.00}};
// The set has points just for its own dates. 2 March is absent although the other set moved on
// that day.
const Balances kSecondSet = {{QDate(2024, 3, 1), 800.00, 100.00}, {QDate(2024, 3, 3), 900.00, 120.00}};

// The pop-up menu's checkable item shows the chart under the grid and keeps it there.
TEST_F(ZjyeChartTest, MenuItemShowsAndHidesTheChartUnderTheGrid)
{
    QAction *item = list->findChild<QAction *>("NacChart");
    ASSERT_EQ(item, list->NacChart);
    EXPECT_TRUE(list->PopupMenu1->actions().contains(item));
    EXPECT_EQ(item->text(), "显示余额图");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    // The list has not been shown yet, so isVisible would be false anyway; isHidden reflects the
    // chart's own state.
    EXPECT_TRUE(list->ZjyeChart->isHidden()) << "hidden until asked for";
    EXPECT_TRUE(list->Splitter1->widget(0)->isAncestorOf(list->DBGridEh1));
    EXPECT_EQ(list->Splitter1->indexOf(list->ZjyeChart), 1);

    item->trigger();
    EXPECT_FALSE(list->ZjyeChart->isHidden());
    list->RefreshCurrent();
    EXPECT_TRUE(item->isChecked()) << "a refresh keeps the choice";
    EXPECT_FALSE(list->ZjyeChart->isHidden());
    item->trigger();
    EXPECT_TRUE(list->ZjyeChart->isHidden());

    // The chart is hidden at this point and the list becomes visible first, so that the splitter
    // lays out real heights when the item is triggered.
    list->show();
    item->trigger();
    EXPECT_EQ(list->Splitter1->sizes().value(1), 260) << "a useful height the first time";
    // Stands for the user dragging the splitter. The two triggers after it hide and show the
    // chart, which has to come back with 200 and not with the initial 260.
    list->Splitter1->setSizes({400, 200});
    item->trigger();
    item->trigger();
    EXPECT_EQ(list->Splitter1->sizes().value(1), 200) << "the user's height afterwards";
}

// Sums per date of the current row's account set, over the rows as the list filters them;
// moving to the other set, a refresh and an empty book change what is shown.
TEST_F(ZjyeChartTest, SeriesFollowTheCurrentAccountSetTheFilterAndTheRefresh)
{
    TZjyeChart *chart = list->ZjyeChart;
    list->NacChart->trigger();
    // The first row is current and belongs to set 1. Its first point is 1000.00 + 500.50 =
    // 1500.50, and on 2 March 1500.00 plus the 500.50 carried over from A002 gives 2000.50.
    EXPECT_EQ(chart->Shown(), kFirstSet);
    EXPECT_EQ(plotted(*chart), kFirstSet);
    EXPECT_EQ(chart->ChartView->chart()->title(), "稳健1号　期权保证金及备付金余额");
    EXPECT_TRUE(chart->Note().isEmpty());
    const QChart *shown = chart->ChartView->chart();
    const auto *dates = qobject_cast<QDateTimeAxis *>(shown->axes(Qt::Horizontal).value(0));
    auto *amounts = qobject_cast<QCategoryAxis *>(shown->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(dates && amounts);
    EXPECT_EQ(dates->min().date(), QDate(2024, 3, 1));
    EXPECT_EQ(dates->max().date(), QDate(2024, 3, 5));
    EXPECT_EQ(dates->format(), "yyyy-MM-dd");
    // The labels enclose the values in steps of 500: the lowest value, -30.00, needs -500.00, and
    // the highest, 2000.50, lies just above 2,000.00 and so needs 2,500.00.
    EXPECT_EQ(amounts->categoriesLabels(),
              QStringList({"-500.00", "0.00", "500.00", "1,000.00", "1,500.00", "2,000.00", "2,500.00"}))
        << "the list's money format";

    // Moving the current row is enough; no refresh comes between.
    rows()->SetRecNo(2);
    EXPECT_EQ(chart->Shown(), kSecondSet);
    EXPECT_EQ(plotted(*chart), kSecondSet);
    EXPECT_EQ(chart->Title(), "量化2号　期权保证金及备付金余额");

    // The filter removes A002, so 1 March falls from 1500.50 to 1000.00. First moves back to a row
    // of set 1, as the cursor was on set 2.
    rows()->SetFiltered(true);
    rows()->SetFilter("VC_JYDSF <> 'A002'");
    rows()->First();
    EXPECT_EQ(chart->Shown(), Balances({{QDate(2024, 3, 1), 1000.00, 200.00},
                                        {QDate(2024, 3, 2), 1500.00, 250.00},
                                        {QDate(2024, 3, 5), 1200.00, -30.00}}));
    rows()->SetFilter({});
    rows()->SetFiltered(false);

    // Hides the chart, so the refresh below happens while it is out of sight and the next trigger
    // has to bring in the new rows.
    list->NacChart->trigger();
    host.Queue("ZJYE_query", RowsetAnswer(kBalanceFields, {{QDate(2024, 4, 1), 2, "A003", "7.00", "8.00", "0"}}));
    list->RefreshCurrent();
    list->NacChart->trigger();
    EXPECT_EQ(chart->Shown(), Balances({{QDate(2024, 4, 1), 7.00, 8.00}})) << "a hidden chart catches up when shown";
    const auto *single = qobject_cast<QDateTimeAxis *>(chart->ChartView->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(single, nullptr);
    // With a single date, minimum and maximum would coincide and leave the axis without width, so
    // it reaches one day to either side.
    EXPECT_EQ(single->min().date(), QDate(2024, 3, 31)) << "one day stands between its neighbours";
    EXPECT_EQ(single->max().date(), QDate(2024, 4, 2));

    // This time the chart is visible while the rows vanish. Points, axes and the set's name in the
    // title must go and the note appear, while plotted still expects both series to exist, without
    // points.
    host.Queue("ZJYE_query", RowsetAnswer(kBalanceFields, {}));
    list->RefreshCurrent();
    EXPECT_TRUE(chart->Shown().empty());
    EXPECT_TRUE(plotted(*chart).empty());
    EXPECT_EQ(chart->Note(), "当前列表没有资金余额数据");
    EXPECT_EQ(chart->Title(), "期权保证金及备付金余额");
    EXPECT_TRUE(chart->ChartView->chart()->axes().isEmpty());
    EXPECT_EQ(boxes.Count(), 0) << "an empty book is no error";
}

// A shown chart is printed on a page after the table, under the same page header.
TEST_F(ZjyeChartTest, PrintCarriesTheShownChartOnAPageAfterTheTable)
{
    // The reference case: with the chart hidden the table alone takes one page, so the second page
    // further down is due to the chart. Each printer's block ends before its file is read.
    const QString hidden = dir.filePath("hidden.pdf");
    {
        PrintToPdf printer(hidden);
        list->actPrint->Execute();
    }
    EXPECT_EQ(pdfPageCount(hidden), 1);

    list->NacChart->trigger();
    const QString shown = dir.filePath("shown.pdf");
    {
        PrintToPdf printer(shown);
        list->actPrint->Execute();
        // One title means one print job, with table and chart in the same document.
        EXPECT_EQ(printer.Titles(), QStringList({"场外期权_资金余额"}));
    }
    ASSERT_EQ(pdfPageCount(shown), 2);
    // The table's page already gives the total of two, so the chart's page has to be counted
    // before the first page is printed.
    EXPECT_TRUE(pdfPageText(shown, 1).contains("第1页/共2页"));
    const QString page = pdfPageText(shown, 2);
    // The account set line names both chosen sets, while the chart title names just the set of the
    // current row. The amount and the date are the top label and the last day of the axes.
    for (const char *expected : {"场外期权_资金余额", "账套：稳健1号、量化2号", "操作员：张三", "第2页/共2页",
                                 "稳健1号期权保证金及备付金余额", "期权保证金余额", "期权备付金余额", "2,500.00",
                                 "2024-03-05"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains("交易对手方")) << "no table on the chart's page";

    // The chart stays switched on with an empty book, so its page is still printed and carries the
    // note in place of the lines.
    host.Queue("ZJYE_query", RowsetAnswer(kBalanceFields, {}));
    list->RefreshCurrent();
    const QString empty = dir.filePath("empty.pdf");
    {
        PrintToPdf printer(empty);
        list->actPrint->Execute();
    }
    ASSERT_EQ(pdfPageCount(empty), 2);
    EXPECT_TRUE(pdfPageText(empty, 2).contains("当前列表没有资金余额数据"));
    EXPECT_EQ(boxes.Count(), 0);
}

} // namespace
