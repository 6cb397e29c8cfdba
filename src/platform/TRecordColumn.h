#pragma once

// One field's values in a record set: a typed column (64-bit integers, doubles, or one UTF-8
// buffer with offsets) and a null bitmap. Integers, BCD (scaled by 10^scale), dates (days since
// 1970-01-01), times (ms since midnight), date-times (ms since the epoch) and booleans share
// the integer storage.

#include "TFieldDef.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

class TRecordColumn
{
public:
    enum class Storage { Integer, Float, Text };

    // A value to compare column values with, converted once to the column's domain. For the
    // integer storage `Floor` is the value rounded down and `Exact` tells whether it was whole;
    // `Overflow` is -1/+1 when it lies below/above every value the column can hold.
    struct Key
    {
        std::int64_t Floor = 0;
        bool Exact = true;
        int Overflow = 0;
        double Float = 0;
        QByteArray Text; // UTF-8
    };

    explicit TRecordColumn(const TFieldDef &def);

    const TFieldDef &Def() const { return def_; }
    Storage StorageKind() const { return storage_; }
    int Scale() const { return scale_; }

    void Reserve(std::size_t rows);
    void AppendNull();
    // Moves the rows of a column of the same type after this one's; `tail` is left empty, its
    // storage freed, so a column joined from parts never holds them twice.
    void AppendColumn(TRecordColumn &&tail);

    bool IsNull(std::int64_t row) const { return (nulls_[row >> 6] >> (row & 63)) & 1u; }
    std::int64_t IntAt(std::int64_t row) const { return ints_[row]; }
    double FloatAt(std::int64_t row) const { return floats_[row]; }
    std::string_view TextBytesAt(std::int64_t row) const;

    // Both return false, leaving the value Null, when the input does not convert.
    bool SetText(std::int64_t row, std::string_view text);
    bool SetValue(std::int64_t row, const QVariant &value);

    QVariant Value(std::int64_t row) const;
    QString Text(std::int64_t row) const;

    // Three-way comparison of two rows; Null sorts before every value, texts as CompareText.
    int CompareRows(std::int64_t a, std::int64_t b) const;

    // Keys from a filter constant (its text) or a located value; nullopt when it does not
    // convert to the column's type.
    std::optional<Key> KeyFromText(std::string_view text) const;
    std::optional<Key> KeyFromValue(const QVariant &value) const;
    // Three-way comparison of a non-Null row with a key.
    int CompareToKey(std::int64_t row, const Key &key, bool caseInsensitive) const;

private:
    void setNull(std::int64_t row, bool null);
    std::optional<std::int64_t> intFromText(std::string_view text) const;
    std::optional<Key> keyFromTemporal(std::int64_t ms, bool hasDate) const;

    TFieldDef def_;
    Storage storage_;
    int scale_ = 0;
    bool whole_ = false; // a plain whole number type: its text takes the short way
    std::int64_t low_ = std::numeric_limits<std::int64_t>::min(); // the type's range
    std::int64_t high_ = std::numeric_limits<std::int64_t>::max();
    std::vector<std::uint64_t> nulls_;
    std::vector<std::int64_t> ints_;
    std::vector<double> floats_;
    std::vector<char> bytes_;
    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint32_t> lengths_;
    std::size_t rows_ = 0;
};
