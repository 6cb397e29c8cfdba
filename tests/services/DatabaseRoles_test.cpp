// What the services server's PostgreSQL role (CWQQ_TEST_PG_SERVER_URL, cwqq_server) may do
// in a book that the owner's login (CWQQ_TEST_PG_URL, a member of cwqq_owner) migrated: run
// the services, add to the history and the operation log, and nothing else.

#include "EServiceError.h"
#include "ServicesFixture.h"
#include "TSchema.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

class DatabaseRoles : public ServicesTest
{
protected:
    void SetUp() override
    {
        const QString server = qEnvironmentVariable("CWQQ_TEST_PG_SERVER_URL");
        if (server.isEmpty())
            GTEST_SKIP() << "CWQQ_TEST_PG_SERVER_URL is not set";
        ServicesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        serverBase_ = server;
        serverUrl_ = server + QStringLiteral("?schema=") + schema_;
        // A record with its history and log lines, written as the server writes them.
        QString error;
        auto books = TBusinessServices::Open(serverUrl_, error);
        ASSERT_TRUE(books) << error.toStdString();
        ASSERT_TRUE(books->Login(QStringLiteral("zhangsan"), QStringLiteral("pw-zhangsan"), error)) << error.toStdString();
        ASSERT_GT(books->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(QStringLiteral("1")), data_, error_), 0) << error_.toStdString();
    }

    static QString Valuation(const QString &set)
    {
        return Doc({{"ztbh", set}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("A001")},
                    {"hybh", QStringLiteral("H-1")}, {"drgzbd", QStringLiteral("10")}, {"ljgz", QStringLiteral("0")},
                    {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}});
    }

    std::unique_ptr<TSqlSession> AsServer(const QString &url = QString())
    {
        TDatabaseLocation location;
        QString error;
        EXPECT_TRUE(TDatabaseLocation::Parse(url.isEmpty() ? serverUrl_ : url, location, error)) << error.toStdString();
        auto session = TSqlSession::Open(location, error);
        EXPECT_TRUE(session) << error.toStdString();
        return session;
    }

    // Each statement fails; the text of the failure holds part.
    static void ExpectEachRefused(const TSqlSession &session, const QStringList &statements, const QString &part)
    {
        for (const QString &statement : statements) {
            try {
                session.Exec(statement);
                ADD_FAILURE() << "ran: " << statement.toStdString();
            } catch (const EServiceError &e) {
                EXPECT_TRUE(e.Message().contains(part)) << statement.toStdString() << ": " << e.Message().toStdString();
            }
        }
    }

    QString serverBase_;
    QString serverUrl_;
};

TEST_P(DatabaseRoles, TheServersRoleOnlyAddsToTheHistoryAndTheLog)
{
    const auto server = AsServer();
    ASSERT_TRUE(server);
    QStringList statements;
    for (const char *table : {"record_history", "record_history_field", "operation_log"}) {
        statements << QStringLiteral("UPDATE %1 SET l_%2 = l_%2").arg(QLatin1String(table), qstrcmp(table, "record_history_field") == 0 ? "order" : "id")
                   << QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)) << QStringLiteral("TRUNCATE %1 CASCADE").arg(QLatin1String(table));
    }
    ExpectEachRefused(*server, statements, QStringLiteral("permission denied"));
    EXPECT_GT(server->Scalar(QStringLiteral("SELECT COUNT(*) FROM record_history")).toInt(), 0);
    QString report;
    QString error;
    EXPECT_TRUE(TBusinessServices::CheckHistory(serverUrl_, report, error)) << report.toStdString() << error.toStdString();
}

