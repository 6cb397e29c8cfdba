#include "THostSession.h"

#include "TBusinessServices.h"

#include <QDir>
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

bool THostSession::Open(const QString &db, QString &error)
{
    Unregister();
    FHost.reset();
    FServices = TBusinessServices::Open(db.isEmpty() ? DefaultDatabase() : db, error);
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
