/*
 * Exercises the export and print support of a list window: the suggested file name, the account
 * set and period line, and the actions that start the work. The fixture holds a frame with one
 * column and one row, and a filter text that the report asks for through a callback. Export takes
 * that filter, looks up the account set's name by a service call and then opens the file chooser,
 * and the tests script each of these steps.
 */
#include "Base_ListFrame.h"
#include "FileChooserScript.h"
#include "MessageBoxRecorder.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TAction.h"
#include "TColumnEh.h"
#include "TColumnsEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TFilterDocument.h"
#include "TListReport.h"

#include <gtest/gtest.h>

using namespace TestKit;

namespace {

const QString kTitle = QStringLiteral("场外期权_估增流水");

class ListReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.SetRecordset(MakeRecordSet({{"l_bh", TFieldType::ftInteger}}, {{1}}));
        frame.dsData->SetDataSet(&data);
        frame.DBGridEh1->Columns().Add()->SetFieldName(QStringLiteral("l_bh"));
    }

    // The callback reads the filter member when it is called, not when the report is made, so a
    // test can change the filter first. Passing false stands for a window that gives no filter.
    TListReport report(bool answers = true)
    {
        return TListReport(&frame,
                           [this, answers](QString &document) {
                               document = filter;
                               return answers;
                           },
                           {kTitle});
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    FileChooserScript files;
    TBaseListFrame frame;
    TADODataSet data;
    QString filter = QStringLiteral(R"(<param ZTBH="3" StartDate="2011-01-01" EndDate="2011-06-30"/>)");
};

TEST_F(ListReportTest, SuggestedNameCarriesTheAccountSetAndThePeriod)
{
    // The id 3 from the filter and the returned name X both go into the file name, between the
    // title and the period.
    host.Always("GetZtmc", RowsetAnswer({{"vc_name", TFieldType::ftString, 50}}, {{QStringLiteral("X")}}));
    files.Queue(QString()); // the user cancels the file dialog
    report().Export(frame.DBGridEh1);
    ASSERT_EQ(host.CallsTo("GetZtmc").size(), 1);
    EXPECT_EQ(host.CallsTo("GetZtmc")[0].Params, QStringLiteral(R"(<param ztbh="3"/>)"));
    EXPECT_EQ(files.SuggestedNames(), QStringList{kTitle + "_3_X_[2011-01-01_2011-06-30].xlsx"});
    EXPECT_EQ(boxes.Count(), 0);
}

// A failed lookup must not stop the export: the file chooser still opens, with a name that has
// neither id nor account name.
TEST_F(ListReportTest, AFailedNameLookupIsShownAndTheShortNameUsed)
{
    struct Case
    {
        ServiceAnswer answer;
        int boxes;
    };
    // A failure is shown even when its error text is empty, giving one box. A successful answer
    // without rows is no error and gives none, yet the short name is used there too.
    for (const Case &c : {Case{{-1, {}, QStringLiteral("账套不存在")}, 1}, Case{{-1, {}, {}}, 1},
                          Case{RowsetAnswer({{"vc_name", TFieldType::ftString, 50}}, {}), 0}}) {
        host.Queue("GetZtmc", c.answer);
        boxes.Clear();
        files.Queue(QString());
        // The unreadable start date turns into 1899-12-30, day zero of a TDateTime, while the end
        // date is kept. The two account ids are sent to the service together, as the check after
        // the loop shows.
        filter = QStringLiteral(R"(<param ZTBH="3,7" StartDate="bad" EndDate="2011-06-30"/>)");
        report().Export(frame.DBGridEh1);
        EXPECT_EQ(files.SuggestedNames().last(), kTitle + "[1899-12-30_2011-06-30].xlsx");
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().Caption, QStringLiteral("获取账套名称"));
            EXPECT_EQ(boxes.Last().Text, c.answer.Error);
            EXPECT_EQ(boxes.Last().Flags, 16);
        }
    }
    EXPECT_EQ(host.CallsTo("GetZtmc").last().Params, QStringLiteral(R"(<param ztbh="3,7"/>)"));
}

TEST_F(ListReportTest, NoExportWhenTheWindowGivesNoFilter)
{
    // Without a filter the export ends at once: no service is called and no file name is asked
    // for.
    report(false).Export(frame.DBGridEh1);
    EXPECT_TRUE(host.Calls().isEmpty());
    EXPECT_TRUE(files.SuggestedNames().isEmpty());
}

TEST_F(ListReportTest, PrintedPagesNameTheAccountSetsAndThePeriod)
{
    host.SetDictionary(QStringLiteral("用户账套"), {QStringLiteral("3"), QStringLiteral("7")},
                       {QStringLiteral("成长一号"), QStringLiteral("稳健二号")});
    struct Case
    {
        const char *ztbh;
        QString line;
    };
    // Ids are replaced by names one at a time, so 9, which the dictionary lacks, stays as a number
    // between the names' separators. The value -1 gives 未选择 instead of a name.
    for (const Case &c : {Case{"3,7,9", QStringLiteral("账套：成长一号、稳健二号、9　期间：2011-01-01 至 2011-06-30")},
                          Case{"-1", QStringLiteral("账套：未选择　期间：2011-01-01 至 2011-06-30")}}) {
        TFilterDocument document = TFilterDocument::Parse(filter);
        document.ZTBH = QString::fromLatin1(c.ztbh);
        EXPECT_EQ(TListReport::PeriodLine(document), c.line) << c.ztbh;
    }
}

TEST_F(ListReportTest, ActionsRunTheirWorkAndReportItsErrors)
{
    int runs = 0;
    // The second run throws. The exception must end in a message box inside the action, because
    // one escaping from Execute would fail the test. The first run adds no box, so the count stays
    // at 1.
    TAction *action = TListReport::AddAction(&frame, QStringLiteral("actExcel"), QStringLiteral("导出"), 9, [&] {
        if (++runs == 2)
            throw std::runtime_error("磁盘已满");
    });
    EXPECT_EQ(action->objectName(), QStringLiteral("actExcel"));
    EXPECT_EQ(action->text(), QStringLiteral("导出"));
    EXPECT_EQ(action->ImageIndex(), 9);
    action->Execute();
    action->Execute();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Flags, 16);
}

} // namespace
