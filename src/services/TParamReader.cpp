#include "TParamReader.h"

#include "EServiceError.h"
#include "TValueText.h"

#include <pugixml.hpp>

namespace {

pugi::xml_node ParseElement(pugi::xml_document &doc, const QString &document)
{
    const QByteArray utf8 = document.toUtf8();
    const pugi::xml_parse_result result = doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        throw EServiceError(QStringLiteral("参数文档格式错误：%1").arg(QString::fromUtf8(result.description())));
    pugi::xml_node element;
    for (pugi::xml_node node : doc.children()) {
        if (node.type() != pugi::node_element)
            continue;
        if (element)
            throw EServiceError(QStringLiteral("参数文档格式错误：只能有一个根元素"));
        element = node;
    }
    if (!element)
        throw EServiceError(QStringLiteral("参数文档格式错误：缺少根元素"));
    if (element.first_child())
        throw EServiceError(QStringLiteral("参数文档格式错误：根元素不能有内容"));
    return element;
}

} // namespace

TParamReader::TParamReader(const QString &document, const QStringList &known)
{
    pugi::xml_document doc;
    const pugi::xml_node element = ParseElement(doc, document);
    for (pugi::xml_attribute attribute : element.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        if (!known.contains(name))
            throw EServiceError(QStringLiteral("未知参数：%1").arg(name));
        if (values_.contains(name))
            throw EServiceError(QStringLiteral("参数重复：%1").arg(name));
        values_.insert(name, QString::fromUtf8(attribute.value()));
    }
}

void TParamReader::RequireNoInputs(const QString &document)
{
    if (document.trimmed().isEmpty())
        return;
    TParamReader reader(document, {});
}

bool TParamReader::Has(const QString &name) const
{
    return values_.contains(name);
}

QString TParamReader::Text(const QString &name) const
{
    const auto it = values_.constFind(name);
    if (it == values_.constEnd())
        throw EServiceError(QStringLiteral("缺少参数：%1").arg(name));
    return it.value();
}

QString TParamReader::OptionalText(const QString &name) const
{
    return values_.value(name);
}

QString TParamReader::BadValue(const QString &name, const QString &value, const QString &what)
{
    return QStringLiteral("参数%1的值“%2”不是有效的%3").arg(name, value, what);
}

qint64 TParamReader::Id(const QString &name) const
{
    const QString value = Text(name);
    const auto id = TValueText::PositiveId(value);
    if (!id)
        throw EServiceError(BadValue(name, value, QStringLiteral("记录编号")));
    return *id;
}

int TParamReader::AccountSet(const QString &name) const
{
    const QString value = Text(name);
    const auto id = TValueText::PositiveId(value);
    if (!id || *id > 999999999)
        throw EServiceError(BadValue(name, value, QStringLiteral("账套编号")));
    return int(*id);
}

QVector<int> TParamReader::AccountSets(const QString &name) const
{
    const QString value = Text(name);
    const auto sets = TValueText::AccountSets(value);
    if (!sets)
        throw EServiceError(BadValue(name, value, QStringLiteral("账套编号")));
    return *sets;
}

QDate TParamReader::IsoDate(const QString &name) const
{
    const QString value = Text(name);
    const auto date = TValueText::IsoDate(value);
    if (!date)
        throw EServiceError(BadValue(name, value, QStringLiteral("日期（yyyy-mm-dd）")));
    return *date;
}

QDate TParamReader::CompactDate(const QString &name) const
{
    const QString value = Text(name);
    const auto date = TValueText::CompactDate(value);
    if (!date)
        throw EServiceError(BadValue(name, value, QStringLiteral("日期（yyyymmdd）")));
    return *date;
}

qint64 TParamReader::Cents(const QString &name) const
{
    const QString value = Text(name);
    const auto cents = TValueText::Cents(value);
    if (!cents)
        throw EServiceError(BadValue(name, value, QStringLiteral("金额")));
    return *cents;
}

QString TParamReader::Code(const QString &name, const QStringList &codes) const
{
    const QString value = Text(name);
    if (!codes.contains(value))
        throw EServiceError(BadValue(name, value, QStringLiteral("代码（%1）").arg(codes.join(QLatin1Char('/')))));
    return value;
}
