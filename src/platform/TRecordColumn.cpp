/*
 * Stores one field's values for many rows in plain arrays: 64-bit integers, doubles, or text bytes
 * with an offset and a length per row, plus a bitmap of nulls. The integers also carry scaled
 * decimals, dates as days since 1970, times and date-times as milliseconds, and booleans.
 * AppendNull makes a row, then SetText or SetValue fills it through the parsers here; Value and
 * Text turn the stored form back. For searching, KeyFromText parses a text once into a key that
 * CompareToKey holds against rows. AppendColumn joins a second column onto the end of this one.
 */
#include "TRecordColumn.h"

#include "DecimalText.h"
#include "TextCollation.h"
#include "Utf8Text.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
// Any number of 18 digits fits in a signed 64-bit integer; one of 19 digits may not.
constexpr int kMaxScale = 18;

// The result is a view into s and lives no longer than the text behind it.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through untouched.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// A decimal text "-12.345e2" scaled by 10^scale: the whole part and what was cut off.
struct Decimal
{
    // Held apart from Whole because -0.5 at scale 0 has Whole 0 and yet must round, or floor, to
    // -1.
    bool Negative = false;
    __int128 Whole = 0; // magnitude, saturated just above the int64 range
    bool Cut = false;   // non-zero digits were cut off
    bool RoundUp = false; // the first cut digit is 5 or more
};

// The form nearly every value takes: sign, at most 18 digits, no more decimals than the scale, no
// blanks or exponent. Exact without the general path's copy of the digits; false leaves the rest
// to that path.
bool parsePlainDecimal(std::string_view s, int scale, Decimal &d)
{
    std::size_t i = 0;
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        d.Negative = s[i++] == '-';
    std::int64_t value = 0;
    int digits = 0;
    int decimals = -1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 18)
                return false;
            value = value * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // Missing decimals are made up with zeros: "12.5" at scale 4 gives value 125 with one decimal,
    // so shift is 3 and Whole becomes 125000. A negative shift would mean cutting digits, and more
    // than 18 digits in all could overflow 64 bits; both are left to the general path.
    const int shift = scale - std::max(decimals, 0);
    if (digits == 0 || shift < 0 || digits + shift > 18)
        return false;
    for (int k = 0; k < shift; ++k)
        value *= 10;
    d.Whole = value;
    return true;
}

std::optional<Decimal> parseDecimal(std::string_view s, int scale)
{
    // A failed try may leave its sign set in plain, so the general path starts with a fresh
    // Decimal.
    if (Decimal plain; parsePlainDecimal(s, scale, plain))
        return plain;
    s = trimmed(s);
    Decimal d;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        d.Negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::string digits;
    int pointAt = -1;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            // Only 400 digits are kept. Beyond that a whole digit makes the text unreadable, while
            // a decimal matters only if it is not zero.
            if (digits.size() < 400)
                digits.push_back(c);
            else if (pointAt < 0)
                return std::nullopt;
            else if (c != '0')
                d.Cut = true;
        } else if (c == '.' && pointAt < 0) {
            // The point itself is not stored; this is the number of digits before it.
            pointAt = static_cast<int>(digits.size());
        } else {
            break;
        }
    }
    if (digits.empty())
        return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // from_chars takes no leading plus, so the one in "1e+5" is stepped over by hand. The
        // exponent must use up the rest of the text, and its limit of 400 bounds the digit loop
        // below.
        const auto res = std::from_chars(s.data() + i + 1 + (s.size() > i + 1 && s[i + 1] == '+'),
                                         s.data() + s.size(), exponent);
        if (res.ec != std::errc() || res.ptr != s.data() + s.size() || std::abs(exponent) > 400)
            return std::nullopt;
        i = s.size();
    }
    if (i != s.size())
        return std::nullopt;
    // Counts the digits that belong to the scaled whole part. "-12.345e2" at scale 1 has digits
    // 12345 and the point at 2, so 2 + 2 + 1 = 5 and Whole is 12345. At scale 0 the count is 4:
    // Whole is 1234, and the last 5 sets Cut and RoundUp.
    const int wholeDigits = (pointAt < 0 ? static_cast<int>(digits.size()) : pointAt) + exponent + scale;
    // Two above the maximum, so a capped value is out of range under either sign, while the
    // magnitude of the int64 minimum, one above the maximum, is still told apart. Capping at every
    // step also keeps the 128-bit product from overflowing.
    constexpr __int128 kCap = static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + 2;
    for (int k = 0; k < wholeDigits; ++k) {
        const int digit = k < static_cast<int>(digits.size()) ? digits[k] - '0' : 0;
        d.Whole = std::min<__int128>(d.Whole * 10 + digit, kCap);
    }
    // wholeDigits can be negative: "5e-2" at scale 0 gives 1 - 2 = -1. Whole is then 0 and all
    // digits are cut, but the first digit after the point is an implied 0, so RoundUp stays false.
    for (int k = std::max(wholeDigits, 0); k < static_cast<int>(digits.size()); ++k) {
        if (digits[k] != '0')
            d.Cut = true;
        if (k == std::max(wholeDigits, 0) && wholeDigits >= 0)
            d.RoundUp = digits[k] >= '5';
    }
    return d;
}

