#pragma once

// A fresh set of books per test, on SQLite always and on PostgreSQL when CWQQ_TEST_PG_URL
// names a server (each fixture in its own schema, so parallel tests do not meet).

#include "RowsetXml.h"
#include "TBusinessServices.h"
#include "TDatabaseLocation.h"
#include "TSqlSession.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Server: PostgreSQL behind a cwqq-server of the test's process (the end-to-end suites).
enum class TBackend { SQLite, PostgreSQL, Server };

// Drops a test's schema on the server baseUrl names; a failure fails the test.
inline void DropSchema(const QString &baseUrl, const QString &schema)
{
    TDatabaseLocation location;
    QString error;
    if (!TDatabaseLocation::Parse(baseUrl, location, error)) {
        ADD_FAILURE() << error.toStdString();
        return;
    }
    const auto session = TSqlSession::Open(location, error);
    if (!session) {
        ADD_FAILURE() << error.toStdString();
        return;
    }
    // Dropping a schema with CASCADE makes PostgreSQL send a notice about the objects that go with
    // it; this keeps those out of the test output.
    session->Exec(QStringLiteral("SET client_min_messages TO warning"));
    session->Exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
}

// Takes the hash chains of the history and the operation log away, with the triggers that
// keep those tables append-only, as books of the version before the chains had them (and so
// without the servers' session tables and the operators' disabled flag, which came after);
// the rows stay.
inline void UnchainHistory(const TSqlSession &session)
{
    for (const char *table : {"server_session_version", "server_session"})
        session.Exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    session.Exec(QStringLiteral("ALTER TABLE app_user DROP COLUMN l_disabled"));
    if (session.Postgres()) {
        session.Exec(QStringLiteral("DROP FUNCTION refuse_history_change() CASCADE"));
    } else {
        for (const char *table : {"record_history", "record_history_field", "operation_log"}) {
            for (const char *change : {"update", "delete"})
                session.Exec(QStringLiteral("DROP TRIGGER %1_no_%2").arg(QLatin1String(table), QLatin1String(change)));
        }
    }
    for (const char *table : {"record_history", "operation_log"}) {
        session.Exec(QStringLiteral("DROP INDEX %1_seq").arg(QLatin1String(table)));
        for (const char *column : {"l_seq", "vc_hash"})
            session.Exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(table), QLatin1String(column)));
    }
    session.Exec(QStringLiteral("DROP TABLE history_chain"));
    session.Exec(QStringLiteral("DELETE FROM schema_version WHERE l_version >= 5"));
}

inline const char *BackendText(TBackend backend)
{
    switch (backend) {
    case TBackend::SQLite:
        return "SQLite";
    case TBackend::PostgreSQL:
        return "PostgreSQL";
    default:
        return "Server";
    }
}

// ctest shows the parameter by this name rather than as the enum's bytes.
inline void PrintTo(TBackend backend, std::ostream *os)
{
    *os << BackendText(backend);
}

// GoogleTest allows only letters, digits and underscores in a parameter name, so the texts from
// BackendText must keep to them.
inline std::string BackendName(const testing::TestParamInfo<TBackend> &info)
{
    return BackendText(info.param);
}

using TAttributes = std::vector<std::pair<const char *, QString>>;

// A parameter document as the plug-in writes it: values escaped by the XML writer.
inline QString Doc(const TAttributes &attributes, const char *element = "Param")
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child(element);
    for (const auto &[name, value] : attributes)
        node.append_attribute(name).set_value(value.toUtf8().constData());
    // pugixml hands its output over in pieces, so the writer appends each piece to one string.
    struct Writer : pugi::xml_writer
    {
        std::string text;
        void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
    } writer;
    // Raw format without a declaration leaves a single bare element with no line breaks. The
    // attributes keep the order in which they were given.
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
    return QString::fromStdString(writer.text);
}

