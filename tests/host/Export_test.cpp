#include "FileChooserScript.h"
#include "MessageBoxRecorder.h"
#include "PrintToPdf.h"
#include "QtPrinters.h"
#include "RowsetBuilder.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TRecordSet.h"
#include "Vyexportutils.h"
#include "WaitFormRecorder.h"
#include "WorkbookReader.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TestKit;

namespace {

// A list grid as the lists set one up: a code column, amounts with display formats, a date,
// a hidden column, CJK titles.
class ExportFixture : public ::testing::Test
{
protected:
    void Load(int records)
    {
        ASSERT_TRUE(dir.isValid());
        QVector<QVariantList> rows;
        for (int i = 1; i <= records; ++i)
            rows.append({i, QStringLiteral("合约%1").arg(i), 1234.5 * i, -0.25 * i, QDate(2024, 1, i % 28 + 1), i % 2, QStringLiteral("秘")});
        dataSet.SetRecordset(MakeRecordSet({{"l_bh", TFieldType::ftInteger},
                                            {"vc_hybh", TFieldType::ftString, 30},
                                            {"en_je", TFieldType::ftBCD, 0, 18, 2},
                                            {"en_ye", TFieldType::ftFloat},
                                            {"d_rq", TFieldType::ftDate},
                                            {"state", TFieldType::ftInteger},
                                            {"vc_hidden", TFieldType::ftString, 4}},
                                           rows));
        dataSet.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        dataSet.FieldByName(QStringLiteral("en_ye"))->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        grid.Columns().Clear();
        addColumn("vc_hybh", "合约编号", 120);
        addColumn("en_je", "金额", 100);
        addColumn("en_ye", "余额", 100);
        addColumn("d_rq", "日期", 80);
        TColumnEh *state = addColumn("state", "复核状态", 60);
        state->SetKeyList({"0", "1"});
        state->SetPickList({"未复核", "复核"});
        addColumn("vc_hidden", "隐藏", 40)->SetVisible(false);
    }

    TColumnEh *addColumn(const char *field, const char *title, int width)
    {
        TColumnEh *column = grid.Columns().Add();
        column->SetFieldName(QString::fromUtf8(field));
        column->Title().SetCaption(QString::fromUtf8(title));
        column->SetWidth(width);
        return column;
    }

    QTemporaryDir dir;
    TADODataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
    MessageBoxRecorder boxes;
    WaitFormRecorder wait;
};

TEST_F(ExportFixture, WorkbookHasTitleFrozenHeaderNumbersAndFormats)
{
    Load(3);
    FileChooserScript files;
    const QString path = dir.filePath(QStringLiteral("场外期权_估增流水"));
    files.Queue(path);
    TRepExportExcel excel;
    excel.SetGrid(&grid);
    excel.SetFileName(QStringLiteral("场外期权_估增流水_3_X_[2011-01-01_2011-06-30]"));
    excel.SetTitle(QStringLiteral("场外期权_估增流水"));
    excel.SetExportTitle(true);
    excel.SetUseDisplayFormat(true);
    ASSERT_TRUE(excel.Execute());

    EXPECT_EQ(files.SuggestedNames(), QStringList({"场外期权_估增流水_3_X_[2011-01-01_2011-06-30].xlsx"}));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(wait.CloseCount(), 1);
    const QString xlsx = path + QStringLiteral(".xlsx");
    const QString sheet = ReadWorkbookPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString styles = ReadWorkbookPart(xlsx, QStringLiteral("xl/styles.xml"));

    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<pane ySplit="2" topLeftCell="A3"[^>]*state="frozen")"))));
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<mergeCell ref="A1:E1"/>)")));
    for (const char *text : {"场外期权_估增流水", "合约编号", "金额", "余额", "日期", "复核状态", "合约3", "未复核", "复核"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(text)))) << text;
    EXPECT_FALSE(sheet.contains(QStringLiteral("隐藏"))) << "hidden columns stay out";
    EXPECT_FALSE(sheet.contains(QStringLiteral("秘")));
    // Amounts are numbers (no t attribute), with the column's format as the cell's style.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<c r="B5" s="\d+"><v>3703.5</v></c>)"))));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<c r="C3" s="\d+"><v>-0.25</v></c>)"))));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<c r="D3" s="\d+"><v>45293</v></c>)")))) << "2024-01-02 as a date serial";
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(formatCode="#,##0.00")")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(formatCode="#,##0.00;-#,##0.00")")));
    EXPECT_TRUE(styles.contains(QStringLiteral(R"(formatCode="yyyy-mm-dd")")));
}

TEST_F(ExportFixture, CancelFailureAndNoDataAreReported)
{
    Load(3);
    FileChooserScript files;
    TRepExportExcel excel;
    excel.SetGrid(&grid);
    excel.SetFileName(QStringLiteral("x"));
    files.Queue(QString());
    EXPECT_FALSE(excel.Execute()) << "cancelled";
    EXPECT_EQ(boxes.Count(), 0);

    files.Queue(dir.filePath(QStringLiteral("no/such/folder/x.xlsx")));
    EXPECT_FALSE(excel.Execute());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Flags, 16);
    EXPECT_TRUE(boxes.Last().Text.contains(QStringLiteral("no/such/folder"))) << boxes.Last().Text.toStdString();

    dataSet.Close();
    EXPECT_FALSE(excel.Execute()) << "no data: nothing asked, a warning";
    EXPECT_EQ(boxes.Last().Flags, 48);
    TRepPrintAction print;
    EXPECT_FALSE(print.Execute()) << "no grid";
    EXPECT_EQ(boxes.Count(), 3);
}

QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(ExportFixture, PrintoutIsPaginatedWithTitleAndCjkText)
{
    Load(300);
    grid.Columns()[0]->SetWidth(1000); // wider than the page: the last column shows only when fitted
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    PrintToPdf printer(pdf);
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_资金余额"));
    print.SetFitToPageWidth(true);
    ASSERT_TRUE(print.Execute());
    EXPECT_EQ(printer.Titles(), QStringList({"场外期权_资金余额"}));

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_GT(pages.captured(1).toInt(), 1);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char *expected : {"场外期权_资金余额", "合约编号", "复核状态", "合约1 ", "合约300", "1,234.50", "-0.25", "未复核"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(text.count(QStringLiteral("合约编号")), pages.captured(1).toInt()) << "the header repeats on every page";
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("第1页/共%1页").arg(pages.captured(1))));
    EXPECT_FALSE(text.contains(QStringLiteral("秘")));
}

} // namespace
