/*
 * Turns a filter text into a tree and tests rows of typed columns against it. Parse runs a
 * recursive-descent parser whose result is a tree of nodes holding field names and raw constants.
 * Bind then gives each predicate node its column and converts the constants, so it has to come
 * before Matches or Keep. Matches walks the tree for one row, while Keep narrows a whole row list
 * condition by condition. Text is compared as ASCII bytes where possible and as case-folded UTF-16
 * otherwise. Every complaint about a text leaves as an EDatabaseError that quotes it.
 */
#include "FilterExpression.h"

#include <QStringView>

#include <algorithm>
#include <string>

namespace {

// parseOperator maps both "<>" and "!=" to Ne.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// A constant as written; its text is converted in bindNode, where the field's type is known.
struct Literal
{
    enum Kind { Text, Number, Date, Boolean, Null };
    Kind kind = Text;
    QString text;
};

// A like pattern split at its wildcards, kept folded twice: ASCII-lowered UTF-8 for the common
// ASCII values and case-folded UTF-16 for the rest.
struct LikePattern
{
    // The anchors tell whether the first and last segments must sit at the ends of the value.
    // "a%b" gives the segments a and b with both anchors, "%b%" gives b with none, and "%" gives
    // no segment at all.
    bool anchoredStart = true;
    bool anchoredEnd = true;
    bool wildcard = false;
    bool asciiFirst = false; // the first segment is ASCII, so its folded form is its lowered bytes
    // Both lists hold the same segments in the same order, so either can be handed to
    // matchSegments with the same anchors.
    std::vector<std::string> ascii;
    std::vector<QString> folded;
};

// The two-argument form of arg fills both places in one pass, so a "%2" inside the user's filter
// text is not taken for a placeholder.
[[noreturn]] void fail(const QString &text, const QString &reason)
{
    throw EDatabaseError(QStringLiteral("无效的过滤条件“%1”：%2").arg(text, reason));
}

// QChar counts letters of every script, so a Chinese field name needs no brackets.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The like matcher runs over ASCII-lowered UTF-8 and over case-folded UTF-16 alike.
bool startsWith(std::string_view s, std::string_view p) { return s.starts_with(p); }
bool endsWith(std::string_view s, std::string_view p) { return s.ends_with(p); }
// Turns npos into -1, so that matchSegments can test both text forms with the same "at < 0".
qsizetype find(std::string_view s, std::string_view p, qsizetype from)
{
    const auto at = s.find(p, static_cast<std::size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}
std::string_view prefix(std::string_view s, qsizetype n) { return s.substr(0, static_cast<std::size_t>(n)); }
bool startsWith(QStringView s, QStringView p) { return s.startsWith(p); }
bool endsWith(QStringView s, QStringView p) { return s.endsWith(p); }
qsizetype find(QStringView s, QStringView p, qsizetype from) { return s.indexOf(p, from); }
QStringView prefix(QStringView s, qsizetype n) { return s.left(n); }

// Fixes the anchored segments at the ends first, then looks for the others from left to right
// between them. Taking the leftmost place for each leaves the most room for the next, so no
// backtracking is needed.
template <typename View, typename Segment>
bool matchSegments(View s, const std::vector<Segment> &segments, const LikePattern &p)
{
    // compilePattern gives a pattern without wildcards exactly one segment, even when it is empty,
    // so front() is valid here.
    if (!p.wildcard)
        return s == View(segments.front());
    qsizetype pos = 0;
    qsizetype end = static_cast<qsizetype>(s.size());
    std::size_t first = 0, last = segments.size();
    if (p.anchoredStart && last > first) {
        const View seg(segments[first++]);
        if (!startsWith(s, seg))
            return false;
        pos = static_cast<qsizetype>(seg.size());
    }
    if (p.anchoredEnd && last > first) {
        const View seg(segments[--last]);
        // The tail may not reuse characters the head has taken: "ab%b" against "ab" has pos 2 and
        // would need its tail to start at 1, so it fails.
        if (!endsWith(s, seg) || end - static_cast<qsizetype>(seg.size()) < pos)
            return false;
        end -= static_cast<qsizetype>(seg.size());
    }
    // Cutting off the tail keeps a middle segment from being found inside it.
    const View inner = prefix(s, end);
    for (std::size_t k = first; k < last; ++k) {
        const View seg(segments[k]);
        const qsizetype at = find(inner, seg, pos);
        if (at < 0)
            return false;
        pos = at + static_cast<qsizetype>(seg.size());
    }
    return true;
}

} // namespace

// One node of the parsed filter. And and Or have two or more children, Not has one; the other
// kinds are predicates with a field and no children.
struct FilterExpression::Node
{
    enum Kind { And, Or, Not, Compare, Like, In, IsNull };
    Kind kind = And;
    // The NOT of "not like", "not in" and "is not null"; "<> null" sets it too. Compare does not
    // use it, since Ne carries the negation there.
    bool negated = false;
    Op op = Op::Eq;
    // Empty for And, Or and Not, which is how bindNode tells them from predicates; parseName lets
    // no empty name through.
    QString field;
    std::vector<Literal> literals;
    std::vector<std::unique_ptr<Node>> children;

