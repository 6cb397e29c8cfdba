#include "RowsetXml.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

struct Namespace
{
    const char *attribute;
    const char *uri;
};

constexpr Namespace kNamespaces[] = {
    {"xmlns:s", "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"},
    {"xmlns:dt", "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"},
    {"xmlns:rs", "urn:schemas-microsoft-com:rowset"},
    {"xmlns:z", "#RowsetSchema"},
};

constexpr int kCurrencyPrecision = 19;
constexpr int kCurrencyScale = 4;
constexpr int kMaxBcdPrecision = 18;

struct ReadError
{
    QString text;
};

[[noreturn]] void fail(const QString &text)
{
    throw ReadError{text};
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

struct SchemaField
{
    TFieldDef def;
    std::string xmlName;
    std::string dtType;
    int number = 0;
};

int intAttribute(const pugi::xml_node &node, const char *name, int fallback, const QString &field)
{
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr)
        return fallback;
    const std::string_view text = attr.value();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        fail(QStringLiteral("Field '%1': %2=\"%3\" is not a number.")
                 .arg(field, utf8(name), utf8(attr.value())));
    return value;
}

void setNumberType(TFieldDef &def, const pugi::xml_node &type)
{
    const std::string_view dbtype = type.attribute("rs:dbtype").value();
    if (dbtype == "currency") {
        def.DataType = TFieldType::ftCurrency;
        def.Precision = intAttribute(type, "rs:precision", kCurrencyPrecision, def.Name);
        def.NumericScale = kCurrencyScale;
        return;
    }
    if (!dbtype.empty() && dbtype != "numeric" && dbtype != "decimal")
        fail(QStringLiteral("Field '%1': unknown rs:dbtype \"%2\".").arg(def.Name, utf8(dbtype.data())));
    def.Precision = intAttribute(type, "rs:precision", 0, def.Name);
    def.NumericScale = intAttribute(type, "rs:scale", 0, def.Name);
    if (def.Precision == 0 || def.NumericScale > def.Precision)
        fail(QStringLiteral("Field '%1': a number needs rs:precision and a scale within it.").arg(def.Name));
    def.DataType = def.Precision > kMaxBcdPrecision ? TFieldType::ftFMTBcd : TFieldType::ftBCD;
}

void setFieldType(TFieldDef &def, const pugi::xml_node &type, std::string_view dtType)
{
    static const QHash<QByteArray, TFieldType> plainTypes = {
        {"i1", TFieldType::ftSmallint}, {"i2", TFieldType::ftSmallint},
        {"ui1", TFieldType::ftWord},    {"ui2", TFieldType::ftWord},
        {"int", TFieldType::ftInteger}, {"i4", TFieldType::ftInteger},
        {"i8", TFieldType::ftLargeint}, {"float", TFieldType::ftFloat},
        {"r8", TFieldType::ftFloat},    {"r4", TFieldType::ftFloat},
        {"date", TFieldType::ftDate},   {"dateTime", TFieldType::ftDateTime},
        {"time", TFieldType::ftTime},   {"boolean", TFieldType::ftBoolean},
    };
    const QByteArray key(dtType.data(), qsizetype(dtType.size()));
    if (const auto it = plainTypes.constFind(key); it != plainTypes.cend()) {
        def.DataType = *it;
    } else if (dtType == "number") {
        setNumberType(def, type);
    } else if (dtType == "string") {
        def.DataType = TFieldType::ftWideString;
        def.Size = intAttribute(type, "dt:maxLength", 0, def.Name);
    } else {
        fail(QStringLiteral("Field '%1': unknown dt:type \"%2\".").arg(def.Name, QString::fromUtf8(key)));
    }
}

SchemaField readField(const pugi::xml_node &node)
{
    SchemaField field;
    field.xmlName = node.attribute("name").value();
    if (field.xmlName.empty())
        fail(QStringLiteral("An s:AttributeType has no name."));
    const pugi::xml_attribute shownName = node.attribute("rs:name");
    field.def.Name = utf8(shownName ? shownName.value() : field.xmlName.c_str());
    field.number = intAttribute(node, "rs:number", 0, field.def.Name);
    field.def.Hidden = node.attribute("rs:hidden").as_bool();
    const pugi::xml_node datatype = node.child("s:datatype");
    const pugi::xml_node type = datatype ? datatype : node;
    field.dtType = type.attribute("dt:type").value();
    if (field.dtType.empty())
        fail(QStringLiteral("Field '%1' has no dt:type.").arg(field.def.Name));
    setFieldType(field.def, type, field.dtType);
    return field;
}

pugi::xml_node requireChild(const pugi::xml_node &parent, const char *name)
{
    const pugi::xml_node child = parent.child(name);
    if (!child)
        fail(QStringLiteral("The rowset XML has no %1 element.").arg(utf8(name)));
    return child;
}

void checkNamespaces(const pugi::xml_node &root)
{
    for (const Namespace &ns : kNamespaces) {
        if (std::strcmp(root.attribute(ns.attribute).value(), ns.uri) != 0)
            fail(QStringLiteral("The XML is no rowset: %1 is not \"%2\".")
                     .arg(utf8(ns.attribute), utf8(ns.uri)));
    }
}

