/*
 * Runs a grid's workbook export and its printout end to end and checks the files that come out.
 * Load, or the test itself, fills a data set, joins it to the source and the grid and adds the
 * columns. A test then sets up an export or print action, calls Execute and reads the result back:
 * workbooks by cell and by raw XML, PDFs through pdfinfo, pdftotext and pdffonts. File choices,
 * message boxes and modal dialogs are scripted or recorded, so the scripts must be in place before
 * Execute. Row, page and sum expectations follow from the records, so they change together.
 */
#include "DBGridEhFooter.h"
#include "FileChooserScript.h"
#include "HostSeams.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "PrintToPdf.h"
#include "QtPrinters.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TADODataSet.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TRecordSet.h"
#include "Vyexportutils.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

using namespace TestKit;

namespace {

// Leading and trailing zeros left out: 1234.50 has 5.
int significantDigits(const QString &decimal)
{
    QString digits = decimal;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // With sign and point already gone, the integer and fraction digits form one run, so zeros
    // just after the point count as leading ones: -0.0001 leaves one digit and 1234567890123450.00
    // leaves 15. A plain 0 leaves none.
    digits.remove(QRegularExpression(QStringLiteral("^0+|0+$")));
    return int(digits.size());
}

// A list grid as the lists set one up: a code column, amounts with display formats, a date,
// a hidden column, CJK titles.
class ExportFixture : public ::testing::Test
{
protected:
    // Has to stay void, because ASSERT_TRUE returns from the function it stands in. The tests'
    // expected cells, sums and page counts are worked out from the values set here.
    void Load(int records)
    {
        ASSERT_TRUE(dir.isValid());
        host.SetCurrentUser(QStringLiteral("u01"));
        host.SetDictionary(QStringLiteral("用户列表"), {"u00", "u01"}, {"出纳", "张会计"});
        QVector<QVariantList> rows;
        // Record 3, for example, gets the amount 3703.5, the balance -0.75, the date 2024-01-04
        // and the state 1. The modulo keeps the day between 1 and 28, so a load of 300 records
        // still has valid January dates.
        for (int i = 1; i <= records; ++i)
            rows.append({i, QStringLiteral("合约%1").arg(i), 1234.5 * i, -0.25 * i, QDate(2024, 1, i % 28 + 1), i % 2, QStringLiteral("秘")});
        // l_bh gets no grid column below and vc_hidden gets an invisible one, so five of the seven
        // fields reach the output, as workbook columns A to E.
        dataSet.SetRecordset(MakeRecordSet({{"l_bh", TFieldType::ftInteger},
                                            {"vc_hybh", TFieldType::ftString, 30},
                                            {"en_je", TFieldType::ftBCD, 0, 18, 2},
                                            {"en_ye", TFieldType::ftFloat},
                                            {"d_rq", TFieldType::ftDate},
                                            {"state", TFieldType::ftInteger},
                                            {"vc_hidden", TFieldType::ftString, 4}},
                                           rows));
        dataSet.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // Two sections and no # signs, unlike the format above: the workbook is expected to hold
        // it as #,##0.00;-#,##0.00, so this column covers the rewriting of a format and en_je the
        // plain case.
        dataSet.FieldByName(QStringLiteral("en_ye"))->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        // Lets Load run more than once in a test: columns of an earlier run, with the widths a
        // test gave them, are dropped before the new ones are added.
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

    // Columns are appended, so the order of the calls decides the workbook letters of the visible
    // ones. The column belongs to the grid's list; the returned pointer is for further settings
    // such as pick lists or visibility.
    TColumnEh *addColumn(const char *field, const char *title, int width)
    {
        TColumnEh *column = grid.Columns().Add();
        column->SetFieldName(QString::fromUtf8(field));
        column->Title().SetCaption(QString::fromUtf8(title));
        column->SetWidth(width);
        return column;
    }

    // Exports to the given path and answers Execute's result.
    bool Export(TRepExportExcel &excel, const QString &path)
    {
        // The script lives only for this call, so the path is queued before Execute asks for one,
        // and the suggested names are copied into the fixture before the script goes. The file
        // name to suggest is left to the caller, since not every test sets one.
        FileChooserScript files;
        files.Queue(path);
        excel.SetGrid(&grid);
        excel.SetTitle(QStringLiteral("场外期权_估增流水"));
        excel.SetExportTitle(true);
        excel.SetUseDisplayFormat(true);
        const bool done = excel.Execute();
        suggested = files.SuggestedNames();
        return done;
    }

    // Hidden files are listed too, so a leftover temporary file shows up whatever its name is.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // The order of the members matters. The grid points to the source and the source to the data
    // set, and members are destroyed in reverse, so each user goes before what it points to. The
    // directory, declared first, is removed last.
    QTemporaryDir dir;
    ScriptedHost host;
    // The names offered in the latest Export call; each call replaces them.
    QStringList suggested;
    TADODataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
    MessageBoxRecorder boxes;
};

TEST_F(ExportFixture, WorkbookHasTitleFrozenFilteredHeaderNumbersFormatsAndProperties)
{
    Load(3);
    // The chosen path has no extension; the export is expected to add .xlsx, which the file list
    // below confirms. The chosen name also differs from the suggested one, so the two cannot be
    // mixed up.
    const QString path = dir.filePath(QStringLiteral("场外期权_估增流水"));
    TRepExportExcel excel;
    excel.SetFileName(QStringLiteral("场外期权_估增流水_3_X_[2011-01-01_2011-06-30]"));
    ASSERT_TRUE(Export(excel, path));

    EXPECT_EQ(suggested, QStringList({"场外期权_估增流水_3_X_[2011-01-01_2011-06-30].xlsx"}));
    EXPECT_EQ(boxes.Count(), 1) << "the closing message";
    EXPECT_EQ(Files(), QStringList({"场外期权_估增流水.xlsx"})) << "no part file stays behind";
    const QString xlsx = path + QStringLiteral(".xlsx");
    EXPECT_TRUE(QFile::permissions(xlsx) & QFile::ReadOther) << "a new workbook gets the usual permissions";
    const WorkbookReader book(xlsx);
    const QString sheet = book.SheetXml(1);
    const QString workbook = ReadWorkbookPart(xlsx, QStringLiteral("xl/workbook.xml"));
    const QString core = ReadWorkbookPart(xlsx, QStringLiteral("docProps/core.xml"));

    EXPECT_EQ(book.SheetNames(), QStringList({"场外期权_估增流水"}));
    // Row 1 is the title and row 2 the header, so two rows are frozen and scrolling starts at A3.
    // The gap in the pattern allows for further attributes between the two that matter.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<pane ySplit="2" topLeftCell="A3"[^>]*state="frozen")"))));
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<mergeCell ref="A1:E1"/>)")));
    EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<autoFilter ref="A2:E5"/>)"))) << sheet.toStdString();
    EXPECT_TRUE(workbook.contains(QStringLiteral(R"(<definedName name="_xlnm.Print_Titles" localSheetId="0">'场外期权_估增流水'!$2:$2</definedName>)")))
        << workbook.toStdString();
    // Cell values are compared as the text stored in the workbook, not as displayed. Record n
    // stands in row n + 2, so B5 is record 3: 3 × 1234.5 gives 3703.5, without the separators or
    // the trailing zero its format would show. D3 is record 1, dated 2024-01-02, day 45293.
    struct Expected
    {
        const char *ref;
        bool number;
        const char *value;
        const char *format;
    };
    // Amounts are numbers in their column's display format, dates are date serials, codes
    // show their texts.
    for (const Expected &e : {Expected{"A1", false, "场外期权_估增流水", "General"}, Expected{"A2", false, "合约编号", "General"},
                              Expected{"E2", false, "复核状态", "General"}, Expected{"A3", false, "合约1", "General"},
                              Expected{"B5", true, "3703.5", "#,##0.00"}, Expected{"C3", true, "-0.25", "#,##0.00;-#,##0.00"},
                              Expected{"D3", true, "45293", "yyyy-mm-dd"}, Expected{"E3", false, "复核", "General"},
                              Expected{"E4", false, "未复核", "General"}}) {
        SCOPED_TRACE(e.ref);
        const WorkbookCell cell = book.Cell(1, QString::fromLatin1(e.ref));
        EXPECT_TRUE(cell.Exists);
        EXPECT_EQ(cell.IsNumber, e.number);
        EXPECT_EQ(cell.Value, QString::fromUtf8(e.value));
        EXPECT_EQ(cell.NumberFormat, QString::fromUtf8(e.format));
    }
    // F is where the hidden column would land if it were exported after the five visible ones. The
    // search of the whole sheet for its text then rules out any other place.
    EXPECT_FALSE(book.Cell(1, QStringLiteral("F3")).Exists) << "hidden columns stay out";
    EXPECT_FALSE(sheet.contains(QStringLiteral("秘")));
    // Without a subtitle the subject is the file name, which states the account set and period.
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:title>场外期权_估增流水</dc:title>"))) << core.toStdString();
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:subject>场外期权_估增流水_3_X_[2011-01-01_2011-06-30]</dc:subject>")));
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:creator>张会计</dc:creator>")));
}