    // Set by Bind.
    const TRecordColumn *column = nullptr;
    // The literals converted to the column's type, in their order; they stay empty for Like and
    // IsNull.
    std::vector<TRecordColumn::Key> keys;
    // A text column's keys ASCII-lowered, when every key is ASCII: a value equals one of them
    // only when it is ASCII too, of its length and equal but for case.
    std::vector<std::string> asciiKeys;
    LikePattern pattern;
    // Holds the lowered copy of a value during like(), kept between rows to save allocations. It
    // makes a const match write to the node, so one expression must not be evaluated by two
    // threads at once.
    mutable std::string scratch;

    // The evaluating methods need a bound node: column is null until bindNode has run.
    bool matches(std::int64_t row) const;
    void keep(std::vector<std::int64_t> &rows) const;
    bool equalsAnyKey(std::int64_t row) const;
    bool like(std::int64_t row) const;
};

namespace {

// Each parse method starts at pos_, consumes what it recognises and leaves pos_ just after it.
// There is no backtracking beyond a single token; a text that does not fit ends in fail.
class Parser
{
public:
    explicit Parser(const QString &text) : text_(text) {}

    // A complete expression followed by more text is an error. For "a = 1 b" the message names the
    // stray "b" at character 7, counted from 1.
    std::unique_ptr<FilterExpression::Node> parseAll()
    {
        auto node = parseOr(0);
        skipBlanks();
        if (pos_ < text_.size())
            fail(text_, QStringLiteral("第 %2 个字符处有多余的“%1”").arg(text_.mid(pos_, 10)).arg(pos_ + 1));
        return node;
    }

private:
    using NodePtr = std::unique_ptr<FilterExpression::Node>;

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    // Reads a keyword only when it is a whole word.
    bool acceptKeyword(QLatin1StringView word)
    {
        // Blanks are consumed even when the keyword is not there. They mean nothing between
        // tokens, and a later error position then points at the token itself.
        skipBlanks();
        const qsizetype end = pos_ + word.size();
        if (end > text_.size() || QStringView(text_).mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // In "notes = 1" the name goes on after "not", so it stays a field name. A field really
        // called "not" has to be written in brackets.
        if (end < text_.size() && isNameChar(text_[end]))
            return false;
        pos_ = end;
        return true;
    }

    bool accept(QChar c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Names the wanted character and the place where it is missing; accept has already moved past
    // any blanks.
    void expect(QChar c, const char *what)
    {
        if (!accept(c))
            fail(text_, QStringLiteral("第 %2 个字符处应为 %1").arg(QLatin1StringView(what)).arg(pos_ + 1));
    }

    // Called when the first operator has just been read. It gathers a whole run into one flat
    // node, so "a or b or c" becomes one Or with three children and adds no depth.
    NodePtr combine(FilterExpression::Node::Kind kind, NodePtr first, int depth)
    {
        auto node = std::make_unique<FilterExpression::Node>();
        node->kind = kind;
        node->children.push_back(std::move(first));
        do {
            // The operands of OR are parsed by parseAnd, which makes AND bind tighter: "a or b and
            // c" becomes Or(a, And(b, c)).
            node->children.push_back(kind == FilterExpression::Node::Or ? parseAnd(depth) : parseFactor(depth));
        } while (acceptKeyword(kind == FilterExpression::Node::Or ? QLatin1StringView("or") : QLatin1StringView("and")));
        return node;
    }

    NodePtr parseOr(int depth)
    {
        // A lone operand is returned as it is, without an Or node around it; parseAnd does the
        // same.
        NodePtr first = parseAnd(depth);
        return acceptKeyword(QLatin1StringView("or")) ? combine(FilterExpression::Node::Or, std::move(first), depth)
                                                      : std::move(first);
    }

    NodePtr parseAnd(int depth)
    {
        NodePtr first = parseFactor(depth);
        return acceptKeyword(QLatin1StringView("and")) ? combine(FilterExpression::Node::And, std::move(first), depth)
                                                       : std::move(first);
    }

    // Reads a negation, a group or a single predicate. Depth grows by one with each NOT and each
    // parenthesis, the two forms that recurse.
    NodePtr parseFactor(int depth)
    {
        // Bounds the recursion here and, since the tree is no deeper, in bindNode and matches as
        // well. Depth starts at 0, so 200 nested levels pass and the next one fails.
        if (depth > FilterExpression::kMaxDepth)
            fail(text_, QStringLiteral("嵌套超过 %1 层").arg(FilterExpression::kMaxDepth));
        if (acceptKeyword(QLatin1StringView("not"))) {
            auto node = std::make_unique<FilterExpression::Node>();
            node->kind = FilterExpression::Node::Not;
            // NOT covers just the factor after it: "not a = 1 and b = 2" means (not a = 1) and b =
            // 2.
            node->children.push_back(parseFactor(depth + 1));
            return node;
        }
        if (accept(u'(')) {
            NodePtr inner = parseOr(depth + 1);
            expect(u')', "\")\"");
            return inner;
        }
        auto node = std::make_unique<FilterExpression::Node>();
        node->field = parseName();
        parsePredicate(*node);
        return node;
    }

    // Takes an identifier, or anything up to the next "]" inside brackets, blanks and operators
    // included; a name containing "]" cannot be written.
    QString parseName()
    {
        skipBlanks();
        const qsizetype start = pos_;
        if (accept(u'[')) {
            const qsizetype close = text_.indexOf(u']', pos_);
            // "[]" is refused because an empty field would make bindNode treat the predicate as a
            // logical node and leave its column unset.
            if (close < 0 || close == pos_)
                fail(text_, QStringLiteral("第 %1 个字符处应为字段名").arg(start + 1));
            const QString name = text_.mid(pos_, close - pos_);
            pos_ = close + 1;
            return name;
        }
        if (pos_ >= text_.size() || !isNameStart(text_[pos_]))
            fail(text_, QStringLiteral("第 %1 个字符处应为字段名").arg(start + 1));
        while (pos_ < text_.size() && isNameChar(text_[pos_]))
            ++pos_;
        return text_.mid(start, pos_ - start);
    }

    // Fills a node that already has its field. No Null literal survives this method: IN and LIKE
    // refuse it and a comparison turns into IsNull, so bindNode has no Null to convert.
    void parsePredicate(FilterExpression::Node &node)
    {
        using Node = FilterExpression::Node;
        if (acceptKeyword(QLatin1StringView("is"))) {
            node.kind = Node::IsNull;
            node.negated = acceptKeyword(QLatin1StringView("not"));
            if (!acceptKeyword(QLatin1StringView("null")))
                fail(text_, QStringLiteral("第 %1 个字符处应为 NULL").arg(pos_ + 1));
            return;
        }
        // Read ahead of LIKE and IN, which share it; once neither follows, a NOT here is an error.
        node.negated = acceptKeyword(QLatin1StringView("not"));
        if (acceptKeyword(QLatin1StringView("like"))) {
            node.kind = Node::Like;
            node.literals.push_back(parseValue());
            if (node.literals.back().kind != Literal::Text)
                fail(text_, QStringLiteral("LIKE 后面应为带引号的匹配模式"));
            return;
        }
        if (acceptKeyword(QLatin1StringView("in"))) {
            node.kind = Node::In;
            expect(u'(', "\"(\"");
            do {
                node.literals.push_back(parseValue());
                if (node.literals.back().kind == Literal::Null)
                    fail(text_, QStringLiteral("NULL 不能作为 IN 的值"));
            } while (accept(u','));
            expect(u')', "\")\"");
            return;
        }
        if (node.negated)
            fail(text_, QStringLiteral("第 %1 个字符处 NOT 后面应为 LIKE 或 IN").arg(pos_ + 1));
        node.kind = Node::Compare;
        node.op = parseOperator();
        node.literals.push_back(parseValue());
        // "a = null" becomes "a is null" and "a <> null" becomes "a is not null"; an ordering
        // against Null is refused.
        if (node.literals.back().kind == Literal::Null) {
            if (node.op != Op::Eq && node.op != Op::Ne)
                fail(text_, QStringLiteral("NULL 只能用 = 或 <> 比较"));
            node.kind = Node::IsNull;
            node.negated = node.op == Op::Ne;
            node.literals.clear();
        }
    }

    Op parseOperator()
    {
        skipBlanks();
        // The two-character operators come first. Otherwise "<=" would be read as "<" and its "="
        // would be left over as the start of the value.
        static const struct
        {
            const char16_t *text;
            Op op;
        } kOps[] = {{u"<>", Op::Ne}, {u"!=", Op::Ne}, {u"<=", Op::Le}, {u">=", Op::Ge},
                    {u"=", Op::Eq},  {u"<", Op::Lt},  {u">", Op::Gt}};
        for (const auto &candidate : kOps) {
            const QStringView op(candidate.text);
            if (QStringView(text_).mid(pos_).startsWith(op)) {
                pos_ += op.size();
                return candidate.op;
            }
        }
        fail(text_, QStringLiteral("第 %1 个字符处应为比较运算符").arg(pos_ + 1));
    }

    // Chooses the kind of constant by its first character. The text is kept unconverted, so a
    // malformed date or number is reported by Bind together with its field.
    Literal parseValue()
    {
        skipBlanks();
        if (pos_ >= text_.size())
            fail(text_, QStringLiteral("末尾缺少值"));
        const QChar c = text_[pos_];
        if (c == u'\'')
            return {Literal::Text, parseQuoted()};
        if (c == u'#') {
            // A date has no escape: it runs to the very next "#".
            const qsizetype close = text_.indexOf(u'#', pos_ + 1);
            if (close < 0)
                fail(text_, QStringLiteral("第 %1 个字符处的日期缺少结束的 #").arg(pos_ + 1));
            Literal lit{Literal::Date, text_.mid(pos_ + 1, close - pos_ - 1)};
            pos_ = close + 1;
            return lit;
        }
        if (c.isDigit() || c == u'-' || c == u'+' || c == u'.')
            return {Literal::Number, parseNumber()};
        if (acceptKeyword(QLatin1StringView("true")))
            return {Literal::Boolean, QStringLiteral("true")};
        if (acceptKeyword(QLatin1StringView("false")))
            return {Literal::Boolean, QStringLiteral("false")};
        if (acceptKeyword(QLatin1StringView("null")))
            return {Literal::Null, QString()};
        fail(text_, QStringLiteral("第 %1 个字符处应为值").arg(pos_ + 1));
    }

    // Digits and points, then an optional exponent; whether it is a number the field decides.
    QString parseNumber()
    {
        // parseValue has already seen a digit, sign or point here, so the first character is taken
        // without a test.
        const qsizetype start = pos_++;
        auto digitAt = [this](qsizetype i) { return i < text_.size() && text_[i] >= u'0' && text_[i] <= u'9'; };
        while (digitAt(pos_) || (pos_ < text_.size() && text_[pos_] == u'.'))
            ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
            // Used as an offset of 0 or 1. An "e" counts as an exponent only when a digit follows
            // it or its sign: "1e5" and "1e-5" are read whole, while "1e" stops before the "e" and
            // fails below.
            const qsizetype sign = pos_ + 1 < text_.size() && (text_[pos_ + 1] == u'-' || text_[pos_ + 1] == u'+');
            if (digitAt(pos_ + 1 + sign)) {
                pos_ += 1 + sign;
                while (digitAt(pos_))
                    ++pos_;
            }
        }
        // Refuses "12abc" as one bad number instead of reading 12 and complaining about a stray
        // word.
        if (pos_ < text_.size() && isNameChar(text_[pos_]))
            fail(text_, QStringLiteral("第 %1 个字符处的数字格式不正确").arg(start + 1));
        return text_.mid(start, pos_ - start);
    }

    // Starts on the opening quote. A doubled quote stands for one, so 'it''s' gives it's; a single
    // one ends the text.
    QString parseQuoted()
    {
        const qsizetype start = pos_++;
        QString out;
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_++];
            if (c != u'\'') {
                out += c;
            } else if (pos_ < text_.size() && text_[pos_] == u'\'') {
                out += c;
                ++pos_;
            } else {
                return out;
            }
        }
        fail(text_, QStringLiteral("第 %1 个字符处的字符串缺少结束引号").arg(start + 1));
    }

