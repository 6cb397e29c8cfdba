#include "SortRows.h"

#include "TextCollation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace {

struct Keyed
{
    std::uint64_t key;
    std::int64_t row;
};

// A stable LSD radix sort on the keys, a byte at a time, skipping the bytes all keys share.
void radixSort(std::vector<Keyed> &items, std::vector<Keyed> &scratch)
{
    scratch.resize(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::size_t counts[256] = {};
        for (const Keyed &item : items)
            ++counts[(item.key >> shift) & 0xFF];
        if (std::any_of(std::begin(counts), std::end(counts), [&](std::size_t c) { return c == items.size(); }))
            continue;
        std::size_t start = 0;
        for (std::size_t &count : counts)
            start += std::exchange(count, start);
        for (const Keyed &item : items)
            scratch[counts[(item.key >> shift) & 0xFF]++] = item;
        items.swap(scratch);
    }
}

std::uint64_t orderedBits(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v); // -0 is 0
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Ranks of the distinct texts in collation order, equal texts sharing one; 1-based.
class TextRanks
{
public:
    explicit TextRanks(const TRecordColumn &column, const std::vector<std::int64_t> &rows)
    {
        std::size_t capacity = 16;
        while (capacity < rows.size() * 2)
            capacity *= 2;
        slots_.assign(capacity, kEmpty);
        rowRanks_.reserve(rows.size());
        for (const std::int64_t row : rows)
            rowRanks_.push_back(column.IsNull(row) ? 0 : distinct(column.TextBytesAt(row)) + 1);
        rankDistinct();
        for (std::uint32_t &r : rowRanks_)
            if (r != 0)
                r = ranks_[r - 1] + 1;
    }

    // Ranks in the order of the rows given.
    const std::vector<std::uint32_t> &RowRanks() const { return rowRanks_; }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t distinct(std::string_view text)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>()(text) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t id = slots_[slot];
            if (id == kEmpty) {
                slots_[slot] = std::uint32_t(values_.size());
                values_.push_back(text);
                return slots_[slot];
            }
            if (values_[id] == text)
                return id;
        }
    }

    void rankDistinct()
    {
        std::vector<std::string> keys(values_.size());
        std::vector<Keyed> order(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i) {
            AppendCollationKey(values_[i], keys[i]);
            std::uint64_t prefix = 0;
            for (std::size_t k = 0; k < 8; ++k)
                prefix = (prefix << 8) | (k < keys[i].size() ? static_cast<unsigned char>(keys[i][k]) : 0);
            order[i] = {prefix, std::int64_t(i)};
        }
        std::vector<Keyed> scratch;
        radixSort(order, scratch);
        // Keys alike in their first eight bytes are ordered by the rest.
        for (std::size_t begin = 0; begin < order.size();) {
            std::size_t end = begin + 1;
            while (end < order.size() && order[end].key == order[begin].key)
                ++end;
            if (end - begin > 1)
                std::sort(order.begin() + begin, order.begin() + end,
                          [&](const Keyed &a, const Keyed &b) { return keys[a.row] < keys[b.row]; });
            begin = end;
        }
        ranks_.resize(values_.size());
        std::uint32_t rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && keys[order[i].row] != keys[order[i - 1].row])
                ++rank;
            ranks_[order[i].row] = rank;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<std::string_view> values_;
    std::vector<std::uint32_t> ranks_;
    std::vector<std::uint32_t> rowRanks_;
};

// Keys of one sort column for the rows in their current order: 0 for Null, values from 1 up.
// False when the values span the whole 64-bit range, leaving no key for Null.
bool columnKeys(const TSortColumn &sort, std::vector<Keyed> &items)
{
    const TRecordColumn &column = *sort.Column;
    if (column.StorageKind() == TRecordColumn::Storage::Text) {
        std::vector<std::int64_t> rows(items.size());
        std::transform(items.begin(), items.end(), rows.begin(), [](const Keyed &k) { return k.row; });
        const TextRanks ranks(column, rows);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].key = ranks.RowRanks()[i];
    } else {
        const bool isFloat = column.StorageKind() == TRecordColumn::Storage::Float;
        std::uint64_t low = std::numeric_limits<std::uint64_t>::max(), high = 0;
        for (Keyed &item : items) {
            if (column.IsNull(item.row))
                continue;
            item.key = isFloat ? orderedBits(column.FloatAt(item.row))
                               : std::uint64_t(column.IntAt(item.row)) ^ (std::uint64_t(1) << 63);
            low = std::min(low, item.key);
            high = std::max(high, item.key);
        }
        if (low == 0 && high == std::numeric_limits<std::uint64_t>::max())
            return false;
        // Shifted down to the values' range, so the radix sort skips the bytes they share.
        for (Keyed &item : items)
            item.key = column.IsNull(item.row) ? 0 : item.key - low + 1;
    }
    if (sort.Descending) {
        std::uint64_t high = 0;
        for (const Keyed &item : items)
            high = std::max(high, item.key);
        for (Keyed &item : items)
            item.key = high - item.key;
    }
    return true;
}

} // namespace

void SortRows(std::vector<std::int64_t> &rows, const std::vector<TSortColumn> &order)
{
    std::vector<Keyed> items(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        items[i] = {0, rows[i]};
    std::vector<Keyed> scratch;
    // The last key first: each stable pass keeps the order of the keys after it.
    for (auto sort = order.rbegin(); sort != order.rend(); ++sort) {
        if (!columnKeys(*sort, items)) {
            SortRowsComparing(rows, order);
            return;
        }
        radixSort(items, scratch);
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = items[i].row;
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