// The export reads the record set's columns directly; every cell must be what the grid's own
// reading gives: its display text for texts and codes, its value for numbers and dates.
TEST_F(ExportFixture, CellsReadFromTheColumnsMatchTheGridsValuesAndTexts)
{
    const QVariant null;
    const QVector<TFieldDef> fields = {{"vc_mc", TFieldType::ftString, 40},    {"vc_code", TFieldType::ftString, 4},
                                       {"l_code", TFieldType::ftInteger},      {"en_je", TFieldType::ftBCD, 0, 18, 2},
                                       {"en_xs", TFieldType::ftBCD, 0, 18, 6}, {"en_cur", TFieldType::ftCurrency},
                                       {"en_ye", TFieldType::ftFloat},         {"l_large", TFieldType::ftLargeint},
                                       {"l_int", TFieldType::ftInteger},       {"d_rq", TFieldType::ftDate},
                                       {"d_sj", TFieldType::ftDateTime},       {"b_flag", TFieldType::ftBoolean}};
    // One millisecond before 1970, where a count of milliseconds since then turns negative.
    // Rounding toward zero instead of down would move it to the next day.
    const QDateTime beforeEpoch(QDate(1969, 12, 31), QTime(23, 59, 59, 999));
    const QDateTime leapNoon(QDate(2024, 2, 29), QTime(12, 34, 56, 789));
    // Each column mixes extremes, nulls and values that are awkward to convert: the limits of the
    // integer types, amounts with 18 digits, a negative zero, characters that XML has to escape,
    // characters outside the basic Unicode plane and a text with a trailing full-width blank. Null
    // and empty text both appear, since neither may produce a cell.
    const QVector<QVariantList> rows = {
        {"中信证券", "A", 1, "9999999999999999.99", "0.000001", "922337203685477.5807", 1e308,
         QVariant::fromValue(std::numeric_limits<qint64>::max()), std::numeric_limits<int>::min(), QDate(1970, 1, 1), beforeEpoch, true},
        {"", "B", 2, "-9999999999999999.99", "-123456789012.345678", "-0.0001", -1e-300,
         QVariant::fromValue(std::numeric_limits<qint64>::min()), std::numeric_limits<int>::max(), QDate(1969, 12, 31), leapNoon, false},
        {null, "Z", -1, "0.01", "0", "0", 0.1 + 0.2, 0, 0, QDate(2024, 2, 29), QDateTime(QDate(1970, 1, 1), QTime(0, 0)), null},
        {"<a&b>\"'", null, 7, "0", null, null, -0.0, null, null, QDate(1900, 3, 1), null, true},
        {"𠀀表情😀 全角　", "", null, null, "1.5", "1.5", null, -1, -1, QDate(9999, 12, 31), leapNoon, false},
        {"中信证券", "A", 1, "-0.01", "0.5", "0.5", 2.5, 1, 1, null, beforeEpoch, null},
    };
    dataSet.SetRecordset(MakeRecordSet(fields, rows));
    dataSet.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    dataSet.FieldByName(QStringLiteral("en_ye"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    dataSet.FieldByName(QStringLiteral("en_xs"))->SetDisplayFormat(QStringLiteral("0.000000"));
    // Sorted, so that view positions and stored rows differ.
    dataSet.SetSort(QStringLiteral("en_je DESC"));
    source.SetDataSet(&dataSet);
    grid.SetDataSource(&source);
    grid.Columns().Clear();
    for (const TFieldDef &def : fields)
        addColumn(def.Name.toUtf8().constData(), def.Name.toUtf8().constData(), 80);
    // Equal keys: the first wins; a key without a pick text and an unknown code show the code.
    grid.Columns()[1]->SetKeyList({"A", "B", "A"});
    grid.Columns()[1]->SetPickList({"甲", "乙", "丙"});
    // Codes match by their text, so the integer 1 has to find "1" and not "01". The list has four
    // keys but three pick texts, which leaves -1 as the key without a text; 7 is not among the
    // keys at all.
    grid.Columns()[2]->SetKeyList({"01", "1", "2", "-1"});
    grid.Columns()[2]->SetPickList({"零一", "一", "二"});

    const QString xlsx = dir.filePath(QStringLiteral("cells.xlsx"));
    TRepExportExcel excel;
    ASSERT_TRUE(Export(excel, xlsx));
    const WorkbookReader book(xlsx);
    // Day 0 of the serials. Excel counts a 29 February 1900 that never was, so from 1 March 1900,
    // serial 61, its dates agree with a plain count of days from here. That is the earliest date
    // in the records.
    const QDate excelEpoch(1899, 12, 30);
    int longNumbers = 0;
    // recNo is the position in the sorted view. With en_je descending the stored rows come out as
    // 1, 3, 4, 6, 2 and 5, the one with the null amount last, so reading by stored position would
    // mismatch here.
    for (int recNo = 1; recNo <= dataSet.RecordCount(); ++recNo) {
        for (int c = 0; c < grid.Columns().Count(); ++c) {
            const TColumnEh &column = *grid.Columns()[c];
            const TField &field = *column.Field();
            // Record 1 is in row 3, after the title and the header. Grid index and sheet letter
            // agree because every column here is visible and has a field; the single letter holds
            // for up to 26 columns.
            const QString ref = QChar(u'A' + c) + QString::number(2 + recNo);
            SCOPED_TRACE(ref.toStdString() + " " + field.FieldName().toStdString());
            const WorkbookCell cell = book.Cell(1, ref);
            const QVariant value = field.ValueAt(recNo);
            const TFieldType type = field.DataType();
            // A key list outranks the field type: l_code is an integer, yet its cells are checked
            // as texts in the last branch.
            const bool code = !column.KeyList().isEmpty();
            if (!code && (type == TFieldType::ftDate || type == TFieldType::ftDateTime)) {
                ASSERT_EQ(cell.Exists, value.isValid());
                if (!value.isValid())
                    continue;
                const QDateTime when = value.toDateTime();
                // The fraction is the part of the day that has passed: 2024-02-29 12:34:56.789 is
                // day 45351 plus 45296789 / 86400000, about 45351.524268. The tolerance of 1e-9
                // day is under a tenth of a millisecond, so a lost millisecond fails the check.
                const double serial = excelEpoch.daysTo(when.date()) + when.time().msecsSinceStartOfDay() / 86'400'000.0;
                EXPECT_TRUE(cell.IsNumber);
                EXPECT_NEAR(cell.Value.toDouble(), serial, 1e-9);
            } else if (!code && type != TFieldType::ftBoolean && IsNumericFieldType(type)) {
                ASSERT_EQ(cell.Exists, value.isValid());
                if (!value.isValid())
                    continue;
                // Floating fields are exempt because their value is a double already and a number
                // cell is what they get at any length: 0.1 + 0.2 reads as 0.30000000000000004, 17
                // digits, and still has to be a number. The other types hold exact decimals or
                // integers that a double could change.
                if (type != TFieldType::ftFloat && significantDigits(value.toString()) > 15) {
                    ++longNumbers;
                    EXPECT_FALSE(cell.IsNumber) << "a double would round it";
                    EXPECT_EQ(cell.Value, column.DisplayText(recNo));
                    EXPECT_EQ(cell.Alignment, QStringLiteral("right"));
                    continue;
                }
                EXPECT_TRUE(cell.IsNumber);
                // As the writer prints numbers (QString::asprintf drops the sign of -0).
                char printed[32];
                // Sixteen digits at most, without trailing zeros: 0.1 + 0.2 prints as 0.3 and the
                // negative zero as -0.
                std::snprintf(printed, sizeof printed, "%.16G", value.toDouble());
                EXPECT_EQ(cell.Value, QString::fromLatin1(printed));
                // Equality works because the formats in this test are plain ones that pass through
                // unchanged; a format like the balance's in Load would be rewritten and not
                // compare equal.
                if (!field.DisplayFormat().isEmpty()) {
                    EXPECT_EQ(cell.NumberFormat, field.DisplayFormat());
                }
            } else {
                const QString text = column.DisplayText(recNo);
                // Booleans, codes and texts meet here, and a cell exists exactly when the column
                // displays something. Null and empty text therefore end up the same, whereas a
                // zero in a number column still has its cell.
                ASSERT_EQ(cell.Exists, !text.isEmpty());
                EXPECT_FALSE(cell.IsNumber);
                EXPECT_EQ(cell.Value, text);
            }
        }
    }
    // In the sorted order: the first record's code reads its first pick text, the second
    // record's code -1 has no pick text; the last record is the one without an amount.
    EXPECT_EQ(book.Cell(1, QStringLiteral("B3")).Value, QStringLiteral("甲"));
    EXPECT_EQ(book.Cell(1, QStringLiteral("C4")).Value, QStringLiteral("-1"));
    EXPECT_FALSE(book.Cell(1, QStringLiteral("D8")).Exists);
    EXPECT_FALSE(book.Cell(1, QStringLiteral("A7")).Exists) << "an empty text leaves the cell empty";
    // They are the two large en_je amounts, the 18 digits of en_xs, the 19 of en_cur and both
    // limits of l_large. The closing message has to report the same number.
    EXPECT_EQ(longNumbers, 6) << "the exact numbers of 18 and 19 digits";
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().Text.contains(QStringLiteral("有 6 个数值"))) << boxes.Last().Text.toStdString();
}

TEST_F(ExportFixture, SuggestedNameHoldsNoPathCharacters)
{
    Load(1);
    const QString safe = QStringLiteral("场外期权_估增流水_3_A_B_C_D_E_F_G_H_I_J_[2011-01-01_2011-06-30].xlsx");
    TRepExportExcel excel;
    excel.SetFileName(QStringLiteral("场外期权_估增流水_3_A/B\\C:D*E?F\"G<H>I|J_[2011-01-01_2011-06-30]"));
    ASSERT_TRUE(Export(excel, dir.filePath(safe)));
    EXPECT_EQ(suggested, QStringList({safe}));
    EXPECT_EQ(Files(), QStringList({safe}));
}

TEST_F(ExportFixture, RecordsBeyondTheSheetLimitContinueOnFurtherSheets)
{
    Load(5);
    const QString xlsx = dir.filePath(QStringLiteral("split.xlsx"));
    TRepExportExcel excel;
    excel.SetSubTitle(QStringLiteral("3 X 2011-01-01 至 2011-06-30"));
    // Five records at two per sheet make three sheets holding 2, 2 and 1. The limit counts all
    // rows of a sheet, so without the subtitle three records would fit on each.
    excel.SetMaxSheetRows(5); // title, subtitle, header and two records
    ASSERT_TRUE(Export(excel, xlsx));
    EXPECT_EQ(boxes.Count(), 1) << "the closing message";

    const QString workbook = ReadWorkbookPart(xlsx, QStringLiteral("xl/workbook.xml"));
    const QString core = ReadWorkbookPart(xlsx, QStringLiteral("docProps/core.xml"));
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:subject>3 X 2011-01-01 至 2011-06-30</dc:subject>")));
    const WorkbookReader book(xlsx);
    const QStringList names = {"场外期权_估增流水", "场外期权_估增流水 (2)", "场外期权_估增流水 (3)"};
    ASSERT_EQ(book.SheetNames(), names);
    const QList<QStringList> records = {{"合约1", "合约2"}, {"合约3", "合约4"}, {"合约5"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        // localSheetId counts from 0 while the reader's sheet numbers count from 1, hence i here
        // and i + 1 below. The subtitle takes row 2, which moves the repeated header to row 3.
        EXPECT_TRUE(workbook.contains(QStringLiteral(R"(localSheetId="%1">'%2'!$3:$3<)").arg(i).arg(names[i])));
        const QString sheet = book.SheetXml(i + 1);
        EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral(R"(<pane ySplit="3" topLeftCell="A4"[^>]*state="frozen")"))));
        // The filter covers the header and that sheet's own records: it ends at row 5 on the first
        // two sheets and at row 4 on the last.
        EXPECT_TRUE(sheet.contains(QStringLiteral(R"(<autoFilter ref="A3:E%1"/>)").arg(3 + records[i].size())));
        for (const char *text : {"场外期权_估增流水", "3 X 2011-01-01 至 2011-06-30", "合约编号", "复核状态"})
            EXPECT_TRUE(sheet.contains(QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(text)))) << text;
        // Looks for every record on every sheet, so a record that is lost, repeated or put on the
        // wrong sheet fails. The <t> tags around the text make it match a whole cell.
        for (int recNo = 1; recNo <= 5; ++recNo) {
            const QString contract = QStringLiteral("合约%1").arg(recNo);
            EXPECT_EQ(sheet.contains(QStringLiteral("<t>%1</t>").arg(contract)), records[i].contains(contract)) << contract.toStdString();
        }
        EXPECT_EQ(book.Cell(i + 1, QStringLiteral("A4")).Value, records[i][0]) << "the sheet's first record follows its header";
        EXPECT_EQ(book.Cell(i + 1, QStringLiteral("B4")).NumberFormat, QStringLiteral("#,##0.00"));
    }
}

