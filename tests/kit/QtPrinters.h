/*
 * Gives GoogleTest global PrintTo overloads, which it finds through the Qt argument types. Include
 * it wherever such values are compared.
 */
#pragma once

// Readable GoogleTest output for Qt values (a failed EXPECT_EQ on QStrings shows the text).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// The quotes make empty texts and outer spaces visible.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// An empty list and a list of one empty text both print as [].
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}

inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("<invalid date>"));
}

inline void PrintTo(const QDateTime &dateTime, std::ostream *os)
{
    *os << (dateTime.isValid() ? dateTime.toString(Qt::ISODate).toStdString() : std::string("<invalid date-time>"));
}

// The type name tells the number 7 from the text "7".
inline void PrintTo(const QVariant &value, std::ostream *os)
{
    if (!value.isValid())
        *os << "Null";
    else
        *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}
