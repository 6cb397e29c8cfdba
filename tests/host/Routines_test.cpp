/*
 * Checks exact results of the date, text, variant and message box helpers, mostly by running
 * tables of inputs against expected values. Table loops stream the input into the failure message,
 * so a broken row can be told from its neighbours. The variant list tests build up one list and
 * then delete from it, so their later expectations depend on the earlier steps. The message box
 * test puts a recorder in place of the real box and reads back what was passed.
 */
#include "DecimalText.h"
#include "MessageBoxRecorder.h"
#include "QtPrinters.h"
#include "Vyfuncs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Has a time other than midnight and is spelled by none of the parsed texts, so a returned
// fallback cannot pass for a parsed date.
const QDateTime kDefault(QDate(2001, 2, 3), QTime(4, 5, 6));

TEST(Dates, RoundTrip)
{
    // 1899-12-30 is also what vyDateZero() prints, so reading it back must give a real date and
    // not the fallback.
    for (const QDate &date : {QDate(2024, 1, 31), QDate(2000, 2, 29), QDate(1899, 12, 30), QDate(9999, 12, 31), QDate(1, 1, 1)}) {
        const QString text = vyDateToStr(date);
        EXPECT_EQ(text, date.toString(QStringLiteral("yyyy-MM-dd")));
        // A text without a time part reads as midnight.
        EXPECT_EQ(vyStrToDateTime(text, kDefault), QDateTime(date, QTime(0, 0))) << text.toStdString();
    }
    // The time is cut off, not rounded: one second before midnight still gives 6 May.
    EXPECT_EQ(vyDateToStr(QDateTime(QDate(2024, 5, 6), QTime(23, 59, 59))), QStringLiteral("2024-05-06"));
    EXPECT_EQ(vyDateToStr(QDate()), QString());
    EXPECT_EQ(vyDateToStr(vyDateZero()), QStringLiteral("1899-12-30"));
}

