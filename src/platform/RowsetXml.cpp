/*
 * Reads and writes record sets as rowset XML, where a schema element describes the fields and each
 * row element carries one record's values as attributes. Reading first tries the streaming way:
 * the position of the data element is found by a light scan, pugixml parses just the part before
 * it, RowScanner moves the rows straight into the record set, and the tail is parsed at the end.
 * Documents of another shape go through readDom. Both ways share the schema code and FieldMatcher.
 * Errors are thrown inside and become a null result with a text in readReporting. Writing builds a
 * whole DOM and saves it.
 */
#include "RowsetXml.h"

#include "Utf8Text.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <optional>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// The rowset's namespaces. Their prefixes are the writer's choice; readers go by the URIs.
constexpr const char *kSchemaUri = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr const char *kDataTypeUri = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr const char *kRowsetUri = "urn:schemas-microsoft-com:rowset";
// Refers to the id that writeSchema gives the schema element, so the two have to stay in step.
constexpr const char *kRowUri = "#RowsetSchema";
// Bound to the prefix "xml" by the namespace standard, without any declaration.
constexpr const char *kXmlUri = "http://www.w3.org/XML/1998/namespace";

struct Namespace
{
    const char *attribute;
    const char *uri;
};

// writeSchema, writeDatatype and WriteRowsetXml spell their element and attribute names with these
// prefixes, so changing one here means changing those literals as well.
constexpr Namespace kNamespaces[] = {
    {"xmlns:s", kSchemaUri},
    {"xmlns:dt", kDataTypeUri},
    {"xmlns:rs", kRowsetUri},
    {"xmlns:z", kRowUri},
};

// Stands in when a currency field states no precision, in reading as in writing.
constexpr int kCurrencyPrecision = 19;
// The scale of a currency field is fixed, so the writer leaves rs:scale out for it.
constexpr int kCurrencyScale = 4;
// The most digits a TBcd holds in its 64-bit integer; a field with more becomes ftFMTBcd.
constexpr int kMaxBcdPrecision = 18;

// Internal to this reader and not derived from std::exception, so it needs a catch of its own; it
// is not meant to reach a caller.
struct ReadError
{
    QString text;
};

[[noreturn]] void fail(const QString &text)
{
    throw ReadError{text};
}

QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Both parts are views into the name that was split and live no longer than it.
struct QName
{
    std::string_view prefix;
    std::string_view local;
};

// Cuts at the first colon: "z:row" gives "z" and "row", while "row" gives an empty prefix.
QName split(std::string_view name)
{
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

bool isDeclaration(std::string_view name)
{
    return name == "xmlns" || name.starts_with("xmlns:");
}

// The URI a prefix is bound to at a node: the nearest declaration on it or an ancestor. No
// prefix without a default declaration is no namespace ("").
std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix)
{
    // Answered before the search, because documents use "xml" without declaring it.
    if (prefix == "xml")
        return kXmlUri;
    std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // The walk ends at the document node, which is not an element.
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute attr = node.attribute(declaration.c_str()))
            return attr.value();
    }
    // An undeclared prefix ends the reading with an error, so the helpers built on this function
    // can throw too.
    if (!prefix.empty())
        fail(QStringLiteral("命名空间前缀“%1”未声明（缺少 %2）。").arg(utf8(prefix), utf8(declaration)));
    return {};
}

bool isElement(const pugi::xml_node &node, const char *uri, std::string_view local)
{
    if (node.type() != pugi::node_element)
        return false;
    const QName name = split(node.name());
    // The local name is compared first, so the walk up the tree is made just for elements that may
    // be the right one.
    return name.local == local && namespaceOf(node, name.prefix) == uri;
}

// Returns the first match among the direct children, or an empty node, which tests as false.
pugi::xml_node childElement(const pugi::xml_node &parent, const char *uri, std::string_view local)
{
    for (const pugi::xml_node &child : parent.children())
        if (isElement(child, uri, local))
            return child;
    return {};
}

// An attribute in a namespace; attributes without a prefix are in none.
pugi::xml_attribute attributeNs(const pugi::xml_node &node, const char *uri, std::string_view local)
{
    for (const pugi::xml_attribute &attr : node.attributes()) {
        const QName name = split(attr.name());
        // "xmlns:name" has the prefix "xmlns" but is a declaration, not an attribute of that name,
        // so it is passed over.
        if (!name.prefix.empty() && name.prefix != "xmlns" && name.local == local
            && namespaceOf(node, name.prefix) == uri)
            return attr;
    }
    return {};
}

// Well-formedness the parser leaves to us: every attribute once (by its namespace and local
// name), every prefix declared.
void checkAttributes(const pugi::xml_node &node)
{
    // Views into the document's memory; nothing is copied for the check.
    std::vector<std::pair<std::string_view, std::string_view>> seen;
    for (const pugi::xml_attribute &attr : node.attributes()) {
        const std::string_view raw = attr.name();
        const QName name = split(raw);
        // Declarations are told apart by their full name, other attributes by URI and local name.
        // So "a:x" and "b:x" count as the same attribute when both prefixes are bound to one URI.
        const std::string_view uri = isDeclaration(raw) ? std::string_view("xmlns")
            : name.prefix.empty()                       ? std::string_view()
                                                        : namespaceOf(node, name.prefix);
        const std::pair<std::string_view, std::string_view> key{uri, isDeclaration(raw) ? raw : name.local};
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            fail(QStringLiteral("元素 %1 的属性“%2”出现了两次。").arg(utf8(node.name()), utf8(raw)));
        seen.push_back(key);
    }
}

// What the schema says about one field. Its index in the sorted list is also its index in
// FieldMatcher and in the record set.
struct SchemaField
{
    TFieldDef def;
    // The name the rows use for the attribute; the name shown to users is def.Name and may differ.
    std::string xmlName;
    // The type as the document spells it, kept for the message about a value that does not fit.
    std::string dtType;
    // The field's place from rs:number; 0 when it is absent.
    int number = 0;
};

// Gives the fallback when the attribute is missing. The whole text must be a non-negative int:
// "12a", "-1", "+5", an empty text and a number too large are all refused.
int intAttribute(const pugi::xml_node &node, const char *uri, const char *name, int fallback, const QString &field)
{
    const pugi::xml_attribute attr = attributeNs(node, uri, name);
    if (!attr)
        return fallback;
    const std::string_view text = attr.value();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        fail(QStringLiteral("字段“%1”：%2=\"%3\" 不是数字。").arg(field, utf8(attr.name()), utf8(attr.value())));
    return value;
}

