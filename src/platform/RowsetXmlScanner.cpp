#include "RowsetXmlScanner.h"

#include "EDatabaseError.h"
#include "RowsetXmlFieldMatcher.h"
#include "RowsetXmlSchema.h"
#include "RowsetXmlText.h"
#include "TPieceWork.h"
#include "Utf8Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>

namespace RowsetXml {

namespace {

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
    std::size_t rootTagEnd = 0;
    std::size_t dataTagEnd = 0;
    std::string_view rootName;
    std::string_view dataName;
};

std::optional<DataSpan> findDataSpan(std::string_view t)
{
    DataSpan span;
    int depth = 0;
    std::size_t p = 0;
    while ((p = t.find('<', p)) != std::string_view::npos) {
        const std::string_view rest = t.substr(p);
        const auto skipTo = [&](std::string_view end) {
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
            if (--depth < 1)
                return std::nullopt;
            skipTo(">");
        } else {
            const std::size_t nameStart = p + 1;
            const std::size_t end = nameEnd(t, nameStart);
            const std::string_view name = t.substr(nameStart, end - nameStart);
            std::size_t q = end;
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
            if (!empty)
                ++depth;
        }
    }
    return std::nullopt;
}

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
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&' && c != '\r' && c != '\n' && c != '\t')
            continue;
        out.append(raw, plainFrom, i - plainFrom);
        plainFrom = i + 1;
        if (c == '\r') {
            out += ' ';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                plainFrom = ++i + 1;
        } else if (c == '\n' || c == '\t') {
            out += ' ';
        } else {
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
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighs;
    const std::uint64_t stops = zeroBytes(word ^ quotes) | zeroBytes(word ^ (kOnes * '&')) | below20;
    return stops ? unsigned(std::countr_zero(stops)) / 8 : 8;
}

// A field's name with the '=' after it, kept as words so the text is compared with it eight
// bytes at a time.
class AttributeKey
{
public:
    AttributeKey() = default;
    explicit AttributeKey(const std::string &name) : key_(name + '=')
    {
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
        if (at + words_.size() * 8 > t.size())
            return t.compare(at, key_.size(), key_) == 0 ? key_.size() - 1 : 0;
        for (std::size_t w = 0; w < words_.size(); ++w) {
            std::uint64_t text;
            std::memcpy(&text, t.data() + at + w * 8, 8);
            if ((text & masks_[w]) != words_[w])
                return 0;
        }
        return key_.size() - 1;
    }

private:
    std::string key_;
    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> masks_;
};

// The document around the rows, read once: the rows of every piece are read against it.
struct Head
{
    std::size_t dataTagEnd = 0;
    std::string dataName;
    std::string rootTag;
    pugi::xml_document doc;
    pugi::xml_node data;
    std::vector<SchemaField> fields;
};

class RowScanner
{
public:
    // Where Run() stops in a piece that ends with its text: every row before it read whole.
    static constexpr std::size_t kTextEnd = std::string_view::npos;

    // Reads the rows from `start`. A piece of the rows (`piece`) ends where its text ends; the
    // columns are sized for `share` times the rows its text holds.
    RowScanner(RowText &text, std::size_t start, const Head &head, TRecordSet &rs, bool piece = false,
               double share = 1)
        : text_(text), t_(text.View()), start_(start), dataName_(head.dataName), data_(head.data),
          fields_(head.fields), matcher_(head.fields), rs_(rs), setInRow_(head.fields.size(), 0), piece_(piece),
          share_(share)
    {
        for (const SchemaField &field : fields_)
            fastNames_.push_back(isXmlName(field.xmlName) && !isDeclaration(field.xmlName) ? AttributeKey(field.xmlName)
                                                                                           : AttributeKey());
    }

