#pragma once

#include "EServiceError.h"

#include <QtGlobal>

// A running sum of amounts in cents that cannot wrap: 128 bits hold the sum of 2^64 records
// of the largest amount a service takes (15 digits). Cents() refuses a total beyond what an
// amount on the wire carries (numeric(18,2)), so no result is ever silently wrong.
class TCentsSum
{
public:
    TCentsSum &operator+=(qint64 cents)
    {
        sum_ += cents;
        return *this;
    }
    TCentsSum &operator-=(qint64 cents)
    {
        sum_ -= cents;
        return *this;
    }
    TCentsSum &operator+=(const TCentsSum &other)
    {
        sum_ += other.sum_;
        return *this;
    }
    TCentsSum &operator-=(const TCentsSum &other)
    {
        sum_ -= other.sum_;
        return *this;
    }

    // The total is one an amount on the wire carries.
    bool Fits() const
    {
        constexpr __int128 kLimit = 999999999999999999; // 16 digits and 2 decimals
        return sum_ <= kLimit && sum_ >= -kLimit;
    }

    qint64 Cents() const
    {
        if (!Fits())
            throw EServiceError(QStringLiteral("合计金额超出可表示的范围（最多16位整数、2位小数）"));
        return qint64(sum_);
    }

private:
    __int128 sum_ = 0;
};
