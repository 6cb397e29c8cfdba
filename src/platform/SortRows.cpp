#include "SortRows.h"

#include "TextCollation.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

struct Keyed
{
    std::uint64_t key;
    std::int64_t row; // an index into the rows being sorted
};

constexpr std::size_t kRadixFrom = 64;

// A stable LSD radix sort on the keys, a byte at a time, skipping the bytes all keys share;
// short ranges take a stable comparison sort.
void radixSort(Keyed *items, std::size_t n, std::vector<Keyed> &scratch)
{
    if (n < kRadixFrom) {
        std::stable_sort(items, items + n, [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
        return;
    }
    scratch.resize(std::max(scratch.size(), n));
    Keyed *from = items;
    Keyed *to = scratch.data();
    for (int shift = 0; shift < 64; shift += 8) {
        std::size_t counts[256] = {};
        for (std::size_t i = 0; i < n; ++i)
            ++counts[(from[i].key >> shift) & 0xFF];
        if (std::any_of(std::begin(counts), std::end(counts), [&](std::size_t c) { return c == n; }))
            continue;
        std::size_t start = 0;
        for (std::size_t &count : counts)
            start += std::exchange(count, start);
        for (std::size_t i = 0; i < n; ++i)
            to[counts[(from[i].key >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items)
        std::copy(from, from + n, items);
}

std::uint64_t orderedBits(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v); // -0 is 0
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Ranks of texts in collation order, equal texts sharing one, 0 for Null. Each distinct text
// (or, when there are very many, each row's text) gets its collation key once; the keys are
// sorted eight bytes at a time, deeper only where they still tie.
class TextRanks
{
public:
    TextRanks(const TRecordColumn &column, const std::vector<std::int64_t> &rows) : ids_(rows.size(), kNull)
    {
        if (collectDistinct(column, rows)) {
            units_.reserve(distinct_.size());
            for (std::size_t u = 0; u < distinct_.size(); ++u)
                addUnit(distinct_[u]);
        } else {
            distinct_.clear();
            perRow_ = true;
            std::size_t bytes = 0;
            for (const std::int64_t row : rows)
                bytes += column.IsNull(row) ? 0 : column.TextBytesAt(row).size();
            keys_.reserve(bytes * 2 + 16);
            offsets_.reserve(rows.size() + 1);
            units_.reserve(rows.size());
            unitRows_.reserve(rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!column.IsNull(rows[i])) {
                    ids_[i] = std::uint32_t(units_.size());
                    unitRows_.push_back(std::uint32_t(i));
                    addUnit(column.TextBytesAt(rows[i]));
                }
        }
        offsets_.push_back(keys_.size());
        unitRanks_.resize(units_.size());
        sortRun(units_, 0, units_.size(), 0);
    }

    std::uint64_t Rank(std::size_t i) const { return ids_[i] == kNull ? 0 : unitRanks_[ids_[i]]; }

    // With a key per row the ranking has sorted the rows already: their indexes in order,
    // Null first (last when descending), ties in the order given. Empty otherwise.
    std::vector<std::uint32_t> SortedIndexes(bool descending) const
    {
        std::vector<std::uint32_t> sorted;
        if (!perRow_)
            return sorted;
        sorted.reserve(ids_.size());
        const auto nulls = [&] {
            for (std::size_t i = 0; i < ids_.size(); ++i)
                if (ids_[i] == kNull)
                    sorted.push_back(std::uint32_t(i));
        };
        if (!descending) {
            nulls();
            for (const Keyed &unit : units_)
                sorted.push_back(unitRows_[unit.row]);
            return sorted;
        }
        for (std::size_t end = units_.size(); end > 0;) {
            std::size_t begin = end - 1;
            while (begin > 0 && unitRanks_[units_[begin - 1].row] == unitRanks_[units_[end - 1].row])
                --begin;
            for (std::size_t k = begin; k < end; ++k)
                sorted.push_back(unitRows_[units_[k].row]);
            end = begin;
        }
        nulls();
        return sorted;
    }

private:
    static constexpr std::uint32_t kNull = std::numeric_limits<std::uint32_t>::max();
    // Up to this many distinct texts the table stays in the caches and hashing pays.
    static constexpr std::size_t kMaxDistinct = 1 << 15;

    bool collectDistinct(const TRecordColumn &column, const std::vector<std::int64_t> &rows)
    {
        std::vector<std::uint32_t> table(kMaxDistinct * 4, kNull);
        const std::size_t mask = table.size() - 1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (column.IsNull(rows[i]))
                continue;
            const std::string_view text = column.TextBytesAt(rows[i]);
            std::size_t slot = std::hash<std::string_view>()(text) & mask;
            while (table[slot] != kNull && distinct_[table[slot]] != text)
                slot = (slot + 1) & mask;
            if (table[slot] == kNull) {
                if (distinct_.size() == kMaxDistinct)
                    return false;
                table[slot] = std::uint32_t(distinct_.size());
                distinct_.push_back(text);
            }
            ids_[i] = table[slot];
        }
        return true;
    }

    void addUnit(std::string_view text)
    {
        offsets_.push_back(keys_.size());
        AppendCollationKey(text, keys_);
        units_.push_back({0, std::int64_t(units_.size())});
    }

    std::size_t length(std::int64_t i) const { return offsets_[i + 1] - offsets_[i]; }

    std::uint64_t chunk(std::int64_t i, std::size_t depth) const
    {
        const std::size_t len = length(i);
        std::uint64_t v = 0;
        if (depth < len)
            std::memcpy(&v, keys_.data() + offsets_[i] + depth, std::min<std::size_t>(8, len - depth));
        return __builtin_bswap64(v); // the first byte most significant; missing bytes are 0
    }

    // Runs that tie on every byte up to their end: shorter keys first, one rank per length.
    void rankEnded(std::vector<Keyed> &items, std::size_t begin, std::size_t end)
    {
        const auto byLength = [&](const Keyed &a, const Keyed &b) { return length(a.row) < length(b.row); };
        if (!std::is_sorted(items.begin() + begin, items.begin() + end, byLength))
            std::stable_sort(items.begin() + begin, items.begin() + end, byLength);
        for (std::size_t k = begin; k < end; ++k) {
            if (k > begin && length(items[k].row) != length(items[k - 1].row))
                ++next_;
            unitRanks_[items[k].row] = std::uint32_t(next_);
        }
        ++next_;
    }

    void sortRun(std::vector<Keyed> &items, std::size_t begin, std::size_t end, std::size_t depth)
    {
        for (std::size_t k = begin; k < end; ++k)
            items[k].key = chunk(items[k].row, depth);
        radixSort(items.data() + begin, end - begin, scratch_);
        for (std::size_t a = begin; a < end;) {
            std::size_t b = a + 1;
            while (b < end && items[b].key == items[a].key)
                ++b;
            if (b == a + 1 && length(items[a].row) <= depth + 8) {
                unitRanks_[items[a].row] = std::uint32_t(next_++); // alone: its own rank
                a = b;
                continue;
            }
            const auto ended = [&](const Keyed &item) { return length(item.row) <= depth + 8; };
            const auto first = items.begin() + a, last = items.begin() + b;
            const auto split = std::size_t((std::is_partitioned(first, last, ended) ? std::partition_point(first, last, ended)
                                                                                    : std::stable_partition(first, last, ended))
                                           - items.begin());
            if (std::size_t(split) > a)
                rankEnded(items, a, split);
            if (std::size_t(split) < b)
                sortRun(items, split, b, depth + 8);
            a = b;
        }
    }

    std::vector<std::string_view> distinct_;
    bool perRow_ = false;
    std::vector<std::uint32_t> ids_; // each row's unit: a distinct text or the row itself
    std::vector<std::uint32_t> unitRows_; // with a unit per row: its row
    std::vector<Keyed> units_;           // sorted by sortRun
    std::string keys_;
    std::vector<std::size_t> offsets_;
    std::vector<std::uint32_t> unitRanks_;
    std::vector<Keyed> scratch_;
    std::uint64_t next_ = 1;
};

struct ColumnKeys
{
    std::vector<std::uint64_t> keys; // by index into the rows
    int bits = 0;
};

// One sort column's keys in the rows' order: 0 for Null, values from 1 up. False when the
// values span the whole 64-bit range, leaving no key for Null.
bool columnKeys(const TSortColumn &sort, const std::vector<std::int64_t> &rows, ColumnKeys &out,
                const TextRanks *ranked = nullptr)
{
    const TRecordColumn &column = *sort.Column;
    std::vector<std::uint64_t> &keys = out.keys;
    keys.resize(rows.size());
    if (column.StorageKind() == TRecordColumn::Storage::Text) {
        const std::optional<TextRanks> own = ranked ? std::nullopt : std::optional<TextRanks>(std::in_place, column, rows);
        const TextRanks &ranks = ranked ? *ranked : *own;
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys[i] = ranks.Rank(i);
    } else {
        const bool isFloat = column.StorageKind() == TRecordColumn::Storage::Float;
        std::uint64_t low = std::numeric_limits<std::uint64_t>::max(), high = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (column.IsNull(rows[i]))
                continue;
            keys[i] = isFloat ? orderedBits(column.FloatAt(rows[i]))
                              : std::uint64_t(column.IntAt(rows[i])) ^ (std::uint64_t(1) << 63);
            low = std::min(low, keys[i]);
            high = std::max(high, keys[i]);
        }
        if (low == 0 && high == std::numeric_limits<std::uint64_t>::max())
            return false;
        // Shifted down to the values' range, so keys take few bits.
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys[i] = column.IsNull(rows[i]) ? 0 : keys[i] - low + 1;
    }
    const std::uint64_t high = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
    if (sort.Descending)
        for (std::uint64_t &key : keys)
            key = high - key;
    out.bits = 64 - std::countl_zero(high);
    return true;
}

} // namespace

void SortRows(std::vector<std::int64_t> &rows, const std::vector<TSortColumn> &order)
{
    // One text key ranked row by row is sorted once it is ranked.
    std::optional<TextRanks> ranked;
    if (order.size() == 1 && order.front().Column->StorageKind() == TRecordColumn::Storage::Text) {
        ranked.emplace(*order.front().Column, rows);
        const std::vector<std::uint32_t> sorted = ranked->SortedIndexes(order.front().Descending);
        if (!sorted.empty()) {
            std::vector<std::int64_t> result(rows.size());
            for (std::size_t i = 0; i < sorted.size(); ++i)
                result[i] = rows[sorted[i]];
            rows.swap(result);
            return;
        }
    }
    std::vector<ColumnKeys> columns(order.size());
    for (std::size_t c = 0; c < order.size(); ++c)
        if (!columnKeys(order[c], rows, columns[c], c == 0 && ranked ? &*ranked : nullptr)) {
            SortRowsComparing(rows, order);
            return;
        }
    // Neighbouring keys that fit one 64-bit key together sort in one pass.
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!groups.empty() && columns[groups.back().first].bits + columns[c].bits <= 64)
            columns[groups.back().first].bits += columns[c].bits, groups.back().second = c + 1;
        else
            groups.push_back({c, c + 1});
    }
    std::vector<Keyed> items(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        items[i] = {0, std::int64_t(i)};
    std::vector<Keyed> scratch;
    // The last group first: each stable pass keeps the order of the keys after it.
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        for (Keyed &item : items) {
            std::uint64_t key = 0;
            for (std::size_t c = group->first; c < group->second; ++c) {
                const int bits = c == group->first ? 0 : columns[c].bits;
                key = (bits == 64 ? 0 : key << bits) | columns[c].keys[item.row];
            }
            item.key = key;
        }
        radixSort(items.data(), items.size(), scratch);
    }
    std::vector<std::int64_t> sorted(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        sorted[i] = rows[items[i].row];
    rows.swap(sorted);
}

void SortRowsComparing(std::vector<std::int64_t> &rows, const std::vector<TSortColumn> &order)
{
    std::stable_sort(rows.begin(), rows.end(), [&order](std::int64_t a, std::int64_t b) {
        for (const TSortColumn &key : order) {
            const int c = key.Column->CompareRows(a, b);
            if (c != 0)
                return key.Descending ? c > 0 : c < 0;
        }
        return false;
    });
}
