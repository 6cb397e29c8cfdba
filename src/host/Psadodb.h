#pragma once

#include <QVariant>

class TRecordSet;

class TpsADOData
{
public:
    // The current record's value of a record-set field; an invalid QVariant for Null. Throws
    // EDatabaseError when the field index is out of range or there is no current record.
    static QVariant GetFieldValue(const TRecordSet &rs, int field);
};
