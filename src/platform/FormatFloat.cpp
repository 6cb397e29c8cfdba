/*
 * Turns a number into text under a format string, for doubles and for exact decimal text. Both
 * entry points split the absolute value into strings of integer and fraction digits and hand them
 * with the sign to formatMagnitude, so rounding works on decimal digits and not on binary
 * fractions. There the format section is chosen and parsed, the digits are rounded, and only then
 * are leading zeros, grouping and sign settled, since rounding can add a digit or leave nothing
 * but zeros.
 */
#include "FormatFloat.h"

#include "DecimalText.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

// One parsed format section. "#,##0.0#" gives minInt 1, minDec 1, maxDec 2 and thousands on.
struct Section
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
};

bool isNumberChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

// Text before the first format character becomes the prefix and text after the last one the
// suffix. A section with no format character is all prefix.
Section parseSection(QStringView text)
{
    Section s;
    qsizetype first = 0;
    while (first < text.size() && !isNumberChar(text[first]))
        ++first;
    qsizetype last = text.size();
    while (last > first && !isNumberChar(text[last - 1]))
        --last;
    s.prefix = text.left(first).toString();
    s.suffix = text.mid(last).toString();
    bool afterPoint = false;
    for (qsizetype i = first; i < last; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            afterPoint = true;
        } else if (!afterPoint) {
            s.thousands = s.thousands || c == u',';
            s.minInt += c == u'0' ? 1 : 0;
        } else if (c == u'0' || c == u'#') {
            // A '0' makes every decimal place up to its own required, so "0.#0" has minDec 2
            // although its first place is '#'.
            ++s.maxDec;
            if (c == u'0')
                s.minDec = s.maxDec;
        }
    }
    return s;
}

// Adds one unit in the last place of intDigits + fracDigits.
void incrementDigits(std::string &intDigits, std::string &fracDigits)
{
    for (auto it = fracDigits.rbegin(); it != fracDigits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    for (auto it = intDigits.rbegin(); it != intDigits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // The carry ran through every digit: "9" and "99" become "10" and "00".
    intDigits.insert(intDigits.begin(), '1');
}

QString groupThousands(const std::string &digits)
{
    QString out;
    out.reserve(int(digits.size() + digits.size() / 3));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the count of digits still to come is a multiple of three:
        // "1234567" gets one before '2' and one before '5'.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += QLatin1Char(digits[i]);
    }
    return out;
}

// Rounds half away from zero to the section's decimals, then drops the optional zeros.
void roundDigits(const Section &s, std::string &intDigits, std::string &fracDigits)
{
    if (int(fracDigits.size()) > s.maxDec) {
        // The first dropped digit alone decides. With two decimals 0.995 cuts to "99", and the
        // carry makes it 1.00.
        const bool roundUp = fracDigits[s.maxDec] >= '5';
        fracDigits.resize(s.maxDec);
        if (roundUp)
            incrementDigits(intDigits, fracDigits);
    }
    while (int(fracDigits.size()) > s.minDec && fracDigits.back() == '0')
        fracDigits.pop_back();
    fracDigits.resize(std::max<std::size_t>(fracDigits.size(), s.minDec), '0');
}

bool allZero(const std::string &intDigits, const std::string &fracDigits)
{
    return intDigits.find_first_not_of('0') == std::string::npos
        && fracDigits.find_first_not_of('0') == std::string::npos;
}

QString formatDigits(const Section &s, std::string intDigits, const std::string &fracDigits)
{
    // Leading zeros go first and come back only as far as minInt asks, so 0.5 under "#.##" is
    // ".5". Padding precedes grouping: 5 under "0,000" becomes "0,005".
    const auto firstSignificant = intDigits.find_first_not_of('0');
    intDigits.erase(0, firstSignificant == std::string::npos ? intDigits.size() : firstSignificant);
    if (int(intDigits.size()) < s.minInt)
        intDigits.insert(0, s.minInt - intDigits.size(), '0');

    QString out = s.prefix;
    out += s.thousands ? groupThousands(intDigits) : QString::fromLatin1(intDigits);
    if (!fracDigits.empty()) {
        out += u'.';
        out += QString::fromLatin1(fracDigits);
    }
    out += s.suffix;
    return out;
}

// The sign picks the section; a negative value that rounds to zero is shown as zero, so
// -0.004 with "#,##0.00" gives "0.00", never a negative nothing.
QString formatMagnitude(const QString &format, bool negative, std::string intDigits, std::string fracDigits)
{
    const QList<QStringView> sections = QStringView(format).split(u';');
    // An empty second section, as in "0.00;", counts as none; the first section then serves with a
    // minus sign.
    const bool ownNegativeSection = negative && sections.size() > 1 && !sections[1].isEmpty();
    const Section s = parseSection(ownNegativeSection ? sections[1] : sections[0]);
    roundDigits(s, intDigits, fracDigits);
    // Tested after rounding, because only then is it known whether a digit survives. The second
    // call passes false for the sign, so it cannot recurse again.
    if (negative && allZero(intDigits, fracDigits))
        return formatMagnitude(format, false, std::move(intDigits), std::move(fracDigits));
    QString out = formatDigits(s, std::move(intDigits), fracDigits);
    // The minus goes before the prefix: -5 under "$0" is "-$5".
    if (negative && !ownNegativeSection)
        out.prepend(u'-');
    return out;
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (format.isEmpty())
        return QString::number(value, 'g', 15);

    // Shortest round-trip text: the decimal the user typed, not its binary neighbour.
    char buffer[512];
    // Fixed notation of the largest double has 309 digits and of the smallest ones under 350
    // characters, so the buffer holds them all.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    const auto point = text.find('.');
    std::string intDigits = text.substr(0, point);
    std::string fracDigits = point == std::string::npos ? std::string() : text.substr(point + 1);
    return formatMagnitude(format, value < 0, std::move(intDigits), std::move(fracDigits));
}

QString FormatDecimal(const QString &format, QStringView decimal)
{
    QStringView rest = decimal.trimmed();
    // The caller gets its text back with the surrounding blanks, not the trimmed view.
    if (format.isEmpty() || !IsDecimalText(rest))
        return decimal.toString();
    const bool minus = rest.startsWith(u'-');
    if (minus || rest.startsWith(u'+'))
        rest = rest.mid(1);
    const qsizetype point = rest.indexOf(u'.');
    const QStringView intPart = point < 0 ? rest : rest.left(point);
    const QStringView fracPart = point < 0 ? QStringView() : rest.mid(point + 1);
    return formatMagnitude(format, minus, intPart.toLatin1().toStdString(),
                           fracPart.toLatin1().toStdString());
}
