#include "ServicesFixture.h"
#include "EServiceError.h"
#include "TSchema.h"
#include "TServiceRegistry.h"

#include <QRegularExpression>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <iterator>

namespace {

class BusinessServices : public ServicesTest
{
};

TEST_P(BusinessServices, LoginChecksTheSaltedPasswordAndGuardsEveryService)
{
    QString error;
    auto fresh = TBusinessServices::Open(url_, error);
    ASSERT_TRUE(fresh) << error.toStdString();
    EXPECT_FALSE(fresh->IsEmpty());
    QString data;
    EXPECT_LT(fresh->Call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), data, error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("登录")));
    EXPECT_FALSE(fresh->Login(QStringLiteral("zhangsan"), QStringLiteral("pw-lisi"), error));
    const QString wrongPassword = error;
    EXPECT_FALSE(fresh->Login(QStringLiteral("nobody"), QStringLiteral("x"), error));
    EXPECT_EQ(error, wrongPassword); // does not tell which user codes exist
    EXPECT_TRUE(fresh->CurrentUser().isEmpty());
    ASSERT_TRUE(fresh->Login(QStringLiteral("lisi"), QStringLiteral("pw-lisi"), error));
    EXPECT_EQ(fresh->CurrentUserName(), QStringLiteral("李四"));
    EXPECT_FALSE(fresh->IsAdministrator());
    EXPECT_FALSE(fresh->SeedDemoData(Passwords(), error));
    EXPECT_FALSE(fresh->DatabaseDescription().contains(QStringLiteral("pw-")));
    if (!baseUrl_.isEmpty()) {
        TDatabaseLocation location;
        ASSERT_TRUE(TDatabaseLocation::Parse(baseUrl_, location, error));
        EXPECT_FALSE(fresh->DatabaseDescription().contains(location.Password));
    }
}

// Repeated wrong passwords cost more and more time; a login that succeeds starts afresh.
TEST_P(BusinessServices, RepeatedFailedLoginsWaitLongerAndLonger)
{
    const int schedule[] = {0, 0, 0, 250, 500, 1000, 2000, 4000, 8000, 8000};
    for (int failed = 0; failed < int(std::size(schedule)); ++failed)
        EXPECT_EQ(TBusinessServices::LoginDelayMs(failed), schedule[failed]) << failed << " failed before";
    EXPECT_EQ(TBusinessServices::LoginDelayMs(1000), 8000);

    QString error;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(services_->Login(i % 2 ? QStringLiteral("nobody") : QStringLiteral("lisi"), QStringLiteral("guess"), error));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(services_->Login(QStringLiteral("lisi"), QStringLiteral("pw-lisi"), error)) << error.toStdString();
    EXPECT_GE(clock.elapsed(), TBusinessServices::LoginDelayMs(4)) << "the fifth attempt in a row waited first";
    EXPECT_FALSE(services_->Login(QStringLiteral("lisi"), QStringLiteral("guess"), error));
    EXPECT_EQ(error, QStringLiteral("用户名或密码错误"));
}

// A write the disk cannot take says so, instead of "try again later".
TEST_P(BusinessServices, AFullDiskIsToldAsSuch)
{
    if (GetParam() == TBackend::PostgreSQL)
        GTEST_SKIP() << "a full disk is simulated with SQLite's page limit";
    const auto session = Direct();
    ASSERT_TRUE(session);
    const int pages = session->Scalar(QStringLiteral("PRAGMA page_count")).toInt();
    session->Scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    session->Begin();
    try {
        session->Exec(QStringLiteral("INSERT INTO counterparty (vc_bh, vc_mc) VALUES (?, ?)"), {QStringLiteral("FULL"), QString(200000, QLatin1Char('x'))});
        ADD_FAILURE() << "the insert fitted";
    } catch (const EServiceError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("磁盘已满"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("请稍后再试"))) << e.Message().toStdString();
    }
}

