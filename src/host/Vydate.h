#pragma once

// The date text of parameter documents and filter documents: "yyyy-MM-dd".

#include <QDate>
#include <QDateTime>
#include <QString>

// Day 0 of the date system, 30 December 1899 at midnight: the default date of conversions
// that must not fail.
QDateTime vyDateZero();

// "yyyy-MM-dd"; an invalid date gives an empty text.
QString vyDateToStr(const QDate &date);
QString vyDateToStr(const QDateTime &dateTime);

// Reads "yyyy-MM-dd", "yyyyMMdd", "yyyy-MM-ddTHH:mm:ss" and "yyyy-MM-dd HH:mm:ss" exactly
// (no blanks around, real calendar dates and times only); anything else gives def.
QDateTime vyStrToDateTime(const QString &text, const QDateTime &def);