TEST_F(ExportFixture, CancelledExportLeavesNoFileAndKeepsAnEarlierOne)
{
    Load(300);
    const QString xlsx = dir.filePath(QStringLiteral("cancel.xlsx"));
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "new file");
        // The inner block closes the file, which writes the bytes out before the export starts on
        // the same path.
        if (earlier) {
            QFile file(xlsx);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("earlier");
        }
        TRepExportExcel excel;
        QStringList steps;
        // With 300 records a hundredth is 3, so progress comes at 1, 4, 7 and 10. The first step
        // that reaches 9 is 10, where the button is clicked; the exact list of steps shows that
        // none follows the cancel. ASSERT_NE leaves only this callback, not the test.
        excel.OnProgress = [&](int done, int total) {
            steps.append(QStringLiteral("%1/%2").arg(done).arg(total));
            auto *progress = grid.findChild<QProgressDialog *>(QStringLiteral("ExportProgress"));
            ASSERT_NE(progress, nullptr);
            EXPECT_TRUE(progress->isModal());
            if (done >= 9)
                progress->findChild<QPushButton *>()->click();
        };
        EXPECT_FALSE(Export(excel, xlsx));
        EXPECT_EQ(steps, QStringList({"1/300", "4/300", "7/300", "10/300"})) << "moves in steps of a hundredth";
        EXPECT_EQ(boxes.Count(), 0) << "a cancel is no failure";
        // The first round expects an empty directory. In the second the name alone proves little,
        // so the content is read back to show that the earlier file was not replaced.
        EXPECT_EQ(Files(), earlier ? QStringList({"cancel.xlsx"}) : QStringList());
        if (earlier) {
            QFile file(xlsx);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("earlier"));
        }
        EXPECT_EQ(grid.findChild<QProgressDialog *>(), nullptr) << "the dialog goes with the run";
    }
}

