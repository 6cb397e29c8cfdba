/*
 * Builds single-quoted SQL literals; doubling works on a copy, so the caller's text stays
 * unchanged.
 */
#include "SqlLiteral.h"

QString QuotedStr(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QStringList QuotedCodes(const QString &codes)
{
    QStringList literals;
    for (const QString &code : codes.split(u',', Qt::SkipEmptyParts))
        literals << QuotedStr(code);
    return literals;
}
