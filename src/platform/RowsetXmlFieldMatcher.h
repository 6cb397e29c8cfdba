#pragma once

#include "RowsetXmlSchema.h"

#include <QHash>

namespace RowsetXml {

// Maps row attribute names to field indexes. Rows repeat the schema's order, so the field after
// the previous attribute's is almost always the one; names that differ only in case still match.
class FieldMatcher
{
public:
    explicit FieldMatcher(const std::vector<SchemaField> &fields);

    int match(std::string_view name, int next) const
    {
        const int count = int(fields_.size());
        for (int i = 0, index = next % count; i < count; ++i, index = index + 1 == count ? 0 : index + 1) {
            if (sameName(fields_[index].xmlName, name))
                return index;
        }
        return lowerNames_.value(foldedName(name), -1);
    }

private:
    static QString foldedName(std::string_view name) { return utf8(name).toCaseFolded(); }

    const std::vector<SchemaField> &fields_;
    QHash<QString, int> lowerNames_;
};

} // namespace RowsetXml
