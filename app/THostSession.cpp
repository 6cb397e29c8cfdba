/*
 * Opens the books in this process or over a server connection and puts one host object over
 * whichever backend results, so login and registration go the same way for both. FLocal is set
 * only for books opened here, and seeding and the check for new books depend on it. A successful
 * Open, Connect or OpenChosen must come before Login, Services or Host, which use the objects made
 * there.
 */
#include "THostSession.h"

#include "HostSettings.h"
#include "TBusinessServices.h"
#include "TDatabaseLocation.h"
#include "TServerServices.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

THostSession::THostSession() = default;

THostSession::~THostSession()
{
    Unregister();
}

QString THostSession::DefaultDatabase()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("cwqq.sqlite"));
}

void THostSession::Close()
{
    // The order matters: Unregister compares the registered host with FHost, so FHost must still
    // be set, and the host is built over the services, so it goes before them.
    Unregister();
    FHost.reset();
    FServices.reset();
    FLocal = nullptr;
}

bool THostSession::Open(const QString &db, QString &error, bool createMissing, bool upgrade)
{
    Close();
    const QString name = db.isEmpty() ? DefaultDatabase() : db;
    TDatabaseLocation location;
    if (!createMissing && TDatabaseLocation::Parse(name, location, error)) {
        // Only SQLite has a file to look for; a PostgreSQL location goes straight on to the
        // operator check.
        if (!location.Postgres && !QFileInfo::exists(location.SqlitePath)) {
            error =
                QStringLiteral("数据库文件 %1 不存在。新建演示数据库请加 --demo。").arg(location.SqlitePath);
            return false;
        }
        // Books that are refused are looked at only: nothing is written into them.
        bool holds = false;
        bool current = false;
        if (!TBusinessServices::HoldsOperators(name, holds, current, error))
            return false;
        if (!holds) {
            error = QStringLiteral("数据库 %1 中没有操作员。装入演示数据请加 --demo。")
                        .arg(location.Description());
            return false;
        }
        if (!current && !upgrade) {
            error = QStringLiteral("数据库 %1 是旧版本的账簿，导出不会改动账簿，因此不为它升级。"
                                   "请先备份，再用 cwqq-host 打开它一次完成升级，然后再导出。")
                        .arg(location.Description());
            return false;
        }
    }
    std::unique_ptr<TBusinessServices> local = TBusinessServices::Open(name, error);
    if (!local)
        return false;
    // Taken before the move, which leaves local null. FServices then owns the object and FLocal
    // merely points at it.
    FLocal = local.get();
    FServices = std::move(local);
    FHost = std::make_unique<TServicesHost>(*FServices);
    return true;
}

bool THostSession::Connect(const QString &address, const QString &caFile, QString &error)
{
    Close();
    // Close has already dropped the earlier books, so a failed connection leaves the session with
    // none open.
    FServices = TServerServices::Connect(address, caFile, error);
    if (!FServices)
        return false;
    FHost = std::make_unique<TServicesHost>(*FServices);
    return true;
}

void THostSession::AddOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {QStringLiteral("db"),
         QStringLiteral("SQLite 文件，或 PostgreSQL 的连接地址（postgresql://用户@主机:端口/数据库，"
                        "或 host=... dbname=... 形式；口令请放在 ~/.pgpass）；默认为用户数据目录中的 SQLite 文件。"
                        "SQLite 账簿供一人在本机使用。"),
         QStringLiteral("文件或地址")},
        {QStringLiteral("server"),
         QStringLiteral("多人共用的账簿所在的服务器 grpcs://主机:端口（几台服务器以逗号隔开）；工作站不持有数据库口令。"),
         QStringLiteral("地址")},
        {QStringLiteral("ca"), QStringLiteral("随 --server：签发服务器证书的 CA 证书文件（PEM）。"), QStringLiteral("文件")},
    });
}

bool THostSession::OpenChosen(const QCommandLineParser &parser, bool createMissing, QString &error, bool upgrade)
{
    const QString db = parser.value(QStringLiteral("db"));
    QString server = parser.value(QStringLiteral("server"));
    QString ca = parser.value(QStringLiteral("ca"));
    if (!db.isEmpty() && !server.isEmpty()) {
        error = QStringLiteral("--db 和 --server 只能用一个：共用的账簿经服务器打开，本机的账簿用 --db。");
        return false;
    }
    // The settings file counts only when neither option is given: with --server and no --ca, the
    // stored certificate is not used and ca stays empty.
    if (db.isEmpty() && server.isEmpty()) {
        const QSettings settings = HostSettings();
        server = settings.value(QStringLiteral("server/address")).toString();
        // A --ca from the command line wins over the stored one, even for a stored server address.
        if (ca.isEmpty())
            ca = settings.value(QStringLiteral("server/ca")).toString();
    }
    // Without a server, db is either what --db named or empty, and Open turns an empty one into
    // the default file.
    if (server.isEmpty())
        return Open(db, error, createMissing, upgrade);
    // This also refuses --demo given alone when the settings file names a server.
    if (parser.isSet(QStringLiteral("demo"))) {
        error = QStringLiteral("--demo 只用于 --db：服务器上的演示账簿由 scripts/start-server.sh 装入。");
        return false;
    }
    return Connect(server, ca, error);
}

bool THostSession::IsNew() const
{
    // False for books behind a server, and while nothing is open.
    return FLocal && FLocal->IsEmpty();
}

bool THostSession::SeedDemoData(const QMap<QString, QString> &passwordsByUserCode, QString &error)
{
    if (!FLocal) {
        error = QStringLiteral("服务器上的账簿不能从工作站装入演示数据。");
        return false;
    }
    return FLocal->SeedDemoData(passwordsByUserCode, error);
}

bool THostSession::Login(const QString &userCode, const QString &password, QString &error)
{
    return FServices->Login(userCode, password, error);
}

void THostSession::Logout()
{
    if (FServices)
        FServices->Logout();
}

void THostSession::Register()
{
    RegisterHostApplication(FHost.get());
}

void THostSession::Unregister()
{
    // Withdraws the registration only if it is still this session's host; one that another session
    // has made since then stays.
    if (FHost && HostApplication() == FHost.get())
        RegisterHostApplication(nullptr);
}

TServicesBackend &THostSession::Services()
{
    return *FServices;
}

TServicesHost &THostSession::Host()
{
    return *FHost;
}