std::vector<SchemaField> readSchema(const pugi::xml_node &root)
{
    const pugi::xml_node schema = requireChild(root, "s:Schema");
    const pugi::xml_node rowType = schema.find_child_by_attribute("s:ElementType", "name", "row");
    if (!rowType)
        fail(QStringLiteral("The rowset schema has no s:ElementType \"row\"."));
    std::vector<SchemaField> fields;
    for (const pugi::xml_node &node : rowType.children("s:AttributeType"))
        fields.push_back(readField(node));
    if (fields.empty())
        fail(QStringLiteral("The rowset schema has no fields."));
    std::stable_sort(fields.begin(), fields.end(),
                     [](const SchemaField &a, const SchemaField &b) { return a.number < b.number; });
    return fields;
}

// Maps row attribute names to field indexes. Rows repeat the schema's order, so the field after
// the previous attribute's is almost always the one; names that differ only in case still match.
class FieldMatcher
{
public:
    explicit FieldMatcher(const std::vector<SchemaField> &fields) : fields_(fields)
    {
        for (int i = 0; i < int(fields.size()); ++i) {
            if (lowerNames_.contains(foldedName(fields[i].xmlName.c_str())))
                fail(QStringLiteral("The rowset schema names field '%1' twice.").arg(fields[i].def.Name));
            lowerNames_.insert(foldedName(fields[i].xmlName.c_str()), i);
        }
    }

    int match(const char *name, int next) const
    {
        const int count = int(fields_.size());
        for (int i = 0; i < count; ++i) {
            const int index = (next + i) % count;
            if (std::strcmp(fields_[index].xmlName.c_str(), name) == 0)
                return index;
        }
        return lowerNames_.value(foldedName(name), -1);
    }

private:
    static QString foldedName(const char *name) { return utf8(name).toCaseFolded(); }

    const std::vector<SchemaField> &fields_;
    QHash<QString, int> lowerNames_;
};

void readRows(const pugi::xml_node &data, const std::vector<SchemaField> &fields, const FieldMatcher &matcher,
              TRecordSet &rs)
{
    const auto rows = data.children();
    rs.Reserve(std::size_t(std::distance(rows.begin(), rows.end())));
    int rowNumber = 0;
    for (const pugi::xml_node &row : rows) {
        ++rowNumber;
        if (std::strcmp(row.name(), "z:row") != 0)
            fail(QStringLiteral("rs:data holds an unexpected node \"%1\" at row %2.")
                     .arg(utf8(row.name()), QString::number(rowNumber)));
        const TBookmark record = rs.AppendRecord();
        int next = 0;
        for (const pugi::xml_attribute &attr : row.attributes()) {
            const int field = matcher.match(attr.name(), next);
            if (field < 0)
                fail(QStringLiteral("Row %1: attribute '%2' names no field.")
                         .arg(rowNumber)
                         .arg(utf8(attr.name())));
            if (!rs.SetFieldText(record, field, attr.value()))
                fail(
                    QStringLiteral("Row %1: \"%2\" is not a valid %3 value for field '%4'.")
                        .arg(rowNumber)
                        .arg(utf8(attr.value()), utf8(fields[field].dtType.c_str()), fields[field].def.Name));
            next = field + 1;
        }
    }
}

std::shared_ptr<TRecordSet> read(std::string_view text)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        fail(QStringLiteral("The rowset XML does not parse: %1 at offset %2.")
                 .arg(utf8(parsed.description()))
                 .arg(qint64(parsed.offset)));
    const pugi::xml_node root = doc.document_element();
    checkNamespaces(root);
    const std::vector<SchemaField> fields = readSchema(root);
    const pugi::xml_node data = requireChild(root, "rs:data");
    const FieldMatcher matcher(fields);
    auto rs = std::make_shared<TRecordSet>();
    for (const SchemaField &field : fields) {
        if (rs->FieldIndex(field.def.Name) >= 0)
            fail(QStringLiteral("The rowset schema names field '%1' twice.").arg(field.def.Name));
        rs->AddField(field.def);
    }
    readRows(data, fields, matcher, *rs);
    return rs;
}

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
        if (names[f] != def.Name.toUtf8())
            attributeType.append_attribute("rs:name") = def.Name.toUtf8().constData();
        attributeType.append_attribute("rs:number") = f + 1;
        if (def.Hidden)
            attributeType.append_attribute("rs:hidden") = "true";
        writeDatatype(attributeType.append_child("s:datatype"), def);
    }
    rowType.append_child("s:extends").append_attribute("type") = "rs:rowbase";
}

QByteArray valueText(const TRecordSet &rs, int position, int field)
{
    const QVariant value = rs.ValueAt(position, field);
    switch (rs.FieldDef(field).DataType) {
    case TFieldType::ftDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-ddT00:00:00")).toLatin1();
    case TFieldType::ftDateTime: {
        const QDateTime dateTime = value.toDateTime();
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

struct StringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
};

} // namespace

std::shared_ptr<TRecordSet> ReadRowsetXml(std::string_view utf8Text, QString *error)
{
    try {
        return read(utf8Text);
    } catch (const ReadError &e) {
        if (error)
            *error = e.text;
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Message();
    }
    return nullptr;
}

std::shared_ptr<TRecordSet> ReadRowsetXml(const QString &text, QString *error)
{
    const QByteArray bytes = text.toUtf8();
    return ReadRowsetXml(std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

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
            if (!rs.IsNullAt(position, f))
                row.append_attribute(names[f].constData()) = valueText(rs, position, f).constData();
        }
    }
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(writer.text);
}