// Negating in 128 bits lets the int64 minimum through: 9223372036854775808 fits with a minus sign
// and is refused without one.
std::optional<std::int64_t> fitInt64(bool negative, __int128 magnitude)
{
    const __int128 v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<std::int64_t>::min() || v > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

// A date and/or a time of day out of ISO-like text: "2024-01-31", "2024/01/31", "20240131",
// each optionally followed by 'T' or ' ' and "hh:mm[:ss[.zzz]]"; or the time alone.
struct Temporal
{
    // Empty when the text holds a time alone; callers that need a date test this.
    std::optional<std::int64_t> Days;
    std::int64_t MsOfDay = 0;
    // Tells a midnight that was written out from a time that was not given, as MsOfDay is 0 for
    // both.
    bool HasTime = false;
};

// Reads exactly the given number of digits. pos moves only on success, but out may already be
// overwritten on failure.
bool readNumber(std::string_view s, std::size_t &pos, int digits, int &out)
{
    if (pos + digits > s.size())
        return false;
    out = 0;
    for (int k = 0; k < digits; ++k) {
        const char c = s[pos + k];
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + (c - '0');
    }
    pos += digits;
    return true;
}

// On failure pos may stand anywhere within the time, so callers must give up the whole text.
bool readTime(std::string_view s, std::size_t &pos, std::int64_t &ms)
{
    int h = 0, m = 0, sec = 0, milli = 0;
    if (!readNumber(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':' || !readNumber(s, pos, 2, m))
        return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!readNumber(s, pos, 2, sec))
            return false;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            int scaleDigits = 0;
            // Digits after the third are read but dropped, and a short fraction is filled up
            // below: ".5" is 500 ms, ".1239" is 123 ms.
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                if (scaleDigits < 3)
                    milli = milli * 10 + (s[pos] - '0'), ++scaleDigits;
                ++pos;
            }
            if (scaleDigits == 0)
                return false;
            while (scaleDigits++ < 3)
                milli *= 10;
        }
    }
    // Two digits allow up to 99, so the ranges are tested here; "24:00" and a 60th second are
    // refused.
    if (h > 23 || m > 59 || sec > 59)
        return false;
    ms = ((h * 60 + m) * 60 + sec) * 1000LL + milli;
    return true;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar that QDate keeps (no year 0),
// counted without a call per value into the calendar.
std::optional<std::int64_t> daysOfDate(int y, int m, int d)
{
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y <= 0 || m < 1 || m > 12 || d < 1)
        return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kMonthDays[m - 1] + (m == 2 && leap))
        return std::nullopt;
    // Years from March, so the leap day ends a year (the usual civil-to-days count).
    const int year = y - (m <= 2);
    // y is at least 1, so year is never negative and plain division rounds down as needed.
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before each month: 0, 31, 61, 92
    // and so on.
    const int dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 moves day 0 to 1970-01-01. For that date year is
    // 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080, and 4 * 146097 + 135080 -
    // 719468 is 0.
    return std::int64_t(era) * 146097 + dayOfEra - 719468;
}

