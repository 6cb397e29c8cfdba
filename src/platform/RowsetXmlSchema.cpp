/*
 * Turns the schema part of a rowset document into an ordered field list and an empty record set.
 * parseDocument gives the root element, readSchema finds the row type below it and reads its
 * fields, and makeRecordSet adds them as columns in that order. Names match by namespace URI and
 * local name, so a document may use whatever prefixes it declares. Faults leave through fail as a
 * ReadError, so callers get either a full result or an exception.
 */
#include "RowsetXmlSchema.h"

#include "Utf8Text.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <utility>

namespace RowsetXml {

namespace {

constexpr const char *kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr int kCurrencyScale = 4;
constexpr int kMaxBcdPrecision = 18;

// An attribute in a namespace; attributes without a prefix are in none.
pugi::xml_attribute attributeNs(const pugi::xml_node &node, const char *uri, std::string_view local)
{
    for (const pugi::xml_attribute &attr : node.attributes()) {
        const QName name = split(attr.name());
        // Declarations must be skipped before namespaceOf is asked: for xmlns:name it would look
        // for a declaration of the prefix xmlns itself and throw.
        if (!name.prefix.empty() && name.prefix != "xmlns" && name.local == local
            && namespaceOf(node, name.prefix) == uri)
            return attr;
    }
    // An empty attribute tests false and its value() is "", so callers can read it without a
    // check.
    return {};
}

// The fallback stands only for a missing attribute; one that is present but malformed throws. The
// field name is used for the message alone.
int intAttribute(const pugi::xml_node &node, const char *uri, const char *name, int fallback, const QString &field)
{
    const pugi::xml_attribute attr = attributeNs(node, uri, name);
    if (!attr)
        return fallback;
    const std::string_view text = attr.value();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole value must be digits: "12a" stops before its end, "" and "+5" give an error code,
    // and so does a number too large for int. "-1" parses but is refused by the sign test.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        fail(QStringLiteral("字段“%1”：%2=\"%3\" 不是数字。").arg(field, utf8(attr.name()), utf8(attr.value())));
    return value;
}

void setNumberType(TFieldDef &def, const pugi::xml_node &type)
{
    const pugi::xml_attribute dbtypeAttr = attributeNs(type, kRowsetUri, "dbtype");
    const std::string_view dbtype = dbtypeAttr.value();
    if (dbtype == "currency") {
        def.DataType = TFieldType::ftCurrency;
        // Currency takes its scale from the constant, so an rs:scale in the document is not read.
        def.Precision = intAttribute(type, kRowsetUri, "precision", kCurrencyPrecision, def.Name);
        def.NumericScale = kCurrencyScale;
        return;
    }
    if (!dbtype.empty() && dbtype != "numeric" && dbtype != "decimal")
        fail(QStringLiteral("字段“%1”：未知的 rs:dbtype \"%2\"。").arg(def.Name, utf8(dbtype)));
    def.Precision = intAttribute(type, kRowsetUri, "precision", 0, def.Name);
    def.NumericScale = intAttribute(type, kRowsetUri, "scale", 0, def.Name);
    // No rs:precision arrives here as 0 and is refused. Precision 5 with scale 5 passes, scale 6
    // does not.
    if (def.Precision == 0 || def.NumericScale > def.Precision)
        fail(QStringLiteral("字段“%1”：数值类型需要 rs:precision，且小数位数（rs:scale）不能超过它。").arg(def.Name));
    // Precision 18 still gives ftBCD, 19 gives ftFMTBcd.
    def.DataType = def.Precision > kMaxBcdPrecision ? TFieldType::ftFMTBcd : TFieldType::ftBCD;
}

// def.Name must be set before the call, since the messages quote it. Types outside the table,
// "number" and "string" are refused rather than read as text.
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
        // Size 0 means the document gave no maxLength.
        def.Size = intAttribute(type, kDataTypeUri, "maxLength", 0, def.Name);
    } else {
        fail(QStringLiteral("字段“%1”：未知的 dt:type \"%2\"。").arg(def.Name, QString::fromUtf8(key)));
    }
}

SchemaField readField(const pugi::xml_node &node)
{
    checkAttributes(node);
    SchemaField field;
    // A plain lookup by the unprefixed name, so rs:name is not picked up here; it is read below as
    // the shown name and falls back to this one.
    field.xmlName = node.attribute("name").value();
    if (field.xmlName.empty())
        fail(QStringLiteral("有一个 s:AttributeType 没有 name 属性。"));
    const pugi::xml_attribute shownName = attributeNs(node, kRowsetUri, "name");
    field.def.Name = utf8(shownName ? shownName.value() : field.xmlName);
    field.number = intAttribute(node, kRowsetUri, "number", 0, field.def.Name);
    field.def.Hidden = attributeNs(node, kRowsetUri, "hidden").as_bool();
    const pugi::xml_node datatype = childElement(node, kSchemaUri, "datatype");
    if (datatype)
        checkAttributes(datatype);
    // The type details sit either on an s:datatype child or on the s:AttributeType itself. When
    // the child exists, only the child is asked for them.
    const pugi::xml_node type = datatype ? datatype : node;
    field.dtType = attributeNs(type, kDataTypeUri, "type").value();
    if (field.dtType.empty())
        fail(QStringLiteral("字段“%1”没有 dt:type。").arg(field.def.Name));
    setFieldType(field.def, type, field.dtType);
    return field;
}

} // namespace

