/*
 * Reads one field of a record set's current record. The index is checked first because the
 * no-record message looks up the field's name with it.
 */
#include "Psadodb.h"

#include "TRecordSet.h"

QVariant TpsADOData::GetFieldValue(const TRecordSet &rs, int field)
{
    if (field < 0 || field >= rs.FieldCount())
        throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围：记录集共有 %2 个字段。").arg(field).arg(rs.FieldCount()));
    if (rs.Bof() || rs.Eof())
        throw EDatabaseError(QStringLiteral("记录集没有当前记录，无法读取字段“%1”。").arg(rs.FieldDef(field).Name));
    return rs.IsNull(field) ? QVariant() : rs.Value(field);
}
