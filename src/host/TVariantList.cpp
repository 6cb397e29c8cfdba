#include "TVariantList.h"

#include <stdexcept>

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant &v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

bool sameNumber(const QVariant &a, const QVariant &b)
{
    // Integers compare exactly: 64-bit ids lose digits as doubles.
    if (isInteger(a) && isInteger(b))
        return a.toLongLong() == b.toLongLong();
    return a.toDouble() == b.toDouble();
}

void checkIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw std::out_of_range("TVariantList index " + std::to_string(index) + " out of range 0.."
                                + std::to_string(count - 1));
}

} // namespace

bool TVariantList::SameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    if (isNumber(a) && isNumber(b))
        return sameNumber(a, b);
    if (a.typeId() == QMetaType::QVariantList && b.typeId() == QMetaType::QVariantList) {
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i) {
            if (!SameValue(la[i], lb[i]))
                return false;
        }
        return true;
    }
    if (a.typeId() != b.typeId())
        return false;
    return a == b;
}

int TVariantList::Add(const QVariant &value)
{
    items_.append(value);
    return int(items_.size()) - 1;
}

void TVariantList::Delete(int index)
{
    checkIndex(index, Count());
    items_.removeAt(index);
}

QVariant TVariantList::Get(int index) const
{
    checkIndex(index, Count());
    return items_.at(index);
}

int TVariantList::IndexOf(const QVariant &value) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameValue(items_.at(i), value))
            return i;
    }
    return -1;
}
