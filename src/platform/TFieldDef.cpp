/*
 * Sorts field types into whole-number and numeric ones. The numeric test asks the whole-number
 * test first, so an integer type is listed once; text, dates and booleans fall through to false.
 */
#include "TFieldDef.h"

bool IsWholeNumberFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

bool IsNumericFieldType(TFieldType type)
{
    if (IsWholeNumberFieldType(type))
        return true;
    switch (type) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}
