/*
 * Turns a parameter document, a single XML element whose attributes are the parameters, into named
 * values, and refuses whatever is malformed, unknown or repeated with an EServiceError. The
 * constructor does all the parsing: the characters are checked first, pugixml then parses with
 * references left unread, the top level is inspected, and each attribute is decoded into values_.
 * The getters work on that map alone. The typed ones fetch their text through Text, which throws
 * when the parameter is missing, and leave the conversion to TValueText.
 */
#include "TParamReader.h"

#include "EServiceError.h"
#include "TSchema.h"
#include "TValueText.h"

#include <QStringDecoder>

#include <pugixml.hpp>

#include <optional>

namespace {

// Marked noreturn because callers rely on it: the doctype case in ParseElement has no break after
// it, and the checks need no return.
[[noreturn]] void Malformed(const QString &why)
{
    throw EServiceError(QStringLiteral("参数文档格式错误：%1").arg(why));
}

// XML's Char: tab, line feed, carriage return, and the planes without surrogates, FFFE, FFFF.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The text itself: no NUL, control character or unpaired surrogate, which UTF-8 would turn
// into something else before the parser sees it.
void RequireXmlChars(const QString &document)
{
    for (qsizetype i = 0; i < document.size(); ++i) {
        const QChar c = document.at(i);
        // A proper pair stands for U+10000 to U+10FFFF, all of which XML allows, so both halves
        // are skipped without a further check. Any surrogate that gets past this is unpaired.
        if (c.isHighSurrogate() && i + 1 < document.size() && document.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || !IsXmlChar(c.unicode()))
            Malformed(QStringLiteral("第%1个字符（U+%2）不是XML允许的字符").arg(i + 1).arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
}

// "#10" or "#x1F": decimal or hexadecimal digits only, of an XML character.
std::optional<char32_t> CharacterReference(QStringView reference)
{
    // Only a small x marks hexadecimal, as in XML; in "#X41" the X is taken for a decimal digit
    // and refused.
    const bool hex = reference.startsWith(u"#x");
    const QStringView digits = reference.mid(hex ? 2 : 1);
    // Eight digits at most keep the sum below within 32 bits, even for FFFFFFFF. Leading zeros
    // count towards the eight.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    char32_t code = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            digit = 10 + (u - u'a');
        else if (hex && u >= u'A' && u <= u'F')
            digit = 10 + (u - u'A');
        if (digit < 0)
            return std::nullopt;
        // For "#x41" this gives 4, then 4 * 16 + 1 = 65, the letter A.
        code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    // Well-formed digits are not enough: "#x1F" gives 31, a control character, and is refused.
    if (!IsXmlChar(code))
        return std::nullopt;
    return code;
}

// An attribute value as the parser left it, references still in: the five predefined
// entities and character references of XML characters are read, anything else refused.
QString DecodeValue(const QString &name, const QString &raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('<'))
            Malformed(QStringLiteral("参数%1的值含有未转义的“<”").arg(name));
        if (c != QLatin1Char('&')) {
            value.append(c);
            continue;
        }
        // Everything up to the next semicolon is taken as the reference, so in "a&b c;" the name
        // is "b c", which is refused as undefined.
        const qsizetype end = raw.indexOf(QLatin1Char(';'), i + 1);
        if (end < 0)
            Malformed(QStringLiteral("参数%1的值含有未结束的“&”").arg(name));
        const QStringView reference = QStringView(raw).mid(i + 1, end - i - 1);
        static const struct { const char16_t *Name; char16_t Char; } kEntities[] = {
            {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
        bool known = false;
        for (const auto &entity : kEntities) {
            // The comparison is exact: &lt; is read, &LT; is not.
            if (reference == QStringView(entity.Name)) {
                value.append(QChar(entity.Char));
                known = true;
            }
        }
        if (!known && reference.startsWith(u'#')) {
            const std::optional<char32_t> code = CharacterReference(reference);
            if (!code)
                Malformed(QStringLiteral("参数%1的值含有无效的字符引用“&%2;”").arg(name, reference.toString()));
            // A code above U+FFFF becomes two QChars here, which a single QChar could not hold.
            value.append(QString::fromUcs4(&*code, 1));
            known = true;
        }
        if (!known)
            Malformed(QStringLiteral("参数%1的值含有未定义的实体“&%2;”").arg(name, reference.toString()));
        // Goes on after the semicolon, so decoded text is not read a second time: "&amp;lt;" gives
        // the four characters "&lt;" and not "<".
        i = end;
    }
    return value;
}

// The text is read as UTF-8; a document that says it is in another encoding was written
// by something that meant other characters.
void RequireUtf8Declared(const pugi::xml_node &declaration)
{
    const pugi::xml_attribute encoding = declaration.attribute("encoding");
    // A declaration without an encoding is accepted, since UTF-8 is XML's default; the case of the
    // name does not matter.
    if (encoding && QString::fromUtf8(encoding.value()).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        Malformed(QStringLiteral("声明的编码“%1”不是UTF-8").arg(QString::fromUtf8(encoding.value())));
}

// A byte order mark that starts a value is part of the value, to be judged with the rest.
QString KeptUtf8(const char *text)
{
    // The decoder drops an initial byte order mark unless given this flag. Reading up to the
    // terminating NUL loses nothing, because RequireXmlChars has already refused any NUL in the
    // document.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text));
}

// The node returned is only a handle into doc, so the caller owns doc and must keep it alive while
// using the element.
pugi::xml_node ParseElement(pugi::xml_document &doc, const QString &document)
{
    RequireXmlChars(document);
    const QByteArray utf8 = document.toUtf8();
    // References stay in the values (DecodeValue reads them strictly), and everything at the
    // top is kept so that trailing text or a second element is seen.
    const unsigned flags = (pugi::parse_default | pugi::parse_fragment | pugi::parse_declaration | pugi::parse_doctype
                            | pugi::parse_comments | pugi::parse_pi)
        & ~pugi::parse_escapes;
    // load_buffer works on its own copy, so utf8 may go when this function returns. Naming the
    // encoding stops pugixml from guessing it. The default flags still turn a literal tab or line
    // break in a value into a blank, while one written as a reference such as &#10; is left for
    // DecodeValue.
    const pugi::xml_parse_result result = doc.load_buffer(utf8.constData(), size_t(utf8.size()), flags, pugi::encoding_utf8);
    if (!result)
        Malformed(QString::fromUtf8(result.description()));
    pugi::xml_node element;
    for (pugi::xml_node node : doc.children()) {
        switch (node.type()) {
        case pugi::node_element:
            if (element)
                Malformed(QStringLiteral("只能有一个根元素"));
            element = node;
            break;
        case pugi::node_declaration:
            if (node != doc.first_child())
                Malformed(QStringLiteral("XML声明只能在开头"));
            RequireUtf8Declared(node);
            break;
        case pugi::node_comment:
        case pugi::node_pi:
            break;
        case pugi::node_doctype:
            Malformed(QStringLiteral("不接受文档类型声明"));
        // Text outside the element arrives here because of parse_fragment. Text of white space
        // only is not kept by the parser, so line breaks around the element do no harm.
        default:
            Malformed(QStringLiteral("根元素之外不能有文字"));
        }
    }
    if (!element)
        Malformed(QStringLiteral("缺少根元素"));
    // Comments and processing instructions are kept as nodes, so even one of these inside the
    // element counts as content.
    if (element.first_child())
        Malformed(QStringLiteral("根元素不能有内容"));
    return element;
}

} // namespace

TParamReader::TParamReader(const QString &document, const QStringList &known)
{
    pugi::xml_document doc;
    const pugi::xml_node element = ParseElement(doc, document);
    for (pugi::xml_attribute attribute : element.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        // Names are compared with their case, so "id" is unknown where "ID" is expected.
        if (!known.contains(name))
            throw EServiceError(QStringLiteral("未知参数：%1").arg(name));
        // pugixml keeps repeated attributes without complaint, so without this check the later
        // value would silently replace the earlier.
        if (values_.contains(name))
            throw EServiceError(QStringLiteral("参数重复：%1").arg(name));
        values_.insert(name, DecodeValue(name, KeptUtf8(attribute.value())));
    }
}

void TParamReader::RequireNoInputs(const QString &document)
{
    if (document.trimmed().isEmpty())
        return;
    // Built only for the constructor's checks: with no known names any attribute throws, while an
    // element without attributes passes.
    TParamReader reader(document, {});
}

bool TParamReader::Has(const QString &name) const
{
    return values_.contains(name);
}

// A parameter that is present but empty is returned as an empty string; only a missing one throws.
QString TParamReader::Text(const QString &name) const
{
    const auto it = values_.constFind(name);
    if (it == values_.constEnd())
        throw EServiceError(QStringLiteral("缺少参数：%1").arg(name));
    return it.value();
}

QString TParamReader::Field(const QString &name, const char *column) const
{
    const QString value = Text(name);
    TSchema::RequireWidth(name, value, column);
    TSchema::RequirePlainText(name, value, column);
    return value;
}

QString TParamReader::OptionalText(const QString &name) const
{
    // A missing parameter gives a null string, which compares equal to an empty one; Has tells
    // them apart.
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
    // The upper limit keeps the conversion to int exact. It is tested after the optional, which
    // must hold a value before it is read.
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

// Both ends of the range are allowed. It takes a date already parsed, so it serves whichever form
// the parameter was written in.
QDate TParamReader::RecordDate(const QString &name, const QDate &date)
{
    if (date < TValueText::FirstRecordDate() || date > TValueText::LastRecordDate())
        throw EServiceError(QStringLiteral("参数%1的日期%2超出业务日期范围（%3至%4）")
                                .arg(name, TValueText::StoredDate(date), TValueText::StoredDate(TValueText::FirstRecordDate()),
                                     TValueText::StoredDate(TValueText::LastRecordDate())));
    return date;
}

// Checks the form only; callers that store the date pass it through RecordDate for the range.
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
    // The match is exact, without trimming or ignoring case, and the message lists the choices, as
    // in "0/1" for a flag.
    if (!codes.contains(value))
        throw EServiceError(BadValue(name, value, QStringLiteral("代码（%1）").arg(codes.join(QLatin1Char('/')))));
    return value;
}
