#pragma once

// Turns query rows into the rowset XML the plug-in reads: each column has the wire name and
// type the plug-in's lists and dialogs expect, whatever the storage form. The text is written
// directly, value by value, in the form the plug-in's reader takes.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <initializer_list>

class QSqlQuery;

enum class TWireType {
    Integer, // int
    Text,    // string
    Date,    // dateTime; stored "yyyy-MM-dd"
    Amount,  // number, numeric(18,2); stored as whole cents
    Float,   // float; stored as whole cents, for lists that read amounts as floats
    Timestamp, // dateTime in UTC; stored as ISO UTC text ("2024-01-31T08:15:00Z")
};

struct TWireColumn
{
    QString Name;
    TWireType Type;
};

class TRowsetBuilder
{
public:
    explicit TRowsetBuilder(std::initializer_list<TWireColumn> columns);

    // One record from the stored values, in column order (an invalid or null value is Null).
    // A value its wire type cannot carry throws EServiceError naming the column.
    void Append(const QVector<QVariant> &values);
    // Every row of the query; its columns are taken in the builder's order.
    void AppendAll(QSqlQuery &query);
    QString Xml() const;

private:
    void appendValue(int column, const QVariant &value);
    [[noreturn]] void refuse(int column, const QString &text) const;

    QVector<TWireColumn> columns_;
    QVector<QByteArray> names_; // UTF-8, with the '=' and opening quote
    QByteArray rows_;
};