TEST_P(DatabaseRoles, TheServersRoleMakesAndAltersNothing)
{
    const auto server = AsServer();
    ASSERT_TRUE(server);
    ExpectEachRefused(*server,
                      {QStringLiteral("CREATE TABLE stash (a INTEGER)"), QStringLiteral("CREATE TABLE public.stash (a INTEGER)"),
                       QStringLiteral("CREATE TEMP TABLE stash (a INTEGER)"), QStringLiteral("CREATE SCHEMA stash"),
                       QStringLiteral("CREATE INDEX stash ON app_user (vc_name)"),
                       QStringLiteral("CREATE FUNCTION stash() RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
                       QStringLiteral("ALTER TABLE opening_flow ADD COLUMN stash INTEGER"),
                       QStringLiteral("ALTER TABLE record_history DISABLE TRIGGER USER"), QStringLiteral("DROP TABLE sys_param"),
                       QStringLiteral("DROP TRIGGER record_history_append_only ON record_history"),
                       QStringLiteral("ALTER ROLE cwqq_server SUPERUSER"),
                       QStringLiteral("SET ROLE cwqq_owner")},
                      QStringLiteral("驱动程序的消息"));
    QSqlQuery role = server->Exec(QStringLiteral("SELECT rolsuper, rolcreaterole, rolcreatedb, rolbypassrls,"
                                                 " pg_has_role(current_user, 'pg_execute_server_program', 'MEMBER'),"
                                                 " pg_has_role(current_user, 'pg_write_server_files', 'MEMBER'),"
                                                 " pg_has_role(current_user, 'pg_read_server_files', 'MEMBER'),"
                                                 " pg_has_role(current_user, 'cwqq_owner', 'MEMBER') FROM pg_roles WHERE rolname = current_user"));
    ASSERT_TRUE(role.next());
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(role.value(i).toBool()) << "right " << i;
}

TEST_P(DatabaseRoles, NoCommandRunsAndNoFileIsTouchedOnTheDatabaseHost)
{
    const auto server = AsServer();
    ASSERT_TRUE(server);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mark = dir.filePath(QStringLiteral("ran"));
    ExpectEachRefused(*server,
                      {QStringLiteral("COPY (SELECT 1) TO PROGRAM 'touch %1'").arg(mark),
                       QStringLiteral("COPY app_user TO '%1'").arg(mark), QStringLiteral("COPY app_user FROM '/etc/hostname'"),
                       QStringLiteral("SELECT pg_read_file('/etc/hostname')")},
                      QStringLiteral("驱动程序的消息"));
    EXPECT_FALSE(QFileInfo::exists(mark));
}

TEST_P(DatabaseRoles, TheServicesRunWithTheServersRoleAndStillRefuseAHiddenSet)
{
    QString error;
    const auto zhangsan = TBusinessServices::Open(serverUrl_, error);
    ASSERT_TRUE(zhangsan) << error.toStdString();
    const auto lisi = TBusinessServices::Open(serverUrl_, error);
    ASSERT_TRUE(lisi) << error.toStdString();
    ASSERT_TRUE(zhangsan->Login(QStringLiteral("zhangsan"), QStringLiteral("pw-zhangsan"), error)) << error.toStdString();
    ASSERT_TRUE(lisi->Login(QStringLiteral("lisi"), QStringLiteral("pw-lisi"), error)) << error.toStdString();
    QString data;
    EXPECT_LT(zhangsan->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(QStringLiteral("4")), data, error), 0) << "set 4 is hidden from zhangsan";
    const int id = zhangsan->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(QStringLiteral("1")), data, error);
    ASSERT_GT(id, 0) << error.toStdString();
    const QString idDoc = Doc({{"id", QString::number(id)}});
    ASSERT_EQ(lisi->Call(QStringLiteral("CWQQ_GZLS_ITEM"), idDoc, data, error), 0) << error.toStdString();
    EXPECT_EQ(lisi->Call(QStringLiteral("CWQQ_GZLS_Verify"), idDoc, data, error), 0) << error.toStdString();
    const int hidden = lisi->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(QStringLiteral("4")), data, error);
    ASSERT_GT(hidden, 0) << error.toStdString();
    EXPECT_LT(zhangsan->Call(QStringLiteral("CWQQ_GZLS_ITEM"), Doc({{"id", QString::number(hidden)}}), data, error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("不存在"))) << error.toStdString();
    QString report;
    EXPECT_TRUE(TBusinessServices::CheckHistory(serverUrl_, report, error)) << report.toStdString() << error.toStdString();
}

