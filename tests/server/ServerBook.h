#pragma once

// A shared book behind a cwqq-server of the test's own process: the demo data in a schema of
// its own on the server CWQQ_TEST_PG_URL names (operators' passwords "pw-" and their code),
// migrated by that owner's login; the server connects with CWQQ_TEST_PG_SERVER_URL, the
// server's own role, where the test run gives one,
// a throw-away CA and certificate made by scripts/make-certs.sh, and the server on a free
// loopback port with TLS. The schema is dropped when the book goes.

#include "../services/ServicesFixture.h"

#include "TBookServer.h"
#include "TServerServices.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The CA and server certificate of one name (another name: a CA the server does not use).
inline QString CertificateFolder(const std::string &name)
{
    static std::map<std::string, std::unique_ptr<QTemporaryDir>> folders;
    auto &folder = folders[name];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        QProcess make;
        make.start(QStringLiteral("bash"), {QStringLiteral(CWQQ_TEST_SOURCE_DIR "/scripts/make-certs.sh"), folder->path()});
        EXPECT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();
    }
    return folder->path();
}

inline QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

class TServerBook
{
public:
    TServerBook() = default;
    TServerBook(const TServerBook &) = delete;
    TServerBook &operator=(const TServerBook &) = delete;
    ~TServerBook() { Drop(); }

    static QString Password(const QString &user) { return QStringLiteral("pw-") + user; }

    // False when no PostgreSQL is named here: the test skips. The demo data go in once.
    bool Choose()
    {
        FBaseUrl = qEnvironmentVariable("CWQQ_TEST_PG_URL");
        if (FBaseUrl.isEmpty())
            return false;
        FSchema = QStringLiteral("srv_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        FDb = FBaseUrl + QStringLiteral("?schema=") + FSchema;
        const QString server = qEnvironmentVariable("CWQQ_TEST_PG_SERVER_URL");
        FServerDb = server.isEmpty() ? FDb : server + QStringLiteral("?schema=") + FSchema;
        return true;
    }

    void Seed(const QMap<QString, QString> &passwords = {})
    {
        QString error;
        ASSERT_TRUE(TBusinessServices::MigrateAsOwner(FDb, error)) << error.toStdString();
        const auto services = TBusinessServices::OpenCurrent(FServerDb, error);
        ASSERT_TRUE(services) << error.toStdString();
        QMap<QString, QString> chosen = passwords;
        if (chosen.isEmpty()) {
            for (const QString &code : TBusinessServices::DemoUserCodes())
                chosen.insert(code, Password(code));
        }
        ASSERT_TRUE(services->SeedDemoData(chosen, error)) << error.toStdString();
    }

    // Starts a server of the book (one more each call); options.Db and the certificate are set here.
    TBookServer &StartServer(TBookServer::TOptions options = {})
    {
        const QString folder = CertificateFolder("trusted");
        options.Db = FServerDb;
        // Few threads, each with its connections: many test processes share one PostgreSQL.
        options.Threads = 2;
        options.CertificatePem = ReadAll(folder + QStringLiteral("/server.pem"));
        options.KeyPem = ReadAll(folder + QStringLiteral("/server.key"));
        FServers.push_back(std::make_unique<TBookServer>(options));
        QString error;
        EXPECT_TRUE(FServers.back()->Start(error)) << error.toStdString();
        return *FServers.back();
    }

    // grpcs:// of the servers started, in this order.
    QString Address() const
    {
        QStringList endpoints;
        for (const auto &server : FServers)
            endpoints.append(QStringLiteral("127.0.0.1:%1").arg(server->Port()));
        return QStringLiteral("grpcs://") + endpoints.join(QLatin1Char(','));
    }

    static QString CaFile(const std::string &name = "trusted") { return CertificateFolder(name) + QStringLiteral("/ca.pem"); }

    // A workstation of the book, logged in as user.
    std::unique_ptr<TServerServices> Workstation(const QString &user)
    {
        QString error;
        auto station = TServerServices::Connect(Address(), CaFile(), error);
        EXPECT_TRUE(station) << error.toStdString();
        if (station)
            EXPECT_TRUE(station->Login(user, Password(user), error)) << error.toStdString();
        return station;
    }

    TBookServer &Server(size_t index) { return *FServers.at(index); }
    QString Db() const { return FDb; } // the owner's

    void Drop()
    {
        FServers.clear();
        if (!FSchema.isEmpty())
            DropSchema(FBaseUrl, std::exchange(FSchema, QString()));
    }

private:
    QString FBaseUrl;
    QString FSchema;
    QString FDb;
    QString FServerDb;
    std::vector<std::unique_ptr<TBookServer>> FServers;
};
