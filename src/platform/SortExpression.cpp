/*
 * Turns a sort text into keys in order of priority, without checking that the fields exist. The
 * text is cut at its commas, and each piece is parsed into a field name and a direction. The first
 * bad piece throws with the whole text in the message, so no partial list comes back.
 */
#include "SortExpression.h"

namespace {

[[noreturn]] void fail(const QString &text, const QString &reason)
{
    throw EDatabaseError(QStringLiteral("无效的排序“%1”：%2").arg(text, reason));
}

TSortKey parseKey(const QString &text, QStringView item)
{
    item = item.trimmed();
    TSortKey key;
    qsizetype rest = 0;
    if (item.startsWith(u'[')) {
        const qsizetype close = item.indexOf(u']');
        // indexOf gives -1 for a missing ']' and 1 for "[]", so both an unclosed and an empty name
        // fail here.
        if (close <= 1)
            fail(text, QStringLiteral("应为字段名"));
        key.Field = item.mid(1, close - 1).toString();
        rest = close + 1;
    } else {
        while (rest < item.size() && (item[rest].isLetterOrNumber() || item[rest] == u'_'))
            ++rest;
        if (rest == 0 || !(item[0].isLetter() || item[0] == u'_'))
            fail(text, QStringLiteral("应为字段名"));
        key.Field = item.left(rest).toString();
    }
    const QStringView direction = item.mid(rest).trimmed();
    if (direction.compare(QLatin1StringView("desc"), Qt::CaseInsensitive) == 0)
        key.Descending = true;
    else if (!direction.isEmpty() && direction.compare(QLatin1StringView("asc"), Qt::CaseInsensitive) != 0)
        fail(text, QStringLiteral("“%1”后面应为 ASC 或 DESC").arg(key.Field));
    return key;
}

} // namespace

std::vector<TSortKey> SortExpression::Parse(const QString &text)
{
    std::vector<TSortKey> keys;
    if (text.trimmed().isEmpty())
        return keys;
    qsizetype start = 0;
    bool inBrackets = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == u'[')
            inBrackets = true;
        else if (i < text.size() && text[i] == u']')
            inBrackets = false;
        // The step past the last character closes the final piece. "[a,b] desc, c" gives "[a,b]
        // desc" and " c"; a trailing comma leaves an empty piece, which parseKey rejects.
        if (i == text.size() || (text[i] == u',' && !inBrackets)) {
            keys.push_back(parseKey(text, QStringView(text).mid(start, i - start)));
            start = i + 1;
        }
    }
    return keys;
}
