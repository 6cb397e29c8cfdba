#pragma once

#include "TServicesHost.h"

#include <QMap>
#include <QString>
#include <memory>

class QCommandLineParser;
class TBusinessServices;
class TServicesBackend;

// One run of the host: the opened books (in this process, or behind a services server), the host object over them and its registration with
// the host packages. Everything the plug-in makes must be gone before this is destroyed.
class THostSession
{
public:
    THostSession();
    ~THostSession();
    THostSession(const THostSession &) = delete;
    THostSession &operator=(const THostSession &) = delete;

    // The SQLite file in the user's data folder; the folder is made when missing.
    static QString DefaultDatabase();

    // An empty db opens the default file. Without createMissing (a --db without --demo) the
    // books must already hold operators: a missing file, an empty one, one that is no database
    // and one without operators are refused, and nothing is written into them before that.
    // Without upgrade, books of an older schema are refused there too rather than migrated.
    bool Open(const QString &db, QString &error, bool createMissing = true, bool upgrade = true);
    // A shared book behind cwqq-server: address grpcs://HOST:PORT[,HOST:PORT...], caFile the CA
    // that signed the servers' certificates. The workstation holds no database login.
    bool Connect(const QString &address, const QString &caFile, QString &error);

    // --db, --server and --ca; OpenChosen opens what they name, else the server of the
    // settings file ([server] address and ca), else the default file.
    static void AddOptions(QCommandLineParser &parser);
    bool OpenChosen(const QCommandLineParser &parser, bool createMissing, QString &error, bool upgrade = true);

    // True while books opened in this process have no operators at all (a new file or an
    // empty server database).
    bool IsNew() const;
    bool SeedDemoData(const QMap<QString, QString> &passwordsByUserCode, QString &error);

    bool Login(const QString &userCode, const QString &password, QString &error);
    void Logout();

    // Makes the host reachable by the plug-in; the destructor takes it back.
    void Register();
    void Unregister();

    TServicesBackend &Services();
    TServicesHost &Host();

private:
    void Close();

    std::unique_ptr<TServicesBackend> FServices;
    TBusinessServices *FLocal = nullptr; // FServices when they run in this process
    std::unique_ptr<TServicesHost> FHost;
};
