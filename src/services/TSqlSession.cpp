#include "TSqlSession.h"

#include "EServiceError.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QThread>

namespace {

QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("cwqq-services-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString DriverText(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("未知错误") : text;
}

// A driver's "locked" or "lock timeout": another workstation held a lock longer than we wait.
bool IsLockWait(bool postgres, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (postgres)
        return code == QLatin1String("55P03") || code == QLatin1String("40P01");
    return code == QLatin1String("5") || code == QLatin1String("6") || error.text().contains(QLatin1String("database is locked"));
}

} // namespace

TSqlSession::TSqlSession(const TDatabaseLocation &location, const QString &connectionName, int lockWaitMs)
    : location_(location), connectionName_(connectionName), lockWaitMs_(lockWaitMs)
{
}

TSqlSession::~TSqlSession()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<TSqlSession> TSqlSession::Open(const TDatabaseLocation &location, QString &error, int lockWaitMs)
{
    const QString name = NextConnectionName();
    std::unique_ptr<TSqlSession> session(new TSqlSession(location, name, lockWaitMs));
    QSqlDatabase db = QSqlDatabase::addDatabase(location.Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
    if (!db.isValid()) {
        error = QStringLiteral("数据库驱动不可用：%1").arg(location.Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
        return nullptr;
    }
    if (location.Postgres) {
        db.setHostName(location.Host);
        db.setPort(location.Port);
        db.setUserName(location.User);
        db.setPassword(location.Password);
        db.setDatabaseName(location.Database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        const QFileInfo file(location.SqlitePath);
        QDir().mkpath(file.absolutePath());
        db.setDatabaseName(location.SqlitePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs));
    }
    if (!db.open()) {
        error = QStringLiteral("无法打开数据库 %1：%2").arg(location.Description(), DriverText(db.lastError()));
        return nullptr;
    }
    if (!session->Configure(error))
        return nullptr;
    return session;
}

bool TSqlSession::Configure(QString &error)
{
    try {
        if (location_.Postgres) {
            Exec(QStringLiteral("SET lock_timeout = %1").arg(lockWaitMs_));
            // "already exists, skipping" and the like are no news to the user.
            Exec(QStringLiteral("SET client_min_messages TO warning"));
            // The schema name passed TDatabaseLocation's identifier check; TSchema makes it.
            if (!location_.Schema.isEmpty())
                Exec(QStringLiteral("SET search_path TO \"%1\"").arg(location_.Schema));
        } else {
            EnableWal();
            Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        }
    } catch (const EServiceError &e) {
        error = QStringLiteral("无法打开数据库 %1：%2").arg(location_.Description(), e.Message());
        return false;
    }
    return true;
}

// Before anything writes: WAL lets readers go on while another process writes. Switching a
// new file takes it whole, and SQLite answers "busy" at once, without waiting, while another
// process switches it too: that is tried again within the lock wait.
void TSqlSession::EnableWal() const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QSqlQuery query(QSqlDatabase::database(connectionName_, false));
        if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next()
            && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            return;
        const QSqlError error = query.lastError();
        if (error.isValid() && !IsLockWait(false, error))
            throw EServiceError(FailureText(error));
        if (clock.elapsed() >= lockWaitMs_)
            throw EServiceError(FailureText(error.isValid() ? error : QSqlError(QString(), QStringLiteral("database is locked"))));
        QThread::msleep(10);
    }
}

QSqlQuery TSqlSession::Exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionInt64);
    // The server prepares only queries and data changes; statements without values (DDL,
    // BEGIN, COMMIT, PRAGMA) run as they are.
    const bool ok = values.isEmpty() ? query.exec(sql) : query.prepare(sql) && [&] {
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    }();
    if (!ok) {
        const QString text = FailureText(query.lastError());
        // Should this rollback fail, TWriteTransaction tries again when it is left.
        if (inTransaction_)
            inTransaction_ = !QSqlQuery(QSqlDatabase::database(connectionName_, false)).exec(QStringLiteral("ROLLBACK"));
        throw EServiceError(text);
    }
    return query;
}

QString TSqlSession::FailureText(const QSqlError &error) const
{
    if (IsLockWait(location_.Postgres, error))
        return QStringLiteral("数据库正被其他工作站占用，请稍后重试（最多等待%1秒）").arg(lockWaitMs_ / 1000.0);
    return QStringLiteral("数据库错误：%1").arg(DriverText(error));
}

QVariant TSqlSession::Scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = Exec(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void TSqlSession::Begin() const
{
    Exec(location_.Postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    inTransaction_ = true;
}

void TSqlSession::Commit() const
{
    Exec(QStringLiteral("COMMIT"));
    inTransaction_ = false;
}

void TSqlSession::Rollback() const
{
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    Exec(QStringLiteral("ROLLBACK"));
}

QString TSqlSession::Placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}
