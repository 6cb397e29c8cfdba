/*
 * Checks a totals line that sits under a grid: which columns it adds up, what text it shows and
 * when it is visible. The fixture builds a small record set, connects it through a data set and a
 * data source to the grid, and lays the footer below. The tests then change the filter, the
 * records or the column settings and read the footer or the grid's model again at once, with no
 * call for a refresh in between, so the footer has to follow those changes by itself.
 */
#include "DBGridEhFooter.h"
#include "TADODataSet.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TField.h"
#include "TRecordSet.h"

#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Row
{
    QVariant key;
    QVariant amount; // BCD(18,2) as text
    QVariant rate;   // float
    QVariant kind;   // a code
};

std::shared_ptr<TRecordSet> makeRecords(const QVector<Row> &rows)
{
    auto rs = std::make_shared<TRecordSet>();
    rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
    rs->AddField({QStringLiteral("en_je"), TFieldType::ftBCD, 0, 18, 2});
    rs->AddField({QStringLiteral("en_ll"), TFieldType::ftFloat});
    rs->AddField({QStringLiteral("vc_kind"), TFieldType::ftString, 4});
    for (const Row &row : rows) {
        const TBookmark at = rs->AppendRecord();
        rs->SetValue(at, 0, row.key);
        // An invalid variant skips the write and leaves the appended Null. Amounts go in as text
        // so that 12345678901234.56 reaches the decimal field without passing through a double.
        if (row.amount.isValid())
            rs->SetFieldText(at, 1, row.amount.toString().toStdString());
        rs->SetValue(at, 2, row.rate);
        rs->SetValue(at, 3, row.kind);
    }
    return rs;
}

class GridFooterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        grid = new TDBGridEh(&window);
        footer = new DBGridEhFooter(grid, &window);
        layout->addWidget(grid);
        layout->addWidget(footer);
        // The column order differs from the field order in makeRecords: columns 0 to 3 show
        // vc_kind, l_bh, en_je and en_ll, so Sum(2) means the amount and Sum(3) the rate.
        for (const char *field : {"vc_kind", "l_bh", "en_je", "en_ll"})
            grid->Columns().Add()->SetFieldName(QLatin1String(field));
        source.SetDataSet(&data);
        grid->SetDataSource(&source);
        data.SetRecordset(makeRecords({{1, QStringLiteral("0.10"), 0.1, QStringLiteral("A")},
                                       {2, QStringLiteral("0.20"), 0.2, QStringLiteral("B")},
                                       {3, QStringLiteral("12345678901234.56"), QVariant(), QStringLiteral("A")},
                                       {4, QVariant(), -0.3, QStringLiteral("B")}}));
        data.FieldByName(QStringLiteral("en_je"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        window.resize(500, 300);
    }

    // Declared first, so destroyed last: the window deletes grid and footer as its child widgets
    // after source and data are already gone.
    QWidget window;
    TDBGridEh *grid = nullptr;
    DBGridEhFooter *footer = nullptr;
    TDataSource source;
    TADODataSet data;
};

TEST_F(GridFooterTest, SumsAmountColumnsExactlyOverTheRecordsInView)
{
    EXPECT_EQ(DBGridEhFooter::Of(grid), footer);
    // 0.10 + 0.20 + 12345678901234.56; the Null amount of the fourth record adds nothing.
    EXPECT_EQ(footer->Sum(2), QStringLiteral("12345678901234.86")) << "past a double's digits";
    EXPECT_EQ(footer->Sum(3), QStringLiteral("0.0")) << "0.1 + 0.2 - 0.3 is zero, not 5.55e-17";
    EXPECT_EQ(footer->Sum(0), std::nullopt) << "text is no amount";
    EXPECT_EQ(footer->Sum(1), std::nullopt) << "whole numbers are counted, not summed";
    EXPECT_EQ(footer->Text(0), QStringLiteral("合计（4 条）"));
    EXPECT_EQ(footer->Text(2), QStringLiteral("12,345,678,901,234.86"));

    // Kind A leaves the first and third records: 0.10 + 12345678901234.56.
    data.SetFilter(QStringLiteral("vc_kind = 'A'"));
    data.SetFiltered(true);
    EXPECT_EQ(footer->Sum(2), QStringLiteral("12345678901234.66"));
    EXPECT_EQ(footer->Text(0), QStringLiteral("合计（2 条）"));

    // The first record in view is the one with 0.10, so deleting it leaves just the large amount.
    data.First();
    data.Delete();
    EXPECT_EQ(footer->Sum(2), QStringLiteral("12345678901234.56"));
    EXPECT_EQ(footer->Text(0), QStringLiteral("合计（1 条）"));
}