// Currency has its own type and a fixed scale. Any other number is sorted by precision: 12 digits
// give ftBCD, 20 digits give ftFMTBcd.
void setNumberType(TFieldDef &def, const pugi::xml_node &type)
{
    const pugi::xml_attribute dbtypeAttr = attributeNs(type, kRowsetUri, "dbtype");
    const std::string_view dbtype = dbtypeAttr.value();
    if (dbtype == "currency") {
        def.DataType = TFieldType::ftCurrency;
        def.Precision = intAttribute(type, kRowsetUri, "precision", kCurrencyPrecision, def.Name);
        def.NumericScale = kCurrencyScale;
        return;
    }
    if (!dbtype.empty() && dbtype != "numeric" && dbtype != "decimal")
        fail(QStringLiteral("字段“%1”：未知的 rs:dbtype \"%2\"。").arg(def.Name, utf8(dbtype)));
    def.Precision = intAttribute(type, kRowsetUri, "precision", 0, def.Name);
    def.NumericScale = intAttribute(type, kRowsetUri, "scale", 0, def.Name);
    // intAttribute gives 0 for a missing precision, so one that was left out is refused here as
    // well.
    if (def.Precision == 0 || def.NumericScale > def.Precision)
        fail(QStringLiteral("字段“%1”：数值类型需要 rs:precision，且小数位数（rs:scale）不能超过它。").arg(def.Name));
    def.DataType = def.Precision > kMaxBcdPrecision ? TFieldType::ftFMTBcd : TFieldType::ftBCD;
}

// Maps the document's type name to a field type. Narrow types join a wider one, such as i1 with i2
// and r4 with r8; an unknown name is an error, not a text field.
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
        // Stays 0 when no length is given; writeDatatype then leaves dt:maxLength out again.
        def.Size = intAttribute(type, kDataTypeUri, "maxLength", 0, def.Name);
    } else {
        fail(QStringLiteral("字段“%1”：未知的 dt:type \"%2\"。").arg(def.Name, QString::fromUtf8(key)));
    }
}

// Reads one field description. The name is settled before the type, because the errors about the
// type quote it.
SchemaField readField(const pugi::xml_node &node)
{
    checkAttributes(node);
    SchemaField field;
    field.xmlName = node.attribute("name").value();
    if (field.xmlName.empty())
        fail(QStringLiteral("有一个 s:AttributeType 没有 name 属性。"));
    const pugi::xml_attribute shownName = attributeNs(node, kRowsetUri, "name");
    // rs:name wins where it is present: it carries names that cannot be XML names, as xmlNames
    // writes them.
    field.def.Name = utf8(shownName ? shownName.value() : field.xmlName);
    field.number = intAttribute(node, kRowsetUri, "number", 0, field.def.Name);
    field.def.Hidden = attributeNs(node, kRowsetUri, "hidden").as_bool();
    const pugi::xml_node datatype = childElement(node, kSchemaUri, "datatype");
    if (datatype)
        checkAttributes(datatype);
    // The type may stand on a datatype child or directly on the AttributeType; its further details
    // are read from the same element.
    const pugi::xml_node type = datatype ? datatype : node;
    field.dtType = attributeNs(type, kDataTypeUri, "type").value();
    if (field.dtType.empty())
        fail(QStringLiteral("字段“%1”没有 dt:type。").arg(field.def.Name));
    setFieldType(field.def, type, field.dtType);
    return field;
}

// The last argument is the usual spelling for the message, since the document may use another
// prefix for the same namespace.
pugi::xml_node requireChild(const pugi::xml_node &parent, const char *uri, const char *local, const char *shown)
{
    const pugi::xml_node child = childElement(parent, uri, local);
    if (!child)
        fail(QStringLiteral("行集 XML 缺少 %1 元素（命名空间 %2）。").arg(utf8(shown), utf8(uri)));
    checkAttributes(child);
    return child;
}

// Finds the element type named "row" and returns its fields in their final order. The list is not
// empty, which FieldMatcher relies on.
std::vector<SchemaField> readSchema(const pugi::xml_node &root)
{
    const pugi::xml_node schema = requireChild(root, kSchemaUri, "Schema", "s:Schema");
    pugi::xml_node rowType;
    for (const pugi::xml_node &child : schema.children()) {
        if (isElement(child, kSchemaUri, "ElementType") && std::string_view(child.attribute("name").value()) == "row") {
            rowType = child;
            break;
        }
    }
    if (!rowType)
        fail(QStringLiteral("行集架构中没有名为“row”的 s:ElementType。"));
    checkAttributes(rowType);
    std::vector<SchemaField> fields;
    for (const pugi::xml_node &node : rowType.children())
        if (isElement(node, kSchemaUri, "AttributeType"))
            fields.push_back(readField(node));
    if (fields.empty())
        fail(QStringLiteral("行集架构中没有字段。"));
    // Stable, so fields with equal or missing numbers keep the order of the document; unnumbered
    // ones have 0 and come before those numbered from 1.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const SchemaField &a, const SchemaField &b) { return a.number < b.number; });
    return fields;
}

// Used for two kinds of clash: attribute names in FieldMatcher and shown names in makeRecordSet.
[[noreturn]] void failTwice(const QString &name)
{
    fail(QStringLiteral("行集架构中字段“%1”出现了两次。").arg(name));
}

// Field names are short: a loop beats a call to memcmp.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Maps row attribute names to field indexes. Rows repeat the schema's order, so the field after
// the previous attribute's is almost always the one; names that differ only in case still match.
class FieldMatcher
{
public:
    // Keeps a reference to the fields, so the list must outlive the matcher and stay as it is.
    explicit FieldMatcher(const std::vector<SchemaField> &fields) : fields_(fields)
    {
        for (int i = 0; i < int(fields.size()); ++i) {
            // Two names that differ in case alone are refused, because the lookup by folded name
            // could not choose between them.
            if (lowerNames_.contains(foldedName(fields[i].xmlName)))
                failTwice(fields[i].def.Name);
            lowerNames_.insert(foldedName(fields[i].xmlName), i);
        }
    }

    // Tries each field for an exact match, beginning at the expected one and going round, then
    // falls back to the folded name. Returns -1 when nothing fits.
    int match(std::string_view name, int next) const
    {
        const int count = int(fields_.size());
        // After the last field next equals count, and the remainder takes it back to 0. With 3
        // fields and next 2 the order is 2, 0, 1.
        for (int i = 0, index = next % count; i < count; ++i, index = index + 1 == count ? 0 : index + 1) {
            if (sameName(fields_[index].xmlName, name))
                return index;
        }
        return lowerNames_.value(foldedName(name), -1);
    }

private:
    static QString foldedName(std::string_view name) { return utf8(name).toCaseFolded(); }

    const std::vector<SchemaField> &fields_;
    QHash<QString, int> lowerNames_;
};

// The namespace of the rows' prefix, looked up once per prefix in the data element's scope.
class RowNames
{
public:
    explicit RowNames(const pugi::xml_node &data) : data_(data) {}

