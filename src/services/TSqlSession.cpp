#include "TSqlSession.h"

#include "EServiceError.h"
#include "TKeptResult.h"
#include "TKeptStatements.h"
#include "TSqlRows.h"

#include <optional>

#include <QAtomicInt>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <QScopeGuard>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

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

// Why a book file cannot be written, in words for the user; empty when it can (or is new).
QString UnwritableReason(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    const QByteArray name = QFile::encodeName(file.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    if (::access(name.constData(), W_OK) != 0)
        return errno == EROFS ? QStringLiteral("所在的磁盘只读") : QStringLiteral("文件不允许写入");
    // The journals are made beside the file.
    if (::access(folder.constData(), W_OK) != 0
        && !(QFileInfo::exists(path + QStringLiteral("-wal")) && QFileInfo::exists(path + QStringLiteral("-shm"))))
        return errno == EROFS ? QStringLiteral("所在的磁盘只读") : QStringLiteral("所在的文件夹不允许写入");
    struct statvfs disk {};
    if (::statvfs(folder.constData(), &disk) == 0 && disk.f_bavail == 0)
        return QStringLiteral("磁盘已满");
    return {};
}

// SQLite's result code without its extended part, PostgreSQL's SQLSTATE as it is.
QString PrimaryCode(bool postgres, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return postgres ? code : QString::number(code.toInt() & 0xFF);
}

// The small tables every session reads first; checking them stays quick however big the books.
const char *const kCheckedTables[] = {"sqlite_schema", "schema_version", "app_user", "user_grant", "account_set", "sys_param",
                                      "counterparty", "fund_account"};

} // namespace

TSqlSession::TSqlSession(const TDatabaseLocation &location, const QString &connectionName, int lockWaitMs)
    : location_(location), connectionName_(connectionName), lockWaitMs_(lockWaitMs), kept_(std::make_shared<TKeptStatements>())
{
}

TSqlSession::~TSqlSession()
{
    kept_->Clear();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<TSqlSession> TSqlSession::Open(const TDatabaseLocation &location, QString &error, TAccess access, int lockWaitMs)
{
    // A pipe or a device would block the open or feed it endless bytes.
    if (!location.Postgres && QFileInfo::exists(location.SqlitePath) && !QFileInfo(location.SqlitePath).isFile()) {
        error = QStringLiteral("无法打开数据库 %1：它不是普通文件（而是文件夹、管道或设备）。").arg(location.Description());
        return nullptr;
    }
    const QString unwritable = location.Postgres || access == TAccess::ReadOnly ? QString() : UnwritableReason(location.SqlitePath);
    if (!unwritable.isEmpty())
        access = TAccess::ReadOnly;
    const QString name = NextConnectionName();
    std::unique_ptr<TSqlSession> session(new TSqlSession(location, name, lockWaitMs));
    session->readOnlyReason_ = unwritable;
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
        const bool readOnly = access == TAccess::ReadOnly;
        const QFileInfo file(location.SqlitePath);
        if (!readOnly)
            QDir().mkpath(file.absolutePath());
        // Even a read-only connection leaves a journal beside a file in WAL mode; a file that
        // no one has open is read as it lies.
        // SQLite keeps the journal beside the file a link leads to.
        const bool untouched = readOnly && !QFileInfo::exists(file.canonicalFilePath() + QStringLiteral("-wal"));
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
    if (!session->Configure(access, error) || !session->CheckIntegrity(error))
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
    kept_->Clear();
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

QSqlQuery TSqlSession::NewQuery() const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionInt64);
    return query;
}

QSqlQuery TSqlSession::Prepared(const QString &sql) const
{
    QSqlQuery query = NewQuery();
    if (!query.prepare(sql))
        fail(query.lastError());
    return query;
}

// A kept statement the server no longer takes as it was prepared: a schema change altered
// its result's columns, or the statement is gone from the server.
bool TSqlSession::Stale(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
    return location_.Postgres && (code == QLatin1String("0A000") || code == QLatin1String("26000"));
}