std::optional<Temporal> parseTemporal(std::string_view s)
{
    s = trimmed(s);
    Temporal t;
    std::size_t pos = 0;
    // A colon in third place can only mean a time alone, since a date has a digit of its year
    // there.
    if (s.size() >= 5 && s[2] == ':') {
        if (!readTime(s, pos, t.MsOfDay) || pos != s.size())
            return std::nullopt;
        t.HasTime = true;
        return t;
    }
    int y = 0, mo = 0, d = 0;
    if (!readNumber(s, pos, 4, y))
        return std::nullopt;
    // With separators, month and day may have a single digit ("2024-1-5") and both separators must
    // be the same. Without them each takes exactly two digits.
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '/')) {
        const char sep = s[pos++];
        std::size_t start = pos;
        while (pos < s.size() && pos - start < 2 && s[pos] >= '0' && s[pos] <= '9')
            mo = mo * 10 + (s[pos++] - '0');
        if (pos == start || pos >= s.size() || s[pos++] != sep)
            return std::nullopt;
        start = pos;
        while (pos < s.size() && pos - start < 2 && s[pos] >= '0' && s[pos] <= '9')
            d = d * 10 + (s[pos++] - '0');
        if (pos == start)
            return std::nullopt;
    } else if (!readNumber(s, pos, 2, mo) || !readNumber(s, pos, 2, d)) {
        return std::nullopt;
    }
    t.Days = daysOfDate(y, mo, d);
    if (!t.Days)
        return std::nullopt;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ')
            return std::nullopt;
        ++pos;
        if (!readTime(s, pos, t.MsOfDay))
            return std::nullopt;
        t.HasTime = true;
        // A closing Z is accepted but shifts nothing; the time is kept as written.
        if (pos < s.size() && s[pos] == 'Z')
            ++pos;
        if (pos != s.size())
            return std::nullopt;
    }
    return t;
}

std::optional<bool> parseBoolean(std::string_view s)
{
    s = trimmed(s);
    // Both 1 and -1 count as true; other numbers, and an empty text, are no boolean.
    if (equalsNoCase(s, "true") || s == "1" || s == "-1")
        return true;
    if (equalsNoCase(s, "false") || s == "0")
        return false;
    return std::nullopt;
}

std::optional<double> parseFloat(std::string_view s)
{
    s = trimmed(s);
    // from_chars refuses a leading plus.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end is compared to refuse
    // "12abc". It also reads "inf" and "nan", which the finite test keeps out.
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString floatText(double v)
{
    char buf[64];
    // Without a format to_chars writes the shortest text that reads back as the same double,
    // whatever the locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

QDate dateOfDays(std::int64_t days)
{
    return QDate::fromJulianDay(days + kEpochJulianDay);
}

QTime timeOfMs(std::int64_t msOfDay)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay));
}

QDateTime dateTimeOfMs(std::int64_t ms)
{
    // Rounds down for negative values too, so the time of day is never negative: -1 ms gives day
    // -1 and 86399999 ms, which is 1969-12-31 23:59:59.999.
    const std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    return QDateTime(dateOfDays(days), timeOfMs(ms - days * kMsPerDay));
}

// The text form SetText reads, for a value of any QVariant type.
QByteArray variantText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(value.toDouble()).toLatin1();
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        // Milliseconds are spelled out so that readTime gets them back; a form ending in seconds
        // would lose them.
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return (dt.date().toString(Qt::ISODate) + u'T' + dt.time().toString(QStringLiteral("HH:mm:ss.zzz")))
            .toLatin1();
    }
    default:
        return value.toString().toUtf8();
    }
}

// Types not named here leave lo and hi as the caller set them.
void wholeRange(TFieldType type, std::int64_t &lo, std::int64_t &hi)
{
    if (type == TFieldType::ftSmallint)
        lo = -32768, hi = 32767;
    else if (type == TFieldType::ftWord)
        lo = 0, hi = 65535;
    else if (type == TFieldType::ftInteger || type == TFieldType::ftAutoInc)
        lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
}

bool isBcd(TFieldType t)
{
    return t == TFieldType::ftBCD || t == TFieldType::ftFMTBcd || t == TFieldType::ftCurrency;
}

