#pragma once

// Turns query rows into the rowset XML the plug-in reads: each column has the wire name and
// type the plug-in's lists and dialogs expect, whatever the storage form.

#include <QString>
#include <QVariant>
#include <QVector>

#include <initializer_list>
#include <memory>

class QSqlQuery;
class TRecordSet;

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
    ~TRowsetBuilder();

    // One record from the stored values, in column order (an invalid or null value is Null).
    void Append(const QVector<QVariant> &values);
    // Every row of the query; its columns are taken in the builder's order.
    void AppendAll(QSqlQuery &query);
    QString Xml() const;

private:
    void SetValue(qint64 row, int column, const QVariant &value);

    QVector<TWireColumn> columns_;
    std::unique_ptr<TRecordSet> records_;
};