// Four runs that do not succeed: a cancelled choice stays silent, and an unwritable path, a closed
// data set and a missing grid add one message each, which makes the final count 3.
TEST_F(ExportFixture, CancelFailureAndNoDataAreReported)
{
    Load(3);
    // Used directly instead of through Export because the same action runs several times with
    // different answers. The empty string stands for a cancelled choice.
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

    // No path is queued for the run after this, since the check for data has to come before the
    // question for a file.
    dataSet.Close();
    EXPECT_FALSE(excel.Execute()) << "no data: nothing asked, a warning";
    EXPECT_EQ(boxes.Last().Flags, 48);
    TRepPrintAction print;
    EXPECT_FALSE(print.Execute()) << "no grid";
    EXPECT_EQ(boxes.Count(), 3);
}

// Returns what the program wrote to standard output. A program that cannot be started or takes
// longer than 30 seconds yields a marker with its name instead, so the expectations that search
// the text fail and the reason appears in their messages.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct PdfPages
{
    int count = 0;
    bool landscape = false;
};

// Takes the page count and the width and height in points from pdfinfo's report; landscape means
// wider than high, as in 842 x 595. The function returns a value, so it can use EXPECT_TRUE but
// not ASSERT_TRUE. After a failed match the captures are empty and the result is 0 pages, not
// landscape.
PdfPages pdfPages(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+))")).match(info);
    EXPECT_TRUE(pages.hasMatch() && size.hasMatch()) << info.toStdString();
    return {pages.captured(1).toInt(), size.captured(1).toDouble() > size.captured(2).toDouble()};
}