    // A reference, so the text must outlive the parser; Parse hands in the copy kept in the
    // expression.
    const QString &text_;
    qsizetype pos_ = 0;
};

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Changes the bytes A to Z and nothing else, so the length stays the same and multi-byte UTF-8
// sequences stay whole.
std::string asciiLowered(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

// Cuts the pattern at each "%" or "*". Empty pieces are dropped, so "ab%*c" gives just ab and c.
LikePattern compilePattern(const QString &pattern)
{
    LikePattern p;
    QString segment;
    auto flush = [&p, &segment] {
        if (segment.isEmpty())
            return;
        const QByteArray utf8 = segment.toUtf8();
        p.ascii.push_back(asciiLowered(std::string_view(utf8.constData(), utf8.size())));
        p.folded.push_back(segment.toCaseFolded());
        segment.clear();
    };
    for (const QChar c : pattern) {
        if (c == u'%' || c == u'*') {
            p.wildcard = true;
            flush();
        } else {
            segment += c;
        }
    }
    // Taken from the pattern itself, since the segments no longer show whether a wildcard stood at
    // either end.
    p.anchoredStart = !pattern.startsWith(u'%') && !pattern.startsWith(u'*');
    p.anchoredEnd = !pattern.endsWith(u'%') && !pattern.endsWith(u'*');
    flush();
    // An empty pattern gets one empty segment, so that it matches an empty value and matchSegments
    // has a front() to compare.
    if (!p.wildcard && p.ascii.empty()) {
        p.ascii.emplace_back();
        p.folded.emplace_back();
    }
    p.asciiFirst = !p.ascii.empty() && isAscii(p.ascii.front());
    return p;
}

// cmp is negative, zero or positive as the row's value lies below, at or above the constant.
bool applyOp(Op op, int cmp)
{
    switch (op) {
    case Op::Eq:
        return cmp == 0;
    case Op::Ne:
        return cmp != 0;
    case Op::Lt:
        return cmp < 0;
    case Op::Gt:
        return cmp > 0;
    case Op::Le:
        return cmp <= 0;
    case Op::Ge:
        return cmp >= 0;
    }
    return false;
}

// The first column whose name matches without regard to case wins; -1 when there is none.
int findColumn(const std::vector<TRecordColumn> &columns, const QString &name)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Def().Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Binds the children first, then the node's own field. Keys are appended to what is there, so a
// tree is meant to be bound once.
void bindNode(FilterExpression::Node &node, const std::vector<TRecordColumn> &columns, const QString &text)
{
    for (auto &child : node.children)
        bindNode(*child, columns, text);
    if (node.field.isEmpty())
        return;
    const int index = findColumn(columns, node.field);
    if (index < 0)
        fail(text, QStringLiteral("未知字段“%1”").arg(node.field));
    // Points into the caller's vector: resizing or moving that vector's elements leaves the
    // pointer dangling.
    node.column = &columns[static_cast<std::size_t>(index)];
    // LIKE takes its pattern as text whatever the column's type; like() matches other types on
    // their displayed text.
    if (node.kind == FilterExpression::Node::Like) {
        node.pattern = compilePattern(node.literals.front().text);
        return;
    }
    for (const Literal &lit : node.literals) {
        const QByteArray utf8 = lit.text.toUtf8();
        auto key = node.column->KeyFromText(std::string_view(utf8.constData(), utf8.size()));
        if (!key)
            fail(text, QStringLiteral("“%1”不是字段“%2”的有效值").arg(lit.text, node.field));
        node.keys.push_back(std::move(*key));
    }
    if (node.column->StorageKind() != TRecordColumn::Storage::Text)
        return;
    for (const TRecordColumn::Key &key : node.keys) {
        const std::string_view bytes(key.Text.constData(), std::size_t(key.Text.size()));
        if (!isAscii(bytes)) {
            // One non-ASCII key sends the whole list to the column's own comparison. Keeping the
            // keys gathered so far would make equalsAnyKey ignore the rest.
            node.asciiKeys.clear();
            return;
        }
        node.asciiKeys.push_back(asciiLowered(bytes));
    }
}

// Whether a value equals an ASCII-lowered key but for ASCII case (any other byte differs).
bool equalsLowered(std::string_view value, std::string_view lowered)
{
    // Lowering ASCII keeps the length, so values of another size are ruled out without looking at
    // a byte.
    if (value.size() != lowered.size())
        return false;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        const char c = value[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != lowered[i])
            return false;
    }
    return true;
}

// A like pattern's first segment against the start of a value, ignoring case, as far as the
// value's bytes are ASCII: no match, a match of the whole pattern (a mere prefix pattern), or
// undecided (the general match decides).
enum class Prefix { Fails, Matches, Undecided };

// For "ab%" the value "ABC" matches and "ax" fails at its second byte. "a" ends inside the segment
// and is left undecided; the general match then turns it down.
Prefix matchAsciiPrefix(std::string_view value, const LikePattern &p)
{
    if (!p.anchoredStart || !p.asciiFirst)
        return Prefix::Undecided;
    const std::string_view first = p.ascii.front();
    const std::size_t n = std::min(first.size(), value.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char c = value[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return Prefix::Undecided; // folding may turn it into ASCII
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != first[i])
            return Prefix::Fails;
    }
    if (n < first.size())
        return Prefix::Undecided;
    // Only for a pattern like "ab%" does the first segment settle everything; a further segment or
    // an anchored end still has to be tested.
    const bool prefixOnly = p.wildcard && !p.anchoredEnd && p.ascii.size() == 1;
    return prefixOnly ? Prefix::Matches : Prefix::Undecided;
}

} // namespace

