#pragma once

// What the rowset readers share: the namespaces, the fault they throw, names in namespaces, and
// the schema with the fields it gives.

#include "TFieldDef.h"
#include "TRecordSet.h"

#include <QString>

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace RowsetXml {

// The rowset's namespaces. Their prefixes are the writer's choice; readers go by the URIs.
inline constexpr const char *kSchemaUri = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr const char *kDataTypeUri = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr const char *kRowsetUri = "urn:schemas-microsoft-com:rowset";
inline constexpr const char *kRowUri = "#RowsetSchema";

inline constexpr int kCurrencyPrecision = 19;

struct ReadError
{
    QString text;
};

[[noreturn]] void fail(const QString &text);

inline QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

struct QName
{
    std::string_view prefix;
    std::string_view local;
};

inline QName split(std::string_view name)
{
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

inline bool isDeclaration(std::string_view name)
{
    return name == "xmlns" || name.starts_with("xmlns:");
}

// The URI a prefix is bound to at a node: the nearest declaration on it or an ancestor. No
// prefix without a default declaration is no namespace ("").
std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix);

bool isElement(const pugi::xml_node &node, const char *uri, std::string_view local);

pugi::xml_node childElement(const pugi::xml_node &parent, const char *uri, std::string_view local);

// Well-formedness the parser leaves to us: every attribute once (by its namespace and local
// name), every prefix declared.
void checkAttributes(const pugi::xml_node &node);

struct SchemaField
{
    TFieldDef def;
    std::string xmlName;
    std::string dtType;
    int number = 0;
};

pugi::xml_node requireChild(const pugi::xml_node &parent, const char *uri, const char *local, const char *shown);

std::vector<SchemaField> readSchema(const pugi::xml_node &root);

[[noreturn]] void failTwice(const QString &name);

// Field names are short: a loop beats a call to memcmp.
inline bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

std::shared_ptr<TRecordSet> makeRecordSet(const std::vector<SchemaField> &fields);

void checkUtf8(std::string_view text, std::size_t base);

pugi::xml_node parseDocument(pugi::xml_document &doc, std::string_view text);

} // namespace RowsetXml
