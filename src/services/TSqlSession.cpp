#include "TSqlSession.h"

#include "EServiceError.h"
#include "TSqlRows.h"

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <QUrl>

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

// What happened and what to do, then the driver's own words for the administrator.
QString UserText(const QString &sentence, const QSqlError &error)
{
    return QStringLiteral("%1\n\n驱动程序的消息：%2").arg(sentence, DriverText(error));
}

QString OpenAdvice(const TDatabaseLocation &location)
{
    return location.Postgres
        ? QStringLiteral("请确认数据库服务器已启动，地址、端口和数据库名正确，用户名和口令（~/.pgpass）无误。")
        : QStringLiteral("请确认文件存在、可以读写，并且是本程序的数据库文件。");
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

std::unique_ptr<TSqlSession> TSqlSession::Open(const TDatabaseLocation &location, QString &error, TAccess access, int lockWaitMs)
{
    const bool readOnly = access == TAccess::ReadOnly;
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
        // The server's notices (an IF NOT EXISTS that skips) are no news for the user.
        TDatabaseLocation quiet = location;
        quiet.Options.insert(QStringLiteral("options"),
                             (QStringLiteral("-c client_min_messages=warning ") + location.Options.value(QStringLiteral("options"))).trimmed());
        db.setConnectOptions(quiet.ConnectOptions());
    } else {
        const QFileInfo file(location.SqlitePath);
        if (!readOnly)
            QDir().mkpath(file.absolutePath());
        // Even a read-only connection leaves a journal beside a file in WAL mode; a file that
        // no one has open is read as it lies.
        const bool untouched = readOnly && !QFileInfo::exists(location.SqlitePath + QStringLiteral("-wal"));
        db.setDatabaseName(untouched ? QUrl::fromLocalFile(file.absoluteFilePath()).toString() + QStringLiteral("?immutable=1")
                                     : location.SqlitePath);
        const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs);
        db.setConnectOptions(untouched ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
                             : readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") + busy
                                        : busy);
    }
    if (!db.open()) {
        error = UserText(QStringLiteral("无法打开数据库 %1。%2").arg(location.Description(), OpenAdvice(location)),
                         db.lastError());
        return nullptr;
    }
    session->access_ = access;
    if (!session->Configure(access, error))
        return nullptr;
    return session;
}

bool TSqlSession::Configure(TAccess access, QString &error) const
{
    const bool readOnly = access == TAccess::ReadOnly;
    try {
        if (location_.Postgres) {
            Exec(QStringLiteral("SET lock_timeout = %1").arg(lockWaitMs_));
            if (readOnly)
                Exec(QStringLiteral("SET default_transaction_read_only = on"));
            // The schema name passed TDatabaseLocation's identifier check; TSchema makes it.
            if (!location_.Schema.isEmpty())
                Exec(QStringLiteral("SET search_path TO \"%1\"").arg(location_.Schema));
        } else if (!readOnly) {
            EnableWal();
            Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        }
    } catch (const EServiceError &e) {
        error = QStringLiteral("无法打开数据库 %1。%2").arg(location_.Description(), e.Message());
        return false;
    }
    return true;
}

// A statement that failed because the server went away: a plain one fails too.
bool TSqlSession::connectionLost() const
{
    if (!location_.Postgres)
        return false;
    QSqlQuery probe(QSqlDatabase::database(connectionName_, false));
    return !probe.exec(QStringLiteral("SELECT 1"));
}

void TSqlSession::reconnect() const
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
    if (!db.open())
        throw EServiceError(UserText(QStringLiteral("与数据库的连接已断开，重新连接没有成功。请检查数据库服务器和网络，"
                                                    "稍后再试；窗口中已输入的内容不会丢失。"),
                                     db.lastError()));
    lost_ = false;
    inTransaction_ = false;
    QString error;
    if (!Configure(access_, error)) {
        lost_ = true;
        throw EServiceError(error);
    }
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
    if (lost_)
        reconnect();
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
    if (ok)
        return query;
    fail(query.lastError());
}

std::unique_ptr<TSqlRows> TSqlSession::Rows(const QString &sql, const QVariantList &values) const
{
    if (lost_)
        reconnect();
    const QVariant handle = QSqlDatabase::database(connectionName_, false).driver()->handle();
    const auto failure = [this](const QSqlError &error) { fail(error); };
    // Qt names libpq's connection by its typedef or its struct.
    const QByteArray type = handle.typeName();
    if (location_.Postgres ? type != "PGconn*" && type != "pg_conn*" : type != "sqlite3*")
        fail(QSqlError(QStringLiteral("无法读取数据"), QStringLiteral("数据库驱动没有提供连接"), QSqlError::ConnectionError));
    if (location_.Postgres)
        return TSqlRows::Postgres(*static_cast<pg_conn *const *>(handle.constData()), sql, values, failure);
    return TSqlRows::Sqlite(*static_cast<sqlite3 *const *>(handle.constData()), sql, values, failure);
}

void TSqlSession::fail(const QSqlError &error) const
{
    // Rolled back at once, before the query is freed, PostgreSQL frees its prepared statements
    // in a usable connection; should the rollback fail, TWriteTransaction tries again.
    bool rolledBack = false;
    if (inTransaction_) {
        rolledBack = QSqlQuery(QSqlDatabase::database(connectionName_, false)).exec(QStringLiteral("ROLLBACK"));
        inTransaction_ = !rolledBack;
    }
    // An aborted transaction fails every statement, so the connection is probed only outside one.
    if (!rolledBack && connectionLost()) {
        lost_ = true;
        inTransaction_ = false; // the transaction went with the connection
        throw EServiceError(UserText(QStringLiteral("与数据库的连接已断开，正在进行的操作没有完成。程序会自动重新连接，"
                                                    "连上后请再做一次；窗口中已输入的内容不会丢失。"),
                                     error));
    }
    throw EServiceError(FailureText(error));
}

QString TSqlSession::FailureText(const QSqlError &error) const
{
    if (IsLockWait(location_.Postgres, error))
        return QStringLiteral("数据库正被其他工作站占用，请稍后重试（最多等待%1秒）").arg(lockWaitMs_ / 1000.0);
    return UserText(QStringLiteral("数据库错误：操作没有完成，数据没有改动。请稍后再试；一再出现时，"
                                   "请把下面的消息告诉系统管理员。"),
                    error);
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
