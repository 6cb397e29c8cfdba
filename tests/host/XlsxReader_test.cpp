/*
 * Checks the .xlsx reader against small workbooks that the tests zip themselves. A helper supplies
 * a minimal sound set of parts around a given sheet, the fixture writes them to a temporary file,
 * and a test reads this back or first spoils a part. Sound input is checked cell by cell, and
 * spoiled input by the text of the EWorkbookError it raises.
 */
#include "TXlsxReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <vector>

namespace {

// Name is only a pointer, so it must outlive the part; the string literals used here do.
struct TPart
{
    const char *Name;
    QByteArray Content;
};

// The id r1 ties the sheet name in kWorkbook to its part, and Target is relative to the xl folder.
const char *const kRels = R"(<Relationships><Relationship Id="r1" Target="worksheets/sheet1.xml"/></Relationships>)";
const char *const kWorkbook = R"(<workbook><sheets><sheet name="估增流水" r:id="r1"/></sheets></workbook>)";
// A cell's s attribute counts the xf entries from 0: s="1" leads to format 164, the date pattern,
// and s="2" to built-in format 4 with right alignment.
const char *const kStyles = R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
                            R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="4"><alignment horizontal="right"/></xf></cellXfs></styleSheet>)";

// The sheet goes in unparsed, so it may be broken XML. The order matters: the refusal test removes
// the styles by their index, 2.
std::vector<TPart> workbook(const QByteArray &sheet)
{
    return {{"xl/_rels/workbook.xml.rels", kRels}, {"xl/workbook.xml", kWorkbook}, {"xl/styles.xml", kStyles},
            {"xl/worksheets/sheet1.xml", sheet}};
}

// Workbooks written part by part, so that a test can break one.
class XlsxReaderTest : public ::testing::Test
{
protected:
    QString Write(const std::vector<TPart> &parts)
    {
        // The counter gives each call a new name, so several books can exist side by side in one
        // test.
        const QString path = FDir.filePath(QStringLiteral("book%1.xlsx").arg(++FCount));
        zipFile zip = zipOpen64(path.toUtf8().constData(), 0);
        for (const TPart &part : parts) {
            zipOpenNewFileInZip64(zip, part.Name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_SPEED, 1);
            zipWriteInFileInZip(zip, part.Content.constData(), unsigned(part.Content.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        return path;
    }

    // Returns the message of the refusal, or an empty string when the book was accepted. Rows is
    // called as well, so a fault counts whether it shows on opening or on reading the sheet.
    static QString Refusal(const QString &path)
    {
        try {
            TXlsxReader reader(path);
            reader.Rows(1);
        } catch (const EWorkbookError &e) {
            return e.Message();
        }
        return {};
    }

    QTemporaryDir FDir;
    int FCount = 0;
};

// The sheet leaves out row 1 and cells A2 and B3, so position must come from the r attributes: row
// 2 lands in rows[1], and B2 at index 1 after a filler whose Exists is false.
TEST_F(XlsxReaderTest, RowsHoldEachCellAtItsColumnWithDatesKnownByTheirFormat)
{
    const TXlsxReader reader(Write(workbook(
        R"(<worksheet><sheetData><row r="2"><c r="B2" t="inlineStr"><is><t>合约编号</t></is></c></row>)"
        R"(<row r="3"><c r="A3" s="1"><v>47179</v></c><c r="C3" s="2"><v>850721.6899999999</v></c></row></sheetData></worksheet>)")));
    const auto rows = reader.Rows(1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].isEmpty());
    EXPECT_EQ(rows[1].size(), 2);
    EXPECT_FALSE(rows[1][0].Exists);
    EXPECT_EQ(rows[1][1].Value, QStringLiteral("合约编号"));
    // The stored value 47179 is a plain number; only the date format of style 1 makes it a date.
    EXPECT_TRUE(rows[2][0].IsDate());
    EXPECT_FALSE(rows[2][2].IsDate());
    EXPECT_EQ(rows[2][2].Alignment, QStringLiteral("right"));
    EXPECT_EQ(reader.Cell(1, QStringLiteral("C3")).NumberFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(reader.SheetNames(), QStringList{QStringLiteral("估增流水")});
}

TEST_F(XlsxReaderTest, AFileThatIsNoSoundWorkbookIsRefusedSayingWhy)
{
    QFile text(FDir.filePath(QStringLiteral("plain.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("合约编号,估值日期\n");
    text.close();
    std::vector<TPart> missing = workbook("<worksheet/>");
    missing.erase(missing.begin() + 2);
    // Deflated, 300 MB of one byte is a few hundred KB: the bound holds on what is inflated.
    const QByteArray bomb = QByteArray(TXlsxReader::kMaxPartBytes + 1024, 'A');
    // The row and column cases lie beyond the sheet limits of the format, row 1048576 and column
    // XFD.
    const struct { QString Path; QString Says; } cases[] = {
        {text.fileName(), QStringLiteral("不是 .xlsx 工作簿")},
        {Write(missing), QStringLiteral("缺少“xl/styles.xml”")},
        {Write(workbook("<worksheet><sheetData><row>")), QStringLiteral("不是有效的 XML")},
        {Write(workbook(R"(<worksheet><sheetData><row r="2000000"/></sheetData></worksheet>)")), QStringLiteral("行号 2000000 无效")},
        {Write(workbook(R"(<worksheet><sheetData><row r="1"><c r="ZZZZ1"/></row></sheetData></worksheet>)")), QStringLiteral("单元格“ZZZZ1”无效")},
        {Write(workbook("<worksheet><sheetData>" + bomb + "</sheetData></worksheet>")), QStringLiteral("解压后过大")},
        {FDir.filePath(QStringLiteral("none.xlsx")), QStringLiteral("找不到文件")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        const QString refusal = Refusal(c.Path);
        EXPECT_TRUE(refusal.contains(c.Says)) << refusal.toStdString();
    }
}

} // namespace
