#pragma once

// Turns query rows into the rowset XML the plug-in reads: each column has the wire name and
// type the plug-in's lists and dialogs expect, whatever the storage form. Each value is checked
// and put in wire form as it comes; the text, in the form the plug-in's reader takes, is
// written once, by Xml or the UTF-8 text's pieces.

#include "TRowsetText.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QSqlQuery;
class TSqlRows;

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
    // Columns that a table of the services gives (TRecordKind, TRowsetColumns).
    explicit TRowsetBuilder(const QVector<TWireColumn> &columns);

    // The rows come out ordered on these columns (at most three, Integer or Date, nulls
    // first), however they were appended: together the columns tell every row apart, so the
    // order is the one an ORDER BY on them gives, without the database sorting the rows.
    // Before any Append.
    static constexpr int kMaxOrder = 3;
    void OrderBy(std::initializer_list<int> columns);

    // One record from the stored values, in column order (an invalid or null value is Null).
    // A value its wire type cannot carry throws EServiceError naming the column.
    void Append(const QVector<QVariant> &values);
    // Every row of the query; its columns are taken in the builder's order.
    void AppendAll(QSqlQuery &query);
    void AppendAll(TSqlRows &rows);
    // An empty builder of the same columns and order, to be filled on a thread of its own
    // and joined; Join takes their rows, piece after piece, after the ones already here.
    TRowsetBuilder Piece() const;
    void Join(std::vector<TRowsetBuilder> &pieces);
    QString Xml() const;
    // The same text in UTF-8, as the plug-in's reader takes it without a UTF-16 copy: the rows
    // move into it, and it writes them when and where it is asked.
    TRowsetText Utf8Text() &&;

private:
    friend class TRowsetText;

    template <typename TCell>
    void appendValue(int column, const TCell &cell);
    void beginRow();
    void endRow();
    void noteKey(int column, qint64 key);
    [[noreturn]] void refuse(int column, const QString &text) const;

    QVector<TWireColumn> columns_;
    std::vector<std::string> names_; // UTF-8, with the '=' and opening quote
    std::vector<qsizetype> nameUnits_; // their lengths in UTF-16
    // The rows as they are kept until the text is written: per column the value's text (escaped,
    // in wire form) after its length (TRowsetBuilder.cpp), about half the text's size. A joined
    // piece keeps its own block.
    std::vector<QByteArray> blocks_{1};
    qsizetype rowUnits_ = 0;  // of the row being kept
    qsizetype rowBytes_ = 0;
    std::string row_;         // the row being kept
    std::string value_;       // the value being written
    // A row: its values of the order's columns, where its text lies and how long its text is.
    struct TRowKey
    {
        std::array<qint64, kMaxOrder> Values;
        qsizetype Start;
        qint32 Block;
        qint32 Units; // in UTF-16
        qint32 Bytes; // in UTF-8
    };
    // The rows sorted and split in pieces: per piece its first row, and the end.
    std::vector<qsizetype> pieceRows() const;
    // Where each piece's text begins (the first at 0, with the head) and the whole length,
    // with the tail, in the units of length.
    template <typename TRows>
    std::vector<qsizetype> pieceStarts(const std::vector<qsizetype> &firstRow, qint32 TRowKey::*length) const;
    // The text as TText (QString, QByteArray), its pieces written by TRows side by side.
    template <typename TText, typename TRows>
    TText written(const std::vector<qsizetype> &firstRow, const std::vector<qsizetype> &first) const;
    // TRowsetText's work.
    QByteArray utf8(const std::vector<qsizetype> &firstRow, const std::vector<qsizetype> &firstByte) const;
    void handUtf8(const std::vector<qsizetype> &firstRow, int piece, qsizetype chunkBytes, std::string &chunk,
                  const std::function<bool()> &hand) const;
    QVector<int> keyOf_; // per column: its place in the order, -1 when none
    int keyCount_ = 0;
    mutable std::vector<TRowKey> keys_; // sorted when the text is written
    TRowKey pending_{};                 // of the row being kept
};
