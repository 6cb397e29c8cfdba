/*
 * Checks three sets of static functions: those that read amounts, dates and ids from text, those
 * that read SQL condition fragments into plain values, and those that hash and verify passwords.
 * Good and bad inputs mostly sit in tables that a loop feeds to one reader, with the text printed
 * on failure. The value readers report bad text through an empty result, while the fragment
 * readers throw EServiceError. The tests share no state, so they can run in any order.
 */
#include "TPasswordHasher.h"
#include "TSqlFragment.h"
#include "TValueText.h"
#include "EServiceError.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TEST(ValueText, AmountsReadExactlyOrNotAtAll)
{
    // Amounts become whole cents, so "12.3" is 1230. Extra decimals pass only when they are zeros:
    // "0.1000" is 10, but "0.001" would lose a digit and is refused. Twelve digits before the
    // point are accepted and fourteen are not, although the latter would still fit a qint64.
    const struct { const char *Text; bool Ok; qint64 Cents; } cases[] = {
        {"0", true, 0}, {"12.3", true, 1230}, {"-0.05", true, -5}, {"1234567.50", true, 123456750},
        {"999999999999.99", true, 99999999999999}, {"0.1000", true, 10}, {"007", true, 700},
        {"", false, 0}, {"1,234.5", false, 0}, {"1e5", false, 0}, {"0.001", false, 0}, {" 1", false, 0},
        {"+1", false, 0}, {".5", false, 0}, {"1.", false, 0}, {"12345678901234.56", false, 0}, {"NaN", false, 0},
        {"12\n", false, 0}, {"１２", false, 0},
    };
    for (const auto &c : cases) {
        const auto cents = TValueText::Cents(QString::fromUtf8(c.Text));
        EXPECT_EQ(cents.has_value(), c.Ok) << c.Text;
        // The value is read only when there is one; a wrong refusal or acceptance has already been
        // reported by the line before.
        if (cents && c.Ok) {
            EXPECT_EQ(*cents, c.Cents) << c.Text;
        }
    }
    // A money edit's shown text: plain, or grouped by three exactly.
    const struct { const char *Text; bool Ok; qint64 Cents; } shown[] = {
        {"1,234,567.50", true, 123456750}, {"-1,234.5", true, -123450}, {"999", true, 99900}, {"-0.05", true, -5},
        {"1,23.5", false, 0}, {"12,5", false, 0}, {"1,2345", false, 0}, {",123", false, 0}, {"1,,234", false, 0},
        {"1 234", false, 0}, {"1,234.", false, 0}, {"1,234\n", false, 0},
    };
    // Commas may be absent, but once one is used each later group needs exactly three digits, so
    // "1,23.5" and "1,2345" both fail.
    for (const auto &c : shown) {
        const auto cents = TValueText::ShownCents(QString::fromUtf8(c.Text));
        EXPECT_EQ(cents.has_value(), c.Ok) << c.Text;
        if (cents && c.Ok) {
            EXPECT_EQ(*cents, c.Cents) << c.Text;
        }
    }
    // The whole part of -5 cents is 0, which carries no sign, so the minus must be written
    // separately.
    EXPECT_EQ(TValueText::CentsText(-5), QStringLiteral("-0.05"));
    EXPECT_EQ(TValueText::CentsText(123456750), QStringLiteral("1234567.50"));
    // The smallest qint64 has no positive counterpart, so negating it before formatting would
    // overflow.
    EXPECT_EQ(TValueText::CentsText(std::numeric_limits<qint64>::min()), QStringLiteral("-92233720368547758.08"));
}