// The PDF's text without blanks, which pdftotext puts between glyphs at its own judgement.
QString pdfText(const QString &pdf)
{
    // The dash sends the text to standard output. Only plain blanks go and line breaks stay, so
    // expected texts have to be written without blanks, and a trailing \n can tell 合约1 from 合约10.
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).remove(QLatin1Char(' '));
}

TEST_F(ExportFixture, PrintoutPagesCarryTitleSubtitleDateOperatorAndPageNumbers)
{
    Load(70);
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    PrintToPdf printer(pdf);
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_资金余额"));
    print.SetSubTitle(QStringLiteral("3 X 2011-01-01 至 2011-06-30"));
    print.SetFitToPageWidth(true);
    ASSERT_TRUE(print.Execute());
    EXPECT_EQ(printer.Titles(), QStringList({"场外期权_资金余额"}));

    const PdfPages pages = pdfPages(pdf);
    EXPECT_EQ(pages.count, 2);
    EXPECT_FALSE(pages.landscape) << "a table that fits stays portrait";
    const QString text = pdfText(pdf);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The 70 records fill two pages, so a count of exactly 2 means once per page. The subtitle is
    // written without its blanks to match what pdfText returns.
    for (const QString &expected : {QStringLiteral("场外期权_资金余额"), QStringLiteral("3X2011-01-01至2011-06-30"),
                                    QStringLiteral("打印日期：") + today, QStringLiteral("操作员：张会计")})
        EXPECT_EQ(text.count(expected), 2) << "on every page: " << expected.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("第1页/共2页")), 1);
    EXPECT_EQ(text.count(QStringLiteral("第2页/共2页")), 1);
    for (const char *expected : {"合约编号", "复核状态", "合约1\n", "合约70", "1,234.50", "-0.25", "未复核"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(text.count(QStringLiteral("合约编号")), 2) << "the header repeats on every page";
    EXPECT_FALSE(text.contains(QStringLiteral("秘")));

    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    // PostScript names have no blanks, so they are taken out of the family name, which is then
    // escaped for use in a pattern. The start is not anchored because a subset font carries a tag
    // before its name, and \S* takes in a style suffix. A "yes" has to follow among pdffonts'
    // columns.
    const QRegularExpression embedded(QRegularExpression::escape(PrintFontFamily().remove(QLatin1Char(' '))) + QStringLiteral(R"(\S*\s.*\syes\s)"),
                                    QRegularExpression::CaseInsensitiveOption); // pdffonts gives the PostScript name
    EXPECT_TRUE(fonts.contains(embedded)) << "the CJK font is embedded:\n" << fonts.toStdString();
}

TEST_F(ExportFixture, TotalsRowEndsTheWorkbookAndThePrintout)
{
    Load(3);
    // Neither action is handed the footer: it is created over the grid and stays in scope through
    // both runs. As a local it is destroyed before the fixture's grid.
    const DBGridEhFooter footer(&grid, nullptr);
    const QString path = dir.filePath(QStringLiteral("totals"));
    TRepExportExcel excel;
    ASSERT_TRUE(Export(excel, path));
    const WorkbookReader book(path + QStringLiteral(".xlsx"));
    EXPECT_TRUE(book.SheetXml(1).contains(QStringLiteral(R"(<autoFilter ref="A2:E5"/>)"))) << "the totals stay out of the filter";
    struct Expected
    {
        const char *ref;
        bool number;
        const char *value;
        const char *format;
    };
    // Records end at row 5, so the totals are in row 6: 1234.5 × (1 + 2 + 3) is 7407 and -0.25 × 6
    // is -1.5. The sums keep their columns' formats, and the caption takes the first column.
    for (const Expected &e : {Expected{"A6", false, "合计（3 条）", "General"}, Expected{"B6", true, "7407", "#,##0.00"},
                              Expected{"C6", true, "-1.5", "#,##0.00;-#,##0.00"}}) {
        SCOPED_TRACE(e.ref);
        const WorkbookCell cell = book.Cell(1, QString::fromLatin1(e.ref));
        EXPECT_EQ(cell.IsNumber, e.number);
        EXPECT_EQ(cell.Value, QString::fromUtf8(e.value));
        EXPECT_EQ(cell.NumberFormat, QString::fromUtf8(e.format));
    }

    const QString pdf = dir.filePath(QStringLiteral("totals.pdf"));
    PrintToPdf printer(pdf);
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_估增流水"));
    ASSERT_TRUE(print.Execute());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("合计（3条）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7,407.00")));
}