[[noreturn]] void fail(const QString &text)
{
    throw ReadError{text};
}

// The URI a prefix is bound to at a node: the nearest declaration on it or an ancestor. No
// prefix without a default declaration is no namespace ("").
std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix)
{
    // The prefix xml is bound without a declaration, so the search below would wrongly report it
    // as undeclared.
    if (prefix == "xml")
        return kXmlUri;
    std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // Going from the node outwards lets an inner declaration override an outer one. The walk ends
    // at the document node, which is no element. The view returned points into the document's
    // memory and must not outlive it.
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute attr = node.attribute(declaration.c_str()))
            return attr.value();
    }
    if (!prefix.empty())
        fail(QStringLiteral("命名空间前缀“%1”未声明（缺少 %2）。").arg(utf8(prefix), utf8(declaration)));
    return {};
}

bool isElement(const pugi::xml_node &node, const char *uri, std::string_view local)
{
    if (node.type() != pugi::node_element)
        return false;
    const QName name = split(node.name());
    // The local name is compared first, which spares the walk up the ancestors for most
    // mismatches; an undeclared prefix therefore throws here only on an element whose local name
    // fits.
    return name.local == local && namespaceOf(node, name.prefix) == uri;
}

pugi::xml_node childElement(const pugi::xml_node &parent, const char *uri, std::string_view local)
{
    for (const pugi::xml_node &child : parent.children())
        if (isElement(child, uri, local))
            return child;
    return {};
}

// Well-formedness the parser leaves to us: every attribute once (by its namespace and local
// name), every prefix declared.
void checkAttributes(const pugi::xml_node &node)
{
    std::vector<std::pair<std::string_view, std::string_view>> seen;
    for (const pugi::xml_attribute &attr : node.attributes()) {
        const std::string_view raw = attr.name();
        const QName name = split(raw);
        const std::string_view uri = isDeclaration(raw) ? std::string_view("xmlns")
            : name.prefix.empty()                       ? std::string_view()
                                                        : namespaceOf(node, name.prefix);
        // Two prefixes bound to one URI collide: a:x and b:x give the same key. Declarations keep
        // their raw name, so xmlns:a and xmlns:b stay apart, and unprefixed attributes go under
        // the empty URI.
        const std::pair<std::string_view, std::string_view> key{uri, isDeclaration(raw) ? raw : name.local};
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            fail(QStringLiteral("元素 %1 的属性“%2”出现了两次。").arg(utf8(node.name()), utf8(raw)));
        seen.push_back(key);
    }
}

pugi::xml_node requireChild(const pugi::xml_node &parent, const char *uri, const char *local, const char *shown)
{
    const pugi::xml_node child = childElement(parent, uri, local);
    if (!child)
        fail(QStringLiteral("行集 XML 缺少 %1 元素（命名空间 %2）。").arg(utf8(shown), utf8(uri)));
    checkAttributes(child);
    return child;
}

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
    // Columns follow rs:number, not document order: 2, 3, 1 becomes 1, 2, 3. Fields without a
    // number count as 0 and come first, and the stable sort keeps equal numbers in document order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const SchemaField &a, const SchemaField &b) { return a.number < b.number; });
    return fields;
}

[[noreturn]] void failTwice(const QString &name)
{
    fail(QStringLiteral("行集架构中字段“%1”出现了两次。").arg(name));
}

std::shared_ptr<TRecordSet> makeRecordSet(const std::vector<SchemaField> &fields)
{
    auto rs = std::make_shared<TRecordSet>();
    for (const SchemaField &field : fields) {
        // Looked up before adding, so that the second of two fields with one shown name is
        // refused.
        if (rs->FieldIndex(field.def.Name) >= 0)
            failTwice(field.def.Name);
        rs->AddField(field.def);
    }
    return rs;
}

// base is the offset of text within the whole document, so a piece can be checked alone. The
// message counts from 1: base 100 with a bad byte at 5 reports byte 106.
void checkUtf8(std::string_view text, std::size_t base)
{
    if (const std::size_t bad = InvalidUtf8Offset(text); bad != std::string_view::npos)
        fail(QStringLiteral("行集 XML 不是有效的 UTF-8 文本：第 %1 个字节处的字节序列无效。").arg(qint64(base + bad) + 1));
}

// The root returned is a handle into doc, which must outlive it and the views taken from it.
// pugixml copies the text, so that need not stay.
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

} // namespace RowsetXml