// A damaged book is told as one, at open when the damage is where every session reads, or
// at the statement that meets it; never as a passing trouble.
TEST_P(BusinessServices, ADamagedBookIsToldAsDamagedWithTheWayBack)
{
    if (GetParam() == TBackend::PostgreSQL)
        GTEST_SKIP() << "the file is SQLite's";
    int pageSize = 0;
    QMap<QString, int> roots;
    {
        const auto direct = Direct();
        ASSERT_TRUE(direct);
        pageSize = direct->Scalar(QStringLiteral("PRAGMA page_size")).toInt();
        QSqlQuery query = direct->Exec(QStringLiteral("SELECT name, rootpage FROM sqlite_schema WHERE name IN ('app_user', 'option_flow')"));
        while (query.next())
            roots.insert(query.value(0).toString(), query.value(1).toInt());
    }
    services_.reset(); // the last connection folds the journal into the file
    const auto damaged = [&](const char *table) {
        const QString copy = dir_.filePath(QStringLiteral("damaged-%1.db").arg(QLatin1String(table)));
        EXPECT_TRUE(QFile::copy(url_, copy));
        QFile file(copy);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(qint64(roots.value(QLatin1String(table)) - 1) * pageSize);
        file.write(QByteArray(pageSize, '\x5A'));
        return copy;
    };
    QString error;
    EXPECT_FALSE(TBusinessServices::Open(damaged("app_user"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("备份"))) << error.toStdString();

    auto books = TBusinessServices::Open(damaged("option_flow"), error);
    ASSERT_TRUE(books) << "the small tables are whole: " << error.toStdString();
    ASSERT_TRUE(books->Login(QStringLiteral("lisi"), QStringLiteral("pw-lisi"), error)) << error.toStdString();
    QString data;
    EXPECT_LT(books->Call(QStringLiteral("CWQQ_GZLS_List"),
                          Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2000-01-01")},
                               {"enddate", QStringLiteral("2099-12-31")}, {"ywlx", QStringLiteral("GZ")}}),
                          data, error),
              0);
    EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("请稍后再试"))) << error.toStdString();
}

