#pragma once

// One open connection to the books, SQLite or PostgreSQL, through Qt SQL. Every statement
// goes through Exec with bound values, prepared once per connection and kept (TKeptStatements),
// so a statement run again costs one round trip; a failure throws EServiceError with a
// sentence for the user and the driver's text below it. A lost server connection is said so,
// and the next statement connects again first (the one that failed is not repeated: its
// transaction is gone).

#include "TDatabaseLocation.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

class TKeptStatements;
class TSqlRows;

class TSqlSession
{
public:
    ~TSqlSession();
    TSqlSession(const TSqlSession &) = delete;
    TSqlSession &operator=(const TSqlSession &) = delete;

    // ReadOnly looks without writing anything: no file or schema is made, no journal mode set.
    // lockWaitMs bounds every wait for another workstation's lock (SQLite busy timeout,
    // PostgreSQL lock_timeout); a longer wait fails with a clear text.
    enum class TAccess { ReadWrite, ReadOnly };
    static constexpr int kDefaultLockWaitMs = 10000;
    static std::unique_ptr<TSqlSession> Open(const TDatabaseLocation &location, QString &error,
                                             TAccess access = TAccess::ReadWrite,
                                             int lockWaitMs = kDefaultLockWaitMs);

    bool Postgres() const { return location_.Postgres; }
    // A SQLite book asked for writing that cannot be written (read-only file, folder or
    // disk, or a full disk) is opened for reading: why, in words; empty when it is writable.
    // Its writes are refused saying so.
    QString ReadOnlyReason() const { return readOnlyReason_; }
    const TDatabaseLocation &Location() const { return location_; }

    QSqlQuery Exec(const QString &sql, const QVariantList &values = {}) const;
    // Exec, then the first column of the first row; invalid when there is no row.
    QVariant Scalar(const QString &sql, const QVariantList &values = {}) const;
    // A SELECT read through the database's client library rather than Qt's (TSqlRows), for
    // the rows of a large list; its failures are those of Exec.
    std::unique_ptr<TSqlRows> Rows(const QString &sql, const QVariantList &values = {}) const;

    // Writes take the write lock at once (SQLite BEGIN IMMEDIATE), so two processes on one
    // file wait for each other under the busy timeout instead of failing on an upgrade.
    // A statement that fails inside a transaction rolls it back at once, before its query
    // is freed: PostgreSQL then frees its prepared statements in a usable connection.
    // A Begin inside an open transaction joins it, so several writes can run as one: its
    // Commit leaves the commit to the outermost one, and any Rollback undoes them all.
    void Begin() const;
    // A read of several statements that all see one state of the books, ended by Rollback.
    void BeginRead() const;
    void Commit() const;
    void Rollback() const; // nothing when no transaction is open

    // SQLite: a consistent copy of the book into target (a new file) through SQLite's online
    // backup, while other workstations go on writing; the copy is checked before it counts.
    bool BackupTo(const QString &target, QString &error) const;

    // "?, ?, ?" for a list of bound values: only the count comes from the caller.
    static QString Placeholders(qsizetype count);

private:
    TSqlSession(const TDatabaseLocation &location, const QString &connectionName, int lockWaitMs);
    bool Configure(TAccess access, QString &error) const;
    void EnableWal() const;
    [[noreturn]] void fail(const QSqlError &error) const;
    QString FailureText(const QSqlError &error) const;
    bool CheckIntegrity(QString &error) const;
    QString DamagedText() const;
    QString ReadOnlyText() const;
    bool connectionLost() const;
    void reconnect() const;
    QSqlQuery NewQuery() const;
    QSqlQuery Prepared(const QString &sql) const;
    bool Stale(const QSqlError &error) const;

    TDatabaseLocation location_;
    QString connectionName_;
    int lockWaitMs_;
    TAccess access_ = TAccess::ReadWrite;
    QString readOnlyReason_;
    mutable bool inTransaction_ = false;
    mutable int depth_ = 0; // Begins not yet committed or rolled back
    mutable bool lost_ = false;
    std::shared_ptr<TKeptStatements> kept_;
};