    bool isRow(const pugi::xml_node &row, bool declaresNamespaces)
    {
        if (row.type() != pugi::node_element)
            return false;
        const QName name = split(row.name());
        if (name.local != "row")
            return false;
        // A row with its own declarations may rebind the prefix, so neither the cache nor the data
        // element's scope can answer for it.
        if (declaresNamespaces)
            return namespaceOf(row, name.prefix) == kRowUri;
        // known_ is needed for the first row: an unprefixed name would otherwise equal the initial
        // empty prefix_ and take an answer that was not looked up.
        if (name.prefix != prefix_ || !known_) {
            prefix_.assign(name.prefix);
            isRowUri_ = namespaceOf(data_, name.prefix) == kRowUri;
            known_ = true;
        }
        return isRowUri_;
    }

private:
    pugi::xml_node data_;
    std::string prefix_;
    bool known_ = false;
    bool isRowUri_ = false;
};

// Answers two questions for readRows: whether the cached namespace may be used, and whether the
// attributes have to be filtered.
bool declaresNamespaces(const pugi::xml_node &row)
{
    for (const pugi::xml_attribute &attr : row.attributes())
        if (isDeclaration(attr.name()))
            return true;
    return false;
}

// The DOM counterpart of RowScanner. It fills one record per child of the data element and stops
// with an error at the first thing that does not fit.
void readRows(const pugi::xml_node &data, const std::vector<SchemaField> &fields, const FieldMatcher &matcher,
              TRecordSet &rs)
{
    const auto rows = data.children();
    rs.Reserve(std::size_t(std::distance(rows.begin(), rows.end())));
    RowNames rowNames(data);
    // The row that last set each field: a second value for it in one row is refused.
    std::vector<int> setInRow(fields.size(), 0);
    // Raised before use, so rows count from 1 and the 0 in setInRow means "not set yet".
    int rowNumber = 0;
    for (const pugi::xml_node &row : rows) {
        ++rowNumber;
        const bool declares = declaresNamespaces(row);
        // Stray text between the rows arrives as a node of its own and is refused here too.
        if (!rowNames.isRow(row, declares))
            fail(QStringLiteral("rs:data 的第 %1 行是意外的节点“%2”，应为 z:row。")
                     .arg(QString::number(rowNumber), utf8(row.name())));
        if (row.first_child())
            fail(QStringLiteral("rs:data 的第 %1 行：z:row 不应有内容。").arg(rowNumber));
        // Appended before the values are read, so a failing row leaves an incomplete record; the
        // caller drops the whole set then.
        const TBookmark record = rs.AppendRecord();
        int next = 0;
        for (const pugi::xml_attribute &attr : row.attributes()) {
            if (declares && isDeclaration(attr.name()))
                continue;
            const int field = matcher.match(attr.name(), next);
            if (field < 0)
                fail(QStringLiteral("第 %1 行：属性“%2”不对应任何字段。").arg(rowNumber).arg(utf8(attr.name())));
            // Two different spellings can name the same field, for instance when they differ in
            // case, which checking the attribute names alone would miss.
            if (setInRow[field] == rowNumber)
                fail(QStringLiteral("第 %1 行：字段“%2”的属性“%3”出现了两次。")
                         .arg(rowNumber)
                         .arg(fields[field].def.Name, utf8(attr.name())));
            setInRow[field] = rowNumber;
            if (!rs.SetFieldText(record, field, attr.value()))
                fail(QStringLiteral("第 %1 行：\"%2\" 不是字段“%4”的有效 %3 值。")
                         .arg(rowNumber)
                         .arg(utf8(attr.value()), utf8(fields[field].dtType), fields[field].def.Name));
            // Starts the next search after this field, so attributes in schema order match at the
            // first try, and a left-out one costs a single extra step.
            next = field + 1;
        }
    }
}

// Adds the fields in list order, so a field's index is the same here and in the record set. Two
// equal shown names are refused even if their attribute names differ.
std::shared_ptr<TRecordSet> makeRecordSet(const std::vector<SchemaField> &fields)
{
    auto rs = std::make_shared<TRecordSet>();
    for (const SchemaField &field : fields) {
        if (rs->FieldIndex(field.def.Name) >= 0)
            failTwice(field.def.Name);
        rs->AddField(field.def);
    }
    return rs;
}

// base is where the text starts in the document. The message counts bytes from 1: a fault at
// offset 5 of a piece with base 100 is reported as byte 106.
void checkUtf8(std::string_view text, std::size_t base)
{
    if (const std::size_t bad = InvalidUtf8Offset(text); bad != std::string_view::npos)
        fail(QStringLiteral("行集 XML 不是有效的 UTF-8 文本：第 %1 个字节处的字节序列无效。").arg(qint64(base + bad) + 1));
}

// The returned node points into doc, which must outlive it. UTF-8 is stated outright, so pugixml
// does not guess the encoding.
pugi::xml_node parseDocument(pugi::xml_document &doc, std::string_view text)
{
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        fail(QStringLiteral("行集 XML 无法解析：%1，位于偏移 %2。")
                 .arg(utf8(parsed.description()))
                 .arg(qint64(parsed.offset)));
    const pugi::xml_node root = doc.document_element();
    checkAttributes(root);
    return root;
}

std::shared_ptr<TRecordSet> readDom(std::string_view text)
{
    // pugixml does not validate the bytes, so this comes before parsing.
    checkUtf8(text, 0);
    pugi::xml_document doc;
    const pugi::xml_node root = parseDocument(doc, text);
    const std::vector<SchemaField> fields = readSchema(root);
    const pugi::xml_node data = requireChild(root, kRowsetUri, "data", "rs:data");
    const FieldMatcher matcher(fields);
    auto rs = makeRecordSet(fields);
    readRows(data, fields, matcher, *rs);
    return rs;
}

// --- The streaming reader ------------------------------------------------------------------
// The rows, nearly all of the text, go from the text straight into the columns; the DOM sees
// only the document around them. Documents of another shape take the DOM reader.

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::size_t skipBlanks(std::string_view t, std::size_t p)
{
    while (p < t.size() && isBlank(t[p]))
        ++p;
    return p;
}

bool endsName(char c)
{
    return isBlank(c) || c == '/' || c == '>' || c == '=';
}

// Finds the end of the name starting at p; the result equals p when no name stands there, which
// callers notice as an empty name.
std::size_t nameEnd(std::string_view t, std::size_t p)
{
    while (p < t.size() && !endsName(t[p]))
        ++p;
    return p;
}

