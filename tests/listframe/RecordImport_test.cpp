/*
 * Feeds CSV text in the layout of the list's own export to the record import and checks what
 * becomes of each row. A readable row turns into the add document that the entry dialog would
 * send, and other rows collect their problems instead. Files that cannot be read as a table are
 * refused as a whole with an exception. The fixture supplies the account sets, names and
 * counterparties against which cells are resolved.
 */
#include "GzlsList.h"
#include "MessageBoxRecorder.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TImportTable.h"
#include "TRecordImport.h"
#include "TXlsxReader.h"
#include "vyGzlsSet.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace TestKit;

namespace {

// This order is not the file's: the account set stands first here, the date first in the file.
// Columns are found by their header, and the shown cells follow the file.
const QStringList kFields = {QStringLiteral("l_ztbh"), QStringLiteral("d_rq"),   QStringLiteral("en_gzzz"),
                             QStringLiteral("vc_qqlx"), QStringLiteral("vc_jydsf"), QStringLiteral("vc_hybh"),
                             QStringLiteral("en_ljgz"), QStringLiteral("en_qqcb"),  QStringLiteral("en_qqsz")};

// The rows of a file in the export's layout, read by the valuation-change list's import with
// the real dialog filling and checking each row.
class RecordImportTest : public ::testing::Test
{
protected:
    // The account sets under 1 lack number 2, while those under 0 and the dictionary have it. This
    // lets a row name an account set that is known but not open for entry. The list is created
    // last, when the answers are in place.
    void SetUp() override
    {
        host.SetAccountSets(1, {{1, QStringLiteral("稳健1号")}, {3, QStringLiteral("多策略3号")}});
        host.SetAccountSets(0, {{1, QStringLiteral("稳健1号")}, {2, QStringLiteral("量化2号")}, {3, QStringLiteral("多策略3号")}});
        host.SetDictionary(QStringLiteral("用户账套"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                           {QStringLiteral("稳健1号"), QStringLiteral("量化2号"), QStringLiteral("多策略3号")});
        host.Always(QStringLiteral("CWQQ_GZLS_JYDSList"),
                    RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 40}},
                                 {{QStringLiteral("A001"), QStringLiteral("中信证券")}, {QStringLiteral("A002"), QStringLiteral("华泰证券")}}));
        list = std::make_unique<TvyGzlsList>();
    }

    // Encodes the text as GB18030 bytes and sends it through the CSV reader and the row import,
    // without a file or dialog on screen. An EWorkbookError from either step passes through to the
    // caller.
    QVector<TImportRow> Read(const QString &csv) const
    {
        const TRecordImport import(list->DBGridEh1, {QStringLiteral("估增流水"), QStringLiteral("CWQQ_GZLS_Add"), kFields,
                                                     TFlowSetForm::ImportRows<TvyGzlsSetForm>(), QStringLiteral("#,##0.00")});
        QStringEncoder gb("GB18030");
        return import.ReadLines(TImportTable::ReadCsv(gb(csv)));
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
    std::unique_ptr<TvyGzlsList> list;
};

// Two heading lines precede the column header, so the first data row is row 4 of the file. The
// last two columns are not among the imported fields and must be ignored.
const QString kHead = QStringLiteral("场外期权_估增流水\r\n账套：稳健1号\r\n"
                                     "估值日期,账套编号,交易对手方,期权类型,合约编号,期权成本,期权累计估增,当日估值变动,期权市值,修改人,处理标志\r\n");

