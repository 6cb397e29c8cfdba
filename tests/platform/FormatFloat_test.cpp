#include "FormatFloat.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct Case
{
    const char *format;
    double value;
    const char *expected;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << '"' << c.format << "\" " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(FormatFloatTest, Formats)
{
    const Case &c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value).toStdString(), c.expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// clang-format off
const Case kCases[] = {
    // thousands separators, wherever the comma stands before the point
    {"#,##0.00", 1234567.5, "1,234,567.50"},
    {",##0.00", 1234567.5, "1,234,567.50"},
    {",0.00;-,0.00", 1234567.5, "1,234,567.50"},
    {"#,##0", 999.5, "1,000"},
    {"0.00", 1234567.5, "1234567.50"},
    {"0", 1234567.5, "1234568"},
    {"#,##0.00", 123456789012345.67, "123,456,789,012,345.67"},
    {"#,##0.00", 1e20, "100,000,000,000,000,000,000.00"},
    // half away from zero on the decimal text
    {"0.00", 0.125, "0.13"},
    {"0.00", 2.675, "2.68"},
    {"0.00", 1.005, "1.01"},
    {"0.00", -2.675, "-2.68"},
    {"#,##0.00", 999999.995, "1,000,000.00"},
    {"0.00", 0.0049, "0.00"},
    // zero and the optional digits
    {"#,##0.00", 0.0, "0.00"},
    {"#,##0", 0.0, "0"},
    {"#.##", 0.5, ".5"},
    {"0.0#", 1.5, "1.5"},
    {"0.0#", 1.256, "1.26"},
    // negatives: a leading '-' without a negative section, the section's text with one
    {"#,##0.00", -1234.5, "-1,234.50"},
    {",0.00;-,0.00", -1234.5, "-1,234.50"},
    {",0.00;(,0.00)", -1234.5, "(1,234.50)"},
    {"0.00;", -1.5, "-1.50"},
    // a negative value that rounds to zero is zero, whatever its section
    {"#,##0.00", -0.004, "0.00"},
    {",0.00;-,0.00", -0.004, "0.00"},
    {",0.00;(,0.00)", -0.004, "0.00"},
    {",0.00;-,0.00", -0.005, "-0.01"},
    {"#,##0.00", -0.0, "0.00"},
    // values that are no numbers
    {"#,##0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"#,##0.00", kInf, "INF"},
    {"#,##0.00", -kInf, "-INF"},
    {"", 12.5, "12.5"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, FormatFloatTest, ::testing::ValuesIn(kCases));

TEST(FormatDecimalTest, KeepsDigitsADoubleWouldLose)
{
    EXPECT_EQ(FormatDecimal(QStringLiteral("#,##0.00"), u"123456789012345678.125"),
              QStringLiteral("123,456,789,012,345,678.13"));
    EXPECT_EQ(FormatDecimal(QStringLiteral(",0.00;(,0.00)"), u"-0.004"), QStringLiteral("0.00"));
    EXPECT_EQ(FormatDecimal(QStringLiteral(",0.00;(,0.00)"), u"-0.005"), QStringLiteral("(0.01)"));
    EXPECT_EQ(FormatDecimal(QStringLiteral("#,##0.00"), u"-0.000"), QStringLiteral("0.00"));
    EXPECT_EQ(FormatDecimal(QStringLiteral("#,##0"), u"-42"), QStringLiteral("-42"));
    EXPECT_EQ(FormatDecimal(QStringLiteral("#,##0.00"), u"1e5"), QStringLiteral("1e5"));
}

} // namespace