TEST_P(BusinessServices, AnOlderPasswordHashLogsInAndIsReplacedByArgon2id)
{
    // PBKDF2-HMAC-SHA256 of "passwd" with salt "salt", one iteration (RFC 7914).
    const QString pbkdf2 = QStringLiteral("pbkdf2-sha256$1$%1$%2")
                               .arg(QString::fromLatin1(QByteArray("salt").toBase64()),
                                    QString::fromLatin1(QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc").toBase64()));
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    direct->Exec(QStringLiteral("UPDATE app_user SET vc_password = ? WHERE vc_code = 'lisi'"), {pbkdf2});
    const auto stored = [&] { return direct->Scalar(QStringLiteral("SELECT vc_password FROM app_user WHERE vc_code = 'lisi'")).toString(); };
    QString error;
    EXPECT_FALSE(services_->Login(QStringLiteral("lisi"), QStringLiteral("passwD"), error));
    EXPECT_EQ(stored(), pbkdf2) << "a failed login changes nothing";
    ASSERT_TRUE(services_->Login(QStringLiteral("lisi"), QStringLiteral("passwd"), error)) << error.toStdString();
    EXPECT_TRUE(stored().startsWith(QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$"))) << stored().toStdString();
    EXPECT_TRUE(services_->Login(QStringLiteral("lisi"), QStringLiteral("passwd"), error)) << error.toStdString();
    EXPECT_FALSE(services_->Login(QStringLiteral("lisi"), QStringLiteral("pw-lisi"), error));
}

TEST_P(BusinessServices, RightsDictionariesAndAccountSetsOfTheUser)
{
    EXPECT_EQ(services_->BookGrant(1), 15);
    EXPECT_EQ(services_->BookGrant(3), 0);
    EXPECT_EQ(services_->BookGrant(4), -1);
    const auto browse = services_->AccountSets(0);
    const auto edit = services_->AccountSets(1);
    ASSERT_EQ(browse.size(), 3);
    ASSERT_EQ(edit.size(), 2);
    EXPECT_EQ(browse.at(2).Number, 3);
    QStringList codes, texts;
    ASSERT_TRUE(services_->Dictionary(QStringLiteral("用户账套"), codes, texts));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    ASSERT_TRUE(services_->Dictionary(QStringLiteral("用户列表"), codes, texts));
    EXPECT_TRUE(codes.contains(QStringLiteral("lisi")));
    EXPECT_TRUE(texts.contains(QStringLiteral("李四")));
    EXPECT_FALSE(services_->Dictionary(QStringLiteral("别的"), codes, texts));

    auto rs = Rows("GetZtmc", Doc({{"ztbh", QStringLiteral("2,1")}}, "param"));
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(Text(rs, 1, "vc_name"), QStringLiteral("量化对冲2号私募基金"));
    EXPECT_EQ(Rows("GetZtmc", Doc({{"ztbh", QStringLiteral("4")}}, "param"))->RecordCount(), 0);
    EXPECT_EQ(Rows("GetZtmc", Doc({{"ztbh", QStringLiteral("-1")}}, "param"))->RecordCount(), 0);
    ExpectRefused("GetZtmc", Doc({{"ztbh", QStringLiteral("1;drop")}}, "param"), QStringLiteral("ztbh"));
}

TEST_P(BusinessServices, SystemParametersAreTheAdministratorsBusiness)
{
    bool found = false;
    EXPECT_EQ(services_->SysParam(QStringLiteral("JCSZ_CWQQSFFH"), found), QStringLiteral("1"));
    EXPECT_TRUE(found);
    services_->SysParam(QStringLiteral("NOT_THERE"), found);
    EXPECT_FALSE(found);
    QString error;
    EXPECT_FALSE(services_->SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("2"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("管理员")));
    LoginAs("admin");
    EXPECT_FALSE(services_->SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("3"), error));
    ASSERT_TRUE(services_->SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("2"), error)) << error.toStdString();
    EXPECT_EQ(services_->SysParams().value(QStringLiteral("JCSZ_CWQQSFFH")), QStringLiteral("2"));

    TDatabaseLocation location;
    ASSERT_TRUE(TDatabaseLocation::Parse(url_, location, error)) << error.toStdString();
    const auto session = TSqlSession::Open(location, error);
    ASSERT_TRUE(session) << error.toStdString();
    EXPECT_EQ(session->Scalar(QStringLiteral("SELECT vc_action || ' by ' || vc_user FROM operation_log WHERE vc_table = 'sys_param'"))
                  .toString(),
              QStringLiteral("set JCSZ_CWQQSFFH=2 by admin"))
        << "only the accepted change is logged";

    session->Exec(QStringLiteral("UPDATE app_user SET l_admin = 0 WHERE vc_code = 'admin'"));
    EXPECT_FALSE(services_->SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("1"), error))
        << "an administrator demoted since his login changes nothing more";
    EXPECT_TRUE(error.contains(QStringLiteral("管理员"))) << error.toStdString();
    EXPECT_EQ(services_->SysParams().value(QStringLiteral("JCSZ_CWQQSFFH")), QStringLiteral("2"));
}

TEST_P(BusinessServices, TwoProcessesOnOneBookBothWrite)
{
    QString error;
    auto other = TBusinessServices::Open(url_, error);
    ASSERT_TRUE(other) << error.toStdString();
    ASSERT_TRUE(other->Login(QStringLiteral("lisi"), QStringLiteral("pw-lisi"), error));
    const auto add = [](TBusinessServices &books, const QString &contract) {
        QString data, error;
        const int id = books.Call(QStringLiteral("CWQQ_GZLS_Add"),
                                  Doc({{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-05")}, {"qqlx", QStringLiteral("1")},
                                       {"jyds", QStringLiteral("A001")}, {"hybh", contract}, {"drgzbd", QStringLiteral("1")},
                                       {"ljgz", QStringLiteral("1")}, {"qqcb", QStringLiteral("1")}, {"qqsz", QStringLiteral("1")}}),
                                  data, error);
        EXPECT_GT(id, 0) << error.toStdString();
        return id;
    };
    const int first = add(*services_, QStringLiteral("P1"));
    const int second = add(*other, QStringLiteral("P2"));
    EXPECT_NE(first, second);
    auto rs = Rows("CWQQ_GZLS_List", Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-05-01")},
                                          {"enddate", QStringLiteral("2031-05-31")}, {"ywlx", QStringLiteral("GZ")}}));
    EXPECT_EQ(rs->RecordCount(), 2);
    if (GetParam() == TBackend::SQLite) {
        TDatabaseLocation location;
        ASSERT_TRUE(TDatabaseLocation::Parse(url_, location, error));
        auto session = TSqlSession::Open(location, error);
        ASSERT_TRUE(session) << error.toStdString();
        EXPECT_EQ(session->Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }
    QString data;
    ASSERT_EQ(other->Call(QStringLiteral("CWQQ_GZLS_ITEM"), Doc({{"id", QString::number(first)}}), data, error), 0) << error.toStdString();
    EXPECT_EQ(other->Call(QStringLiteral("CWQQ_GZLS_Verify"), Doc({{"id", QString::number(first)}}), data, error), 0) << error.toStdString();
}

TEST_P(BusinessServices, ABookOfTheVersionBeforeGetsRecordVersionsWhenOpened)
{
    services_.reset();
    {
        const auto direct = Direct();
        ASSERT_TRUE(direct);
        UnchainHistory(*direct);
        for (const char *table : {"opening_flow", "option_flow", "fund_change", "fund_interest"})
            direct->Exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN l_version").arg(QLatin1String(table)));
        for (const char *table : {"record_history_field", "record_history"})
            direct->Exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        direct->Exec(QStringLiteral("DELETE FROM schema_version WHERE l_version >= 3"));
    }
    QString error;
    services_ = TBusinessServices::Open(url_, error);
    ASSERT_TRUE(services_) << error.toStdString();
    LoginAs("lisi");
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT MAX(l_version) FROM schema_version")).toInt(), TSchema::LatestVersion());
    const QVariant id = direct->Scalar(QStringLiteral("SELECT MIN(l_bh) FROM option_flow WHERE vc_ywlx = 'GZ' AND state = 0 AND vc_llr <> 'lisi' AND l_ztbh = 1"));
    ASSERT_TRUE(id.isValid());
    Rows("CWQQ_GZLS_ITEM", Doc({{"id", id.toString()}}));
    EXPECT_EQ(Call("CWQQ_GZLS_Verify", Doc({{"id", id.toString()}})), 0) << error_.toStdString();
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT l_version FROM option_flow WHERE l_bh = ?"), {id}).toInt(), 2);
}

TEST_P(BusinessServices, ALostDatabaseGivesAnErrorText)
{
    if (schema_.isEmpty())
        GTEST_SKIP() << "a server to lose is needed";
    TDatabaseLocation location;
    QString error;
    ASSERT_TRUE(TDatabaseLocation::Parse(baseUrl_, location, error));
    auto admin = TSqlSession::Open(location, error);
    ASSERT_TRUE(admin);
    admin->Exec(QStringLiteral("SET client_min_messages TO warning"));
    admin->Exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema_));
    ExpectRefused("CWQQ_GZLS_JYDSList", QString(), QStringLiteral("数据库错误"));
    admin->Exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(schema_)); // for the fixture's tear-down
}

