/*
 * Indexes the schema's fields by case-folded attribute name, handing a field whose folded name is
 * already taken to failTwice.
 */
#include "RowsetXmlFieldMatcher.h"

namespace RowsetXml {

FieldMatcher::FieldMatcher(const std::vector<SchemaField> &fields)
    : fields_(fields)
{
    for (int i = 0; i < int(fields.size()); ++i) {
        if (lowerNames_.contains(foldedName(fields[i].xmlName)))
            failTwice(fields[i].def.Name);
        lowerNames_.insert(foldedName(fields[i].xmlName), i);
    }
}

} // namespace RowsetXml