TEST(Dates, ReadsTheOtherForms)
{
    // Eight digits without separators are a full date, and the time may follow either a "T" or a
    // space.
    const struct { const char *text; QDateTime expected; } cases[] = {
        {"20240131", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {"2024-01-31T00:00:00", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {"2024-01-31 10:20:30", QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30))},
        {"2024-02-29T23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vyStrToDateTime(QString::fromUtf8(c.text), kDefault), c.expected) << c.text;
}

TEST(Dates, BadTextGivesTheDefault)
{
    // Near misses: 2024-02-30 has the right shape but no such day, 2023 is no leap year, outer
    // spaces are not trimmed, and full-width digits do not count as digits. A good date with a bad
    // or incomplete time, such as 10:61:00 or 10:20, is refused whole instead of keeping the date.
    for (const char *text : {"", "2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10", "2024-1-5", " 2024-01-31",
                             "2024-01-31 ", "2024/01/31", "31.01.2024", "20240230", "2024013", "2024-01-31T25:00:00",
                             "2024-01-31T10:20", "2024-01-31T10:61:00", "0000-01-01", "abc", "２０２４-01-31"}) {
        EXPECT_EQ(vyStrToDateTime(QString::fromUtf8(text), kDefault), kDefault) << text;
        // The second fallback proves that the caller's own value comes back, not a fixed one.
        EXPECT_EQ(vyStrToDateTime(QString::fromUtf8(text), vyDateZero()), vyDateZero()) << text;
    }
}

TEST(Text, IsNumeric)
{
    // A sign, leading zeros and a point with digits on one side are accepted.
    for (const char *text : {"0", "12", "-12.5", "+3", ".5", "3.", "007", "123456789012345.25"})
        EXPECT_TRUE(isNumeric(QString::fromUtf8(text))) << text;
    // At least one digit is required, and exponents, thousands separators, spaces and hex are
    // refused.
    for (const char *text : {"", " ", "-", ".", "1e5", "1,000", " 1", "1 ", "1.2.3", "0x10", "NaN", "inf", "１２", "--1"})
        EXPECT_FALSE(isNumeric(QString::fromUtf8(text))) << text;
}

TEST(Text, StrReplace)
{
    // Without rfReplaceAll just the first match changes. Inserted text is not searched again,
    // otherwise doubling a quote would go on forever. An empty search text leaves the input as it
    // is.
    const struct { const char *text, *oldText, *newText; TReplaceFlags flags; const char *expected; } cases[] = {
        {"O'Brien's", "'", "''", rfReplaceAll, "O''Brien''s"},
        {"O'Brien's", "'", "''", {}, "O''Brien's"},
        {"aXbxc", "x", "-", rfReplaceAll, "aXb-c"},
        {"aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase, "a-b-c"},
        {"aXbxc", "x", "-", rfIgnoreCase, "a-bxc"},
        {"abc", "", "-", rfReplaceAll, "abc"},
        {"中'文", "'", "''", rfReplaceAll, "中''文"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vyStrReplace(QString::fromUtf8(c.text), QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText), c.flags),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST(Text, StrToArray)
{
    EXPECT_EQ(StrToArray(QStringLiteral("1,2,3"), QStringLiteral(",")), QStringList({"1", "2", "3"}));
    // Empty pieces are kept, also after the last separator, so "a,,b," gives four entries.
    EXPECT_EQ(StrToArray(QStringLiteral("a,,b,"), QStringLiteral(",")), QStringList({"a", "", "b", ""}));
    EXPECT_EQ(StrToArray(QStringLiteral("a::b"), QStringLiteral("::")), QStringList({"a", "b"}));
    // An empty text gives no entries, not one empty entry.
    EXPECT_EQ(StrToArray(QString(), QStringLiteral(",")), QStringList());
    // With an empty separator the whole text is one entry.
    EXPECT_EQ(StrToArray(QStringLiteral("a,b"), QString()), QStringList({"a,b"}));
}

TEST(Variants, IIF)
{
    EXPECT_EQ(IIF(true, 1, QStringLiteral("x")), QVariant(1));
    EXPECT_EQ(IIF(false, 1, QStringLiteral("x")), QVariant(QStringLiteral("x")));
    EXPECT_FALSE(IIF(false, 1, QVariant()).isValid());
}

TEST(Variants, ListComparesLikeLocate)
{
    TVariantList list;
    EXPECT_EQ(list.Add(7), 0);
    list.Add(QStringLiteral("Ab"));
    list.Add(QVariant());
    list.Add(QVariantList{1, QStringLiteral("x")});
    list.Add(qlonglong(1) << 40);
    // The second number is the count of decimals: TBcd{7000, 3} is 7.000 and finds the 7 at index
    // 0. This value, 123456789012.345678, has more digits than a double can hold, so a comparison
    // through double would also match the neighbour ending in 679.
    list.Add(QVariant::fromValue(TBcd{123456789012345678, 6}));
    ASSERT_EQ(list.Count(), 6);

    // Numbers match across types by value, texts match with case, and a text does not match a
    // number. Nested lists follow the same rules element by element and must have the same length.
    const struct { QVariant value; int index; } cases[] = {
        {7, 0}, {7.0, 0}, {qlonglong(7), 0}, {7.5, -1},
        {QStringLiteral("Ab"), 1}, {QStringLiteral("ab"), -1}, {QStringLiteral("7"), -1},
        {QVariant(), 2},
        {QVariantList{1.0, QStringLiteral("x")}, 3}, {QVariantList{1, QStringLiteral("X")}, -1}, {QVariantList{1}, -1},
        {(qlonglong(1) << 40), 4}, {(qlonglong(1) << 40) + 1, -1},
        {QVariant::fromValue(TBcd{123456789012345678, 6}), 5},
        {QVariant::fromValue(TBcd{123456789012345679, 6}), -1},
        {QVariant::fromValue(TBcd{7000, 3}), 0}, {QVariant::fromValue(TBcd{7001, 3}), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list.IndexOf(c.value), c.index) << c.value.toString().toStdString();

    list.Delete(0);
    EXPECT_EQ(list.IndexOf(7), -1);
    EXPECT_EQ(list.Get(0), QVariant(QStringLiteral("Ab")));
    // Five values are left after the delete, so 5 is the first index past the end.
    EXPECT_THROW(list.Delete(5), std::out_of_range);
    EXPECT_THROW(list.Get(-1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Variants, ListFindsTheFirstEqualValueAfterDeletes)
{
    TVariantList list;
    // Fills in 0 to 499 twice, so a value v stands at v and again at v + 500.
    for (int i = 0; i < 1000; ++i)
        list.Add(i % 500);
    list.Add(-0.0);
    EXPECT_EQ(list.IndexOf(499.0), 499);
    EXPECT_EQ(list.IndexOf(0), 0) << "-0 is 0";
    // Removes the first 0 and the first 1. Their second copies move from 500 and 501 to 498 and
    // 499, while the first 2 moves to the front.
    list.Delete(0);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(0), 498) << "the later 0 moved up";
    EXPECT_EQ(list.IndexOf(1), 498 + 1);
    EXPECT_EQ(list.IndexOf(2), 0);
    // 1001 values less two deleted leaves 999, so the text lands at index 999. The number 2
    // further up must not be found for it.
    list.Add(QStringLiteral("2"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("2")), 999) << "a text is no number";
    list.Clear();
    EXPECT_EQ(list.IndexOf(2), -1);
}

TEST(MessageBox, PassesTextCaptionAndFlagsAndReturnsTheAnswer)
{
    TestKit::MessageBoxRecorder boxes;
    boxes.Answer(1);
    boxes.Answer(2);
    // The same question twice gives 1 and then 2, so the answers come from the queue in order.
    EXPECT_EQ(vyMsgBox(QStringLiteral("删除吗？"), QStringLiteral("提示"), 289), 1);
    EXPECT_EQ(vyMsgBox(QStringLiteral("删除吗？"), QStringLiteral("提示"), 289), 2);
    // Flags 16 and 48 have no bits in the low four, so the recorder answers 1 without a script.
    EXPECT_EQ(vyMsgBox(QStringLiteral("失败"), QStringLiteral("错误"), 16), 1);
    EXPECT_EQ(vyMsgBox(QStringLiteral("请输入"), QStringLiteral("提示"), 48), 1);
    ASSERT_EQ(boxes.Count(), 4);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("删除吗？"));
    EXPECT_EQ(boxes.Boxes()[0].Caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.Boxes()[0].Flags, 289);
    EXPECT_EQ(boxes.Boxes()[2].Flags, 16);
    EXPECT_EQ(boxes.Last().Flags, 48);
}

} // namespace
