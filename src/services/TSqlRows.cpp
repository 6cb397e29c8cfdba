#include "TSqlRows.h"

#include "TPieceWork.h"

#include <QByteArray>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

std::optional<qint64> WholeNumber(std::string_view text)
{
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool IsWhole(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool BindAll(sqlite3_stmt *statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        const int ok = value.isNull()   ? sqlite3_bind_null(statement, i + 1)
                     : IsWhole(value)   ? sqlite3_bind_int64(statement, i + 1, value.toLongLong())
                                        : [&] {
                                              const QByteArray utf8 = value.toString().toUtf8();
                                              return sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
                                          }();
        if (ok != SQLITE_OK)
            return false;
    }
    return true;
}

// A connection of a piece's own to the book's file; closed with its last statement. Used by
// one thread at a time, so without the library's lock, which every call would take: a tenth
// of a long list's reading.
struct TSqliteConnection
{
    explicit TSqliteConnection(const char *file, int waitMs)
    {
        sqlite3_open_v2(file, &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(Db, waitMs);
    }
    ~TSqliteConnection() { sqlite3_close_v2(Db); }
    TSqliteConnection(const TSqliteConnection &) = delete;
    TSqliteConnection &operator=(const TSqliteConnection &) = delete;

    bool Run(const char *sql) const { return sqlite3_exec(Db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3 *Db = nullptr;
};

// A piece's failure, carried to the thread that started the pieces.
struct TPieceFailure
{
    QSqlError Error;
};

class TSqliteRows : public TSqlRows
{
public:
    TSqliteRows(sqlite3 *db, sqlite3_stmt *statement, TFailure fail) : db_(db), statement_(statement), fail_(std::move(fail)) {}
    ~TSqliteRows() override { sqlite3_finalize(statement_); }

    bool Next() override
    {
        typed_ = -1;
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            fail_(Error(db_));
        return false;
    }
    bool IsNull(int column) const override { return type(column) == SQLITE_NULL; }
    bool ReadPieces(const QString &sql, const std::vector<QVariantList> &values, const TPieceReader &read) override;
    std::optional<qint64> Integer(int column) const override
    {
        switch (type(column)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement_, column);
        case SQLITE_TEXT:
            return WholeNumber(Text(column));
        default:
            return std::nullopt;
        }
    }
    std::string_view Text(int column) const override
    {
        // The text first, then its length: the length of the converted value.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
        return {text ? text : "", std::size_t(sqlite3_column_bytes(statement_, column))};
    }

    static QSqlError Error(sqlite3 *db)
    {
        return QSqlError(QStringLiteral("无法读取数据"), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                         QString::number(sqlite3_errcode(db)));
    }

private:
    // A value's type, asked once for the null test and the reading that follows: every call
    // into the library takes the connection's lock.
    int type(int column) const
    {
        if (typed_ != column) {
            typed_ = column;
            type_ = sqlite3_column_type(statement_, column);
        }
        return type_;
    }

    sqlite3 *db_;
    sqlite3_stmt *statement_;
    TFailure fail_;
    mutable int typed_ = -1;
    mutable int type_ = SQLITE_NULL;
};

// Readers of a WAL book each see the last commit before their first read; while a connection
// holds the write lock no commit comes, so pieces that begin then see one state. A lock not
// had at once (a save under way), a read-only or in-memory book, a connection that cannot be
// opened: read as one statement.
bool TSqliteRows::ReadPieces(const QString &sql, const std::vector<QVariantList> &values, const TPieceReader &read)
{
    const char *file = sqlite3_db_filename(db_, "main");
    if (!file || !*file)
        return false;
    const int pieceWaitMs = 10000, lockWaitMs = 100;
    const TSqliteConnection lock(file, lockWaitMs);
    if (!lock.Run("BEGIN IMMEDIATE"))
        return false;
    const auto pieceFailure = [](const QSqlError &error) { throw TPieceFailure{error}; };
    std::vector<std::unique_ptr<TSqliteConnection>> connections;
    std::vector<std::unique_ptr<TSqlRows>> pieces;
    try {
        for (const QVariantList &bound : values) {
            auto connection = std::make_unique<TSqliteConnection>(file, pieceWaitMs);
            if (!connection->Run("BEGIN") || !connection->Run("SELECT count(*) FROM sqlite_schema"))
                return false;
            connections.push_back(std::move(connection));
            pieces.push_back(TSqlRows::Sqlite(connections.back()->Db, sql, bound, pieceFailure));
        }
        lock.Run("ROLLBACK");
        TPieceWork::Run(int(pieces.size()), [&](int piece) { read(piece, *pieces[std::size_t(piece)]); });
    } catch (const TPieceFailure &failure) {
        fail_(failure.Error);
    }
    return true;
}

// libpq numbers its parameters: '?' outside quoted text becomes $1, $2, ...
QByteArray NumberedParameters(const QString &sql)
{
    QByteArray numbered;
    int next = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            numbered += '$' + QByteArray::number(++next);
            continue;
        }
        numbered += QString(c).toUtf8();
    }
    return numbered;
}

// A row at a time from the server (libpq's single-row mode): a million rows never lie in
// the client's memory at once.
class TPostgresRows : public TSqlRows
{
public:
    TPostgresRows(PGconn *connection, TFailure fail) : connection_(connection), fail_(std::move(fail)) {}
    ~TPostgresRows() override { finish(); }

    // The first answer: a row, the end, or the statement's failure.
    void Start() { pending_ = fetch(); }

    bool Next() override
    {
        if (pending_) {
            pending_ = false;
            return true;
        }
        return result_ && fetch();
    }
    bool IsNull(int column) const override { return PQgetisnull(result_, 0, column); }
    bool ReadPieces(const QString &sql, const std::vector<QVariantList> &values, const TPieceReader &read) override;
    std::optional<qint64> Integer(int column) const override { return WholeNumber(Text(column)); }
    std::string_view Text(int column) const override
    {
        return {PQgetvalue(result_, 0, column), std::size_t(PQgetlength(result_, 0, column))};
    }

    static QSqlError Error(PGconn *connection, const PGresult *result)
    {
        return QSqlError(QStringLiteral("无法读取数据"), QString::fromUtf8(PQerrorMessage(connection)), QSqlError::StatementError,
                         QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
    }

private:
    // True for a row; false at the end. The connection is free again after the last answer.
    bool fetch()
    {
        PQclear(result_);
        result_ = PQgetResult(connection_);
        switch (PQresultStatus(result_)) {
        case PGRES_SINGLE_TUPLE:
            return true;
        case PGRES_TUPLES_OK:
            finish();
            return false;
        default: {
            const QSqlError error = Error(connection_, result_);
            finish();
            fail_(error);
            return false;
        }
        }
    }

    void finish()
    {
        PQclear(result_);
        result_ = nullptr;
        while (PGresult *rest = PQgetResult(connection_))
            PQclear(rest);
    }

    PGconn *connection_;
    TFailure fail_;
    PGresult *result_ = nullptr;
    bool pending_ = false; // the first row, fetched by Start
};

// A connection of a piece's own, opened as the session's was (its options); closed with it.
struct TPostgresConnection
{
    explicit TPostgresConnection(const PQconninfoOption *options)
    {
        std::vector<const char *> keys, values;
        for (const PQconninfoOption *option = options; option && option->keyword; ++option)
            if (option->val) {
                keys.push_back(option->keyword);
                values.push_back(option->val);
            }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        Connection = PQconnectdbParams(keys.data(), values.data(), 0);
    }
    ~TPostgresConnection() { PQfinish(Connection); }
    TPostgresConnection(const TPostgresConnection &) = delete;
    TPostgresConnection &operator=(const TPostgresConnection &) = delete;

    // A statement with text values; its rows are dropped.
    bool Run(const char *sql, const std::vector<const char *> &values = {}) const
    {
        PGresult *result = PQexecParams(Connection, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        return ok;
    }

    std::string Literal(const std::string &text) const
    {
        char *quoted = PQescapeLiteral(Connection, text.data(), text.size());
        const std::string literal = quoted ? quoted : "''";
        PQfreemem(quoted);
        return literal;
    }

    PGconn *Connection = nullptr;
};

// The pieces take the snapshot the session's read transaction exports, and its search path.
bool TPostgresRows::ReadPieces(const QString &sql, const std::vector<QVariantList> &values, const TPieceReader &read)
{
    PGresult *exported = PQexec(connection_, "SELECT pg_export_snapshot(), current_setting('search_path')");
    if (PQresultStatus(exported) != PGRES_TUPLES_OK) {
        const QSqlError error = Error(connection_, exported);
        PQclear(exported);
        fail_(error);
        return false;
    }
    const std::string snapshot = PQgetvalue(exported, 0, 0), path = PQgetvalue(exported, 0, 1);
    PQclear(exported);
    const auto pieceFailure = [](const QSqlError &error) { throw TPieceFailure{error}; };
    // Opened side by side: each costs a login's round trips and its password check.
    const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption *)> options(PQconninfo(connection_), PQconninfoFree);
    std::vector<std::unique_ptr<TPostgresConnection>> connections(values.size());
    TPieceWork::Run(int(values.size()), [&](int piece) {
        auto connection = std::make_unique<TPostgresConnection>(options.get());
        if (PQstatus(connection->Connection) == CONNECTION_OK && connection->Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
            && connection->Run(("SET TRANSACTION SNAPSHOT " + connection->Literal(snapshot)).c_str())
            && connection->Run("SELECT set_config('search_path', $1, true)", {path.c_str()}))
            connections[std::size_t(piece)] = std::move(connection);
    });
    // A server out of connections still answers the list as one statement.
    if (std::any_of(connections.cbegin(), connections.cend(), [](const auto &connection) { return !connection; }))
        return false;
    std::vector<std::unique_ptr<TSqlRows>> pieces;
    try {
        for (std::size_t piece = 0; piece < values.size(); ++piece)
            pieces.push_back(TSqlRows::Postgres(connections[piece]->Connection, sql, values[piece], pieceFailure));
        TPieceWork::Run(int(pieces.size()), [&](int piece) { read(piece, *pieces[std::size_t(piece)]); });
    } catch (const TPieceFailure &failure) {
        fail_(failure.Error);
    }
    return true;
}

} // namespace

bool TSqlRows::ReadPieces(const QString &, const std::vector<QVariantList> &, const TPieceReader &)
{
    return false;
}

std::unique_ptr<TSqlRows> TSqlRows::Sqlite(sqlite3 *db, const QString &sql, const QVariantList &values, TFailure fail)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        fail(TSqliteRows::Error(db));
        return nullptr;
    }
    auto rows = std::make_unique<TSqliteRows>(db, statement, fail);
    if (!BindAll(statement, values)) {
        fail(TSqliteRows::Error(db));
        return nullptr;
    }
    return rows;
}

std::unique_ptr<TSqlRows> TSqlRows::Postgres(pg_conn *connection, const QString &sql, const QVariantList &values, TFailure fail)
{
    std::vector<QByteArray> texts;
    std::vector<const char *> pointers;
    texts.reserve(values.size());
    for (const QVariant &value : values) {
        texts.push_back(value.isNull() ? QByteArray() : value.toString().toUtf8());
        pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    // What Qt's driver left unread of its last statement is no one's any more (PQexec drops
    // it the same way); a statement is sent on an idle connection only.
    while (PGresult *rest = PQgetResult(connection))
        PQclear(rest);
    if (!PQsendQueryParams(connection, NumberedParameters(sql).constData(), int(values.size()), nullptr, pointers.data(), nullptr,
                           nullptr, 0)
        || !PQsetSingleRowMode(connection)) {
        const QSqlError error = TPostgresRows::Error(connection, nullptr);
        while (PGresult *rest = PQgetResult(connection))
            PQclear(rest);
        fail(error);
        return nullptr;
    }
    auto rows = std::make_unique<TPostgresRows>(connection, fail);
    rows->Start();
    return rows;
}
