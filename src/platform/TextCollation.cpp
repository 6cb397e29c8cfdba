/*
 * Gives each character one numeric weight, so that texts compared directly or through byte keys
 * come out in the same order. Weights fall in three bands: ASCII folded to lower case below 0x80,
 * then Chinese characters by rank, then the rest by case-folded code point. CompareText and
 * AppendCollationKey take non-ASCII weights from weightOf but also fold ASCII themselves, so a
 * change to ASCII folding must be made in all three. The rank table is built when the first
 * Chinese character is met.
 */
#include "TextCollation.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// The Chinese characters ranked: CJK Unified Ideographs and Extension A.
constexpr char32_t kHanFirst = 0x3400;
constexpr char32_t kHanLast = 0x9FFF;
// 0x6C00 characters, so every rank fits the 16-bit table entries.
constexpr std::uint32_t kHanCount = kHanLast - kHanFirst + 1;
constexpr std::uint32_t kAsciiWeights = 0x80;

bool isHan(char32_t cp)
{
    return cp >= kHanFirst && cp <= kHanLast;
}

// Each Chinese character's place in the zh collation, made once: ranking the characters once
// costs less than one collator call per comparison.
const std::vector<std::uint16_t> &hanRanks()
{
    static const std::vector<std::uint16_t> ranks = [] {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        std::vector<QCollatorSortKey> keys;
        keys.reserve(kHanCount);
        for (char32_t cp = kHanFirst; cp <= kHanLast; ++cp)
            keys.push_back(collator.sortKey(QString::fromUcs4(&cp, 1)));
        std::vector<std::uint32_t> order(kHanCount);
        std::iota(order.begin(), order.end(), 0u);
        // Characters with equal sort keys stay in code point order and still get different ranks,
        // so two different Chinese characters never compare equal.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
        std::vector<std::uint16_t> result(kHanCount);
        // Inverts the table: order maps a rank to a character, result maps a character to its
        // rank.
        for (std::uint32_t rank = 0; rank < kHanCount; ++rank)
            result[order[rank]] = std::uint16_t(rank);
        return result;
    }();
    return ranks;
}

std::uint32_t weightOf(char32_t cp)
{
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    if (isHan(cp))
        return kAsciiWeights + hanRanks()[cp - kHanFirst];
    return kAsciiWeights + kHanCount + QChar::toCaseFolded(cp);
}

// The code point at i of valid UTF-8; i moves past it.
char32_t decode(std::string_view s, std::size_t &i)
{
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    // The lead byte gives the number of continuation bytes and, through the mask, its own payload
    // bits: E4 B8 AD has extra 2 and mask 0x0F, and yields 0x4E2D.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

} // namespace

int CompareText(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        std::uint32_t wx, wy;
        if ((x | y) < 0x80) {
            wx = x >= 'A' && x <= 'Z' ? x + 32u : x;
            wy = y >= 'A' && y <= 'Z' ? y + 32u : y;
            ++i, ++j;
        } else {
            wx = weightOf(decode(a, i));
            wy = weightOf(decode(b, j));
        }
        if (wx != wy)
            return wx < wy ? -1 : 1;
    }
    // Apart from case, one text is a prefix of the other here; the shorter sorts first.
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

void AppendCollationKey(std::string_view text, std::string &key)
{
    const std::size_t start = key.size();
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        key.resize(start + text.size());
        std::transform(text.begin(), text.end(), key.begin() + std::ptrdiff_t(start),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
        return;
    }
    // A key byte per ASCII byte, three per character of two to four bytes: at most 1.5 times.
    key.resize(start + text.size() * 2);
    char *out = key.data() + start;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            *out++ = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
            continue;
        }
        // The weight goes out high byte first. It is at most 0x116BFF, so the lead byte lies in
        // 0x80 to 0x91, above every ASCII byte; U+00E9 gives 0x6CE9, written as 80 6C E9.
        const std::uint32_t v = weightOf(decode(text, i)) - kAsciiWeights;
        *out++ = char(0x80 | (v >> 16));
        *out++ = char((v >> 8) & 0xFF);
        *out++ = char(v & 0xFF);
    }
    key.resize(std::size_t(out - key.data()));
}
