#pragma once

#include "TFieldDef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TADODataSet;
class TRecordSet;

// One field of an open data set; reads the data set's current record. Owned by the data set
// and valid until it closes or gets another record set.
class TField
{
public:
    TField(TADODataSet *dataSet, int index);

    TADODataSet *DataSet() const { return dataSet_; }
    int Index() const { return index_; }
    const TFieldDef &Def() const;
    QString FieldName() const;
    TFieldType DataType() const;

    // Values of the current record. Null reads as 0, empty text or an invalid date;
    // AsInteger/AsFloat of a text that is no number throws EDatabaseError naming the field.
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    double AsFloat() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;

    // Display format of numeric fields, FormatFloat's ("#,##0.00"); empty shows AsString.
    QString DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString &format);

    // The text a grid shows: DisplayFormat applied to numbers, AsString otherwise.
    QString DisplayText() const;
    // The same for the record at a 1-based position of the view, without moving the cursor.
    QString DisplayTextAt(int recNo) const;
    QVariant ValueAt(int recNo) const;

private:
    const TRecordSet &recordset() const;
    bool inView(int recNo) const;
    [[noreturn]] void notANumber() const;

    TADODataSet *dataSet_;
    int index_;
    QString displayFormat_;
};
