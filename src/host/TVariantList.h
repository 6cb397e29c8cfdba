#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QVariantList>

// A list of Variants (node ids). Values compare as the record set's Locate compares them:
// numbers by value across integer, exact decimal and float types (integers and decimals
// exactly), strings exactly, Null equals Null, lists element by element.
class TVariantList
{
public:
    int Add(const QVariant &value); // the new index
    // Index out of range throws std::out_of_range.
    void Delete(int index);
    QVariant Get(int index) const;
    int IndexOf(const QVariant &value) const; // -1 when absent
    int Count() const { return int(items_.size()); }
    void Clear();
    // Grows with every change, so a reader can tell that what it drew from the list is stale.
    quint64 Revision() const { return revision_; }

    // Whether two Variants are the same value under the rules above.
    static bool SameValue(const QVariant &a, const QVariant &b);

private:
    // Equal values under SameValue share a key; different ones mostly do not.
    static QString hashKey(const QVariant &value);

    QVariantList items_;
    quint64 revision_ = 0;
    // Positions by key, ascending, so IndexOf does not walk the list: a grid asks for every
    // painted cell whether its record is selected. Rebuilt on demand after a delete.
    mutable QHash<QString, QVector<int>> positions_;
    mutable bool positionsValid_ = true;
};
