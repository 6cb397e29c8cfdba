/*
 * Writes dates as dashed text and parses two fixed forms, dashed with an optional time and compact
 * without one. A pattern picks the form, then build checks that the date and time exist; failing
 * either gives the caller's default.
 */
#include "Vydate.h"

#include <QRegularExpression>

namespace {

QDateTime build(const QRegularExpressionMatch &m, bool withTime, const QDateTime &def)
{
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = withTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                                : QTime(0, 0);
    // The patterns check digits only, so 2023-02-30 or 25:00:00 gets this far and yields def.
    if (!date.isValid() || !time.isValid())
        return def;
    return QDateTime(date, time);
}

} // namespace

QDateTime vyDateZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString vyDateToStr(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString vyDateToStr(const QDateTime &dateTime)
{
    return vyDateToStr(dateTime.date());
}

QDateTime vyStrToDateTime(const QString &text, const QDateTime &def)
{
    // [0-9], not \d: other scripts' digits are no date text of this system.
    static const QRegularExpression dashed(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2}):([0-9]{2}))?$"));
    static const QRegularExpression compact(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    // The time groups start at 4. For "2024-05-01" the last captured group is 3, so the result is
    // midnight.
    if (const QRegularExpressionMatch m = dashed.match(text); m.hasMatch())
        return build(m, m.lastCapturedIndex() > 3, def);
    if (const QRegularExpressionMatch m = compact.match(text); m.hasMatch())
        return build(m, false, def);
    return def;
}
