#include "THostSession.h"

#include "TBusinessServices.h"
#include "TDatabaseLocation.h"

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

bool THostSession::Open(const QString &db, QString &error, bool createMissing, bool upgrade)
{
    Unregister();
    FHost.reset();
    FServices.reset();
    const QString name = db.isEmpty() ? DefaultDatabase() : db;
    TDatabaseLocation location;
    if (!createMissing && TDatabaseLocation::Parse(name, location, error)) {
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
    FServices = TBusinessServices::Open(name, error);
    if (!FServices)
        return false;
    FHost = std::make_unique<TServicesHost>(*FServices);
    return true;
}

bool THostSession::IsNew() const
{
    return FServices && FServices->IsEmpty();
}

bool THostSession::SeedDemoData(const QMap<QString, QString> &passwordsByUserCode, QString &error)
{
    return FServices->SeedDemoData(passwordsByUserCode, error);
}

bool THostSession::Login(const QString &userCode, const QString &password, QString &error)
{
    return FServices->Login(userCode, password, error);
}

void THostSession::Register()
{
    RegisterHostApplication(FHost.get());
}

void THostSession::Unregister()
{
    if (FHost && HostApplication() == FHost.get())
        RegisterHostApplication(nullptr);
}

TBusinessServices &THostSession::Services()
{
    return *FServices;
}

TServicesHost &THostSession::Host()
{
    return *FHost;
}
