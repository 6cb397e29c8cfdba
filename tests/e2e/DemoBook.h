#pragma once

// The books an end-to-end test runs on: the demo data on the test's backend, in a SQLite file
// of its own or in a schema of its own on the server CWQQ_TEST_PG_URL names, there reached
// in-process or through a cwqq-server with TLS, with a fresh password for each demo operator. The schema is dropped when the book goes, so declare the
// book before the sessions and windows that use it.

#include "../server/ServerBook.h"
#include "../services/ServicesFixture.h"

#include "TDemoPasswords.h"
#include "THostSession.h"

#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TDemoBook
{
public:
    TDemoBook() = default;
    TDemoBook(const TDemoBook &) = delete;
    TDemoBook &operator=(const TDemoBook &) = delete;
    ~TDemoBook() { Drop(); }

    // False when the backend cannot be had here (no server named): the test skips.
    bool Choose(TBackend backend)
    {
        if (backend == TBackend::SQLite) {
            FDb = FFolder.filePath(QStringLiteral("books.sqlite"));
            return true;
        }
        if (backend == TBackend::Server) {
            FServerBook = std::make_unique<TServerBook>();
            if (!FServerBook->Choose())
                return false;
            FDb = FServerBook->Db();
            return true;
        }
        FBaseUrl = qEnvironmentVariable("CWQQ_TEST_PG_URL");
        if (FBaseUrl.isEmpty())
            return false;
        FSchema = QStringLiteral("e2e_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        FDb = FBaseUrl + QStringLiteral("?schema=") + FSchema;
        return true;
    }

    // Loads the demo data into the book and opens session on it (through the server, for
    // that backend).
    void Seed(THostSession &session)
    {
        QString error;
        for (const QString &code : TBusinessServices::DemoUserCodes())
            FPasswords.insert(code, TDemoPasswords::Generate());
        if (FServerBook) {
            ASSERT_NO_FATAL_FAILURE(FServerBook->Seed(FPasswords));
            FServerBook->StartServer();
            ASSERT_TRUE(session.Connect(FServerBook->Address(), TServerBook::CaFile(), error)) << error.toStdString();
            return;
        }
        ASSERT_TRUE(session.Open(FDb, error)) << error.toStdString();
        ASSERT_TRUE(session.IsNew());
        ASSERT_TRUE(session.SeedDemoData(FPasswords, error)) << error.toStdString();
        ASSERT_FALSE(session.IsNew());
    }

    // Another workstation of the book in this process, logged in as user; null on a refusal.
    std::unique_ptr<TBusinessServices> Workstation(const QString &user) const
    {
        QString error;
        auto station = TBusinessServices::Open(FDb, error);
        if (station && !station->Login(user, Password(user), error))
            station.reset();
        EXPECT_TRUE(station) << error.toStdString();
        return station;
    }

    // The --db text of the book; a PostgreSQL URL carries no password.
    QString Db() const { return FDb; }
    QString Folder() const { return FFolder.path(); }
    QString Path(const QString &name) const { return FFolder.filePath(name); }
    // The server the book is behind, for that backend.
    const TServerBook *Server() const { return FServerBook.get(); }
    QString Password(const QString &user) const { return FPasswords.value(user); }
    const QMap<QString, QString> &Passwords() const { return FPasswords; }

    // Drops the schema; the sessions on it must be closed first.
    void Drop()
    {
        FServerBook.reset();
        if (FSchema.isEmpty())
            return;
        DropSchema(FBaseUrl, std::exchange(FSchema, QString()));
    }

private:
    QTemporaryDir FFolder;
    QString FBaseUrl;
    QString FSchema;
    QString FDb;
    QMap<QString, QString> FPasswords;
    std::unique_ptr<TServerBook> FServerBook;
};

#define CWQQ_INSTANTIATE_E2E_BACKENDS(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::Values(TBackend::SQLite, TBackend::PostgreSQL, TBackend::Server), \
                             BackendName)