TEST_F(RecordImportTest, RowsUnderTheHeaderBecomeTheDialogsAddDocumentsOrTheirProblems)
{
    // The blank line at row 6 is skipped but still counted, so the next row is 7. The totals line
    // ends the data: the H-9 row below it must not be imported, which leaves six rows.
    const QVector<TImportRow> rows = Read(kHead + QStringLiteral(
        "2024-03-15,稳健1号,华泰证券,义务方,\" H-1\",\"1,000.10\",-20.5,-1234.50,79.5,张三,手动\r\n"
        "2024/3/18,多策略3号,A001,权利方,H-2,0,0,850721.6899999999,0,,\r\n"
        "\r\n"
        "2024-02-30,量化2号,X999,卖方,H-3,1,1,0.005,99999999999.999,,\r\n"
        "2024-03-19,量化2号,A001,其他,H-4,1,1,1,1,,\r\n"
        "2024-03-19,稳健1号,X999,其他,H-5,1,1,1,1,,\r\n"
        "2024-03-19,稳健1号,A001,其他,\"  \",1,1,0,1,,\r\n"
        "合计（6 条）,,,,,,,,,,\r\n"
        "2024-03-20,稳健1号,A001,其他,H-9,1,1,1,1,,\r\n"));
    ASSERT_EQ(rows.size(), 6);
    // Names and codes both resolve: 华泰证券 gives A002, and A001 stays itself. 850721.6899999999 is
    // accepted as 850721.69, being floating-point noise, but 0.005 is refused as having too many
    // decimals. Row 7 lists all its unreadable cells at once and says nothing of its account set;
    // that complaint appears in row 8, where each cell could be read. Row 10 fails on a blank
    // contract number and a zero change.
    const struct { int FileRow; QString Document; QStringList Problems; } expected[] = {
        {4, R"(<Param ztbh="1" rq="2024-03-15" qqlx="2" jyds="A002" hybh=" H-1" drgzbd="-1234.5" ljgz="-20.5" qqcb="1000.1" qqsz="79.5"/>)", {}},
        {5, R"(<Param ztbh="3" rq="2024-03-18" qqlx="1" jyds="A001" hybh="H-2" drgzbd="850721.69" ljgz="0" qqcb="0" qqsz="0"/>)", {}},
        {7, {}, {QStringLiteral("估值日期“2024-02-30”不是日期"), QStringLiteral("交易对手方“X999”无法识别"),
                 QStringLiteral("期权类型“卖方”无法识别"),
                 QStringLiteral("当日估值变动“0.005”多于两位小数"), QStringLiteral("期权市值“99999999999.999”多于两位小数")}},
        {8, {}, {QStringLiteral("账套编号“2”不在您可录入的账套中")}},
        {9, {}, {QStringLiteral("交易对手方“X999”无法识别")}},
        {10, {}, {QStringLiteral("请输入合约编号！"), QStringLiteral("请输入当日估值变动！")}},
    };
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].FileRow);
        EXPECT_EQ(rows[i].FileRow, expected[i].FileRow);
        // Document and problems exclude each other: a row with a problem has an empty document, so
        // it cannot be sent by mistake.
        EXPECT_EQ(rows[i].Document, expected[i].Document);
        EXPECT_EQ(rows[i].Problems, expected[i].Problems);
        EXPECT_EQ(rows[i].Shown.size(), kFields.size());
    }
    EXPECT_EQ(rows[0].Shown.mid(0, 3), QStringList({QStringLiteral("2024-03-15"), QStringLiteral("稳健1号"), QStringLiteral("华泰证券")}))
        << "in the file's order";
    EXPECT_EQ(rows[0].Shown.mid(5, 4), QStringList({QStringLiteral("1,000.10"), QStringLiteral("-20.50"), QStringLiteral("-1,234.50"),
                                                    QStringLiteral("79.50")}))
        << "amounts as the list shows them";
    EXPECT_EQ(rows[2].Shown.at(7), QStringLiteral("0.005")) << "a refused amount as the file has it";
    EXPECT_EQ(boxes.Count(), 0) << "the checks are collected, not shown";
}

TEST_F(RecordImportTest, AFileWithoutTheExportsHeaderOrWithABrokenQuoteIsRefused)
{
    const struct { QString Csv; QString Says; } cases[] = {
        {QStringLiteral("估值日期,账套编号,交易对手方,期权类型,合约编号,期权成本,期权累计估增,当日估值变动\r\n2024-03-15,稳健1号\r\n"),
         QStringLiteral("缺少列：期权市值")},
        {kHead + QStringLiteral("2024-03-15,\"稳健1号"), QStringLiteral("第 4 行的引号没有结束")},
    };
    for (const auto &c : cases) {
        try {
            // Reading must throw. Reaching the next line is reported as a failure, since an
            // accepted file would otherwise pass unnoticed.
            Read(c.Csv);
            ADD_FAILURE() << "accepted " << c.Csv.toStdString();
        } catch (const EWorkbookError &e) {
            EXPECT_TRUE(e.Message().contains(c.Says)) << e.Message().toStdString();
        }
    }
}

} // namespace