// A name as the DOM parser takes one: a letter, '_', ':' or any non-ASCII byte first, then
// also digits, '-' and '.'; its non-ASCII bytes are UTF-8.
bool isXmlName(std::string_view name)
{
    const auto starts = [](unsigned char c) {
        return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    };
    const auto continues = [&](unsigned char c) {
        return starts(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    if (name.empty() || !starts(static_cast<unsigned char>(name.front())))
        return false;
    for (const char c : name)
        if (!continues(static_cast<unsigned char>(c)))
            return false;
    return InvalidUtf8Offset(name) == std::string_view::npos;
}

// Where the rows stand: the root's start tag and the data element's start tag, found without
// parsing: comments, instructions and quoted attribute values are skipped.
struct DataSpan
{
    // Both offsets point just past the ">" of the tag.
    std::size_t rootTagEnd = 0;
    std::size_t dataTagEnd = 0;
    // The names as written, prefix included. They are views into the text, so they no longer hold
    // once RowText has advanced.
    std::string_view rootName;
    std::string_view dataName;
};

// Follows the nesting of tags just far enough to find the first non-empty child of the root with
// the local name "data". Namespaces are not looked at; readStreaming confirms the find on the
// parsed head. Whatever looks unusual gives nullopt.
std::optional<DataSpan> findDataSpan(std::string_view t)
{
    DataSpan span;
    // 0 outside the root, 1 among the root's children.
    int depth = 0;
    std::size_t p = 0;
    while ((p = t.find('<', p)) != std::string_view::npos) {
        const std::string_view rest = t.substr(p);
        const auto skipTo = [&](std::string_view end) {
            // Without an end marker p moves to the end of the text, the loop stops and the result
            // is nullopt.
            const std::size_t at = t.find(end, p);
            p = at == std::string_view::npos ? t.size() : at + end.size();
        };
        if (rest.starts_with("<?")) {
            skipTo("?>");
        } else if (rest.starts_with("<!--")) {
            skipTo("-->");
        } else if (rest.starts_with("<!")) {
            return std::nullopt; // CDATA or a DOCTYPE: the DOM reader
        } else if (rest.starts_with("</")) {
            // The root closes before any data element was found.
            if (--depth < 1)
                return std::nullopt;
            skipTo(">");
        } else {
            const std::size_t nameStart = p + 1;
            const std::size_t end = nameEnd(t, nameStart);
            const std::string_view name = t.substr(nameStart, end - nameStart);
            std::size_t q = end;
            // Quoted values are jumped over whole, because a ">" inside one does not end the tag.
            while (q < t.size() && t[q] != '>') {
                if (t[q] == '"' || t[q] == '\'') {
                    q = t.find(t[q], q + 1);
                    if (q == std::string_view::npos)
                        return std::nullopt;
                }
                ++q;
            }
            if (q >= t.size())
                return std::nullopt;
            const bool empty = t[q - 1] == '/';
            p = q + 1;
            if (depth == 0) {
                span.rootName = name;
                span.rootTagEnd = p;
                if (empty)
                    return std::nullopt;
            } else if (depth == 1 && split(name).local == "data" && !empty) {
                span.dataName = name;
                span.dataTagEnd = p;
                return span;
            }
            // Self-closing elements have no end tag to count down again.
            if (!empty)
                ++depth;
        }
    }
    return std::nullopt;
}

// Writes one code point as one to four bytes; U+4E2D becomes E4 B8 AD. The last branch has no
// upper check, so the caller keeps the value within the 21 bits four bytes can hold.
void appendUtf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// A character reference "#65" or "#x41" (without '&' and ';'); nullopt when it is none.
std::optional<std::uint32_t> characterReference(std::string_view ref)
{
    if (ref.size() < 2 || ref[0] != '#')
        return std::nullopt;
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    std::uint32_t cp = 0;
    // The digits must be used up completely, and a number beyond 32 bits fails as well; the
    // reference then stays in the value as written.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return cp;
}

// An attribute value as the parser hands it over: references replaced, line ends and blanks
// normalised to spaces ("\r\n" is one). Unknown references stay as written, as the DOM has them.
void decodeValue(std::string_view raw, std::string &out)
{
    static const struct
    {
        std::string_view name;
        char c;
    } kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    out.clear();
    // Start of the run not copied yet. For "a&lt;b" the "a" is copied at the "&", "<" is added,
    // plainFrom moves past the ";", and the final append adds the "b": "a<b".
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&' && c != '\r' && c != '\n' && c != '\t')
            continue;
        out.append(raw, plainFrom, i - plainFrom);
        plainFrom = i + 1;
        if (c == '\r') {
            out += ' ';
            // Steps over the "\n" of a pair, so "\r\n" gives one space, not two.
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                plainFrom = ++i + 1;
        } else if (c == '\n' || c == '\t') {
            out += ' ';
        } else {
            // Without a semicolon ref is empty, matches nothing, and the "&" is copied as it
            // stands.
            const std::size_t semicolon = raw.find(';', i + 1);
            const std::string_view ref = semicolon == std::string_view::npos ? std::string_view()
                                                                             : raw.substr(i + 1, semicolon - i - 1);
            bool replaced = false;
            for (const auto &entity : kEntities)
                if (ref == entity.name) {
                    out += entity.c;
                    replaced = true;
                }
            if (!replaced)
                if (const auto cp = characterReference(ref)) {
                    if (*cp == 0)
                        return; // the value ends there, as it does in the DOM
                    // Code points past Unicode or surrogates give bytes no text column takes.
                    appendUtf8(out, std::min<std::uint32_t>(*cp, 0x1FFFFF));
                    replaced = true;
                }
            if (replaced)
                plainFrom = (i = semicolon) + 1;
            else
                out += c;
        }
    }
    out.append(raw, plainFrom, raw.size() - plainFrom);
}

// What an attribute value's bytes ask of the reader, or-ed over the value while it is scanned
// for its closing quote: one pass instead of a search per question.
enum ValueBytes : unsigned char { kPlain = 0, kDecoded = 1, kNul = 2 };

// A table filled at compile time, so classifying a byte is one lookup and the results can be
// joined with "or".
constexpr auto kValueBytes = [] {
    std::array<unsigned char, 256> kinds{};
    kinds['&'] = kinds['\r'] = kinds['\n'] = kinds['\t'] = kDecoded;
    kinds[0] = kNul;
    return kinds;
}();

// The first of eight bytes (little-endian) that is the quote, '&' or a control character: the
// bytes a value scan stops at; 8 when there is none. The usual zero-byte test on the word xor
// the byte finds the lowest such byte exactly.
unsigned firstStop(std::uint64_t word, std::uint64_t quotes)
{
    // Works on all eight bytes at once: a byte that meets a test gets its high bit set. For
    // abc"defg and a double quote the lowest set bit is 31, and 31 / 8 gives 3, the place of the
    // quote.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    // Marks the bytes below 0x20. Tab, both line ends and the zero byte are among them, so
    // together with "&" the scan stops at everything kValueBytes marks.
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighs;
    const std::uint64_t stops = zeroBytes(word ^ quotes) | zeroBytes(word ^ (kOnes * '&')) | below20;
    return stops ? unsigned(std::countr_zero(stops)) / 8 : 8;
}

// The text the rows are read from: UTF-8 as the caller handed it, or a QString converted a
// window at a time, so the text is never held whole a second time.
class RowText
{
public:
    // The whole text is there from the start: source_ stays null and Exhausted is true at once.
    // Advance needs a source and must not be called then.
    explicit RowText(std::string_view whole) : view_(whole), estimated_(whole.size()) {}

    // Keeps a pointer to the string, which must outlive this object, and converts the first window
    // right away.
    explicit RowText(const QString &text) : source_(&text)
    {
        convertMore();
    }

    // The view changes with each Advance; earlier views into the buffer must not be used after it.
    std::string_view View() const { return view_; }
    bool Exhausted() const { return !source_ || next_ == source_->size(); }
    // The whole text's size in UTF-8, estimated from what is converted.
    std::size_t EstimatedSize() const { return estimated_; }

    // Drops the text before `from` and converts more after the rest; the new offset of `from`.
    std::size_t Advance(std::size_t from)
    {
        // Source and target can overlap, which memmove allows and memcpy does not.
        std::memmove(buffer_.get(), buffer_.get() + from, size_ - from);
        size_ -= from;
        convertMore();
        return 0;
    }

    // The text from `from` to the end of the document.
    std::string Rest(std::size_t from)
    {
        // Joins what is left of the window with the part not yet converted.
        std::string rest(view_.substr(from));
        if (!Exhausted())
            rest += QStringView(*source_).mid(next_).toUtf8().toStdString();
        return rest;
    }

private:
    static constexpr qsizetype kWindow = 1 << 20; // UTF-16 units

    void convertMore()
    {
        // At the end of the text this is 0, and the call just refreshes the view after the bytes
        // that were kept.
        qsizetype count = std::min(kWindow, source_->size() - next_);
        // If the window ended on the first half of a surrogate pair, the halves would be encoded
        // apart; leaving it out moves both into the next window.
        if (count > 0 && next_ + count < source_->size() && QChar::isHighSurrogate(source_->at(next_ + count - 1).unicode()))
            --count; // a pair stays whole
        const QStringView chunk = QStringView(*source_).mid(next_, count);
        // Not zero-filled first: the encoder writes every byte that counts.
        const std::size_t needed = size_ + std::size_t(encoder_.requiredSpace(count));
        // The buffer grows but does not shrink, so after the first windows it is mostly reused.
        if (needed > capacity_) {
            auto grown = std::make_unique_for_overwrite<char[]>(needed);
            if (size_ > 0) // the first window has no buffer yet: memcpy takes no null source
                std::memcpy(grown.get(), buffer_.get(), size_);
            buffer_ = std::move(grown);
            capacity_ = needed;
        }
        char *end = encoder_.appendToBuffer(buffer_.get() + size_, chunk);
        // Counts the bytes of all windows so far, unlike size_, which covers just what the buffer
        // holds now.
        converted_ += std::size_t(end - (buffer_.get() + size_));
        size_ = std::size_t(end - buffer_.get());
        next_ += count;
        view_ = std::string_view(buffer_.get(), size_);
        // Scales the bytes per unit seen so far to the whole text: 1 million units that gave 1.5
        // million bytes in a text of 10 million units mean 15 million bytes. An empty text must
        // not divide by zero.
        estimated_ = next_ == 0 ? 0 : std::size_t(double(converted_) / double(next_) * double(source_->size()));
    }

    const QString *source_ = nullptr;
    // The first UTF-16 unit not converted yet.
    qsizetype next_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t converted_ = 0;
    std::string_view view_;
    std::size_t estimated_ = 0;
    QStringEncoder encoder_{QStringEncoder::Utf8};
};

// A field's name with the '=' after it, kept as words so the text is compared with it eight
// bytes at a time.
class AttributeKey
{
public:
    // An empty key matches nothing, so such a field is left to the general path.
    AttributeKey() = default;
    explicit AttributeKey(const std::string &name) : key_(name + '=')
    {
        // "id" gives the key "id=" in one word whose mask covers three bytes; the rest of the word
        // stays zero and the mask hides whatever follows in the text.
        for (std::size_t i = 0; i < key_.size(); i += 8) {
            const std::size_t n = std::min<std::size_t>(8, key_.size() - i);
            std::uint64_t word = 0, mask = 0;
            std::memcpy(&word, key_.data() + i, n);
            std::memset(&mask, 0xFF, n);
            words_.push_back(word);
            masks_.push_back(mask);
        }
    }

    // The name's length when the text at `at` holds the name and its '='; 0 otherwise.
    std::size_t MatchAt(std::string_view t, std::size_t at) const
    {
        if (key_.empty() || at + key_.size() > t.size())
            return 0;
        // Near the end of the text an eight-byte load would read past it, so the key is compared
        // as a plain string.
        if (at + words_.size() * 8 > t.size())
            return t.compare(at, key_.size(), key_) == 0 ? key_.size() - 1 : 0;
        for (std::size_t w = 0; w < words_.size(); ++w) {
            std::uint64_t text;
            std::memcpy(&text, t.data() + at + w * 8, 8);
            if ((text & masks_[w]) != words_[w])
                return 0;
        }
        // The key's length without its "=".
        return key_.size() - 1;
    }

private:
    std::string key_;
    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> masks_;
};

class RowScanner
{
public:
    // Text, fields and record set are held by reference and must outlive the scanner. The data
    // element's node is kept for looking up the prefix of the rows.
    RowScanner(RowText &text, const DataSpan &span, const pugi::xml_node &data, const std::vector<SchemaField> &fields,
               TRecordSet &rs)
        : text_(text), t_(text.View()), dataTagEnd_(span.dataTagEnd), dataName_(span.dataName), data_(data),
          fields_(fields), matcher_(fields), rs_(rs), setInRow_(fields.size(), 0)
    {
        // A schema name that is no XML name, or that looks like a declaration, gets an empty key.
        // Its attributes then pass through the checks of the slow path and are not accepted on a
        // byte match.
        for (const SchemaField &field : fields)
            fastNames_.push_back(isXmlName(field.xmlName) && !isDeclaration(field.xmlName) ? AttributeKey(field.xmlName)
                                                                                           : AttributeKey());
    }

    // Reads the rows; the offset in the text's View() just past the data element's end tag.
    std::size_t Run()
    {
        // Each turn handles one thing between the data tags: a row, a comment, an instruction or
        // the end tag. Anything else is an error.
        std::size_t p = dataTagEnd_;
        for (;;) {
            // Every row starts with a margin of text behind it; one that is longer ends the
            // window with an error, and the caller reads the whole text instead.
            if (!text_.Exhausted() && t_.size() - p < kMargin) {
                // Adds the old p before Advance replaces it, so that consumed_ + p stays the
                // offset in the whole document.
                consumed_ += p;
                p = text_.Advance(p);
                // Advance moved the buffer's contents and may have replaced the buffer, so the old
                // view is void.
                t_ = text_.View();
            }
            p = skipBlanks(t_, p);
            if (p >= t_.size())
                fail(QStringLiteral("行集 XML 无法解析：%1 元素没有结束。").arg(utf8(dataName_)));
            const std::string_view rest = t_.substr(p);
            if (rest[0] != '<')
                failNode(p);
            // Rows are by far the most common case, so they are recognised before the other forms
            // are compared.
            if (rest.size() > 1 && rest[1] != '!' && rest[1] != '?' && rest[1] != '/') {
                p = row(p + 1);
            } else if (rest.starts_with("<!--")) {
                p = skipComment(p);
            } else if (rest.starts_with("<?")) {
                const std::size_t end = t_.find("?>", p);
                if (end == std::string_view::npos)
                    fail(QStringLiteral("行集 XML 无法解析：处理指令没有结束。"));
                p = end + 2;
            } else if (rest.starts_with("</")) {
                return endTag(p + 2, dataName_);
            } else if (rest.starts_with("<!")) {
                failNode(p);
            } else {
                // Reached when the text ends right after "<"; row() then reports the missing name.
                p = row(p + 1);
            }
        }
    }

private:
    // The node was not counted as a row, hence the + 1. At most 20 bytes of it are quoted.
    [[noreturn]] void failNode(std::size_t p) const
    {
        const std::size_t end = std::min(t_.size(), p + 20);
        fail(QStringLiteral("rs:data 的第 %1 行是意外的节点“%2”，应为 z:row。")
                 .arg(QString::number(rowNumber_ + 1), utf8(t_.substr(p, end - p))));
    }

    // p is an offset in the current window. That is the document's offset when the whole text was
    // handed in; for a converted QString the message is dropped, and read goes over the whole text
    // again.
    [[noreturn]] void failSyntax(std::size_t p, const char *what) const
    {
        fail(QStringLiteral("行集 XML 无法解析：%1，位于偏移 %2（第 %3 行）。")
                 .arg(QString::fromUtf8(what))
                 .arg(qint64(p))
                 .arg(rowNumber_));
    }

    // The search starts behind "<!--", so that the dashes of "<!-->" do not serve as both start
    // and end. The bytes reach no column, so they are checked for UTF-8 here.
    std::size_t skipComment(std::size_t p) const
    {
        const std::size_t end = t_.find("-->", p + 4);
        if (end == std::string_view::npos)
            failSyntax(p, "注释没有结束");
        checkUtf8(t_.substr(p, end - p), p);
        return end + 3;
    }

    // p stands after "</". The name must repeat the start tag's byte for byte, and blanks are
    // allowed before ">".
    std::size_t endTag(std::size_t p, std::string_view name) const
    {
        const std::size_t end = nameEnd(t_, p);
        if (t_.substr(p, end - p) != name)
            failSyntax(p, "结束标记与开始标记不配对");
        const std::size_t close = skipBlanks(t_, end);
        if (close >= t_.size() || t_[close] != '>')
            failSyntax(close, "结束标记缺少“>”");
        return close + 1;
    }

    // Called after the attributes, since a declaration for the row's own prefix may stand anywhere
    // among them.
    void checkRowName(std::string_view name, std::string_view declaredUri, bool declared)
    {
        // The data element's scope does not change between rows, so a name accepted once needs no
        // further lookup.
        if (!declared && sameName(name, rowName_))
            return;
        const QName qname = split(name);
        const bool isRow = qname.local == "row"
            && (declared ? declaredUri == kRowUri : namespaceOf(data_, qname.prefix) == kRowUri);
        if (!isRow)
            fail(QStringLiteral("rs:data 的第 %1 行是意外的节点“%2”，应为 z:row。").arg(rowNumber_).arg(utf8(name)));
        // A name that was accepted through the row's own declaration is not remembered: without
        // that declaration it may mean something else.
        if (!declared)
            rowName_.assign(name);
    }

    // One row from just after its '<'; the offset after it.
    std::size_t row(std::size_t p)
    {
        ++rowNumber_;
        const std::size_t nameStop = nameEnd(t_, p);
        const std::string_view name = t_.substr(p, nameStop - p);
        // A name like the previous row's passed these checks there.
        if (name.empty() || (!sameName(name, rowName_) && !isXmlName(name)))
            failSyntax(p, name.empty() ? "缺少元素名" : "元素名无效");
        const TBookmark record = rs_.AppendRecord();
        // Done once, when enough rows have passed to give a fair average length.
        if (rowNumber_ == kEstimateAfter)
            reserveByEstimate(p);
        std::string_view declaredUri;
        bool declared = false;
        int next = 0;
        p = nameStop;
        // Each turn takes one attribute or the end of the tag; p stands right after the previous
        // name or value.
        for (;;) {
            const std::size_t at = skipBlanks(t_, p);
            if (at >= t_.size())
                failSyntax(at, "元素没有结束");
            if (t_[at] == '/') {
                if (at + 1 >= t_.size() || t_[at + 1] != '>')
                    failSyntax(at, "“/”后面应为“>”");
                p = at + 2;
                break;
            }
            if (t_[at] == '>') {
                // A start tag with a separate end tag is taken as long as there is nothing but
                // blanks in between.
                const std::size_t content = skipBlanks(t_, at + 1);
                if (t_.substr(content, 2) != "</")
                    failSyntax(content, "z:row 不应有内容");
                p = endTag(content + 2, name);
                break;
            }
            // Nothing was skipped, so the attribute touches the name or value before it, as in
            // a="1"b="2".
            if (at == p)
                failSyntax(at, "属性之间缺少空白");
            if (const std::size_t stop = expectedName(at, next); stop != 0) {
                // The usual case: the field after the last one, its name known to be sound.
                std::string_view value;
                // stop is the place of the "=", which AttributeKey compared along with the name.
                p = attributeValue(skipBlanks(t_, stop + 1), value);
                next = store(record, next, t_.substr(at, stop - at), value);
                continue;
            }
            // The slow path: a field left out, another order or case, blanks before the "=", a
            // name without a fast key, or a namespace declaration.
            const std::size_t attrStop = nameEnd(t_, at);
            const std::string_view attr = t_.substr(at, attrStop - at);
            std::size_t q = skipBlanks(t_, attrStop);
            if (attr.empty() || q >= t_.size() || t_[q] != '=')
                failSyntax(at, "属性缺少“=”");
            if (!isXmlName(attr))
                failSyntax(at, "属性名无效");
            q = skipBlanks(t_, q + 1);
            if (isDeclaration(attr)) {
                const std::string_view raw = rawValue(q);
                // Declarations are not stored in any column, so their bytes are checked here.
                checkUtf8(raw, consumed_ + q + 1);
                // Steps over the value and its two quotes.
                p = q + raw.size() + 2;
                // Drops the six characters of "xmlns:", so "xmlns:z" gives "z"; plain "xmlns"
                // declares the empty prefix.
                const std::string_view declaredPrefix = attr.size() > 6 ? attr.substr(6) : std::string_view();
                // A declaration of some other prefix has no bearing on the row's name and is
                // passed over.
                if (declaredPrefix == split(name).prefix) {
                    declaredUri = raw;
                    declared = true;
                }
                continue;
            }
            std::string_view value;
            p = attributeValue(q, value);
            const int field = matcher_.match(attr, next);
            if (field < 0)
                fail(QStringLiteral("第 %1 行：属性“%2”不对应任何字段。").arg(rowNumber_).arg(utf8(attr)));
            next = store(record, field, attr, value);
        }
        checkRowName(name, declaredUri, declared);
        return p;
    }

    // Where the name of field `next` ends when it stands at `at`, followed by '='; 0 otherwise.
    std::size_t expectedName(std::size_t at, int next) const
    {
        // After the last field nothing is expected; match then goes round to the first.
        if (next >= int(fastNames_.size()))
            return 0;
        const std::size_t length = fastNames_[next].MatchAt(t_, at);
        return length == 0 ? 0 : at + length;
    }

    // The raw value whose opening quote stands at q, read up to its closing quote.
    std::string_view rawValue(std::size_t q)
    {
        if (q >= t_.size() || (t_[q] != '"' && t_[q] != '\''))
            failSyntax(q, "属性值缺少引号");
        const char quote = t_[q];
        std::size_t e = q + 1;
        // The quote repeated in each of the eight bytes, as firstStop wants it.
        const std::uint64_t quotes = 0x0101010101010101ULL * static_cast<unsigned char>(quote);
        // Skips plain bytes eight at a time and ends at the first byte of interest, or when fewer
        // than eight bytes are left.
        for (std::uint64_t word; e + 8 <= t_.size();) {
            std::memcpy(&word, t_.data() + e, 8);
            const unsigned stop = firstStop(word, quotes);
            e += stop;
            if (stop < 8)
                break;
        }
        unsigned kinds = kPlain;
        // Goes on byte by byte from there. If the fast scan stopped at the closing quote the loop
        // does not run and the value counts as plain.
        while (e < t_.size() && t_[e] != quote)
            kinds |= kValueBytes[static_cast<unsigned char>(t_[e++])];
        if (e >= t_.size())
            failSyntax(q, "属性值没有结束");
        // No XML text holds U+0000; the DOM reader stops at one, so it ends the document here too.
        if (kinds & kNul)
            failSyntax(q, "属性值含有空字符");
        // Left for attributeValue, which decides by it whether the value needs decoding.
        valueKinds_ = kinds;
        return t_.substr(q + 1, e - q - 1);
    }

    // The value whose opening quote stands at q, as the parser hands it over; the offset after it.
    std::size_t attributeValue(std::size_t q, std::string_view &value)
    {
        value = rawValue(q);
        // Taken from the raw length, before value is replaced by decoded text that may be shorter.
        const std::size_t after = q + value.size() + 2;
        if (valueKinds_ & kDecoded) {
            decodeValue(value, scratch_);
            // The view now points into scratch_ and holds until the next value is decoded, so it
            // has to be stored before that.
            value = scratch_;
        }
        return after;
    }

    // Puts one value into the record and returns the field expected next. A second value for a
    // field in the same row is refused, whichever way its name was matched.
    int store(TBookmark record, int field, std::string_view attr, std::string_view value)
    {
        if (setInRow_[field] == rowNumber_)
            fail(QStringLiteral("第 %1 行：字段“%2”的属性“%3”出现了两次。")
                     .arg(rowNumber_)
                     .arg(fields_[field].def.Name, utf8(attr)));
        setInRow_[field] = rowNumber_;
        if (!rs_.SetFieldText(record, field, value)) {
            // The bytes are examined after a refusal, which spares good values the extra pass and
            // lets broken UTF-8 be reported as such instead of as a wrong value.
            if (const std::size_t bad = InvalidUtf8Offset(value); bad != std::string_view::npos)
                fail(QStringLiteral("行集 XML 不是有效的 UTF-8 文本：第 %1 行字段“%2”的值中有无效的字节序列。")
                         .arg(rowNumber_)
                         .arg(fields_[field].def.Name));
            fail(QStringLiteral("第 %1 行：\"%2\" 不是字段“%4”的有效 %3 值。")
                     .arg(rowNumber_)
                     .arg(utf8(value), utf8(fields_[field].dtType), fields_[field].def.Name));
        }
        return field + 1;
    }

    // Columns sized once from the rows read so far, so they neither copy nor fault twice.
    void reserveByEstimate(std::size_t p)
    {
        // dataTagEnd_ is an offset in the document and p one in the window; consumed_ brings them
        // together.
        const std::size_t read = consumed_ + p - dataTagEnd_;
        const double perRow = double(read) / double(rowNumber_);
        // If 256 rows took 25,600 bytes, a row is 100 bytes; with 1,000,000 bytes of data that
        // makes 10,000 rows, and 5 percent plus 16 on top gives 10,516.
        const auto rows = std::size_t(double(text_.EstimatedSize() - dataTagEnd_) / perRow * 1.05) + 16;
        rs_.Reserve(rows);
    }

    static constexpr int kEstimateAfter = 256;
    // In bytes: Run asks for more text when less than 65,536 are left ahead of a row.
    static constexpr std::size_t kMargin = 1 << 16;

    RowText &text_;
    // Has to be fetched again after each Advance.
    std::string_view t_;
    std::size_t consumed_ = 0; // bytes dropped from the front of the window
    std::size_t dataTagEnd_;
    // A copy, because the end tag is compared with it long after the first window is gone.
    std::string dataName_;
    pugi::xml_node data_;
    const std::vector<SchemaField> &fields_;
    FieldMatcher matcher_;
    TRecordSet &rs_;
    // The number of the row that last set each field, so nothing has to be cleared between rows.
    std::vector<int> setInRow_;
    int rowNumber_ = 0;
    // The last row name accepted in the data element's scope.
    std::string rowName_;
    std::string scratch_;
    std::vector<AttributeKey> fastNames_; // per field: its name where a row may match it byte for byte
    unsigned valueKinds_ = kPlain;        // of the last raw value read
};

// nullptr when the document has another shape than the streaming reader takes.
std::shared_ptr<TRecordSet> readStreaming(RowText &text)
{
    // With a converted QString this is the first window, so the data element's start tag must lie
    // within it; otherwise no span is found.
    const std::string_view first = text.View();
    const std::optional<DataSpan> span = findDataSpan(first);
    if (!span)
        return nullptr;
    const std::string_view head = first.substr(0, span->dataTagEnd);
    checkUtf8(head, 0);
    std::string header(head);
    // Closes the data element and the root, so the head alone makes a well-formed document with an
    // empty data element.
    header.append("</").append(span->dataName).append("></").append(span->rootName).append(">");
    // Holds everything up to and including the root's start tag. Copied before Run, because
    // advancing the window overwrites the first one.
    const std::string rootTag(first.substr(0, span->rootTagEnd));
    pugi::xml_document doc;
    const pugi::xml_node root = parseDocument(doc, header);
    // The head ends inside the data element, so that is the root's last child.
    const pugi::xml_node data = root.last_child();
    // The scan went by the local name alone. If the element is in another namespace, or an earlier
    // sibling is the real data element, the DOM reader takes over.
    if (!isElement(data, kRowsetUri, "data") || childElement(root, kRowsetUri, "data") != data)
        return nullptr;
    checkAttributes(data);
    const std::vector<SchemaField> fields = readSchema(root);
    auto rs = makeRecordSet(fields);
    RowScanner scanner(text, *span, data, fields, *rs);
    // An error here leaves rs half filled; it is released as the exception passes.
    const std::size_t afterData = scanner.Run();

    // What follows the rows must close the document as the DOM would have it.
    const std::string rest = text.Rest(afterData);
    checkUtf8(rest, 0);
    pugi::xml_document tail;
    // The root's start tag in front of the remaining text forms a small document, so the parser
    // checks the root's end tag and whatever else follows the rows.
    parseDocument(tail, rootTag + rest);
    return rs;
}

// readDom steps in just for another shape; an error thrown by the streaming reader goes to the
// caller.
std::shared_ptr<TRecordSet> read(std::string_view utf8)
{
    RowText text(utf8);
    if (auto rs = readStreaming(text))
        return rs;
    return readDom(utf8);
}

// A QString is converted a window at a time; a document the windows do not take (another
// shape, a fault, or a row longer than the margin) is converted whole and read again.
std::shared_ptr<TRecordSet> read(const QString &source)
{
    // Errors of this first attempt are dropped on purpose: they may come from the window's limits,
    // and their offsets count from the window's start. The second reading reports real faults with
    // offsets in the whole text.
    try {
        RowText text(source);
        if (auto rs = readStreaming(text))
            return rs;
    } catch (const ReadError &) {
    } catch (const EDatabaseError &) {
    }
    const QByteArray whole = source.toUtf8();
    return read(std::string_view(whole.constData(), std::size_t(whole.size())));
}

// Judges names for writing and differs from the overload for bytes: a colon is refused, since it
// would be read back as a namespace prefix.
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
    // Holds the names folded, because the reader refuses attribute names that differ in case
    // alone.
    QSet<QString> used;
    for (int f = 0; f < rs.FieldCount(); ++f)
        used.insert(rs.FieldDef(f).Name.toCaseFolded());
    std::vector<QByteArray> names;
    for (int f = 0; f < rs.FieldCount(); ++f) {
        QString name = rs.FieldDef(f).Name;
        if (!isXmlName(name)) {
            name = QStringLiteral("c%1").arg(f);
            // A field at index 2 called "Unit price" becomes "c2"; if another field is named "C2",
            // it becomes "c2_".
            while (used.contains(name.toCaseFolded()))
                name += u'_';
            used.insert(name.toCaseFolded());
        }
        names.push_back(name.toUtf8());
    }
    return names;
}