QSqlQuery TSqlSession::Exec(const QString &sql, const QVariantList &values) const
{
    if (lost_)
        reconnect();
    // Statements without values (DDL, BEGIN, COMMIT, PRAGMA) run as they are, in one round trip.
    if (values.isEmpty()) {
        QSqlQuery query = NewQuery();
        if (!query.exec(sql))
            fail(query.lastError());
        return query;
    }
    std::optional<QSqlQuery> kept = kept_->Take(sql);
    QSqlQuery query = kept ? std::move(*kept) : Prepared(sql);
    const auto run = [&] {
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    };
    bool ok = run();
    // Outside a transaction nothing is lost by preparing it again; inside one the failure
    // has ended the transaction, and the statement is prepared anew next time.
    if (!ok && kept && !inTransaction_ && Stale(query.lastError())) {
        query = Prepared(sql);
        ok = run();
    }
    if (!ok)
        fail(query.lastError());
    return QSqlQuery(new TKeptResult(std::move(query), sql, kept_));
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

// A quick look at open: the file's schema and small tables. A damage elsewhere is told as
// such when a statement meets it (FailureText).
bool TSqlSession::CheckIntegrity(QString &error) const
{
    if (location_.Postgres)
        return true;
    try {
        QStringList tables;
        QSqlQuery query = Exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
        while (query.next())
            tables.append(query.value(0).toString());
        query = QSqlQuery();
        for (const char *table : kCheckedTables) {
            if (qstrcmp(table, "sqlite_schema") != 0 && !tables.contains(QLatin1String(table)))
                continue;
            const QString answer = Scalar(QStringLiteral("PRAGMA quick_check('%1')").arg(QLatin1String(table))).toString();
            if (answer != QLatin1String("ok"))
                throw EServiceError(UserText(DamagedText(), QSqlError(QString(), answer)));
        }
    } catch (const EServiceError &e) {
        error = QStringLiteral("无法打开数据库 %1。%2").arg(location_.Description(), e.Message());
        return false;
    }
    return true;
}

QString TSqlSession::DamagedText() const
{
    return QStringLiteral("账簿文件 %1 已损坏，不能再使用。请不要在其中继续录入：关闭程序，用备份的副本替换它"
                          "（cwqq-host --backup 制作的副本，恢复方法见 README），再重新打开。")
        .arg(location_.SqlitePath);
}

QString TSqlSession::ReadOnlyText() const
{
    const QString reason = readOnlyReason_.isEmpty() ? QStringLiteral("文件或所在的磁盘不允许写入") : readOnlyReason_;
    return QStringLiteral("账簿 %1 只能读取（%2），不能保存修改。数据没有改动。").arg(location_.Description(), reason);
}

QString TSqlSession::FailureText(const QSqlError &error) const
{
    if (IsLockWait(location_.Postgres, error))
        return QStringLiteral("数据库正被其他工作站占用，请稍后重试（最多等待%1秒）").arg(lockWaitMs_ / 1000.0);
    // What the user can do about it differs: say which it is.
    const QString code = PrimaryCode(location_.Postgres, error);
    if (code == QLatin1String(location_.Postgres ? "25006" : "8"))
        return UserText(ReadOnlyText(), error);
    if (code == QLatin1String(location_.Postgres ? "53100" : "13"))
        return UserText(QStringLiteral("磁盘已满：操作没有完成，数据没有改动。请腾出磁盘空间后再试。"), error);
    if (!location_.Postgres && (code == QLatin1String("11") || code == QLatin1String("26")))
        return UserText(DamagedText(), error);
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
    if (!readOnlyReason_.isEmpty())
        throw EServiceError(ReadOnlyText());
    if (depth_ > 0 && inTransaction_) {
        ++depth_;
        return;
    }
    Exec(location_.Postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    inTransaction_ = true;
    depth_ = 1;
}

void TSqlSession::BeginRead() const
{
    Exec(location_.Postgres ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") : QStringLiteral("BEGIN"));
    inTransaction_ = true;
}

void TSqlSession::Commit() const
{
    if (depth_ > 1) {
        --depth_;
        return;
    }
    // A COMMIT that fails ends PostgreSQL's transaction all the same, and a ROLLBACK after it
    // would only draw the server's warning; SQLite keeps its transaction open to roll back.
    if (location_.Postgres)
        inTransaction_ = false;
    Exec(QStringLiteral("COMMIT"));
    inTransaction_ = false;
    depth_ = 0;
}

void TSqlSession::Rollback() const
{
    depth_ = 0;
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    Exec(QStringLiteral("ROLLBACK"));
}

bool TSqlSession::BackupTo(const QString &target, QString &error) const
{
    const QVariant handle = QSqlDatabase::database(connectionName_, false).driver()->handle();
    sqlite3 *source = !location_.Postgres && handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.constData())
        : nullptr;
    if (!source) {
        error = QStringLiteral("只有 SQLite 的账簿可以这样备份；PostgreSQL 的账簿请用 pg_dump 备份。");
        return false;
    }
    sqlite3 *copy = nullptr;
    const auto closeCopy = qScopeGuard([&copy] { sqlite3_close(copy); });
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = QStringLiteral("无法建立备份文件 %1：%2").arg(target, QString::fromUtf8(sqlite3_errmsg(copy)));
        return false;
    }
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) {
        error = QStringLiteral("无法开始备份：%1").arg(QString::fromUtf8(sqlite3_errmsg(copy)));
        return false;
    }
    // A page at a time lets writers go on; a page they change makes the copy start again.
    QElapsedTimer busy;
    int result = SQLITE_OK;
    while ((result = sqlite3_backup_step(backup, 256)) == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED) {
        if (result == SQLITE_OK) {
            busy.invalidate();
            continue;
        }
        if (!busy.isValid())
            busy.start();
        if (busy.elapsed() > lockWaitMs_)
            break;
        sqlite3_sleep(20);
    }
    sqlite3_backup_finish(backup);
    if (result != SQLITE_DONE) {
        error = QStringLiteral("备份没有完成：%1").arg(QString::fromUtf8(sqlite3_errstr(result)));
        return false;
    }
    sqlite3_stmt *check = nullptr;
    const bool whole = sqlite3_prepare_v2(copy, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW
        && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    if (!whole)
        error = QStringLiteral("备份文件 %1 没有通过检查，请不要使用它。").arg(target);
    return whole;
}

QString TSqlSession::Placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}