bool isTextType(TFieldType t)
{
    // A field of unknown type is kept as text, the one storage that takes a value without
    // converting it.
    return t == TFieldType::ftString || t == TFieldType::ftWideString || t == TFieldType::ftUnknown;
}

template <typename T>
int threeWay(T a, T b)
{
    // A NaN would compare equal to everything here; parseFloat lets none into a column or a key.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

TRecordColumn::TRecordColumn(const TFieldDef &def) : def_(def)
{
    if (def.DataType == TFieldType::ftFloat)
        storage_ = Storage::Float;
    else if (isTextType(def.DataType))
        storage_ = Storage::Text;
    else
        storage_ = Storage::Integer;
    // Currency has four decimals whatever NumericScale says. An exact decimal is stored times
    // 10^scale_, so 1.25 at scale 4 is 12500.
    if (def.DataType == TFieldType::ftCurrency)
        scale_ = 4;
    else if (isBcd(def.DataType))
        scale_ = std::clamp(def.NumericScale, 0, kMaxScale);
    // Opens the short path of intFromText, which knows no decimals.
    whole_ = scale_ == 0 && IsWholeNumberFieldType(def.DataType);
    wholeRange(def.DataType, low_, high_);
}

namespace {

// Large columns are filled right after they are reserved: huge pages fault them in 512 times
// less often.
template <typename T>
void adviseHugePages(const std::vector<T> &buffer)
{
#ifdef __linux__
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t end = begin + buffer.capacity() * sizeof(T);
    // Rounded inward to whole 2 MiB blocks, so memory outside the buffer is not touched: a buffer
    // from 3 to 9 MiB is advised from 4 to 8. A smaller one may hold no whole block and is
    // skipped.
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = end & ~(kHuge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace

// Reserves room only; rows_ and the values stay as they are. With 100 rows holding 1000 text
// bytes, Reserve(300) makes room for 1000 + 10 * 200 * 1.25 = 3500 bytes. An empty text column has
// no average to go by, so its bytes are not reserved.
void TRecordColumn::Reserve(std::size_t rows)
{
    // Texts take about as many bytes a row as those already in; a quarter more spares a copy.
    if (storage_ == Storage::Text && rows_ > 0 && rows > rows_)
        bytes_.reserve(bytes_.size() + std::size_t(double(bytes_.size()) / double(rows_) * double(rows - rows_) * 1.25));
    nulls_.reserve((rows + 63) / 64);
    switch (storage_) {
    case Storage::Integer:
        ints_.reserve(rows);
        // Must follow the reserve, which may move the buffer and sets the capacity that is
        // advised.
        adviseHugePages(ints_);
        break;
    case Storage::Float:
        floats_.reserve(rows);
        adviseHugePages(floats_);
        break;
    case Storage::Text:
        offsets_.reserve(rows);
        lengths_.reserve(rows);
        adviseHugePages(offsets_);
        adviseHugePages(lengths_);
        adviseHugePages(bytes_);
        break;
    }
}

// The only way to add a single row: SetText and SetValue write to a row that must already exist.
// The value array gets a placeholder, so its length always matches rows_.
void TRecordColumn::AppendNull()
{
    // Every 64th row opens a new word of the bitmap; row 64 starts word 1.
    if ((rows_ & 63) == 0)
        nulls_.push_back(0);
    nulls_.back() |= std::uint64_t(1) << (rows_ & 63);
    switch (storage_) {
    case Storage::Integer:
        ints_.push_back(0);
        break;
    case Storage::Float:
        floats_.push_back(0);
        break;
    case Storage::Text:
        offsets_.push_back(0);
        lengths_.push_back(0);
        break;
    }
    ++rows_;
}

// Both columns must have the same storage, as only the arrays of this column's storage are copied.
void TRecordColumn::AppendColumn(TRecordColumn &&tail)
{
    // The tail's null bits shifted into place; bits past a column's last row are always 0.
    const unsigned shift = unsigned(rows_ & 63);
    // A case of its own because the other branch would shift a 64-bit word by 64, which C++ leaves
    // undefined.
    if (shift == 0) {
        nulls_.insert(nulls_.end(), tail.nulls_.begin(), tail.nulls_.end());
    } else {
        // Each word is split over two: with 70 rows here shift is 6, so its low 58 bits fill up
        // the last word and its high 6 bits start the next one.
        for (const std::uint64_t word : tail.nulls_) {
            nulls_.back() |= word << shift;
            nulls_.push_back(word >> (64 - shift));
        }
        // The last push may be one word too many: 70 + 50 rows need 2 words, not 3. AppendNull
        // relies on the last word being the one in use.
        nulls_.resize((rows_ + tail.rows_ + 63) / 64);
    }
    switch (storage_) {
    case Storage::Integer:
        ints_.insert(ints_.end(), tail.ints_.begin(), tail.ints_.end());
        break;
    case Storage::Float:
        floats_.insert(floats_.end(), tail.floats_.begin(), tail.floats_.end());
        break;
    case Storage::Text: {
        // The tail's offsets count from its own first byte, so they move up by the bytes already
        // here.
        const std::uint64_t base = bytes_.size();
        bytes_.insert(bytes_.end(), tail.bytes_.begin(), tail.bytes_.end());
        const std::size_t from = offsets_.size();
        offsets_.insert(offsets_.end(), tail.offsets_.begin(), tail.offsets_.end());
        for (std::size_t row = from; row < offsets_.size(); ++row)
            offsets_[row] += base;
        lengths_.insert(lengths_.end(), tail.lengths_.begin(), tail.lengths_.end());
        break;
    }
    }
    rows_ += tail.rows_;
    // Leaves the tail an empty column of the same definition, ready to be filled again.
    tail = TRecordColumn(tail.def_);
}

// The view points into bytes_, so adding text to the column can invalidate it.
std::string_view TRecordColumn::TextBytesAt(std::int64_t row) const
{
    return {bytes_.data() + offsets_[row], lengths_[row]};
}

void TRecordColumn::setNull(std::int64_t row, bool null)
{
    // Row 130 is bit 2 of word 2.
    const std::uint64_t bit = std::uint64_t(1) << (row & 63);
    if (null)
        nulls_[row >> 6] |= bit;
    else
        nulls_[row >> 6] &= ~bit;
}

namespace {

// A plain whole number: optional '-', 1 to 18 digits. False leaves the text to the general path.
bool plainWhole(std::string_view s, std::int64_t &value)
{
    const bool negative = !s.empty() && s.front() == '-';
    const std::size_t digits = s.size() - negative;
    if (digits == 0 || digits > 18)
        return false;
    std::int64_t v = 0;
    for (std::size_t i = negative; i < s.size(); ++i) {
        // Characters below '0' wrap round to large unsigned values, so one comparison refuses
        // everything but digits.
        const unsigned d = static_cast<unsigned char>(s[i]) - '0';
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

// Gives the stored integer for the field's type, or nothing if the text does not fit it.
// "2024-01-31 08:30" becomes 19753 days for ftDate, 30600000 ms for ftTime, and both combined in
// milliseconds for ftDateTime.
std::optional<std::int64_t> TRecordColumn::intFromText(std::string_view text) const
{
    // A plain number outside the type's range is refused at once; the general path would come to
    // the same answer.
    if (std::int64_t plain = 0; whole_ && plainWhole(text, plain))
        return plain >= low_ && plain <= high_ ? std::optional<std::int64_t>(plain) : std::nullopt;
    switch (def_.DataType) {
    case TFieldType::ftDate: {
        const auto t = parseTemporal(text);
        return t && t->Days ? std::optional<std::int64_t>(*t->Days) : std::nullopt;
    }
    case TFieldType::ftTime: {
        const auto t = parseTemporal(text);
        return t && t->HasTime ? std::optional<std::int64_t>(t->MsOfDay) : std::nullopt;
    }
    case TFieldType::ftDateTime: {
        const auto t = parseTemporal(text);
        return t && t->Days ? std::optional<std::int64_t>(*t->Days * kMsPerDay + t->MsOfDay) : std::nullopt;
    }
    case TFieldType::ftBoolean: {
        const auto b = parseBoolean(text);
        return b ? std::optional<std::int64_t>(*b) : std::nullopt;
    }
    default:
        break;
    }
    const auto d = parseDecimal(text, scale_);
    if (!d)
        return std::nullopt;
    if (!isBcd(def_.DataType)) {
        // Whole-number types take "12.0" but refuse "12.5" instead of rounding it.
        if (d->Cut)
            return std::nullopt;
        const auto v = fitInt64(d->Negative, d->Whole);
        return v && *v >= low_ && *v <= high_ ? v : std::nullopt;
    }
    // Exact decimals round half away from zero, since the magnitude is raised before the sign is
    // applied: "-1.23455" at scale 4 becomes -12346.
    return fitInt64(d->Negative, d->Whole + (d->RoundUp ? 1 : 0));
}

bool TRecordColumn::SetText(std::int64_t row, std::string_view text)
{
    bool converted = false;
    switch (storage_) {
    case Storage::Integer:
        if (const auto v = intFromText(text)) {
            ints_[row] = *v;
            converted = true;
        }
        break;
    case Storage::Float:
        if (const auto v = parseFloat(text)) {
            floats_[row] = *v;
            converted = true;
        }
        break;
    case Storage::Text:
        // Only valid UTF-8 is stored, and the length must fit its 32-bit array.
        if (InvalidUtf8Offset(text) == std::string_view::npos && text.size() <= std::numeric_limits<std::uint32_t>::max()) {
            // New text always goes to the end of bytes_, and the row is pointed at it; earlier
            // bytes stay where they are, so other rows' offsets remain right.
            offsets_[row] = bytes_.size();
            lengths_[row] = static_cast<std::uint32_t>(text.size());
            bytes_.insert(bytes_.end(), text.begin(), text.end());
            converted = true;
        }
        break;
    }
    // A text that cannot be converted leaves the row null, and the result of false tells this from
    // a null that was asked for.
    setNull(row, !converted);
    return converted;
}

// Storing null succeeds. Other values go through their text form, so they meet the same checks as
// SetText.
bool TRecordColumn::SetValue(std::int64_t row, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        setNull(row, true);
        return true;
    }
    const QByteArray text = variantText(value);
    return SetText(row, std::string_view(text.constData(), text.size()));
}

QVariant TRecordColumn::Value(std::int64_t row) const
{
    if (IsNull(row))
        return {};
    switch (storage_) {
    case Storage::Float:
        return floats_[row];
    case Storage::Text:
        return Text(row);
    case Storage::Integer:
        break;
    }
    const std::int64_t v = ints_[row];
    switch (def_.DataType) {
    case TFieldType::ftLargeint:
        return qlonglong(v);
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftCurrency:
        return QVariant::fromValue(TBcd{v, scale_});
    case TFieldType::ftDate:
        return dateOfDays(v);
    case TFieldType::ftTime:
        return timeOfMs(v);
    case TFieldType::ftDateTime:
        return dateTimeOfMs(v);
    case TFieldType::ftBoolean:
        return v != 0;
    default:
        // The types left here hold at most 32 bits, and intFromText has checked their range.
        return int(v);
    }
}

QString TRecordColumn::Text(std::int64_t row) const
{
    if (IsNull(row))
        return {};
    switch (storage_) {
    case Storage::Float:
        return floatText(floats_[row]);
    case Storage::Text: {
        const std::string_view s = TextBytesAt(row);
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    }
    case Storage::Integer:
        break;
    }
    const std::int64_t v = ints_[row];
    switch (def_.DataType) {
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftCurrency:
        return TBcd{v, scale_}.ToString();
    case TFieldType::ftDate:
        return dateOfDays(v).toString(QStringLiteral("yyyy-MM-dd"));
    case TFieldType::ftTime:
        return timeOfMs(v).toString(QStringLiteral("HH:mm:ss"));
    case TFieldType::ftDateTime: {
        const QDateTime dt = dateTimeOfMs(v);
        // Only an exact midnight drops the time: half a second past it still shows "00:00:00".
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case TFieldType::ftBoolean:
        return v ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return QString::number(v);
    }
}

int TRecordColumn::CompareRows(std::int64_t a, std::int64_t b) const
{
    const bool na = IsNull(a), nb = IsNull(b);
    // A null sorts before any value, and two nulls are equal.
    if (na || nb)
        return int(nb) - int(na);
    switch (storage_) {
    case Storage::Integer:
        return threeWay(ints_[a], ints_[b]);
    case Storage::Float:
        return threeWay(floats_[a], floats_[b]);
    case Storage::Text:
        return CompareText(TextBytesAt(a), TextBytesAt(b));
    }
    return 0;
}

std::optional<TRecordColumn::Key> TRecordColumn::keyFromTemporal(std::int64_t ms, bool hasDate) const
{
    Key key;
    if (def_.DataType == TFieldType::ftDate) {
        if (!hasDate)
            return std::nullopt;
        // Rounds down to the day, before 1970 too. For "2024-01-31 08:30" Floor is 19753 and Exact
        // is false, so that day's row compares as below the key.
        const std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
        key.Floor = days;
        key.Exact = days * kMsPerDay == ms;
    } else if (def_.DataType == TFieldType::ftTime) {
        // The second remainder makes the time of day positive for moments before 1970.
        key.Floor = ((ms % kMsPerDay) + kMsPerDay) % kMsPerDay;
    } else {
        if (!hasDate)
            return std::nullopt;
        key.Floor = ms;
    }
    return key;
}

std::optional<TRecordColumn::Key> TRecordColumn::KeyFromText(std::string_view text) const
{
    Key key;
    switch (storage_) {
    case Storage::Text:
        key.Text = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        return key;
    case Storage::Float: {
        const auto v = parseFloat(text);
        if (!v)
            return std::nullopt;
        key.Float = *v;
        return key;
    }
    case Storage::Integer:
        break;
    }
    switch (def_.DataType) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        const auto t = parseTemporal(text);
        if (!t)
            return std::nullopt;
        // A time alone counts from day 0, and the flag lets date fields refuse it. For ftTime a
        // date alone gives midnight, though SetText would refuse it.
        return keyFromTemporal(t->Days.value_or(0) * kMsPerDay + t->MsOfDay, t->Days.has_value());
    }
    case TFieldType::ftBoolean: {
        const auto b = parseBoolean(text);
        if (!b)
            return std::nullopt;
        key.Floor = *b;
        return key;
    }
    default:
        break;
    }
    const auto d = parseDecimal(text, scale_);
    if (!d)
        return std::nullopt;
    // Unlike a stored value, a key is not rounded: "2.5" at scale 0 keeps Floor 2 and is marked
    // inexact, so 2 lies below it and 3 above. "-2.5" gets Floor -3.
    key.Exact = !d->Cut;
    // Rounded down: a cut-off negative value lies below its whole part.
    const __int128 floorValue = d->Negative ? -d->Whole - (d->Cut ? 1 : 0) : d->Whole;
    // A number beyond 64 bits is still a usable key; only the side on which it lies is kept.
    if (floorValue > std::numeric_limits<std::int64_t>::max())
        key.Overflow = 1;
    else if (floorValue < std::numeric_limits<std::int64_t>::min())
        key.Overflow = -1;
    else
        key.Floor = static_cast<std::int64_t>(floorValue);
    return key;
}

std::optional<TRecordColumn::Key> TRecordColumn::KeyFromValue(const QVariant &value) const
{
    const QByteArray text = variantText(value);
    return KeyFromText(std::string_view(text.constData(), text.size()));
}

// The null bit is not looked at here; a null row would compare by whatever its slot holds.
int TRecordColumn::CompareToKey(std::int64_t row, const Key &key, bool caseInsensitive) const
{
    switch (storage_) {
    case Storage::Integer: {
        // With a key above the range every row lies below it, hence the reversed sign.
        if (key.Overflow != 0)
            return -key.Overflow;
        const std::int64_t v = ints_[row];
        if (v != key.Floor)
            return v < key.Floor ? -1 : 1;
        // An inexact key lies just above its Floor, so a row equal to Floor is below it and none
        // can match.
        return key.Exact ? 0 : -1;
    }
    case Storage::Float:
        return threeWay(floats_[row], key.Float);
    case Storage::Text: {
        const std::string_view s = TextBytesAt(row);
        const std::string_view k(key.Text.constData(), key.Text.size());
        // The case-sensitive form compares bytes, which is not the order CompareRows sorts texts
        // in.
        return caseInsensitive ? CompareText(s, k) : threeWay(s.compare(k), 0);
    }
    }
    return 0;
}