// The counterpart of setFieldType. Some types share a spelling and come back as the general one:
// ftAutoInc as ftInteger, ftString and ftUnknown as ftWideString.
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
        // A precision of 0 would be kept by the reader as given, so the default is written in its
        // place.
        datatype.append_attribute("rs:precision") = def.Precision > 0 ? def.Precision : kCurrencyPrecision;
        break;
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        type("number");
        // Both decimal types are written alike; on reading, the precision decides between them
        // again.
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

// Writes one AttributeType per field. names must be the list made by xmlNames for the same record
// set, since it is addressed by field index.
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
        // Written where the attribute had to be renamed; readField then shows this name instead.
        if (names[f] != def.Name.toUtf8())
            attributeType.append_attribute("rs:name") = def.Name.toUtf8().constData();
        // Counted from 1 and used by readSchema to restore the order of the fields.
        attributeType.append_attribute("rs:number") = f + 1;
        if (def.Hidden)
            attributeType.append_attribute("rs:hidden") = "true";
        writeDatatype(attributeType.append_child("s:datatype"), def);
    }
    rowType.append_child("s:extends").append_attribute("type") = "rs:rowbase";
}

// position counts from 1. Callers leave out Null values, for which there is no text form here.
QByteArray valueText(const TRecordSet &rs, int position, int field)
{
    const QVariant value = rs.ValueAt(position, field);
    switch (rs.FieldDef(field).DataType) {
    case TFieldType::ftDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-ddT00:00:00")).toLatin1();
    case TFieldType::ftDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // The fraction is written when it is not zero, so whole seconds keep the short form.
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
        // Numbers and text use the record set's own text form, so decimals do not pass through a
        // double here.
        return rs.TextAt(position, field).toUtf8();
    }
}

