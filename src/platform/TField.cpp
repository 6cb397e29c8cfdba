/*
 * Reads one field of a data set's current record and turns the stored value into the type the
 * caller asks for. The typed readers and DisplayText start from the data set's RecNo, while
 * ValueAt and DisplayTextAt take any position in the view. inView must agree before a cell of the
 * record set is touched, so a closed data set or a position outside 1 to RecordCount reads as
 * null. AsInteger builds on AsLargeInt, which falls back on AsFloat for types it cannot read
 * exactly, and text that is no number ends in notANumber.
 */
#include "TField.h"

#include "DecimalText.h"
#include "FormatFloat.h"
#include "TADODataSet.h"

#include <cmath>
#include <limits>

namespace {

// Booleans are stored as 0 and 1, so they read as whole numbers too.
bool isIntegerType(TFieldType type)
{
    return IsWholeNumberFieldType(type) || type == TFieldType::ftBoolean;
}

bool isTextType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftWideString;
}

} // namespace

TField::TField(TADODataSet *dataSet, int index) : dataSet_(dataSet), index_(index) {}

// Dereferences the data set's record set without a check, so the cell readers ask inView first.
const TRecordSet &TField::recordset() const
{
    return *dataSet_->recordset_;
}

bool TField::inView(int recNo) const
{
    return dataSet_->Active() && recNo >= 1 && recNo <= dataSet_->RecordCount();
}

void TField::notANumber() const
{
    throw EDatabaseError(
        QStringLiteral("“%1”不是字段“%2”的有效数字").arg(AsString(), FieldName()));
}

const TFieldDef &TField::Def() const
{
    return recordset().FieldDef(index_);
}

QString TField::FieldName() const
{
    return Def().Name;
}

TFieldType TField::DataType() const
{
    return Def().DataType;
}

QVariant TField::Value() const
{
    return ValueAt(dataSet_->RecNo());
}

QVariant TField::ValueAt(int recNo) const
{
    return inView(recNo) ? recordset().ValueAt(recNo, index_) : QVariant();
}

bool TField::IsNull() const
{
    const int recNo = dataSet_->RecNo();
    return !inView(recNo) || recordset().IsNullAt(recNo, index_);
}

QString TField::AsString() const
{
    const int recNo = dataSet_->RecNo();
    return inView(recNo) ? recordset().TextAt(recNo, index_) : QString();
}

double TField::AsFloat() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return 0;
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok)
        notANumber();
    return result;
}

qint64 TField::AsLargeInt() const
{
    const QVariant value = Value();
    if (!value.isValid())
        return 0;
    bool ok = false;
    qint64 result = 0;
    // Whole numbers bypass the double, which is exact for integers only up to 2^53.
    if (isIntegerType(DataType())) {
        result = value.toLongLong(&ok);
    } else if (isTextType(DataType())) {
        result = value.toString().trimmed().toLongLong(&ok);
    } else if (value.metaType() == QMetaType::fromType<TBcd>()) {
        // Exact decimals round exactly, also where a double has lost the last digits.
        result = value.value<TBcd>().ToInt64();
        ok = true;
    } else {
        // Exact decimals and floats round half away from zero, as integer assignment does.
        const double number = AsFloat();
        // The bound lies just under the 64-bit limit of about 9.223e18, so llround cannot
        // overflow. NaN fails the comparison and is reported as well.
        ok = std::fabs(number) < 9.2e18;
        result = ok ? std::llround(number) : 0;
    }
    if (!ok)
        notANumber();
    return result;
}

int TField::AsInteger() const
{
    const qint64 value = AsLargeInt();
    // 3000000000 passes as a 64-bit number but throws here instead of wrapping to a negative int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("%1 超出了字段“%2”的整数范围")
                                 .arg(QString::number(value), FieldName()));
    return int(value);
}

bool TField::AsBoolean() const
{
    return Value().toBool();
}

QDateTime TField::AsDateTime() const
{
    const QVariant value = Value();
    // A value without a time of day becomes midnight of its date.
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return value.toDateTime();
}

void TField::SetDisplayFormat(const QString &format)
{
    // Setting the same format again must not announce a layout change.
    if (format == displayFormat_)
        return;
    displayFormat_ = format;
    dataSet_->notifyLayout();
}

QString TField::DisplayText() const
{
    return DisplayTextAt(dataSet_->RecNo());
}

QString TField::DisplayTextAt(int recNo) const
{
    if (!inView(recNo))
        return QString();
    const TRecordSet &rs = recordset();
    const TFieldType type = DataType();
    // Nulls leave before formatting; otherwise a null float would be shown as a formatted 0.
    if (displayFormat_.isEmpty() || !IsNumericFieldType(type) || rs.IsNullAt(recNo, index_))
        return rs.TextAt(recNo, index_);
    if (type == TFieldType::ftFloat)
        return FormatFloat(displayFormat_, rs.ValueAt(recNo, index_).toDouble());
    // Integers and exact decimals format from their exact text.
    return FormatDecimal(displayFormat_, rs.TextAt(recNo, index_));
}