// A balance's sum over the rows means nothing: the workbook and the printout leave it out as the
// grid's totals row does, and keep the caption with the count.
TEST_F(ExportFixture, AnAmountThatDoesNotAddUpStaysEmptyInTheExportedAndPrintedTotals)
{
    Load(3);
    // Index 2 is en_ye, whose sum would be -1.5 otherwise. It is set before the footer is created,
    // and the amount in column B still has to be summed.
    grid.Columns()[2]->SetAdditive(false);
    const DBGridEhFooter footer(&grid, nullptr);
    const QString path = dir.filePath(QStringLiteral("balances"));
    TRepExportExcel excel;
    ASSERT_TRUE(Export(excel, path));
    const WorkbookReader book(path + QStringLiteral(".xlsx"));
    EXPECT_EQ(book.Cell(1, QStringLiteral("A6")).Value, QStringLiteral("合计（3 条）"));
    EXPECT_EQ(book.Cell(1, QStringLiteral("B6")).Value, QStringLiteral("7407"));
    EXPECT_EQ(book.Cell(1, QStringLiteral("C6")).Value, QString());

    const QString pdf = dir.filePath(QStringLiteral("balances.pdf"));
    PrintToPdf printer(pdf);
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_资金余额"));
    ASSERT_TRUE(print.Execute());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("合计（3条）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7,407.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("-1.50"))) << text.toStdString();
}

// A cell's number is a double of 15 significant digits: a longer amount, a record's or the
// totals', goes in exactly as the text its column shows, right-aligned, and the export says
// once how many did; shorter ones stay numbers.
TEST_F(ExportFixture, AmountsBeyondFifteenDigitsGoInExactlyAsRightAlignedText)
{
    // The digits counted are the significant ones: 18, 17, 15, 15 and 1. The fourth amount is
    // longer than the third when written out, but its trailing zeros do not count, so it stays a
    // number.
    const struct
    {
        const char *amount;
        bool number;
        const char *cell;
    } cases[] = {
        {"9999999999999990.01", false, "9,999,999,999,999,990.01"},
        {"-123456789012345.67", false, "-123,456,789,012,345.67"},
        {"1234567890123.45", true, "1234567890123.45"},
        {"1234567890123450.00", true, "1234567890123450"},
        {"0.01", true, "0.01"},
    };
    QVector<QVariantList> rows;
    for (const auto &c : cases)
        rows.append({int(rows.size()) + 1, QString::fromLatin1(c.amount)});
    dataSet.SetRecordset(MakeRecordSet({{"l_bh", TFieldType::ftInteger}, {"en_je", TFieldType::ftBCD, 0, 18, 2}}, rows));
    dataSet.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    source.SetDataSet(&dataSet);
    grid.SetDataSource(&source);
    grid.Columns().Clear();
    addColumn("l_bh", "编号", 60);
    addColumn("en_je", "金额", 160);
    const DBGridEhFooter footer(&grid, nullptr);
    const QString path = dir.filePath(QStringLiteral("long"));
    TRepExportExcel excel;
    ASSERT_TRUE(Export(excel, path));

    const WorkbookReader book(path + QStringLiteral(".xlsx"));
    int row = 3; // after the title and the header
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        const WorkbookCell cell = book.Cell(1, QStringLiteral("B%1").arg(row++));
        EXPECT_EQ(cell.IsNumber, c.number);
        EXPECT_EQ(cell.Value, QString::fromLatin1(c.cell));
        EXPECT_EQ(cell.Alignment, c.number ? QString() : QStringLiteral("right"));
    }
    // The loop has moved row past the five records, from 3 to 8, which is the totals row.
    const WorkbookCell total = book.Cell(1, QStringLiteral("B%1").arg(row));
    EXPECT_FALSE(total.IsNumber);
    // The exact decimal sum of the five amounts, 18 significant digits. Adding them as doubles
    // could not keep the .80, so this also checks how the sum is formed.
    EXPECT_EQ(total.Value, QStringLiteral("11,112,345,669,001,217.80"));
    EXPECT_EQ(total.Alignment, QStringLiteral("right"));
    ASSERT_EQ(boxes.Count(), 1);
    // Two records and the total make three; the totals row counts like a record.
    EXPECT_TRUE(boxes.Last().Text.contains(QStringLiteral("有 3 个数值超过 15 位有效数字"))) << boxes.Last().Text.toStdString();
    EXPECT_EQ(boxes.Last().Caption, QStringLiteral("导出"));
    EXPECT_EQ(boxes.Last().Flags, 64 | Seams::kOfferOpen);
}

// The lists that verify show a tick column first, with no field behind it, so it is not
// exported: the totals' caption and count then stand in the first column that is.
TEST_F(ExportFixture, TotalsKeepTheirCaptionWhenTheFirstColumnIsNotExported)
{
    Load(3);
    TColumnEh *ticks = addColumn("l_select", "选择", 30);
    // Moves the column to the front of the grid, so grid positions and workbook letters now differ
    // by one: en_je is at index 2 but still goes to column B.
    ticks->SetIndex(0);
    const DBGridEhFooter footer(&grid, nullptr);
    ASSERT_EQ(footer.Text(0), QStringLiteral("合计（3 条）")) << "under the tick column in the grid";
    const QString path = dir.filePath(QStringLiteral("ticks"));
    TRepExportExcel excel;
    ASSERT_TRUE(Export(excel, path));
    const WorkbookReader book(path + QStringLiteral(".xlsx"));
    EXPECT_EQ(book.Cell(1, QStringLiteral("A2")).Value, QStringLiteral("合约编号")) << "the tick column is left out";
    EXPECT_EQ(book.Cell(1, QStringLiteral("A6")).Value, QStringLiteral("合计（3 条）"));
    EXPECT_EQ(book.Cell(1, QStringLiteral("B6")).Value, QStringLiteral("7407"));
}