TEST_P(BusinessServices, EveryServiceOfThePlugInIsServed)
{
    const char *const names[] = {
        "CWQQ_GZLS_List", "CWQQ_GZLS_Del", "CWQQ_GZLS_ITEM", "CWQQ_GZLS_Add", "CWQQ_GZLS_Edit", "CWQQ_GZLS_Verify",
        "CWQQ_GZLS_UnVerify", "CWQQ_GZLS_JYDSList", "CWQQ_JSLS_Add", "CWQQ_JSLS_Edit", "CWQQ_JSLS_Verify", "CWQQ_JSLS_UnVerify",
        "CWQQ_KCLS_List", "CWQQ_KCLS_Del", "CWQQ_KCLS_Item", "CWQQ_KCLS_Insert", "CWQQ_KCLS_ItemUpdate", "CWQQ_KCLS_Verify",
        "CWQQ_KCLS_UnVerify", "CWQQ_KCLS_GetQSList", "CWQQ_KCLS_GetZJZHListByZT", "CWQQ_QQHYMX_MXHZ", "CWQQ_QQHYMX_MX",
        "ZJYE_query", "VyZJBD_Del_CWQQ", "VyZJBD_Item", "VyZJBD_Add_CWQQ", "VyZJBD_Edit_CWQQ", "VyZJBD_Verify_CWQQ",
        "VyZJBD_UnVerify_CWQQ", "VyZJBD_Qsbh_List", "VyZJBD_Zjzh_List", "VyZJJX_Del_CWQQ", "VyZJJX_Item", "VyZJJX_Add_CWQQ",
        "VyZJJX_Edit_CWQQ", "VyZJJX_Verify_CWQQ", "VyZJJX_UnVerify_CWQQ", "GetZtmc", "CWQQ_LSJL_List",
    };
    for (const char *name : names) {
        Call(name, QStringLiteral("<Param/>"));
        EXPECT_FALSE(error_.contains(QStringLiteral("未知的业务服务"))) << name;
        EXPECT_FALSE(error_.contains(QLatin1String(name))) << "a refusal names no service: " << error_.toStdString();
    }
}