TEST(ValueText, DatesReadOnlyInTheirOwnForm)
{
    // 2024 is a leap year; the same day in 2023 is among the refused texts below.
    EXPECT_EQ(TValueText::IsoDate(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_EQ(TValueText::CompactDate(QStringLiteral("18991230")), QDate(1899, 12, 30));
    EXPECT_EQ(TValueText::IsoDate(QStringLiteral("0999-12-31")), QDate(999, 12, 31));
    // The trailing newline matters because a pattern ending in $ would let it through, and the
    // full-width and Arabic digits because a Unicode digit test accepts them.
    for (const char *bad : {"2023-02-29", "2024-2-29", "20240229", "2024-02-29T00:00:00", " 2024-02-29", "", "2024-02-29\n",
                            "0000-01-01", "2024-00-10", "2024-13-01", "2024-01-00", "2024/01/10", "+024-01-10", "２０２４-02-29",
                            "٢٠٢٤-٠٢-٢٩"})
        EXPECT_FALSE(TValueText::IsoDate(QString::fromUtf8(bad))) << bad;
    for (const char *bad : {"2024-02-29", "2024022", "20241301", "2024022x", "20240229\n", "202402290", "٢٠٢٤٠٢٢٩"})
        EXPECT_FALSE(TValueText::CompactDate(QString::fromUtf8(bad))) << bad;
}

TEST(ValueText, AccountSetLists)
{
    // Blanks after a comma are allowed, and a repeated id is kept once, at its first place.
    EXPECT_EQ(TValueText::AccountSets(QStringLiteral("3, 7,3")), (QVector<int>{3, 7}));
    // A lone -1 reads as an empty list, which is a result and differs from a refusal. Mixed with
    // other ids, as in "3,-1", it is refused.
    EXPECT_EQ(TValueText::AccountSets(QStringLiteral("-1")), QVector<int>());
    for (const char *bad : {"", "3,", "3;7", "1 or 1=1", "-2", "3,-1"})
        EXPECT_FALSE(TValueText::AccountSets(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(TValueText::PositiveId(QStringLiteral("12")), 12);
    EXPECT_EQ(TValueText::PositiveId(QStringLiteral("000000000000000012")), 12);
    // Eighteen digits, leading zeros included, are the longest text accepted here; the
    // nineteen-digit one below is refused although it would fit 64 bits.
    EXPECT_EQ(TValueText::PositiveId(QStringLiteral("999999999999999999")), 999999999999999999);
    for (const char *bad : {"0", "12\n", " 12", "1e3", "-12", "+12", "", "000", "1234567890123456789", "١٢", "１２"})
        EXPECT_FALSE(TValueText::PositiveId(QString::fromUtf8(bad))) << bad;
}

TEST(SqlFragment, ConditionsReadIntoValues)
{
    // The doubled quote in 'O''K' stands for one quote, and the other characters come through
    // unchanged.
    const auto in = TSqlFragment::InOrNull(QStringLiteral("Jydsf"), QStringLiteral(" and vc_jydsf in ('A1','O''K', '<&>') "), QStringLiteral("vc_jydsf"));
    EXPECT_TRUE(in.Present);
    EXPECT_FALSE(in.IsNull);
    EXPECT_EQ(in.Values, (QStringList{QStringLiteral("A1"), QStringLiteral("O'K"), QStringLiteral("<&>")}));
    const auto null = TSqlFragment::InOrNull(QStringLiteral("Qqlx"), QStringLiteral(" and vc_qqlx is null"), QStringLiteral("vc_qqlx"));
    EXPECT_TRUE(null.Present && null.IsNull);
    // Blank text means no condition: it neither throws nor sets Present.
    EXPECT_FALSE(TSqlFragment::InOrNull(QStringLiteral("Qqlx"), QStringLiteral("  "), QStringLiteral("vc_qqlx")).Present);
    const auto equals = TSqlFragment::Equals(QStringLiteral("HYBH"), QStringLiteral(" and t.vc_hybh = 'O''K'"), QStringLiteral("t.vc_hybh"));
    EXPECT_EQ(equals.Values, QStringList{QStringLiteral("O'K")});
    EXPECT_EQ(TSqlFragment::Literal(QStringLiteral("v"), QStringLiteral("'it''s'")), QStringLiteral("it's"));
    EXPECT_EQ(TSqlFragment::Literal(QStringLiteral("v"), QStringLiteral("''")), QString());
}

TEST(SqlFragment, AnythingBeyondTheGrammarIsRefused)
{
    // Each text strays from the accepted form in one place, such as a tail after the closing
    // bracket, an empty list, an unquoted value or another column.
    const char *const inOrNull[] = {
        " and vc_jydsf in ('A1') or 1=1 ", " and vc_jydsf in ('A1'); drop table counterparty", " and vc_jydsf in ('A1' ",
        " and vc_jydsf in () ", " and vc_jydsf in (A1) ", " or vc_jydsf is null ", " and vc_jydsfx is null ", " and vc_jydsf is not null ",
        " and vc_qqlx in ('1') ", " and vc_jydsf in ('A1'--') ", " and vc_jydsf in ('A1') -- ",
    };
    for (const char *text : inOrNull)
        EXPECT_THROW(TSqlFragment::InOrNull(QStringLiteral("Jydsf"), QString::fromLatin1(text), QStringLiteral("vc_jydsf")), EServiceError) << text;
    // In 'X'' the last two quotes read as one escaped quote, so the literal never closes. The
    // final text lacks the "t." that the given column has.
    for (const char *text : {" and t.vc_hybh = 'X' or 1=1", " and t.vc_hybh = 'X''", " and t.vc_hybh like 'X%'", " and vc_hybh = 'X'"})
        EXPECT_THROW(TSqlFragment::Equals(QStringLiteral("HYBH"), QString::fromLatin1(text), QStringLiteral("t.vc_hybh")), EServiceError) << text;
    for (const char *text : {"' or 1=1 --", "'a' || 'b'", "a", "'a'b'", "'unterminated"})
        EXPECT_THROW(TSqlFragment::Literal(QStringLiteral("v"), QString::fromLatin1(text)), EServiceError) << text;
}

TEST(PasswordHasher, DerivesTheStandardKeyAndSaltsEachHash)
{
    // PBKDF2-HMAC-SHA256, password "passwd", salt "salt", one iteration (RFC 7914).
    const QString known = QStringLiteral("pbkdf2-sha256$1$%1$%2")
                              .arg(QString::fromLatin1(QByteArray("salt").toBase64()),
                                   QString::fromLatin1(QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc").toBase64()));
    // The expected key comes from a published vector, so this fails even if Hash and Verify were
    // wrong in the same way.
    EXPECT_TRUE(TPasswordHasher::Verify(QStringLiteral("passwd"), known));
    EXPECT_FALSE(TPasswordHasher::Verify(QStringLiteral("passwD"), known));

    // A hash can still verify and yet be due for renewal.
    EXPECT_TRUE(TPasswordHasher::NeedsRehash(known));

    const QString a = TPasswordHasher::Hash(QStringLiteral("秘密 pass"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$"))) << a.toStdString();
    EXPECT_FALSE(TPasswordHasher::NeedsRehash(a));
    // Same algorithm as the current form, but with less memory and fewer passes, so the parameters
    // are compared as well as the name.
    EXPECT_TRUE(TPasswordHasher::NeedsRehash(QStringLiteral("$argon2id$v=19$m=4096,t=1,p=1$c2FsdHNhbHQ$aGFzaA")));
    // The same password gives two different texts because each hash gets its own salt; Verify must
    // therefore take the salt from the stored text.
    EXPECT_NE(a, TPasswordHasher::Hash(QStringLiteral("秘密 pass")));
    EXPECT_FALSE(a.contains(QStringLiteral("秘密")));
    EXPECT_TRUE(TPasswordHasher::Verify(QStringLiteral("秘密 pass"), a));
    EXPECT_FALSE(TPasswordHasher::Verify(QStringLiteral("秘密 pas"), a));
    // A stored text in no known format is a failed verification, not an exception.
    EXPECT_FALSE(TPasswordHasher::Verify(QStringLiteral("x"), QStringLiteral("x")));
}

} // namespace