// Printed cells are laid out once per distinct text of a column; each cell must still show its
// own text, elided where its column is too narrow for it, in its own column.
TEST_F(ExportFixture, PrintedCellsShowTheirTextsElidedWhereTheColumnIsTooNarrow)
{
    const QString longText = QStringLiteral("中信证券股份有限公司上海分公司");
    const QVariant null;
    // Both columns contain the long text, at widths 60 and 300, so the layout made for one must
    // not be used for the other. Each text also recurs in a later row, where its layout can be
    // reused, and the fourth row is blank in both columns.
    const QVector<QVariantList> rows = {{longText, longText}, {longText, "短"}, {"短", longText},
                                        {"", null},           {"A&B<C>", "短"}, {longText, longText}};
    dataSet.SetRecordset(MakeRecordSet({{"vc_a", TFieldType::ftString, 40}, {"vc_b", TFieldType::ftString, 40}}, rows));
    source.SetDataSet(&dataSet);
    grid.SetDataSource(&source);
    grid.Columns().Clear();
    addColumn("vc_a", "甲", 60);
    addColumn("vc_b", "乙", 300);
    const QString pdf = dir.filePath(QStringLiteral("texts.pdf"));
    PrintToPdf printer(pdf);
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_估增流水"));
    ASSERT_TRUE(print.Execute());

    // The text blocks after the header, row by row; a Null or empty cell shows nothing.
    const QStringList blocks = pdfText(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 乙 is the last title of the header, so the blocks behind it are the cells. indexOf compares
    // whole blocks and gives -1 when the title is not found as a block of its own.
    const qsizetype header = blocks.indexOf(QStringLiteral("乙"));
    ASSERT_GE(header, 0);
    // How many characters fit depends on the font, so the cut text is taken from the output,
    // checked to be a real beginning of the long text plus an ellipsis, and then expected again
    // wherever the narrow column has that text.
    const QString cut = blocks.value(header + 1);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…")) && longText.startsWith(cut.chopped(1)) && cut.size() > 1)
        << cut.toStdString();
    const QStringList expected = {cut, longText, cut, "短", "短", longText, "A&B<C>", "短", cut, longText};
    EXPECT_EQ(blocks.mid(header + 1, expected.size()), expected) << blocks.join(QLatin1Char('|')).toStdString();
}

TEST_F(ExportFixture, WideListPrintsLandscapeWithEveryColumn)
{
    struct Case
    {
        const char *name;
        int contractWidth;
        int otherWidth;
        int pages; // one page of rows, continued sideways when the columns do not fit
    };
    // The widths add up to 700 + 4 × 110 = 1140 in the first case and 200 + 4 × 500 = 2200 in the
    // second. Both are too wide for portrait, but only the first still fits on one landscape page
    // when scaled.
    for (const Case &c : {Case{"scaled to the page width", 700, 110, 1}, Case{"continued on a further page", 200, 500, 2}}) {
        SCOPED_TRACE(c.name);
        Load(3);
        grid.SetFrozenCols(1);
        grid.Columns()[0]->SetWidth(c.contractWidth);
        // Stops before index 5, the hidden column, which takes no room on the page.
        for (int i = 1; i < 5; ++i)
            grid.Columns()[i]->SetWidth(c.otherWidth);
        const QString pdf = dir.filePath(QStringLiteral("wide%1.pdf").arg(c.pages));
        PrintToPdf printer(pdf);
        TRepPrintAction print;
        print.SetGrid(&grid);
        print.SetTitle(QStringLiteral("场外期权_开仓流水"));
        print.SetFitToPageWidth(true);
        ASSERT_TRUE(print.Execute());

        const PdfPages pages = pdfPages(pdf);
        EXPECT_TRUE(pages.landscape);
        EXPECT_EQ(pages.count, c.pages);
        const QString text = pdfText(pdf);
        // Each of these occurs in one place: 未复核 belongs to record 2 alone and the values to
        // record 3. The printed title matters too, since one containing 余额 would raise that count
        // to 2.
        for (const char *expected : {"金额", "余额", "复核状态", "3,703.50", "-0.75", "2024-01-04", "未复核"})
            EXPECT_EQ(text.count(QString::fromUtf8(expected)), 1) << expected;
        EXPECT_EQ(text.count(QStringLiteral("合约3")), c.pages) << "the frozen column repeats on a continued page";
        // One arg call fills both places of %1, which gives the last page's number, such as
        // 第2页/共2页.
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页/共%1页").arg(c.pages)));
    }
}

TEST_F(ExportFixture, DefaultPrintTargetPreviewsAndKeepsTheOrientationChosenThere)
{
    Load(3);
    grid.SetFrozenCols(1);
    for (int i = 1; i < 5; ++i)
        grid.Columns()[i]->SetWidth(500);
    ModalScript modals;
    // No PrintToPdf is set up in this test, so Execute opens the preview and this handler plays
    // the user. It returns a value, so it cannot use ASSERT_NE and leaves early itself when the
    // preview widget is not found.
    modals.Queue([](QDialog &dialog) {
        EXPECT_NE(qobject_cast<QPrintPreviewDialog *>(&dialog), nullptr);
        auto *preview = dialog.findChild<QPrintPreviewWidget *>();
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(QDialog::Rejected);
        EXPECT_EQ(preview->orientation(), QPageLayout::Landscape);
        EXPECT_EQ(preview->pageCount(), 2);
        // Changing the orientation makes the preview request the pages again. The automatic choice
        // of landscape for wide tables must not override it on this second pass, which the rise
        // from 2 to 4 pages shows.
        preview->setPortraitOrientation();
        EXPECT_EQ(preview->pageCount(), 4) << "portrait as chosen, the columns continue on more pages";
        return int(QDialog::Rejected);
    });
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_开仓流水"));
    print.SetFitToPageWidth(true);
    EXPECT_FALSE(print.Execute()) << "the preview was closed without printing";
    EXPECT_EQ(modals.Titles(), QStringList({"场外期权_开仓流水"}));
    EXPECT_EQ(boxes.Count(), 0);
}

// A page added after the table gets the same page header and page number, and the room
// between them to paint in.
TEST_F(ExportFixture, AddedPageFollowsTheTableUnderTheSamePageHeader)
{
    Load(70);
    const QString pdf = dir.filePath(QStringLiteral("added.pdf"));
    PrintToPdf printer(pdf);
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_资金余额"));
    print.SetSubTitle(QStringLiteral("3 X 2011-01-01 至 2011-06-30"));
    QList<QRectF> rooms;
    double pageHeight = 0;
    // The callback runs inside Execute and writes to locals by reference, so they are declared
    // ahead of it. It picks its own font, and the area it gets is the part of the page left for
    // it.
    print.AddPage([&](QPainter &painter, const QRectF &area) {
        rooms.append(area);
        // The page height is taken at 96 units to the inch so that it can be compared with the
        // area's coordinates. The cast relies on the painter working on a QPrinter.
        pageHeight = static_cast<QPrinter *>(painter.device())->pageLayout().paintRectPixels(96).height();
        painter.setFont(QFont(PrintFontFamily()));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("余额图"));
    });
    int total = 0;
    print.OnProgress = [&](int, int pages) { total = pages; };
    ASSERT_TRUE(print.Execute());

    // The 70 records take two pages and the added one makes three. The total reported as progress
    // and printed in the page numbers has to include it.
    EXPECT_EQ(pdfPages(pdf).count, 3);
    EXPECT_EQ(total, 3);
    ASSERT_EQ(rooms.size(), 1);
    EXPECT_GT(rooms[0].top(), 40) << "below the title, subtitle and info line";
    EXPECT_LT(rooms[0].bottom(), pageHeight - 10) << "above the page number";
    const QString text = pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("3X2011-01-01至2011-06-30")), 3);
    EXPECT_EQ(text.count(QStringLiteral("操作员：张会计")), 3);
    EXPECT_EQ(text.count(QStringLiteral("合约编号")), 2) << "no table header on the added page";
    // Text comes out page by page with the number at the foot, so lying between the numbers of
    // pages 2 and 3 places the drawing on page 3.
    const qsizetype added = text.indexOf(QStringLiteral("余额图"));
    EXPECT_GT(added, text.indexOf(QStringLiteral("第2页/共3页")));
    EXPECT_LT(added, text.indexOf(QStringLiteral("第3页/共3页")));
}

