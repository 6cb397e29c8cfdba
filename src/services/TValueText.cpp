/*
 * Converts between text and dates, money in whole cents, record ids and account set lists. Each
 * reader checks the shape and length of the text before it does arithmetic, and answers nullopt
 * for whatever does not fit. The two date readers share one positional parser, and the grouped
 * money reader ends in the plain one. No state is kept between calls except the compiled patterns.
 */
#include "TValueText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

bool AsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, whose codes minus '0' are not
    // their values.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number of the ASCII digits at [from, from + count), or -1 when one is not a digit.
int Digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!AsciiDigit(text[i]))
            return -1;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return value;
}

// yyyy, MM and dd at their places, read by hand: QDate::fromString with a format costs more
// than all the rest of a small call's parameters. separator: the character between them, or
// none.
std::optional<QDate> ExactDate(QStringView text, std::optional<QChar> separator)
{
    const qsizetype step = separator ? 1 : 0;
    // The exact length, 10 with separators or 8 without, is tested first, so every index below is
    // in range.
    if (text.size() != 8 + 2 * step || (separator && (text[4] != *separator || text[7] != *separator)))
        return std::nullopt;
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 4 + step, 2);
    const int day = Digits(text, 6 + 2 * step, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QDate> TValueText::IsoDate(const QString &text)
{
    return ExactDate(text, QLatin1Char('-'));
}

std::optional<QDate> TValueText::CompactDate(const QString &text)
{
    return ExactDate(text, std::nullopt);
}

std::optional<qint64> TValueText::Cents(const QString &text)
{
    // \z matches only at the very end, while $ would let a trailing newline through.
    static const QRegularExpression pattern(QStringLiteral("^(-)?([0-9]+)(?:\\.([0-9]+))?\\z"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > 2)
        return std::nullopt;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // A lone zero before the point does not count as a digit. With at most 15 digits, whole times
    // 100 stays far inside qint64.
    const QString digits = (whole == QLatin1String("0") ? QString() : whole) + fraction;
    if (digits.size() > 15)
        return std::nullopt;
    // "-1234.5" gives 123400 + 50, then -123450: the padding turns "5" into "50".
    const qint64 cents = whole.toLongLong() * 100 + fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    return match.captured(1).isEmpty() ? cents : -cents;
}

std::optional<qint64> TValueText::ShownCents(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(?:,[0-9]{3})+(?:\\.[0-9]+)?\\z"));
    // Misplaced commas such as "12,34" also go this way, and Cents refuses them.
    if (!grouped.match(text).hasMatch())
        return Cents(text);
    return Cents(QString(text).remove(QLatin1Char(',')));
}

QString TValueText::CentsText(qint64 cents)
{
    const bool negative = cents < 0;
    // Negating the smallest qint64 would overflow, so one is added before the negation and again
    // after it: -5 gives 4 + 1.
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> TValueText::PositiveId(const QString &text)
{
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 18 || !std::all_of(text.cbegin(), text.cend(), AsciiDigit))
        return std::nullopt;
    const qint64 id = text.toLongLong();
    if (id <= 0)
        return std::nullopt;
    return id;
}

std::optional<QVector<int>> TValueText::AccountSets(const QString &text)
{
    if (text.trimmed() == QLatin1String("-1"))
        return QVector<int>();
    // Long lists come in: one pass, no pattern per number, a set for the repeats.
    QVector<int> sets;
    QSet<int> seen;
    for (QStringView part : QStringView(text).split(QLatin1Char(','))) {
        const QStringView number = part.trimmed();
        // An empty text, "3,,7" and a trailing comma all fail here; nine digits keep value within
        // int.
        if (number.isEmpty() || number.size() > 9)
            return std::nullopt;
        int value = 0;
        for (QChar c : number) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        // The first appearance sets the order: "7,3,07" gives 7, 3.
        if (!seen.contains(value)) {
            seen.insert(value);
            sets.append(value);
        }
    }
    return sets;
}
