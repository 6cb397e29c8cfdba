/*
 * Keeps variants in insertion order and finds them by value through a hash index. Add extends the
 * index, Delete drops it, and the next IndexOf rebuilds it. The index only narrows the search:
 * hashKey picks the candidates and SameValue decides. The two must change together, because equal
 * values with different keys would never be found.
 */
#include "TVariantList.h"

#include "DecimalText.h"

#include <optional>
#include <stdexcept>

namespace {

bool isBcd(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<TBcd>();
}

bool isNumber(const QVariant &v)
{
    if (isBcd(v))
        return true;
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
    return isNumber(v) && !isBcd(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Exact decimals and integers as one exact value; nullopt for floats.
std::optional<TBcd> exactNumber(const QVariant &v)
{
    if (isBcd(v))
        return v.value<TBcd>();
    if (isInteger(v))
        return TBcd{v.toLongLong(), 0};
    return std::nullopt;
}

bool sameNumber(const QVariant &a, const QVariant &b)
{
    // Integers and exact decimals compare exactly: 64-bit ids and 18-digit keys lose digits
    // as doubles.
    const auto exactA = exactNumber(a), exactB = exactNumber(b);
    if (exactA && exactB)
        return *exactA == *exactB;
    // Reached when either side is a float, so the integer 3 and the double 3.0 are equal.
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
    // A null equals another null whatever their types, and never equals a value.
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

QString TVariantList::hashKey(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    if (isNumber(value)) {
        // Integers and floats meet as doubles; -0 and 0 are one value.
        const double number = value.toDouble();
        // Above 2^53 neighbouring integers can share a key: 9007199254740993 and 9007199254740992
        // both give "n:9007199254740992", and SameValue then tells them apart.
        return QStringLiteral("n:") + QString::number(number == 0 ? 0.0 : number, 'g', 17);
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QString key = QStringLiteral("l:");
        for (const QVariant &item : value.toList())
            key += hashKey(item) + QChar(0x1F);
        return key;
    }
    return QString::number(value.typeId()) + u':' + value.toString();
}

int TVariantList::Add(const QVariant &value)
{
    items_.append(value);
    ++revision_;
    const int index = int(items_.size()) - 1;
    // While the index is invalid the new item is left out, since the rebuild in IndexOf reads it
    // from items_; adding it here as well would list it twice.
    if (positionsValid_)
        positions_[hashKey(value)].append(index);
    return index;
}

void TVariantList::Delete(int index)
{
    checkIndex(index, Count());
    items_.removeAt(index);
    ++revision_;
    // Positions after the deleted one have moved down by one. The map must be emptied too, because
    // the rebuild appends to what it finds there.
    positions_.clear();
    positionsValid_ = false;
}

void TVariantList::Clear()
{
    items_.clear();
    ++revision_;
    positions_.clear();
    // An empty map is the correct index of an empty list, so no rebuild is due.
    positionsValid_ = true;
}

QVariant TVariantList::Get(int index) const
{
    checkIndex(index, Count());
    return items_.at(index);
}

int TVariantList::IndexOf(const QVariant &value) const
{
    if (!positionsValid_) {
        for (int i = 0; i < Count(); ++i)
            positions_[hashKey(items_.at(i))].append(i);
        positionsValid_ = true;
    }
    // Positions ascend, so among equal items the lowest index wins; an unknown key yields an empty
    // vector and falls through to -1.
    for (const int i : positions_.value(hashKey(value))) {
        if (SameValue(items_.at(i), value))
            return i;
    }
    return -1;
}
