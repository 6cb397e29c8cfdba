#pragma once

#include <QVariant>
#include <QVariantList>

// A list of Variants (node ids). Values compare as the record set's Locate compares them:
// numbers by value across integer and float types, strings exactly, Null equals Null, lists
// element by element.
class TVariantList
{
public:
    int Add(const QVariant &value); // the new index
    // Index out of range throws std::out_of_range.
    void Delete(int index);
    QVariant Get(int index) const;
    int IndexOf(const QVariant &value) const; // -1 when absent
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

    // Whether two Variants are the same value under the rules above.
    static bool SameValue(const QVariant &a, const QVariant &b);

private:
    QVariantList items_;
};
