#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <cstdint>

// Plain decimal text, the form amounts take in documents and edits: an optional sign, ASCII
// digits with at most one '.', at least one digit ("-12.5", ".5", "3."); no blanks, exponent
// or thousands separators.
bool IsDecimalText(QStringView text);

// An exact decimal, Unscaled / 10^Scale, as BCD fields hold it (up to 18 digits, scale 0..18).
// Record sets hand BCD values out in this form, so keys that differ only in their last digits
// stay apart; a QVariant of it converts to double, QString, qlonglong and int.
struct TBcd
{
    std::int64_t Unscaled = 0;
    int Scale = 0;

    // Exact, with every decimal of the scale ("12.50", "-0.000001").
    QString ToString() const;
    // The nearest double.
    double ToDouble() const;
    // Rounded half away from zero.
    std::int64_t ToInt64() const;

    // By value: 1.50 equals 1.5.
    friend bool operator==(const TBcd &a, const TBcd &b) { return Compare(a, b) == 0; }
    friend bool operator<(const TBcd &a, const TBcd &b) { return Compare(a, b) < 0; }
    static int Compare(const TBcd &a, const TBcd &b);
};

Q_DECLARE_METATYPE(TBcd)