    // Reads the rows; the offset in the text's View() just past the data element's end tag,
    // or kTextEnd where a piece's text ended between rows.
    std::size_t Run()
    {
        std::size_t p = start_;
        for (;;) {
            // Every row starts with a margin of text behind it; one that is longer ends the
            // window with an error, and the caller reads the whole text instead.
            if (!text_.Exhausted() && t_.size() - p < kMargin) {
                consumed_ += p;
                p = text_.Advance(p);
                t_ = text_.View();
            }
            p = skipBlanks(t_, p);
            if (p >= t_.size()) {
                if (piece_ && text_.Exhausted())
                    return kTextEnd;
                fail(QStringLiteral("行集 XML 无法解析：%1 元素没有结束。").arg(utf8(dataName_)));
            }
            const std::string_view rest = t_.substr(p);
            if (rest[0] != '<')
                failNode(p);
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
                p = row(p + 1);
            }
        }
    }

private:
    [[noreturn]] void failNode(std::size_t p) const
    {
        const std::size_t end = std::min(t_.size(), p + 20);
        fail(QStringLiteral("rs:data 的第 %1 行是意外的节点“%2”，应为 z:row。")
                 .arg(QString::number(rowNumber_ + 1), utf8(t_.substr(p, end - p))));
    }

    [[noreturn]] void failSyntax(std::size_t p, const char *what) const
    {
        fail(QStringLiteral("行集 XML 无法解析：%1，位于偏移 %2（第 %3 行）。")
                 .arg(QString::fromUtf8(what))
                 .arg(qint64(p))
                 .arg(rowNumber_));
    }

    std::size_t skipComment(std::size_t p) const
    {
        const std::size_t end = t_.find("-->", p + 4);
        if (end == std::string_view::npos)
            failSyntax(p, "注释没有结束");
        checkUtf8(t_.substr(p, end - p), p);
        return end + 3;
    }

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

    void checkRowName(std::string_view name, std::string_view declaredUri, bool declared)
    {
        if (!declared && sameName(name, rowName_))
            return;
        const QName qname = split(name);
        const bool isRow = qname.local == "row"
            && (declared ? declaredUri == kRowUri : namespaceOf(data_, qname.prefix) == kRowUri);
        if (!isRow)
            fail(QStringLiteral("rs:data 的第 %1 行是意外的节点“%2”，应为 z:row。").arg(rowNumber_).arg(utf8(name)));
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
        if (rowNumber_ == kEstimateAfter)
            reserveByEstimate(p);
        std::string_view declaredUri;
        bool declared = false;
        int next = 0;
        p = nameStop;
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
                const std::size_t content = skipBlanks(t_, at + 1);
                if (t_.substr(content, 2) != "</")
                    failSyntax(content, "z:row 不应有内容");
                p = endTag(content + 2, name);
                break;
            }
            if (at == p)
                failSyntax(at, "属性之间缺少空白");
            if (const std::size_t stop = expectedName(at, next); stop != 0) {
                // The usual case: the field after the last one, its name known to be sound.
                std::string_view value;
                p = attributeValue(skipBlanks(t_, stop + 1), value);
                next = store(record, next, t_.substr(at, stop - at), value);
                continue;
            }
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
                checkUtf8(raw, consumed_ + q + 1);
                p = q + raw.size() + 2;
                const std::string_view declaredPrefix = attr.size() > 6 ? attr.substr(6) : std::string_view();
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
        const std::uint64_t quotes = 0x0101010101010101ULL * static_cast<unsigned char>(quote);
        for (std::uint64_t word; e + 8 <= t_.size();) {
            std::memcpy(&word, t_.data() + e, 8);
            const unsigned stop = firstStop(word, quotes);
            e += stop;
            if (stop < 8)
                break;
        }
        unsigned kinds = kPlain;
        while (e < t_.size() && t_[e] != quote)
            kinds |= kValueBytes[static_cast<unsigned char>(t_[e++])];
        if (e >= t_.size())
            failSyntax(q, "属性值没有结束");
        // No XML text holds U+0000; the DOM reader stops at one, so it ends the document here too.
        if (kinds & kNul)
            failSyntax(q, "属性值含有空字符");
        valueKinds_ = kinds;
        return t_.substr(q + 1, e - q - 1);
    }

    // The value whose opening quote stands at q, as the parser hands it over; the offset after it.
    std::size_t attributeValue(std::size_t q, std::string_view &value)
    {
        value = rawValue(q);
        const std::size_t after = q + value.size() + 2;
        if (valueKinds_ & kDecoded) {
            decodeValue(value, scratch_);
            value = scratch_;
        }
        return after;
    }

    int store(TBookmark record, int field, std::string_view attr, std::string_view value)
    {
        if (setInRow_[field] == rowNumber_)
            fail(QStringLiteral("第 %1 行：字段“%2”的属性“%3”出现了两次。")
                     .arg(rowNumber_)
                     .arg(fields_[field].def.Name, utf8(attr)));
        setInRow_[field] = rowNumber_;
        if (!rs_.SetFieldText(record, field, value)) {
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
        const std::size_t read = consumed_ + p - start_;
        const double perRow = double(read) / double(rowNumber_);
        const auto rows = std::size_t(double(text_.EstimatedSize() - start_) / perRow * share_ * 1.05) + 16;
        rs_.Reserve(rows);
    }

    static constexpr int kEstimateAfter = 256;
    static constexpr std::size_t kMargin = 1 << 16;

    RowText &text_;
    std::string_view t_;
    std::size_t consumed_ = 0; // bytes dropped from the front of the window
    std::size_t start_; // where the rows begin
    std::string dataName_;
    pugi::xml_node data_;
    const std::vector<SchemaField> &fields_;
    FieldMatcher matcher_;
    TRecordSet &rs_;
    std::vector<int> setInRow_;
    int rowNumber_ = 0;
    std::string rowName_;
    std::string scratch_;
    std::vector<AttributeKey> fastNames_; // per field: its name where a row may match it byte for byte
    unsigned valueKinds_ = kPlain;        // of the last raw value read
    bool piece_;
    double share_;
};