TEST_F(ExportFixture, CancelledPrintStopsAtThePageThenPrinting)
{
    Load(200);
    PrintToPdf printer(dir.filePath(QStringLiteral("cancel.pdf")));
    TRepPrintAction print;
    print.SetGrid(&grid);
    print.SetTitle(QStringLiteral("场外期权_资金余额"));
    QList<int> done;
    int pages = 0;
    print.OnProgress = [&](int page, int total) {
        done.append(page);
        pages = total;
        // Cancels at the first report already. The dialog is a child of the grid and has the same
        // object name as the one shown during a workbook export.
        grid.findChild<QProgressDialog *>(QStringLiteral("ExportProgress"))->cancel();
    };
    EXPECT_FALSE(print.Execute());
    EXPECT_EQ(done, QList<int>({1})) << "one step per page, none after the cancel";
    // Without this the test would prove nothing: a printout of a single page also ends after one
    // step.
    EXPECT_GT(pages, 1);
    EXPECT_EQ(boxes.Count(), 0);
}

} // namespace

namespace {

// The closing message names the file; its buttons open the file or its folder through the
// desktop's opener, and 关闭 opens nothing.
TEST_F(ExportFixture, TheClosingMessageOpensTheFileOrItsFolder)
{
    Load(2);
    QList<QUrl> opened;
    // Stands in for the desktop, so nothing is really opened, and returns true to report success.
    Seams::SetUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const struct { int Answer; QList<QUrl> Opened; } cases[] = {
        {Seams::kOpenFile, {QUrl::fromLocalFile(path)}},
        {Seams::kOpenFolder, {QUrl::fromLocalFile(dir.path())}},
        {1, {}},
    };
    for (const auto &c : cases) {
        // All three rounds export to the same path, so the second and third also replace an
        // existing workbook. The list is emptied each time so that it holds only the current
        // answer's address.
        opened.clear();
        boxes.Answer(c.Answer);
        TRepExportExcel excel;
        ASSERT_TRUE(Export(excel, path));
        EXPECT_EQ(boxes.Last().Text, QStringLiteral("已导出到“%1”。").arg(path));
        EXPECT_EQ(boxes.Last().Flags, 64 | Seams::kOfferOpen);
        EXPECT_EQ(opened, c.Opened);
    }
    // The opener refers to the local list, so it is taken out before the list goes out of scope.
    Seams::SetUrlOpener({});
}

// A date-time column that holds only midnights is written as dates; one with a time keeps it.
TEST_F(ExportFixture, DateTimesAtMidnightAreWrittenAsDates)
{
    // The first record is at midnight in both cases; only the time of the second changes.
    const struct { QTime Time; QString Format; } cases[] = {
        {QTime(0, 0), QStringLiteral("yyyy-mm-dd")},
        {QTime(9, 30), QStringLiteral("yyyy-mm-dd hh:mm:ss")},
    };
    for (const auto &c : cases) {
        dataSet.SetRecordset(MakeRecordSet({{"d_rq", TFieldType::ftDateTime}},
                                           {{QDateTime(QDate(2024, 1, 31), QTime(0, 0))}, {QDateTime(QDate(2024, 2, 1), c.Time)}}));
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        grid.Columns().Clear();
        addColumn("d_rq", "日期", 80);
        const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
        TRepExportExcel excel;
        ASSERT_TRUE(Export(excel, path));
        const WorkbookReader book(path);
        const WorkbookCell first = book.Cell(1, QStringLiteral("A3"));
        EXPECT_TRUE(first.IsDate());
        // The format is chosen for the column as a whole: a 9:30 in the second record gives the
        // first cell the format with a time too, while its value stays the whole day 45322.
        EXPECT_EQ(first.NumberFormat, c.Format);
        EXPECT_EQ(first.Value, QStringLiteral("45322"));
    }
}

} // namespace
