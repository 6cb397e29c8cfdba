#include "FilterExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Columns of five rows; nullptr is Null.
std::vector<TRecordColumn> fixtureColumns()
{
    struct Spec
    {
        TFieldDef def;
        std::vector<const char *> values;
    };
    // Precision and scale stay 0 except for the BCD column, where 18 and 2 make "12.50" and "3"
    // amounts with two decimals.
    auto def = [](const char *name, TFieldType type, int precision = 0, int scale = 0) {
        TFieldDef d;
        d.Name = QString::fromUtf8(name);
        d.DataType = type;
        d.Precision = precision;
        d.NumericScale = scale;
        return d;
    };
    // The values of one row are spread over all the specs: row 3 is l_bh 10, vc_qqlx "3" and Null
    // in en_je. Changing a value here shifts the expected rows of every case that reads the
    // column.
    const std::vector<Spec> specs = {
        {def("VC_HYBH", TFieldType::ftString), {"O'K01", "ok02", "AB10", "ab20", nullptr}},
        {def("vc_jydsf", TFieldType::ftString), {"A1", "B2", "C3", nullptr, "a1"}},
        {def("vc_qqlx", TFieldType::ftString), {"1", "2", nullptr, "3", "1"}},
        {def("l_bh", TFieldType::ftInteger), {"1", "2", "3", "10", "20"}},
        {def("en_je", TFieldType::ftBCD, 18, 2), {"12.50", "3", "-0.5", nullptr, "100.25"}},
        {def("d_rq", TFieldType::ftDate), {"2024-01-31", "2024-02-01", "2023-12-31", nullptr, "2024-01-31T00:00:00"}},
        {def("f", TFieldType::ftFloat), {"1.5", "2.5", nullptr, "-1", "1e10"}},
        {def("b", TFieldType::ftBoolean), {"true", "false", nullptr, "1", "0"}},
        {def("vc_mc", TFieldType::ftWideString), {"Ärger", "ärgerlich", "期权甲", nullptr, nullptr}},
    };
    std::vector<TRecordColumn> columns;
    for (const Spec &spec : specs) {
        TRecordColumn column(spec.def);
        for (std::size_t row = 0; row < spec.values.size(); ++row) {
            // SetText fills a row that already exists, so each row is first appended as Null. A
            // nullptr value just leaves it that way.
            column.AppendNull();
            if (spec.values[row]) {
                // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be
                // used in a function that returns one.
                EXPECT_TRUE(column.SetText(static_cast<std::int64_t>(row), spec.values[row])) << spec.values[row];
            }
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

// The rows passing, row by row through Matches; Keep, which the record set runs condition by
// condition over all rows, must keep the same.
std::vector<int> passingRows(const std::vector<TRecordColumn> &columns, const QString &text, int rowCount = 5)
{
    FilterExpression e = FilterExpression::Parse(text);
    e.Bind(columns);
    std::vector<int> rows;
    std::vector<std::int64_t> kept;
    for (int row = 0; row < rowCount; ++row) {
        kept.push_back(row);
        if (e.Matches(row))
            rows.push_back(row);
    }
    e.Keep(kept);
    EXPECT_EQ(std::vector<int>(kept.begin(), kept.end()), rows) << "Keep and Matches part on " << text.toStdString();
    return rows;
}

struct PassCase
{
    const char *text;
    std::vector<int> rows;
};

TEST(FilterExpression, ValidTextsPassTheRightRows)
{
    const auto columns = fixtureColumns();
    // Several cases pin one rule each. 100.251 is not rounded to the column's two decimals, or row
    // 4 with 100.25 would pass. "NOT vc_jydsf = 'A1'" lets the Null of row 3 through, since the
    // failed comparison is inverted, while "not in" drops it. "l_bh = 1 or l_bh = 2 and vc_qqlx =
    // '3'" gives row 0 only if "and" binds tighter than "or"; read from left to right it would
    // give none.
    const std::vector<PassCase> cases = {
        // The texts the business window writes, blanks included.
        {"VC_HYBH like  'O''K%'", {0}},
        {"vc_jydsf in ('A1','B2')", {0, 1, 4}},
        {"vc_jydsf is null", {3}},
        {"vc_qqlx is null ", {2}},
        {"VC_HYBH like  'AB%'", {2, 3}},
        // like: wildcards anywhere, without case, Null never matches
        {"vc_hybh LIKE '*0*'", {0, 1, 2, 3}},
        {"vc_hybh like '%0'", {2, 3}},
        {"vc_hybh like 'o%k%1'", {0}},
        {"vc_hybh like 'ok02'", {1}},
        {"vc_hybh not like 'a%'", {0, 1}},
        {"vc_mc like 'är%'", {0, 1}},
        {"vc_mc like '%权%'", {2}},
        {"vc_mc = 'ÄRGER'", {0}},
        // comparisons; Null fails every comparison, <> included
        {"vc_qqlx is not null", {0, 1, 3, 4}},
        {"l_bh = 3", {2}},
        {"l_bh = '3'", {2}},
        {"l_bh > 2 and l_bh <= 10", {2, 3}},
        {"l_bh <> 1", {1, 2, 3, 4}},
        {"l_bh != 1", {1, 2, 3, 4}},
        {"l_bh < 2.5", {0, 1}},
        {"l_bh > -2.5", {0, 1, 2, 3, 4}},
        {"l_bh = 2.5", {}},
        {"l_bh in (3, '20', 7)", {2, 4}},
        {"en_je = 12.5", {0}},
        {"en_je > '3'", {0, 4}},
        {"en_je < 0", {2}},
        {"en_je <> 3", {0, 2, 4}},
        {"en_je >= 100.251", {}},
        {"en_je > 99999999999999999999999", {}},
        {"en_je > -99999999999999999999999", {0, 1, 2, 4}},
        {"d_rq = '2024-01-31'", {0, 4}},
        {"d_rq = #2024-01-31#", {0, 4}},
        {"d_rq < #2024-01-01#", {2}},
        {"d_rq >= '2024-02-01'", {1}},
        {"f > 2", {1, 4}},
        {"f = 1.5", {0}},
        {"f >= 1E10", {4}},
        {"f < -.5e-1", {3}},
        {"b = true", {0, 3}},
        {"b = 'False'", {1, 4}},
        {"vc_hybh > 'b'", {0, 1}},
        {"vc_hybh = 'O''K01'", {0}},
        {"[VC_HYBH] = 'ab10'", {2}},
        {"vc_hybh = null", {4}},
        {"vc_hybh <> NULL", {0, 1, 2, 3}},
        // logic
        {"not (l_bh = 1 or l_bh = 2)", {2, 3, 4}},
        {"NOT vc_jydsf = 'A1'", {1, 2, 3}},
        {"vc_jydsf not in ('A1')", {1, 2}},
        {"(VC_HYBH like 'a%' or vc_qqlx = '1') and l_bh < 20", {0, 2, 3}},
        {"l_bh = 1 or l_bh = 2 and vc_qqlx = '3'", {0}},
        {"  ", {0, 1, 2, 3, 4}},
    };
    for (const PassCase &c : cases)
        EXPECT_EQ(passingRows(columns, QString::fromUtf8(c.text)), c.rows) << c.text;
}

// Values where the ASCII shortcuts of like and in could part from the general match: letters
// beyond ASCII that fold to ASCII (the Kelvin sign, the long s), values shorter than the pattern,
// ASCII starts with more after them, full-width letters.
TEST(FilterExpression, AsciiShortcutsMatchAsTheGeneralMatch)
{
    TFieldDef def;
    def.Name = QStringLiteral("vc_mc");
    def.DataType = TFieldType::ftWideString;
    const char *const values[] = {"HY01a", "hy01", "hy0", "\u212Ay01", "\u017Ft", "HY01期权", "期权HY01",
                                  "j01",   "J01",  "J010", "\uFF2A01", "\u212A01", "st", "hY01\u212A", "ky期"};
    constexpr int kRows = int(std::size(values));
    std::vector<TRecordColumn> columns{TRecordColumn(def)};
    for (int row = 0; row < kRows; ++row) {
        columns[0].AppendNull();
        ASSERT_TRUE(columns[0].SetText(row, values[row]));
    }
    const std::vector<PassCase> cases = {
        {"vc_mc like 'HY01%'", {0, 1, 5, 13}},
        {"vc_mc like 'hy0%'", {0, 1, 2, 5, 13}},
        {"vc_mc like 'k%'", {3, 11, 14}},
        {"vc_mc like 'KY%'", {3, 14}},
        {"vc_mc like 'S%'", {4, 12}},
        {"vc_mc like 'HY01'", {1}},
        {"vc_mc like 'HY01%K'", {13}},
        {"vc_mc like '%HY01'", {1, 6}},
        {"vc_mc like 'hy01%期权'", {5}},
        {"vc_mc like '\u212A%'", {3, 11, 14}},
        {"vc_mc in ('J01', 'K01')", {7, 8}},
        {"vc_mc in ('j01')", {7, 8}},
        {"vc_mc not in ('J01', 'hy0')", {0, 1, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}},
        {"vc_mc = 'J01'", {7, 8}},
        {"vc_mc <> 'j01'", {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}},
        {"vc_mc = 'ST'", {12}},
        {"vc_mc in ('\uFF2A01')", {10}},
    };
    for (const PassCase &c : cases)
        EXPECT_EQ(passingRows(columns, QString::fromUtf8(c.text), kRows), c.rows) << c.text;
}

TEST(FilterExpression, InvalidTextsThrowNamingTheText)
{
    const auto columns = fixtureColumns();
    const char *const cases[] = {
        "x =", "l_bh =", "l_bh = 'abc'", "nosuch = 1", "l_bh 1", "l_bh == 1", "l_bh is 1",
        "vc_hybh like", "vc_hybh like 1", "vc_jydsf in ('A1'", "vc_jydsf in ()", "vc_jydsf in (null)",
        "(l_bh = 1", "l_bh = 1)", "l_bh = 1 and", "and", "vc_hybh = 'abc", "d_rq = #2024-13-01#",
        "d_rq = #2024-01-31", "l_bh < null", "l_bh not = 1", "[] = 1", "[l_bh = 1", "b = 'maybe'",
        "l_bh = 1.2.3", "f = 'x'", "vc_qqlx = 1abc", "l_bh = 1e",
    };
    for (const char *text : cases) {
        // A plain EXPECT_THROW could not look at the message. Only its start, up to the colon
        // after the quoted text, is fixed here; the reason that follows is free to change.
        try {
            passingRows(columns, QString::fromUtf8(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("无效的过滤条件“%1”：").arg(QString::fromUtf8(text))))
                << e.Message().toStdString();
        }
    }
}

TEST(FilterExpression, NestingIsBoundedAndLongChainsAreFlat)
{
    const auto columns = fixtureColumns();
    // nested(2) gives "((l_bh = 1))", so levels is exactly the depth in parentheses.
    auto nested = [](int levels) {
        return QString(levels, u'(') + QStringLiteral("l_bh = 1") + QString(levels, u')');
    };
    // The limit itself is still accepted and one level more is refused, which fixes kMaxDepth as
    // inclusive.
    EXPECT_EQ(passingRows(columns, nested(FilterExpression::kMaxDepth)), std::vector<int>{0});
    EXPECT_THROW(FilterExpression::Parse(nested(FilterExpression::kMaxDepth + 1)), EDatabaseError);
    EXPECT_THROW(FilterExpression::Parse(QString(100000, u'(')), EDatabaseError);
    EXPECT_THROW(FilterExpression::Parse(QStringLiteral("not ").repeated(100000) + QStringLiteral("l_bh = 1")),
                 EDatabaseError);

    // No row holds 7, so the 20000 leading terms all fail and row 4 passes only through the last
    // one. The chain has to be evaluated to its end for every row.
    const QString chain = QStringLiteral("l_bh = 7 or ").repeated(20000) + QStringLiteral("l_bh = 20");
    EXPECT_EQ(passingRows(columns, chain), std::vector<int>{4});
}

} // namespace
