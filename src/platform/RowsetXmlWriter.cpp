/*
 * Turns a record set into rowset XML: a schema that describes the fields, then one row element per
 * record with the values as attributes. The tree is built whole in memory with pugixml and turned
 * into text as the last step. The attribute names are worked out once, before the schema, and both
 * the schema and the rows take them by field index, which is what ties a value to its description.
 */
#include "RowsetXml.h"

#include "RowsetXmlSchema.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <string>

using namespace RowsetXml;

namespace {

struct Namespace
{
    const char *attribute;
    const char *uri;
};

// The element and attribute names below carry these prefixes as plain text, and pugixml doesn't
// check them, so a new prefix has to be declared here too.
constexpr Namespace kNamespaces[] = {
    {"xmlns:s", kSchemaUri},
    {"xmlns:dt", kDataTypeUri},
    {"xmlns:rs", kRowsetUri},
    {"xmlns:z", kRowUri},
};

// Every character from U+0080 up is accepted, so names in other scripts go out unchanged. A space,
// a colon or a leading digit makes the name fail.
bool isXmlName(const QString &name)
{
    if (name.isEmpty() || name[0].isDigit() || name[0] == u'-' || name[0] == u'.')
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
    });
}

// Names that are no XML names travel as "c<n>" with the real name in rs:name.
std::vector<QByteArray> xmlNames(const TRecordSet &rs)
{
    // All real names are reserved before any is made up, so a made-up name can't clash with a
    // later field, in any letter case. With fields "Unit price" and "C0", field 0 would become
    // "c0"; that is taken, so it travels as "c0_".
    QSet<QString> used;
    for (int f = 0; f < rs.FieldCount(); ++f)
        used.insert(rs.FieldDef(f).Name.toCaseFolded());
    std::vector<QByteArray> names;
    for (int f = 0; f < rs.FieldCount(); ++f) {
        QString name = rs.FieldDef(f).Name;
        if (!isXmlName(name)) {
            name = QStringLiteral("c%1").arg(f);
            while (used.contains(name.toCaseFolded()))
                name += u'_';
            used.insert(name.toCaseFolded());
        }
        names.push_back(name.toUtf8());
    }
    return names;
}

void writeDatatype(pugi::xml_node datatype, const TFieldDef &def)
{
    const auto type = [&](const char *name) { datatype.append_attribute("dt:type") = name; };
    switch (def.DataType) {
    case TFieldType::ftSmallint:
        type("i2");
        break;
    case TFieldType::ftWord:
        type("ui2");
        break;
    case TFieldType::ftLargeint:
        type("i8");
        break;
    case TFieldType::ftFloat:
        type("float");
        break;
    case TFieldType::ftDate:
        type("date");
        break;
    case TFieldType::ftTime:
        type("time");
        break;
    case TFieldType::ftDateTime:
        type("dateTime");
        break;
    case TFieldType::ftBoolean:
        type("boolean");
        break;
    case TFieldType::ftCurrency:
        type("number");
        datatype.append_attribute("rs:dbtype") = "currency";
        // A currency field without a precision of its own gets the default one; a BCD field below
        // writes its precision as it is.
        datatype.append_attribute("rs:precision") = def.Precision > 0 ? def.Precision : kCurrencyPrecision;
        break;
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        type("number");
        datatype.append_attribute("rs:dbtype") = "numeric";
        datatype.append_attribute("rs:precision") = def.Precision;
        datatype.append_attribute("rs:scale") = def.NumericScale;
        break;
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftUnknown:
        type("string");
        // Without a positive size the text is declared with no length limit.
        if (def.Size > 0)
            datatype.append_attribute("dt:maxLength") = def.Size;
        break;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        type("int");
        break;
    }
}

void writeSchema(pugi::xml_node root, const TRecordSet &rs, const std::vector<QByteArray> &names)
{
    pugi::xml_node schema = root.append_child("s:Schema");
    schema.append_attribute("id") = "RowsetSchema";
    pugi::xml_node rowType = schema.append_child("s:ElementType");
    rowType.append_attribute("name") = "row";
    rowType.append_attribute("content") = "eltOnly";
    for (int f = 0; f < rs.FieldCount(); ++f) {
        const TFieldDef &def = rs.FieldDef(f);
        pugi::xml_node attributeType = rowType.append_child("s:AttributeType");
        attributeType.append_attribute("name") = names[f].constData();
        // rs:name appears only where the XML name had to be made up; otherwise the attribute's
        // name is the field's name.
        if (names[f] != def.Name.toUtf8())
            attributeType.append_attribute("rs:name") = def.Name.toUtf8().constData();
        attributeType.append_attribute("rs:number") = f + 1;
        if (def.Hidden)
            attributeType.append_attribute("rs:hidden") = "true";
        writeDatatype(attributeType.append_child("s:datatype"), def);
    }
    rowType.append_child("s:extends").append_attribute("type") = "rs:rowbase";
}

// Expects a value that isn't Null, which the caller checks, and a position counted from 1.
QByteArray valueText(const TRecordSet &rs, int position, int field)
{
    const QVariant value = rs.ValueAt(position, field);
    switch (rs.FieldDef(field).DataType) {
    case TFieldType::ftDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-ddT00:00:00")).toLatin1();
    case TFieldType::ftDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // The fraction is written only when there is one: 10:15:00.250 ends in ".250", while
        // 10:15:00 ends at the seconds.
        const bool millis = dateTime.time().msec() != 0;
        return dateTime
            .toString(millis ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                             : QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
            .toLatin1();
    }
    case TFieldType::ftTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    case TFieldType::ftBoolean:
        return value.toBool() ? "true" : "false";
    default:
        return rs.TextAt(position, field).toUtf8();
    }
}

// pugixml may deliver the document in several pieces, so each write appends.
struct StringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
};

} // namespace

QString WriteRowsetXml(const TRecordSet &rs)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("xml");
    for (const Namespace &ns : kNamespaces)
        root.append_attribute(ns.attribute) = ns.uri;
    const std::vector<QByteArray> names = xmlNames(rs);
    writeSchema(root, rs, names);
    pugi::xml_node data = root.append_child("rs:data");
    for (int position = 1; position <= rs.RecordCount(); ++position) {
        pugi::xml_node row = data.append_child("z:row");
        for (int f = 0; f < rs.FieldCount(); ++f) {
            // A Null gets no attribute at all, which keeps it apart from an empty text, written as
            // an attribute with an empty value. pugixml copies the value, so the temporary byte
            // array may die right after.
            if (!rs.IsNullAt(position, f))
                row.append_attribute(names[f].constData()) = valueText(rs, position, f).constData();
        }
    }
    StringWriter writer;
    // UTF-8 here has to match fromStdString, which reads its input as UTF-8.
    doc.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(writer.text);
}