// Users read what failed, never a service's name: every service has words of its own.
TEST(ServiceRegistry, EveryServiceHasTheWordsOfItsWork)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z_]"));
    const QString fallback = TServiceRegistry::Subject(QStringLiteral("CWQQ_GZLS_Nope"));
    for (const QString &name : TServiceRegistry().Names()) {
        const QString subject = TServiceRegistry::Subject(name);
        EXPECT_NE(subject, fallback) << name.toStdString();
        EXPECT_FALSE(subject.contains(latin)) << name.toStdString();
    }
    EXPECT_EQ(TServiceRegistry::Subject(QStringLiteral("CWQQ_GZLS_JYDSList")), QStringLiteral("读取交易对手方列表"));
}

TEST_P(BusinessServices, AttributeNamesAreTakenExactlyAsThePlugInWritesThem)
{
    const QString dates[] = {QStringLiteral("2031-03-01"), QStringLiteral("2031-03-31")};
    const struct { const char *Service; QString Params; const char *Name; } cases[] = {
        {"CWQQ_GZLS_ITEM", Doc({{"ID", QStringLiteral("1")}}), "ID"},
        {"CWQQ_KCLS_Item", Doc({{"id", QStringLiteral("1")}}), "id"},
        {"VyZJBD_Item", Doc({{"itemid", QStringLiteral("1")}, {"Date", QString()}, {"Verify", QStringLiteral("1")}}, "Params"), "itemid"},
        {"VyZJBD_Zjzh_List", Doc({{"ztbh", QStringLiteral("1")}, {"kmdm", QStringLiteral("100201")}}, "param"), "kmdm"},
        {"ZJYE_query", Doc({{"ZTBH", QStringLiteral("1")}, {"begindate", dates[0]}, {"enddate", dates[1]}, {"ywlx", QStringLiteral("ZJYE")}}), "ZTBH"},
        {"CWQQ_GZLS_List", Doc({{"ztbh", QStringLiteral("1")}, {"ZTBH", QStringLiteral("4")}, {"begindate", dates[0]}, {"enddate", dates[1]}, {"ywlx", QStringLiteral("GZ")}}), "ZTBH"},
        {"CWQQ_QQHYMX_MXHZ", Doc({{"ztbh", QStringLiteral("1")}, {"StartDate", QStringLiteral("20310301")}, {"EndDate", QStringLiteral("20310331")},
                                  {"HYBH", QString()}, {"Jydsf", QString()}, {"Qqlx", QString()}}), "ztbh"},
        {"GetZtmc", Doc({{"ZTBH", QStringLiteral("1")}}, "param"), "ZTBH"},
    };
    for (const auto &c : cases)
        ExpectRefused(c.Service, c.Params, QStringLiteral("未知参数：") + QString::fromLatin1(c.Name));
}

CWQQ_INSTANTIATE_BACKENDS(BusinessServices);

TEST(BusinessServicesOpen, UnusableDatabasesAreRefusedWithAText)
{
    const struct { const char *Db; const char *Error; } cases[] = {
        {"", "未指定数据库"},
        {"mysql://u:p@host/db", "不支持"},
        {"postgresql://u:secret@127.0.0.1:1/db?schema=x;drop", "参数"},
        {"postgresql://u:secret@127.0.0.1:1/db", "无法打开数据库"},
        {"/proc/no/such/books.db", "无法打开数据库"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(TBusinessServices::Open(QString::fromLatin1(c.Db), error)) << c.Db;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Error))) << c.Db << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << error.toStdString();
    }
}

TEST(BusinessServicesOpen, ANewDatabaseIsEmptyUntilSeeded)
{
    QTemporaryDir dir;
    QString error;
    auto books = TBusinessServices::Open(dir.filePath(QStringLiteral("sub/new.db")), error);
    ASSERT_TRUE(books) << error.toStdString();
    EXPECT_TRUE(books->IsEmpty());
    EXPECT_FALSE(books->SeedDemoData({{QStringLiteral("admin"), QStringLiteral("x")}}, error));
    EXPECT_TRUE(error.contains(QStringLiteral("zhangsan")));
    EXPECT_TRUE(books->IsEmpty());
    books.reset();
    books = TBusinessServices::Open(dir.filePath(QStringLiteral("sub/new.db")), error); // reopening migrates nothing twice
    ASSERT_TRUE(books) << error.toStdString();
}

} // namespace