TEST_P(DatabaseRoles, BooksThatAreBehindAreRefusedWithTheAdviceToMigrate)
{
    const QString fresh = QStringLiteral("%1_new").arg(schema_);
    const QString freshUrl = serverBase_ + QStringLiteral("?schema=") + fresh;
    QString error;
    EXPECT_FALSE(TBusinessServices::Open(freshUrl, error));
    EXPECT_TRUE(error.contains(QStringLiteral("cwqq-server --migrate"))) << error.toStdString();
    const auto owner = Direct();
    ASSERT_TRUE(owner);
    EXPECT_FALSE(owner->Scalar(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {fresh}).isValid()) << "nothing was made";

    owner->Exec(QStringLiteral("DELETE FROM schema_version WHERE l_version = ?"), {TSchema::LatestVersion()});
    error.clear();
    EXPECT_FALSE(TBusinessServices::Open(serverUrl_, error));
    EXPECT_TRUE(error.contains(QStringLiteral("数据库结构是第%1版").arg(TSchema::LatestVersion() - 1))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("cwqq-server --migrate"))) << error.toStdString();
    EXPECT_EQ(owner->Scalar(QStringLiteral("SELECT MAX(l_version) FROM schema_version")).toInt(), TSchema::LatestVersion() - 1);
    QString report;
    EXPECT_FALSE(TBusinessServices::CheckHistory(serverUrl_, report, error));
    EXPECT_TRUE(error.contains(QStringLiteral("cwqq-server --migrate"))) << error.toStdString();
}

TEST_P(DatabaseRoles, MigratingAsTheOwnerGivesTheServerItsRightsOnEveryTable)
{
    const QString fresh = QStringLiteral("%1_new").arg(schema_);
    QString error;
    EXPECT_FALSE(TBusinessServices::MigrateAsOwner(serverBase_ + QStringLiteral("?schema=") + fresh, error));
    EXPECT_TRUE(error.contains(QStringLiteral("cwqq_owner"))) << error.toStdString();
    ASSERT_TRUE(TBusinessServices::MigrateAsOwner(baseUrl_ + QStringLiteral("?schema=") + fresh, error)) << error.toStdString();
    const auto cleanUp = qScopeGuard([&] { DropSchema(baseUrl_, fresh); });
    const auto owner = Direct();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->Scalar(QStringLiteral("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = ?"), {fresh}).toString(),
              QStringLiteral("cwqq_owner"));
    QSqlQuery tables = owner->Exec(QStringLiteral("SELECT table_name, tableowner = 'cwqq_owner', has_table_privilege('cwqq_server', format('%I.%I', table_schema, table_name), 'SELECT')"
                                                  " FROM information_schema.tables JOIN pg_tables ON schemaname = table_schema AND tablename = table_name"
                                                  " WHERE table_schema = ?"),
                                   {fresh});
    int count = 0;
    while (tables.next()) {
        ++count;
        EXPECT_TRUE(tables.value(1).toBool()) << tables.value(0).toString().toStdString() << " belongs to the owner";
        EXPECT_TRUE(tables.value(2).toBool()) << tables.value(0).toString().toStdString() << " has no line in kTableRights";
    }
    EXPECT_GT(count, 10);
    // The books open with the server's role: current, they are only read.
    const auto books = TBusinessServices::Open(serverBase_ + QStringLiteral("?schema=") + fresh, error);
    EXPECT_TRUE(books) << error.toStdString();
    EXPECT_TRUE(TBusinessServices::MigrateAsOwner(baseUrl_ + QStringLiteral("?schema=") + fresh, error)) << "again: " << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseRoles, testing::Values(TBackend::PostgreSQL), BackendName);

} // namespace
