/*
 * Turns stored values into the attributes of XML rows and wraps them in a schema that declares
 * each column's type. The constructor fixes the columns; Append and AppendAll then add row text to
 * one growing buffer, and Xml puts the schema before it and the closing tags after it. Values meet
 * columns by position alone, so whoever supplies them must keep the constructor's order. An
 * integer out of range or an unreadable date or time throws instead of being written.
 */
#include "TRowsetBuilder.h"

#include "EServiceError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

#include <charconv>
#include <limits>

namespace {

// Leaves xml, s:Schema and s:ElementType open; Xml adds the column declarations and closes all
// three.
const char kHeader[] = "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\""
                       " xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\""
                       " xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\n"
                       "<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">\n";

// The numeric scale of 2 has to agree with the two decimals appendCents writes. The 255 for text
// is only declared: appendValue neither measures nor cuts.
const char *datatype(TWireType type)
{
    switch (type) {
    case TWireType::Integer:
        return "dt:type=\"int\"";
    case TWireType::Text:
        return "dt:type=\"string\" dt:maxLength=\"255\"";
    case TWireType::Date:
    case TWireType::Timestamp:
        return "dt:type=\"dateTime\"";
    case TWireType::Amount:
        return "dt:type=\"number\" rs:dbtype=\"numeric\" rs:precision=\"18\" rs:scale=\"2\"";
    case TWireType::Float:
        return "dt:type=\"float\"";
    }
    return "";
}

void appendNumber(QByteArray &out, qint64 value)
{
    // The longest qint64 takes 20 characters with its sign, so the buffer suffices; to_chars
    // writes no terminator, hence the length taken from the end pointer.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end - buffer);
}

void appendCents(QByteArray &out, qint64 cents)
{
    // Negating the smallest qint64 would overflow, so 1 is added before the negation and again
    // afterwards as unsigned. For -5 the magnitude is 5, giving "0", "." and "05"; the sign
    // written separately makes it "-0.05", where -5 / 100 would have lost it.
    const quint64 magnitude = cents < 0 ? quint64(-(cents + 1)) + 1 : quint64(cents);
    if (cents < 0)
        out += '-';
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 100).ptr;
    out.append(buffer, end - buffer);
    out += '.';
    out += char('0' + magnitude % 100 / 10);
    out += char('0' + magnitude % 10);
}

// Escaped for a double-quoted attribute; control characters as references, so the reader's
// attribute normalisation leaves them as they are.
void appendEscaped(QByteArray &out, const QByteArray &utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Where char is signed, the bytes of a multi-byte UTF-8 character are negative; the
            // cast keeps them from counting as control characters. A tab becomes "&#9;".
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "&#";
                appendNumber(out, static_cast<unsigned char>(c));
                out += ';';
            } else {
                out += c;
            }
        }
    }
}

// "yyyy-MM-dd" of a real day.
bool isStoredDate(const QString &text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    int parts[3] = {};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < lengths[p]; ++k) {
            const QChar c = text[starts[p] + k];
            // Only ASCII digits pass, so the later toLatin1 of an accepted date loses nothing.
            if (c < u'0' || c > u'9')
                return false;
            parts[p] = parts[p] * 10 + (c.unicode() - u'0');
        }
    // Catches well-formed text that names no day, such as "2024-02-30".
    return QDate::isValid(parts[0], parts[1], parts[2]);
}

} // namespace

TRowsetBuilder::TRowsetBuilder(std::initializer_list<TWireColumn> columns) : columns_(columns)
{
    for (const TWireColumn &column : columns_)
        names_.append(' ' + column.Name.toUtf8() + "=\"");
}

void TRowsetBuilder::refuse(int column, const QString &text) const
{
    // Both texts go into one arg call, so a "%1" inside the refused value is not taken for a
    // placeholder.
    throw EServiceError(QStringLiteral("数据错误：字段%1的值“%2”无法输出").arg(columns_.at(column).Name, text));
}

void TRowsetBuilder::appendValue(int column, const QVariant &value)
{
    // Null is told by leaving the attribute out; an empty text is still written, as "".
    if (!value.isValid() || value.isNull())
        return;
    rows_ += names_.at(column);
    switch (columns_.at(column).Type) {
    case TWireType::Integer: {
        const qint64 number = value.toLongLong();
        // Storage holds 64 bits but the wire type is a 32-bit int: 3000000000 is refused, not
        // wrapped.
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            refuse(column, QString::number(number));
        appendNumber(rows_, number);
        break;
    }
    case TWireType::Text:
        appendEscaped(rows_, value.toString().toUtf8());
        break;
    case TWireType::Date: {
        const QString date = value.toString();
        if (!isStoredDate(date))
            refuse(column, date);
        rows_ += date.toLatin1();
        rows_ += "T00:00:00";
        break;
    }
    case TWireType::Amount:
    case TWireType::Float:
        appendCents(rows_, value.toLongLong());
        break;
    case TWireType::Timestamp: {
        // The rowset's dateTime carries no zone: the wire form is UTC, shown local by the reader.
        const QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODate);
        if (!when.isValid())
            refuse(column, value.toString());
        rows_ += when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
        break;
    }
    }
    rows_ += '"';
}

void TRowsetBuilder::Append(const QVector<QVariant> &values)
{
    rows_ += "<z:row";
    // Stops at the shorter list; columns left without a value come out as Null.
    for (int column = 0; column < columns_.size() && column < values.size(); ++column)
        appendValue(column, values.at(column));
    rows_ += "/>\n";
}

void TRowsetBuilder::AppendAll(QSqlQuery &query)
{
    while (query.next()) {
        rows_ += "<z:row";
        // Query columns beyond the builder's own are ignored, so a query may select extra ones at
        // its end.
        for (int column = 0; column < columns_.size(); ++column)
            appendValue(column, query.value(column));
        rows_ += "/>\n";
    }
}

QString TRowsetBuilder::Xml() const
{
    QByteArray text(kHeader);
    for (int column = 0; column < columns_.size(); ++column) {
        text += "<s:AttributeType name=\"" + columns_.at(column).Name.toUtf8() + "\" rs:number=\"";
        // Ordinals in the schema count from 1.
        appendNumber(text, column + 1);
        text += "\"><s:datatype ";
        text += datatype(columns_.at(column).Type);
        text += "/></s:AttributeType>\n";
    }
    text += "<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema>\n<rs:data>\n";
    text += rows_;
    text += "</rs:data>\n</xml>\n";
    return QString::fromUtf8(text);
}
