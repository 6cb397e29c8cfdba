#pragma once

// The rows of one SELECT read straight through the database's own client library, forward
// only: each value as the UTF-8 text or the whole number the driver holds, with no QVariant
// and no UTF-16 copy per value. For the lists of a million rows; TSqlSession::Rows opens one.

#include <QSqlError>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct pg_conn;
struct sqlite3;

class TSqlRows
{
public:
    // Throws the failure of a statement; the session's own failure handling.
    using TFailure = std::function<void(const QSqlError &)>;

    virtual ~TSqlRows() = default;

    // The statement with its values bound to the '?' in sql, or nullptr and fail called.
    static std::unique_ptr<TSqlRows> Sqlite(sqlite3 *db, const QString &sql, const QVariantList &values, TFailure fail);
    static std::unique_ptr<TSqlRows> Postgres(pg_conn *connection, const QString &sql, const QVariantList &values, TFailure fail);

    // The next row; false after the last.
    virtual bool Next() = 0;
    virtual bool IsNull(int column) const = 0;
    // The whole number the value holds; none for text that is no whole number or a fraction.
    virtual std::optional<qint64> Integer(int column) const = 0;
    // The value as UTF-8 text, valid until Next.
    virtual std::string_view Text(int column) const = 0;

    // The rows of sql in pieces read side by side, each on a connection of its own, all as the
    // book stood at one moment: read(piece, rows) on a thread of its own for each piece's bound
    // values. False, nothing read, where the book offers no such reading: these rows are read
    // instead. A piece's failure is this statement's once every piece has ended.
    using TPieceReader = std::function<void(int piece, TSqlRows &rows)>;
    virtual bool ReadPieces(const QString &sql, const std::vector<QVariantList> &values, const TPieceReader &read);
};
