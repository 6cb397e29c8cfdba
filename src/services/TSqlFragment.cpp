/*
 * Turns quoted literals and small condition fragments into plain values by walking the text once
 * with a cursor. Equals and InOrNull spell out their grammar as a chain of cursor steps, and the
 * first step that fails ends in an EServiceError. Blank text counts as no condition in those two,
 * while Literal requires a quoted value.
 */
#include "TSqlFragment.h"

#include "EServiceError.h"

namespace {

// Reads a fragment left to right; every step either consumes exactly what it expects or fails.
class Cursor
{
public:
    // Keeps a reference, so the text must outlive the cursor.
    explicit Cursor(const QString &text) : text_(text) {}

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_.at(pos_).isSpace())
            ++pos_;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos_ == text_.size();
    }
    // A word, without case, that does not run on into a longer name.
    bool Word(const QString &word)
    {
        SkipBlanks();
        // mid stops at the end of the text, so a fragment that is too short simply compares
        // unequal.
        if (text_.mid(pos_, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // Looking one character past the word keeps "and" from matching the start of "android",
        // and a column name from matching a longer or dotted one.
        const qsizetype end = pos_ + word.size();
        if (end < text_.size() && (text_.at(end).isLetterOrNumber() || text_.at(end) == QLatin1Char('_') || text_.at(end) == QLatin1Char('.')))
            return false;
        pos_ = end;
        return true;
    }
    bool Char(QChar c)
    {
        SkipBlanks();
        if (pos_ >= text_.size() || text_.at(pos_) != c)
            return false;
        ++pos_;
        return true;
    }
    // Reads from quote to quote, taking a doubled quote as one: 'O''K' gives O'K. Without a
    // closing quote it fails and leaves the position at the opening one, though value may already
    // hold part of the text.
    bool Literal(QString &value)
    {
        SkipBlanks();
        if (pos_ >= text_.size() || text_.at(pos_) != QLatin1Char('\''))
            return false;
        value.clear();
        for (qsizetype i = pos_ + 1; i < text_.size(); ++i) {
            if (text_.at(i) != QLatin1Char('\'')) {
                value.append(text_.at(i));
                continue;
            }
            if (i + 1 < text_.size() && text_.at(i + 1) == QLatin1Char('\'')) {
                value.append(QLatin1Char('\''));
                ++i;
                continue;
            }
            pos_ = i + 1;
            return true;
        }
        return false;
    }

private:
    const QString &text_;
    qsizetype pos_ = 0;
};

[[noreturn]] void Refuse(const QString &parameter, const QString &text)
{
    // The two-argument arg fills both places in one pass, so a "%1" inside the client's text stays
    // as it is.
    throw EServiceError(QStringLiteral("参数%1的条件“%2”无法识别").arg(parameter, text));
}

} // namespace

QString TSqlFragment::Literal(const QString &parameter, const QString &text)
{
    Cursor cursor(text);
    QString value;
    if (!cursor.Literal(value) || !cursor.AtEnd())
        throw EServiceError(QStringLiteral("参数%1的值“%2”不是带单引号的文字").arg(parameter, text));
    return value;
}

TColumnCondition TSqlFragment::Equals(const QString &parameter, const QString &text, const QString &column)
{
    TColumnCondition condition;
    Cursor cursor(text);
    if (cursor.AtEnd())
        return condition;
    QString value;
    // Evaluated left to right with short-circuiting, so the order of the calls is the grammar
    // itself.
    if (!cursor.Word(QStringLiteral("and")) || !cursor.Word(column) || !cursor.Char(QLatin1Char('='))
        || !cursor.Literal(value) || !cursor.AtEnd())
        Refuse(parameter, text);
    condition.Present = true;
    condition.Values.append(value);
    return condition;
}

TColumnCondition TSqlFragment::InOrNull(const QString &parameter, const QString &text, const QString &column)
{
    TColumnCondition condition;
    Cursor cursor(text);
    if (cursor.AtEnd())
        return condition;
    if (!cursor.Word(QStringLiteral("and")) || !cursor.Word(column))
        Refuse(parameter, text);
    condition.Present = true;
    // A word that fails to match consumes nothing but blanks, so "in" can still be tried at the
    // same place.
    if (cursor.Word(QStringLiteral("is"))) {
        if (!cursor.Word(QStringLiteral("null")) || !cursor.AtEnd())
            Refuse(parameter, text);
        condition.IsNull = true;
        return condition;
    }
    if (!cursor.Word(QStringLiteral("in")) || !cursor.Char(QLatin1Char('(')))
        Refuse(parameter, text);
    // The body runs before the comma test, so a list needs at least one literal: "in ()" and a
    // trailing comma are both refused.
    do {
        QString value;
        if (!cursor.Literal(value))
            Refuse(parameter, text);
        condition.Values.append(value);
    } while (cursor.Char(QLatin1Char(',')));
    if (!cursor.Char(QLatin1Char(')')) || !cursor.AtEnd())
        Refuse(parameter, text);
    return condition;
}