// A cost or a balance restates a position on each date: its sum over the rows means nothing.
TEST_F(GridFooterTest, AnAmountThatDoesNotAddUpShowsNothing)
{
    grid->Columns()[2]->SetAdditive(false);
    EXPECT_EQ(footer->Sum(2), std::nullopt);
    EXPECT_EQ(footer->Text(2), QString());
    EXPECT_EQ(footer->Sum(3), QStringLiteral("0.0")) << "the other amount still adds up";
    EXPECT_EQ(footer->Text(0), QStringLiteral("合计（4 条）"));

    // With both amount columns switched off no total is left, yet the record count has to stay.
    grid->Columns()[3]->SetAdditive(false);
    EXPECT_TRUE(footer->HasAmounts()) << "the count stays under a list of balances";
    EXPECT_EQ(footer->Text(0), QStringLiteral("合计（4 条）"));
    grid->Columns()[2]->SetAdditive(true);
    EXPECT_EQ(footer->Sum(2), QStringLiteral("12345678901234.86"));
}

// A name shown for a code tells its code on hovering; a text the column clips, its whole text.
TEST_F(GridFooterTest, CellTooltipsGiveTheCodeOrTheClippedText)
{
    TColumnEh *kind = grid->Columns()[0];
    kind->SetKeyList({QStringLiteral("A")});
    kind->SetPickList({QStringLiteral("甲类")});
    // Model columns include the indicator column when it is shown, so a data column's index needs
    // this offset.
    const QModelIndex first = grid->model()->index(0, kind->Index() + grid->IndicatorOffset());
    const QModelIndex second = grid->model()->index(1, kind->Index() + grid->IndicatorOffset());
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), QStringLiteral("甲类"));
    EXPECT_EQ(first.data(Qt::ToolTipRole).toString(), QStringLiteral("甲类（A）"));
    EXPECT_EQ(second.data(Qt::ToolTipRole).toString(), QString()) << "an unknown code shows as it is";

    TColumnEh *amount = grid->Columns()[2];
    const QModelIndex big = grid->model()->index(2, amount->Index() + grid->IndicatorOffset());
    amount->SetWidth(400);
    EXPECT_EQ(big.data(Qt::ToolTipRole).toString(), QString());
    amount->SetWidth(30);
    EXPECT_EQ(big.data(Qt::ToolTipRole).toString(), QStringLiteral("12,345,678,901,234.56"));
}

TEST_F(GridFooterTest, ShowsOnlyWhileAnAmountColumnIsShownAndPaints)
{
    window.show();
    EXPECT_TRUE(footer->isVisible());
    QImage image(footer->size(), QImage::Format_RGB32);
    footer->render(&image);

    // Two columns are still shown after this, but neither can be summed, so the footer has to
    // hide.
    grid->Columns()[2]->SetVisible(false);
    grid->Columns()[3]->SetVisible(false);
    EXPECT_FALSE(footer->isVisible());
    grid->Columns()[3]->SetVisible(true);
    EXPECT_TRUE(footer->isVisible());

    // Without records a summable column gives "0", not nullopt, which is kept for columns that are
    // not summed.
    data.SetRecordset(makeRecords({}));
    EXPECT_EQ(footer->Sum(3), QStringLiteral("0"));
    EXPECT_EQ(footer->Text(0), QStringLiteral("合计（0 条）"));
}

} // namespace