// The special members are defined here because destroying a unique_ptr<Node> needs the complete
// Node, which the header does not have.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

// A blank text leaves root_ empty, which the other methods take as "passes every row". The text is
// stored before parsing, both for the parser's reference and for Bind's messages.
FilterExpression FilterExpression::Parse(const QString &text)
{
    FilterExpression e;
    e.text_ = text;
    if (!text.trimmed().isEmpty())
        e.root_ = Parser(e.text_).parseAll();
    return e;
}

void FilterExpression::Bind(const std::vector<TRecordColumn> &columns)
{
    if (root_)
        bindNode(*root_, columns, text_);
}

bool FilterExpression::PassesAll() const
{
    return !root_;
}

// With a root, Bind must have succeeded first; without one, no columns are needed.
bool FilterExpression::Matches(std::int64_t row) const
{
    return !root_ || root_->matches(row);
}

void FilterExpression::Keep(std::vector<std::int64_t> &rows) const
{
    if (root_)
        root_->keep(rows);
}

namespace {

// Compacts the list in place in one pass and keeps the order of the rows that stay.
template <typename Passes>
void keepPassing(std::vector<std::int64_t> &rows, const Passes &passes)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](std::int64_t row) { return !passes(row); }), rows.end());
}

} // namespace

// Must give the same rows as matches. AND hands each child just the survivors of the one before;
// LIKE and IN skip the per-row switch; the remaining kinds fall back to matches.
void FilterExpression::Node::keep(std::vector<std::int64_t> &rows) const
{
    switch (kind) {
    case And:
        for (const auto &child : children)
            if (!rows.empty())
                child->keep(rows);
        return;
    case Like:
        keepPassing(rows, [this](std::int64_t row) { return !column->IsNull(row) && like(row) != negated; });
        return;
    case In:
        keepPassing(rows, [this](std::int64_t row) { return !column->IsNull(row) && equalsAnyKey(row) != negated; });
        return;
    default:
        keepPassing(rows, [this](std::int64_t row) { return matches(row); });
        return;
    }
}