// pugixml hands over its output in pieces, so each call appends.
struct StringWriter : pugi::xml_writer
{
    std::string text;
    void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
};

} // namespace

namespace {

// Runs a reader and turns its two error types into nullptr plus a text. error may be null and is
// left untouched on success; other exceptions, such as a failed allocation, pass through.
template <typename Read>
std::shared_ptr<TRecordSet> readReporting(Read read, QString *error)
{
    try {
        return read();
    } catch (const ReadError &e) {
        if (error)
            *error = e.text;
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Message();
    }
    return nullptr;
}

} // namespace

std::shared_ptr<TRecordSet> ReadRowsetXml(std::string_view utf8Text, QString *error)
{
    return readReporting([&] { return read(utf8Text); }, error);
}

// Skips the streaming reader altogether, whatever the document's shape.
std::shared_ptr<TRecordSet> ReadRowsetXmlThroughDom(std::string_view utf8Text, QString *error)
{
    return readReporting([&] { return readDom(utf8Text); }, error);
}

std::shared_ptr<TRecordSet> ReadRowsetXml(const QString &text, QString *error)
{
    return readReporting([&] { return read(text); }, error);
}

// Builds the document in memory: namespaces on the root, then the schema, then one row element per
// record.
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
            // A Null is written by leaving its attribute out, which keeps it apart from an empty
            // text, written as an empty value.
            if (!rs.IsNullAt(position, f))
                row.append_attribute(names[f].constData()) = valueText(rs, position, f).constData();
        }
    }
    StringWriter writer;
    // Indented with tabs and without an XML declaration; the bytes are UTF-8 and become a QString
    // again below.
    doc.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(writer.text);
}
