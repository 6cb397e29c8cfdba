#include "DecimalText.h"

#include <algorithm>
#include <charconv>

namespace {

// n may be at most 18, as 10^19 no longer fits 64 bits; zero or less gives 1.
std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

__int128 scaledTo(const TBcd &value, int scale)
{
    __int128 v = value.Unscaled;
    for (int k = value.Scale; k < scale; ++k)
        v *= 10;
    return v;
}

[[maybe_unused]] const bool conversionsRegistered = [] {
    QMetaType::registerConverter<TBcd, double>(&TBcd::ToDouble);
    QMetaType::registerConverter<TBcd, QString>(&TBcd::ToString);
    QMetaType::registerConverter<TBcd, qlonglong>([](const TBcd &v) { return qlonglong(v.ToInt64()); });
    QMetaType::registerConverter<TBcd, int>([](const TBcd &v) { return int(v.ToInt64()); });
    return true;
}();

} // namespace

bool IsDecimalText(QStringView text)
{
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        text = text.mid(1);
    bool point = false;
    bool digit = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    // Rejects empty text, a lone sign and a lone point.
    return digit;
}

QString TBcd::ToString() const
{
    if (Scale <= 0)
        return QString::number(Unscaled);
    // Negated as unsigned, so even the smallest 64-bit value has its magnitude. Unscaled -1 at
    // scale 6 splits into 0 and 1, padded to "-0.000001".
    const std::uint64_t mag = Unscaled < 0 ? 0 - static_cast<std::uint64_t>(Unscaled) : static_cast<std::uint64_t>(Unscaled);
    const auto p = static_cast<std::uint64_t>(pow10(Scale));
    return (Unscaled < 0 ? QStringLiteral("-") : QString()) + QString::number(mag / p) + u'.'
        + QStringLiteral("%1").arg(mag % p, Scale, 10, QLatin1Char('0'));
}

double TBcd::ToDouble() const
{
    // Both operands exact in a double: one correctly rounded division.
    constexpr std::int64_t kExactInDouble = std::int64_t(1) << 53;
    if (Unscaled > -kExactInDouble && Unscaled < kExactInDouble)
        return double(Unscaled) / double(pow10(Scale));
    const QByteArray text = ToString().toLatin1();
    double v = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v;
}

std::int64_t TBcd::ToInt64() const
{
    if (Scale <= 0)
        return Unscaled;
    const std::int64_t p = pow10(Scale);
    const std::int64_t whole = Unscaled / p;
    const std::int64_t rest = Unscaled % p;
    // -250 at scale 2 gives whole -2 and rest -50; 2 * 50 >= 100, so the result is -3.
    if (2 * (rest < 0 ? -rest : rest) >= p)
        return whole + (Unscaled < 0 ? -1 : 1);
    return whole;
}

int TBcd::Compare(const TBcd &a, const TBcd &b)
{
    const int scale = std::max(a.Scale, b.Scale);
    // 1.50 and 1.5 both become 150 at scale 2.
    const __int128 x = scaledTo(a, scale), y = scaledTo(b, scale);
    return x < y ? -1 : (y < x ? 1 : 0);
}