// Null is tested ahead of any comparison, so a Null field makes comparison, LIKE and IN false in
// their negated forms too.
bool FilterExpression::Node::matches(std::int64_t row) const
{
    switch (kind) {
    case And:
        return std::all_of(children.begin(), children.end(), [row](const auto &c) { return c->matches(row); });
    case Or:
        return std::any_of(children.begin(), children.end(), [row](const auto &c) { return c->matches(row); });
    case Not:
        // Plain two-valued negation: for a Null field "a = 1" is false, so "not a = 1" passes the
        // row although "a <> 1" does not.
        return !children.front()->matches(row);
    case IsNull:
        return column->IsNull(row) != negated;
    case Compare:
        // Equality with an ASCII key can be settled on the stored bytes; orderings go through the
        // column's comparison.
        if (!asciiKeys.empty() && (op == Op::Eq || op == Op::Ne))
            return !column->IsNull(row) && equalsAnyKey(row) == (op == Op::Eq);
        return !column->IsNull(row) && applyOp(op, column->CompareToKey(row, keys.front(), true));
    case In:
        return !column->IsNull(row) && equalsAnyKey(row) != negated;
    case Like:
        return !column->IsNull(row) && like(row) != negated;
    }
    return false;
}

// Callers rule out Null first. A non-empty asciiKeys stands for all the keys, so keys is not
// consulted then.
bool FilterExpression::Node::equalsAnyKey(std::int64_t row) const
{
    if (!asciiKeys.empty()) {
        const std::string_view value = column->TextBytesAt(row);
        return std::any_of(asciiKeys.begin(), asciiKeys.end(),
                           [value](const std::string &key) { return equalsLowered(value, key); });
    }
    return std::any_of(keys.begin(), keys.end(),
                       [this, row](const auto &key) { return column->CompareToKey(row, key, true) == 0; });
}

// Tries the cheapest way first: the first segment on the raw bytes, then an ASCII-lowered copy,
// then full case folding. Callers rule out Null.
bool FilterExpression::Node::like(std::int64_t row) const
{
    if (column->StorageKind() == TRecordColumn::Storage::Text) {
        const std::string_view value = column->TextBytesAt(row);
        // A pattern's first segment rules out most values, and decides a prefix pattern, before any copy.
        if (const Prefix prefix = matchAsciiPrefix(value, pattern); prefix != Prefix::Undecided)
            return prefix == Prefix::Matches;
        if (isAscii(value)) {
            scratch.assign(value);
            for (char &c : scratch)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
            return matchSegments(std::string_view(scratch), pattern.ascii, pattern);
        }
    }
    // Reached by non-ASCII values and by columns that are not stored as text; it allocates strings
    // for each such row.
    const QString folded = column->Text(row).toCaseFolded();
    return matchSegments(QStringView(folded), pattern.folded, pattern);
}
