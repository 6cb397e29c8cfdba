#include "Vyxmloperate.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

[[noreturn]] void fail(const QString &what)
{
    throw std::invalid_argument(QStringLiteral("参数文档：%1").arg(what).toStdString());
}

// pugixml writes names as given: only an XML name keeps the document well-formed. Characters
// past ASCII are taken as name characters, as every CJK letter is one.
bool validName(const QString &name)
{
    const auto isStart = [](QChar c) {
        return c.unicode() >= 0x80 ? !c.isSpace() : c.isLetter() || c == u'_' || c == u':';
    };
    const auto isPart = [&](QChar c) {
        return isStart(c) || (c.unicode() < 0x80 && (c.isDigit() || c == u'-' || c == u'.'));
    };
    return !name.isEmpty() && isStart(name.front()) && std::all_of(name.begin() + 1, name.end(), isPart);
}

} // namespace

struct TXMLOperator::Impl
{
    pugi::xml_document doc;
};

TXMLOperator::TXMLOperator(const QString &xml)
    : d(std::make_unique<Impl>())
{
    const std::string text = utf8(xml);
    const pugi::xml_parse_result result = d->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        fail(QStringLiteral("不是有效的 XML（%1，位置 %2）").arg(QString::fromUtf8(result.description())).arg(result.offset));
    // pugixml also takes a fragment of several elements; a document has exactly one.
    int elements = 0;
    for (const pugi::xml_node node : d->doc.children())
        elements += node.type() == pugi::node_element ? 1 : 0;
    if (elements != 1)
        fail(QStringLiteral("不是有效的 XML（根元素须有且只有一个，实有 %1 个）").arg(elements));
}

TXMLOperator::~TXMLOperator() = default;

void TXMLOperator::SetElement(const QString &path, const QStringList &names, const QStringList &values)
{
    // Everything is checked before the first change, so a refused call leaves the document as it was.
    if (names.size() != values.size())
        fail(QStringLiteral("属性名 %1 个，属性值 %2 个，数量不一致").arg(names.size()).arg(values.size()));
    const QStringList steps = path.isEmpty() ? QStringList() : path.split(QLatin1Char('/'));
    for (const QString &step : steps) {
        if (!validName(step))
            fail(QStringLiteral("元素路径“%1”无效").arg(path));
    }
    for (const QString &name : names) {
        if (!validName(name))
            fail(QStringLiteral("属性名“%1”无效").arg(name));
    }
    // No XML text can carry U+0000; written through a C string it would cut the value short.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i].contains(QChar(0)))
            fail(QStringLiteral("属性“%1”的值含有空字符").arg(names[i]));
    }

    pugi::xml_node element = d->doc.document_element();
    for (const QString &step : steps) {
        const std::string name = utf8(step);
        const pugi::xml_node child = element.child(name.c_str());
        element = child ? child : element.append_child(name.c_str());
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::string name = utf8(names[i]);
        pugi::xml_attribute attribute = element.attribute(name.c_str());
        if (!attribute)
            attribute = element.append_attribute(name.c_str());
        attribute.set_value(utf8(values[i]).c_str());
    }
}

QString TXMLOperator::GetAttribute(const QString &name) const
{
    return QString::fromUtf8(d->doc.document_element().attribute(utf8(name).c_str()).value());
}

QString TXMLOperator::XML() const
{
    std::ostringstream stream;
    // Raw output closes empty elements as "/>", the form the services expect.
    d->doc.save(stream, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(stream.str());
}
