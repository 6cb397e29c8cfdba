#pragma once

#include <QString>

// Field data types of the record set, named as the data components name them.
enum class TFieldType {
    ftUnknown,
    ftSmallint,  // 16-bit integer
    ftInteger,   // 32-bit integer
    ftLargeint,  // 64-bit integer
    ftWord,      // unsigned 16-bit integer
    ftAutoInc,   // 32-bit integer
    ftFloat,     // double
    ftCurrency,  // exact, 4 decimals
    ftBCD,       // exact decimal with Precision and NumericScale (precision up to 18)
    ftFMTBcd,    // exact decimal, precision above 18 (stored like ftBCD, up to 18 digits)
    ftString,    // text of at most Size characters (0 = unbounded)
    ftWideString,
    ftDate,
    ftTime,
    ftDateTime,
    ftBoolean,
};

struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;         // strings: maximum length in characters
    int Precision = 0;    // BCD: total digits
    int NumericScale = 0; // BCD: digits after the point
    bool Hidden = false;  // a hidden column of the rowset (rs:hidden)
};

// Whether values of the type are whole numbers (the integer types, word and auto-increment).
bool IsWholeNumberFieldType(TFieldType type);
// Whether values of the type are numbers (integers, floats, exact decimals).
bool IsNumericFieldType(TFieldType type);