inline QString Quote(const QString &text)
{
    // An apostrophe inside the text is doubled as in SQL, so O'K becomes 'O''K'. The copy is
    // needed because replace changes the string in place.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

class ServicesTest : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        QString url;
        if (GetParam() == TBackend::PostgreSQL) {
            const QString base = qEnvironmentVariable("CWQQ_TEST_PG_URL");
            // The skip returns from SetUp while schema_ is still empty, so TearDown has no schema
            // to drop.
            if (base.isEmpty())
                GTEST_SKIP() << "CWQQ_TEST_PG_URL is not set";
            baseUrl_ = base;
            // 64 random bits are written as 16 hex digits padded with zeros, which keeps parallel
            // test processes in separate schemas.
            schema_ = QStringLiteral("t_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
            url = base + QStringLiteral("?schema=") + schema_;
        } else {
            ASSERT_TRUE(dir_.isValid());
            url = dir_.filePath(QStringLiteral("books.db"));
        }
        url_ = url;
        QString error;
        services_ = TBusinessServices::Open(url, error);
        ASSERT_TRUE(services_) << error.toStdString();
        ASSERT_TRUE(services_->SeedDemoData(Passwords(), error)) << error.toStdString();
        LoginAs("zhangsan");
    }

    void TearDown() override
    {
        // The services go first: a connection still open on the schema could hold locks that make
        // the drop wait.
        services_.reset();
        if (!schema_.isEmpty())
            DropSchema(baseUrl_, schema_);
    }

    // LoginAs and OpenAs build the same "pw-" plus code, as does the worker program, so the
    // pattern must change in all of them together.
    static QMap<QString, QString> Passwords()
    {
        QMap<QString, QString> passwords;
        for (const QString &code : TBusinessServices::DemoUserCodes())
            passwords.insert(code, QStringLiteral("pw-") + code);
        return passwords;
    }

    void LoginAs(const char *code)
    {
        QString error;
        ASSERT_TRUE(services_->Login(QString::fromLatin1(code), QStringLiteral("pw-") + QString::fromLatin1(code), error)) << error.toStdString();
    }

    // Another workstation on the same books, logged in as code.
    std::unique_ptr<TBusinessServices> OpenAs(const char *code, int lockWaitMs = 10000)
    {
        QString error;
        auto books = TBusinessServices::Open(url_, error, lockWaitMs);
        // The result may be null, so tests check it before use; a failed login is reported, but
        // the opened books are still returned.
        EXPECT_TRUE(books) << error.toStdString();
        if (books) {
            EXPECT_TRUE(books->Login(QString::fromLatin1(code), QStringLiteral("pw-") + QString::fromLatin1(code), error)) << error.toStdString();
        }
        return books;
    }

    // A plain connection to the test's books, beside the services.
    std::unique_ptr<TSqlSession> Direct()
    {
        TDatabaseLocation location;
        QString error;
        EXPECT_TRUE(TDatabaseLocation::Parse(url_, location, error)) << error.toStdString();
        auto session = TSqlSession::Open(location, error);
        EXPECT_TRUE(session) << error.toStdString();
        return session;
    }

    // While armed, every write fails at its COMMIT (a deferred reference to a missing set),
    // after all its statements went through: as a full disk fails a write.
    void ArmCommitFault(TSqlSession &direct, bool armed)
    {
        if (!commitFault_) {
            direct.Exec(QStringLiteral("CREATE TABLE commit_trap (armed INTEGER NOT NULL)"));
            direct.Exec(QStringLiteral("CREATE TABLE commit_fault (l_ztbh INTEGER REFERENCES account_set(l_ztbh) DEFERRABLE INITIALLY DEFERRED)"));
            if (GetParam() == TBackend::PostgreSQL) {
                direct.Exec(QStringLiteral("CREATE FUNCTION commit_fault_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                           " IF EXISTS (SELECT 1 FROM commit_trap) THEN INSERT INTO commit_fault VALUES (-1); END IF;"
                                           " RETURN NEW; END $$"));
                direct.Exec(QStringLiteral("CREATE TRIGGER commit_fault_log AFTER INSERT ON operation_log FOR EACH ROW EXECUTE FUNCTION commit_fault_row()"));
            } else {
                direct.Exec(QStringLiteral("CREATE TRIGGER commit_fault_log AFTER INSERT ON operation_log WHEN EXISTS (SELECT 1 FROM commit_trap)"
                                           " BEGIN INSERT INTO commit_fault VALUES (-1); END"));
            }
            commitFault_ = true;
        }
        direct.Exec(QStringLiteral("DELETE FROM commit_trap"));
        if (armed)
            direct.Exec(QStringLiteral("INSERT INTO commit_trap VALUES (1)"));
    }

    void SetVerification(bool on)
    {
        // Read before the admin login replaces it, so that the last step can put the caller's
        // operator back.
        const QString user = services_->CurrentUser();
        LoginAs("admin");
        QString error;
        ASSERT_TRUE(services_->SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), on ? QStringLiteral("1") : QStringLiteral("2"), error));
        LoginAs(user.toLatin1().constData());
    }

    // The call's result code; error_ and data_ keep what it answered.
    int Call(const char *service, const QString &params)
    {
        return services_->Call(QString::fromLatin1(service), params, data_, error_);
    }

    // Asserts success and gives the record set of a list or item.
    std::shared_ptr<TRecordSet> Rows(const char *service, const QString &params)
    {
        const int result = Call(service, params);
        // Only a negative code is a failure; zero and positive results both count as success. The
        // returned pointer is null when data_ holds no readable record set.
        EXPECT_GE(result, 0) << service << ": " << error_.toStdString();
        QString parseError;
        auto rs = ReadRowsetXml(data_, &parseError);
        EXPECT_TRUE(rs) << parseError.toStdString();
        return rs;
    }

    static QString Text(const std::shared_ptr<TRecordSet> &rs, int position, const char *field)
    {
        const int index = rs->FieldIndex(QString::fromLatin1(field));
        EXPECT_GE(index, 0) << "no field " << field;
        // Record positions start at 1, field indexes at 0. An unknown field fails the test and
        // gives an empty string, so TextAt is not called with a negative index.
        return index < 0 ? QString() : rs->TextAt(position, index);
    }

    // Refused: negative code and an error text naming the fault.
    void ExpectRefused(const char *service, const QString &params, const QString &errorPart)
    {
        // The call has to come first, because the next line checks the error_ it leaves. That text
        // need only contain errorPart, so a test can name just the telling words.
        EXPECT_LT(Call(service, params), 0) << service << " accepted " << params.toStdString();
        EXPECT_TRUE(error_.contains(errorPart)) << service << ": error \"" << error_.toStdString() << "\" lacks \"" << errorPart.toStdString() << "\"";
    }

    QTemporaryDir dir_;
    bool commitFault_ = false;
    QString baseUrl_;
    QString schema_;
    QString url_;
    std::unique_ptr<TBusinessServices> services_;
    QString data_;
    QString error_;
};

// PostgreSQL is always in the list; without a server its tests show up as skipped and do not
// vanish from the run.
#define CWQQ_INSTANTIATE_BACKENDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::Values(TBackend::SQLite, TBackend::PostgreSQL), BackendName)