// The document's start up to the data element; nullptr when the document has another shape.
std::unique_ptr<Head> readHead(std::string_view first)
{
    const std::optional<DataSpan> span = findDataSpan(first);
    if (!span)
        return nullptr;
    const std::string_view start = first.substr(0, span->dataTagEnd);
    checkUtf8(start, 0);
    std::string header(start);
    header.append("</").append(span->dataName).append("></").append(span->rootName).append(">");
    auto head = std::make_unique<Head>();
    head->dataTagEnd = span->dataTagEnd;
    head->dataName = span->dataName;
    head->rootTag = first.substr(0, span->rootTagEnd);
    const pugi::xml_node root = parseDocument(head->doc, header);
    head->data = root.last_child();
    if (!isElement(head->data, kRowsetUri, "data") || childElement(root, kRowsetUri, "data") != head->data)
        return nullptr;
    checkAttributes(head->data);
    head->fields = readSchema(root);
    return head;
}

// What follows the rows must close the document as the DOM would have it.
void checkTail(RowText &text, std::size_t afterData, const Head &head)
{
    const std::string rest = text.Rest(afterData);
    checkUtf8(rest, 0);
    pugi::xml_document tail;
    parseDocument(tail, head.rootTag + rest);
}

std::shared_ptr<TRecordSet> readRows(RowText &text, const Head &head)
{
    auto rs = makeRecordSet(head.fields);
    RowScanner scanner(text, head.dataTagEnd, head, *rs);
    checkTail(text, scanner.Run(), head);
    return rs;
}

// The whole text in UTF-8 bytes or in UTF-16 units, one unit at a time.
char16_t unitAt(std::string_view t, std::size_t i)
{
    return static_cast<unsigned char>(t[i]);
}

char16_t unitAt(QStringView t, std::size_t i)
{
    return t[qsizetype(i)].unicode();
}

std::string_view pieceOf(std::string_view t, std::size_t from, std::size_t to)
{
    return t.substr(from, to - from);
}

QStringView pieceOf(QStringView t, std::size_t from, std::size_t to)
{
    return t.sliced(qsizetype(from), qsizetype(to - from));
}

std::size_t dataStartIn(std::string_view, const Head &head, std::string_view)
{
    return head.dataTagEnd;
}

std::size_t dataStartIn(QStringView, const Head &head, std::string_view first)
{
    return std::size_t(utf8(first.substr(0, head.dataTagEnd)).size());
}

// The rows a text holds, from its tags in the first rows: one tag a row or two.
template <typename View>
qsizetype estimatedRows(View t, std::size_t dataStart)
{
    const std::size_t length = std::size_t(t.size()) - dataStart;
    const std::size_t sample = std::min<std::size_t>(length, 1 << 16);
    std::size_t tags = 0;
    for (std::size_t i = dataStart; i < dataStart + sample; ++i)
        tags += unitAt(t, i) == u'<';
    return sample == 0 ? 0 : qsizetype(double(tags) * double(length) / double(sample));
}

