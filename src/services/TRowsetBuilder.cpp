#include "TRowsetBuilder.h"

#include "EServiceError.h"
#include "RowsetXml.h"
#include "TRecordSet.h"
#include "TValueText.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

TFieldDef Definition(const TWireColumn &column)
{
    TFieldDef def;
    def.Name = column.Name;
    switch (column.Type) {
    case TWireType::Integer:
        def.DataType = TFieldType::ftInteger;
        break;
    case TWireType::Text:
        def.DataType = TFieldType::ftWideString;
        def.Size = 255;
        break;
    case TWireType::Date:
    case TWireType::Timestamp:
        def.DataType = TFieldType::ftDateTime;
        break;
    case TWireType::Amount:
        def.DataType = TFieldType::ftBCD;
        def.Precision = 18;
        def.NumericScale = 2;
        break;
    case TWireType::Float:
        def.DataType = TFieldType::ftFloat;
        break;
    }
    return def;
}

} // namespace

TRowsetBuilder::TRowsetBuilder(std::initializer_list<TWireColumn> columns)
    : columns_(columns), records_(std::make_unique<TRecordSet>())
{
    for (const TWireColumn &column : columns_)
        records_->AddField(Definition(column));
}

TRowsetBuilder::~TRowsetBuilder() = default;

void TRowsetBuilder::SetValue(qint64 row, int column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return;
    QString text;
    switch (columns_.at(column).Type) {
    case TWireType::Integer:
        text = QString::number(value.toLongLong());
        break;
    case TWireType::Text:
        text = value.toString();
        break;
    case TWireType::Date:
        text = value.toString() + QStringLiteral("T00:00:00");
        break;
    case TWireType::Amount:
    case TWireType::Float:
        text = TValueText::CentsText(value.toLongLong());
        break;
    case TWireType::Timestamp:
        // The rowset's dateTime carries no zone: the wire form is UTC, shown local by the reader.
        text = QDateTime::fromString(value.toString(), Qt::ISODate).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        break;
    }
    const QByteArray utf8 = text.toUtf8();
    if (!records_->SetFieldText(row, column, std::string_view(utf8.constData(), size_t(utf8.size()))))
        throw EServiceError(QStringLiteral("数据错误：字段%1的值“%2”无法输出").arg(columns_.at(column).Name, text));
}

void TRowsetBuilder::Append(const QVector<QVariant> &values)
{
    const TBookmark row = records_->AppendRecord();
    for (int column = 0; column < columns_.size() && column < values.size(); ++column)
        SetValue(row, column, values.at(column));
}

void TRowsetBuilder::AppendAll(QSqlQuery &query)
{
    while (query.next()) {
        QVector<QVariant> values;
        values.reserve(columns_.size());
        for (int column = 0; column < columns_.size(); ++column)
            values.append(query.value(column));
        Append(values);
    }
}

QString TRowsetBuilder::Xml() const
{
    return WriteRowsetXml(*records_);
}