// A '<' that opens an element after a tag or a blank: where a row may start.
template <typename View>
bool mayStartRow(View t, std::size_t p)
{
    if (unitAt(t, p) != u'<' || p + 1 >= std::size_t(t.size()))
        return false;
    const char16_t before = unitAt(t, p - 1), after = unitAt(t, p + 1);
    return (before == u'>' || (before < 0x80 && isBlank(char(before)))) && after != u'/' && after != u'!'
        && after != u'?';
}

// Where the pieces begin: the first at the rows' start, the others at the first possible row
// start after an even share of the text. A start that is no row's start makes the piece
// before it fail, and the rows are read in one piece instead.
template <typename View>
std::vector<std::size_t> pieceStarts(View t, std::size_t dataStart, int pieces)
{
    std::vector<std::size_t> starts{dataStart};
    const std::size_t size = std::size_t(t.size());
    for (int k = 1; k < pieces; ++k) {
        std::size_t p = std::max(dataStart + (size - dataStart) / std::size_t(pieces) * std::size_t(k), starts.back() + 1);
        while (p < size && !mayStartRow(t, p))
            ++p;
        if (p >= size)
            break;
        starts.push_back(p);
    }
    return starts;
}

// The rows read piece by piece side by side, each into a record set of its own, joined in
// order. Every piece but the last must end where the next begins, between rows: then each
// began where the reading of the whole text would be, and reads what it would. nullptr when
// one did not; a fault in any piece throws.
template <typename View>
std::shared_ptr<TRecordSet> readPieces(View whole, const std::vector<std::size_t> &starts, const Head &head)
{
    const int count = int(starts.size());
    std::vector<std::shared_ptr<TRecordSet>> parts(starts.size());
    std::vector<char> endedBetweenRows(starts.size(), 1);
    TPieceWork::Run(count, [&](int piece) {
        const std::size_t from = starts[std::size_t(piece)];
        const bool last = piece + 1 == count;
        const std::size_t to = last ? std::size_t(whole.size()) : starts[std::size_t(piece) + 1];
        RowText text(pieceOf(whole, from, to));
        parts[std::size_t(piece)] = makeRecordSet(head.fields);
        // The first piece's columns become the record set's: sized for all rows at once.
        const double share = piece == 0 ? double(std::size_t(whole.size()) - from) / double(to - from) : 1.0;
        RowScanner scanner(text, 0, head, *parts[std::size_t(piece)], !last, share);
        const std::size_t end = scanner.Run();
        if (last)
            checkTail(text, end, head);
        else
            endedBetweenRows[std::size_t(piece)] = end == RowScanner::kTextEnd;
    });
    if (std::find(endedBetweenRows.begin(), endedBetweenRows.end(), 0) != endedBetweenRows.end())
        return nullptr;
    const std::shared_ptr<TRecordSet> rs = parts.front();
    rs->AppendRecordsOf({parts.begin() + 1, parts.end()});
    return rs;
}

template <typename View>
std::shared_ptr<TRecordSet> readText(View whole, int pieces, int *piecesRead)
{
    RowText first(whole);
    const std::unique_ptr<Head> head = readHead(first.View());
    if (!head)
        return nullptr;
    const std::size_t dataStart = dataStartIn(whole, *head, first.View());
    if (pieces == 0)
        pieces = TPieceWork::PiecesFor(estimatedRows(whole, dataStart));
    if (const std::vector<std::size_t> starts = pieceStarts(whole, dataStart, pieces); starts.size() > 1) {
        // A fault is reported as the reading in one piece reports it: the first in the text.
        try {
            if (auto rs = readPieces(whole, starts, *head)) {
                if (piecesRead)
                    *piecesRead = int(starts.size());
                return rs;
            }
        } catch (const ReadError &) {
        } catch (const EDatabaseError &) {
        }
    }
    if (piecesRead)
        *piecesRead = 1;
    return readRows(first, *head);
}

} // namespace

std::shared_ptr<TRecordSet> readStreaming(std::string_view whole, int pieces, int *piecesRead)
{
    return readText(whole, pieces, piecesRead);
}

std::shared_ptr<TRecordSet> readStreaming(QStringView whole, int pieces, int *piecesRead)
{
    return readText(whole, pieces, piecesRead);
}

} // namespace RowsetXml
