/*
 * Checks how an administrator manages operators through the CWQQ_CZY services: adding, editing,
 * disabling, resetting passwords and granting rights per account set. The fixture's own session is
 * logged in as admin and makes the changes, while separate sessions on the same database try the
 * logins and calls of the operators concerned. Besides the answers, the tests compare the
 * operation log, so an unlogged change or a logged refusal fails them. Most start with
 * AddOperator, whose log line comes first and is skipped with mid(1) where only later lines
 * matter.
 */
#include "ServicesFixture.h"

namespace {

class OperatorServices : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // for here before logging in.
        if (!IsSkipped())
            LoginAs("admin");
    }

    // The password a CWQQ_CZY_Add or CWQQ_CZY_ResetPassword answered.
    QString AnsweredPassword(const char *service, const QString &params)
    {
        // A refused call or any record count other than one gives an empty text, which the
        // callers' length checks catch.
        const auto rs = Rows(service, params);
        return rs && rs->RecordCount() == 1 ? Text(rs, 1, "vc_password") : QString();
    }

    QString AddOperator(const char *code, const char *admin = "0")
    {
        return AnsweredPassword("CWQQ_CZY_Add", Doc({{"vc_code", QString::fromLatin1(code)}, {"vc_name", QStringLiteral("王五")},
                                                     {"l_admin", QString::fromLatin1(admin)}}));
    }

    // The default name is the one AddOperator stores, so an edit that leaves it out does not
    // change the name and its log line does not mention it.
    QString EditDoc(const char *code, const char *admin, const char *disabled, const QString &name = QStringLiteral("王五"))
    {
        return Doc({{"vc_code", QString::fromLatin1(code)}, {"vc_name", name}, {"l_admin", QString::fromLatin1(admin)},
                    {"l_disabled", QString::fromLatin1(disabled)}});
    }

    // Tries the login in a session of its own, so the fixture's stays logged in as admin. Failing
    // to open the database is reported as a test failure and not mistaken for a refused login.
    // lastLoginError_ changes only on a refusal.
    bool LogsIn(const char *code, const QString &password)
    {
        QString error;
        auto books = TBusinessServices::Open(url_, error);
        EXPECT_TRUE(books) << error.toStdString();
        const bool in = books && books->Login(QString::fromLatin1(code), password, error);
        if (!in)
            lastLoginError_ = error;
        return in;
    }

    // Lines in the order they were written, each as "action by user", limited to the operator and
    // grant tables so that entries of other tables do not disturb the comparisons.
    QStringList Log()
    {
        QStringList lines;
        const auto direct = Direct();
        QSqlQuery query = direct->Exec(QStringLiteral("SELECT vc_action || ' by ' || vc_user FROM operation_log"
                                                      " WHERE vc_table IN ('app_user', 'user_grant') ORDER BY l_id"));
        while (query.next())
            lines.append(query.value(0).toString());
        return lines;
    }

    QString lastLoginError_;
};

TEST_P(OperatorServices, AnAddedOperatorLogsInWithTheOncePasswordThatIsStoredOnlyAsItsHash)
{
    const QString password = AddOperator("wangwu");
    // Must stop the test here: with an empty password the contains() checks below would be true
    // for any text.
    ASSERT_EQ(password.size(), 12);
    EXPECT_TRUE(LogsIn("wangwu", password));
    // Takes whichever case differs from the password: one with lower-case letters is tried in
    // upper case, one without them in lower case. Case must count.
    EXPECT_FALSE(LogsIn("wangwu", password.toUpper() == password ? password.toLower() : password.toUpper()));
    const auto direct = Direct();
    const QString stored = direct->Scalar(QStringLiteral("SELECT vc_password FROM app_user WHERE vc_code = 'wangwu'")).toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored.contains(password));
    for (const QString &line : Log())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();

    const auto rs = Rows("CWQQ_CZY_List", QString());
    QStringList codes;
    for (int i = 1; i <= rs->RecordCount(); ++i)
        codes.append(Text(rs, i, "vc_code"));
    // The new operator stands between lisi and zhangsan, so the list goes by code and not by time
    // of adding.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("admin"), QStringLiteral("lisi"), QStringLiteral("wangwu"), QStringLiteral("zhangsan")}));
    // A new operator sees no set until he is granted one.
    const auto grants = Rows("CWQQ_CZY_GrantList", Doc({{"vc_code", QStringLiteral("wangwu")}}));
    // All four sets are listed even with nothing granted; a set without a grant has an empty
    // l_grant.
    ASSERT_EQ(grants->RecordCount(), 4);
    for (int i = 1; i <= grants->RecordCount(); ++i)
        EXPECT_TRUE(Text(grants, i, "l_grant").isEmpty());

    const QString reset = AnsweredPassword("CWQQ_CZY_ResetPassword", Doc({{"vc_code", QStringLiteral("wangwu")}}));
    ASSERT_EQ(reset.size(), 12);
    EXPECT_NE(reset, password);
    EXPECT_FALSE(LogsIn("wangwu", password));
    EXPECT_TRUE(LogsIn("wangwu", reset));
    // Compared whole: neither the logins, refused or not, nor the reads added a line for these
    // tables.
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("add operator wangwu admin=0 by admin"), QStringLiteral("reset password of wangwu by admin")}));
}

TEST_P(OperatorServices, ADisabledOperatorIsRefusedAsAWrongPasswordIsUntilEnabledAgain)
{
    const QString password = AddOperator("wangwu");
    ASSERT_FALSE(LogsIn("wangwu", QStringLiteral("wrong")));
    // Copied because the next refused login overwrites lastLoginError_.
    const QString wrongPassword = lastLoginError_;
    ASSERT_GE(Call("CWQQ_CZY_Edit", EditDoc("wangwu", "0", "1")), 0) << error_.toStdString();
    EXPECT_FALSE(LogsIn("wangwu", password));
    // The same text as for a wrong password, so the login does not reveal that the account is
    // disabled.
    EXPECT_EQ(lastLoginError_, wrongPassword);
    ASSERT_GE(Call("CWQQ_CZY_Edit", EditDoc("wangwu", "0", "0", QStringLiteral("王五（交易部）"))), 0) << error_.toStdString();
    EXPECT_TRUE(LogsIn("wangwu", password));
    const auto rs = Rows("CWQQ_CZY_List", QString());
    // Third in code order, after admin and lisi.
    ASSERT_EQ(Text(rs, 3, "vc_code"), QStringLiteral("wangwu"));
    EXPECT_EQ(Text(rs, 3, "vc_name"), QStringLiteral("王五（交易部）"));
    EXPECT_EQ(Text(rs, 3, "l_disabled"), QStringLiteral("0"));
    // Only the second edit changed the name, so only its line says so.
    EXPECT_EQ(Log().mid(1), (QStringList{QStringLiteral("edit operator wangwu disabled=1 by admin"),
                                         QStringLiteral("edit operator wangwu name disabled=0 by admin")}));
}

TEST_P(OperatorServices, AnOperatorDisabledWhileLoggedInIsRefusedAtHisNextCall)
{
    const QString password = AddOperator("wangwu");
    QString error;
    auto books = TBusinessServices::Open(url_, error);
    ASSERT_TRUE(books && books->Login(QStringLiteral("wangwu"), password, error)) << error.toStdString();
    // Repeats one call in the same session without logging in again; error is shared with the
    // surrounding test, which reads it after each call.
    const auto call = [&] {
        QString data;
        return books->Call(QStringLiteral("CWQQ_GZLS_JYDSList"), QString(), data, error);
    };
    ASSERT_GE(call(), 0) << error.toStdString();
    ASSERT_GE(Call("CWQQ_CZY_Edit", EditDoc("wangwu", "0", "1")), 0) << error_.toStdString();
    EXPECT_LT(call(), 0);
    EXPECT_EQ(error, QStringLiteral("您的操作员账号已被停用，不能继续操作。请与系统管理员联系。"));
    ASSERT_GE(Call("CWQQ_CZY_Edit", EditDoc("wangwu", "0", "0")), 0) << error_.toStdString();
    // Enabling takes effect in the open session too, with no new login.
    EXPECT_GE(call(), 0) << error.toStdString();
}

TEST_P(OperatorServices, RightsPerAccountSetAreGrantedAllOrNoneAndLogged)
{
    AddOperator("wangwu");
    // Each pair is set:grant. A grant of 0 is stored as such and differs from -1, which stands for
    // no grant at all.
    ASSERT_GE(Call("CWQQ_CZY_Grant", Doc({{"vc_code", QStringLiteral("wangwu")}, {"grants", QStringLiteral("1:5,2:0")}})), 0) << error_.toStdString();
    // A set that does not exist refuses the whole grant, also the valid set before it.
    ExpectRefused("CWQQ_CZY_Grant", Doc({{"vc_code", QStringLiteral("wangwu")}, {"grants", QStringLiteral("1:15,99:1")}}), QStringLiteral("账套99不存在"));
    ASSERT_GE(Call("CWQQ_CZY_Grant", Doc({{"vc_code", QStringLiteral("wangwu")}, {"grants", QStringLiteral("2:-1,3:8")}})), 0) << error_.toStdString();
    const auto rs = Rows("CWQQ_CZY_GrantList", Doc({{"vc_code", QStringLiteral("wangwu")}}));
    QStringList grants;
    for (int i = 1; i <= rs->RecordCount(); ++i)
        grants.append(Text(rs, i, "l_ztbh") + QLatin1Char(':') + Text(rs, i, "l_grant"));
    // Set 1 still has 5, which shows that the 15 in the refused grant was not kept although its
    // set exists.
    EXPECT_EQ(grants, (QStringList{QStringLiteral("1:5"), QStringLiteral("2:"), QStringLiteral("3:8"), QStringLiteral("4:")}));
    // One line per set with the old and new value: set 2 goes from -1 to 0 and then from 0 to -1.
    // The refused grant has no line.
    EXPECT_EQ(Log().mid(1), (QStringList{QStringLiteral("grant wangwu -1->5 by admin"), QStringLiteral("grant wangwu -1->0 by admin"),
                                         QStringLiteral("grant wangwu 0->-1 by admin"), QStringLiteral("grant wangwu -1->8 by admin")}));

    // What the operator then sees and may do.
    const auto direct = Direct();
    QSqlQuery query = direct->Exec(QStringLiteral("SELECT l_ztbh, l_grant FROM user_grant WHERE vc_user = 'wangwu' ORDER BY l_ztbh"));
    QStringList stored;
    while (query.next())
        stored.append(query.value(0).toString() + QLatin1Char(':') + query.value(1).toString());
    // Granting -1 removes the row for set 2 instead of storing -1.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("1:5"), QStringLiteral("3:8")}));
}

TEST_P(OperatorServices, BadInputsAreRefusedNamingTheFault)
{
    AddOperator("wangwu");
    const auto add = [](const QString &code, const QString &name, const char *admin = "0") {
        return Doc({{"vc_code", code}, {"vc_name", name}, {"l_admin", QString::fromLatin1(admin)}});
    };
    const auto grant = [](const QString &code, const QString &grants) { return Doc({{"vc_code", code}, {"grants", grants}}); };
    // Codes are compared without regard to case, so WangWu collides with wangwu. Several inputs
    // sit just past a limit: 21 characters where 20 are allowed, and a grant of 16 where 15 still
    // reads as valid. A set named twice, a wrong separator and an empty list are faults of grants
    // as well.
    const struct { const char *Service; QString Params; QString Error; } cases[] = {
        {"CWQQ_CZY_Add", add(QStringLiteral("WangWu"), QStringLiteral("重名")), QStringLiteral("已被操作员“wangwu”使用")},
        {"CWQQ_CZY_Add", add(QStringLiteral("a b"), QStringLiteral("空格")), QStringLiteral("只能由字母、数字")},
        {"CWQQ_CZY_Add", add(QStringLiteral("x' OR '1'='1"), QStringLiteral("注入")), QStringLiteral("只能由字母、数字")},
        {"CWQQ_CZY_Add", add(QString(21, QLatin1Char('a')), QStringLiteral("长")), QStringLiteral("最多20个字符")},
        {"CWQQ_CZY_Add", add(QStringLiteral("zhaoliu"), QStringLiteral("  ")), QStringLiteral("名称不能为空")},
        {"CWQQ_CZY_Add", add(QStringLiteral("zhaoliu"), QStringLiteral("赵六"), "2"), QStringLiteral("l_admin")},
        {"CWQQ_CZY_Edit", EditDoc("nobody", "0", "0"), QStringLiteral("操作员“nobody”不存在")},
        {"CWQQ_CZY_ResetPassword", Doc({{"vc_code", QStringLiteral("nobody")}}), QStringLiteral("不存在")},
        {"CWQQ_CZY_Grant", grant(QStringLiteral("wangwu"), QStringLiteral("1:16")), QStringLiteral("grants")},
        {"CWQQ_CZY_Grant", grant(QStringLiteral("wangwu"), QStringLiteral("1:1,1:2")), QStringLiteral("grants")},
        {"CWQQ_CZY_Grant", grant(QStringLiteral("wangwu"), QStringLiteral("1=15")), QStringLiteral("grants")},
        {"CWQQ_CZY_Grant", grant(QStringLiteral("wangwu"), QString()), QStringLiteral("grants")},
        {"CWQQ_CZY_Grant", grant(QStringLiteral("nobody"), QStringLiteral("1:1")), QStringLiteral("不存在")},
    };
    for (const auto &c : cases)
        ExpectRefused(c.Service, c.Params, c.Error);
    // The single line is the one AddOperator wrote at the start.
    EXPECT_EQ(Log().size(), 1) << "nothing refused is logged";
}

TEST_P(OperatorServices, OnlyAnEnabledAdministratorManagesAndNeverLocksHimselfOut)
{
    // Both edits are refused although admin may make them for others: one would disable himself,
    // the other would take away his own right.
    ExpectRefused("CWQQ_CZY_Edit", EditDoc("admin", "1", "1", QStringLiteral("系统管理员")), QStringLiteral("不能停用自己"));
    ExpectRefused("CWQQ_CZY_Edit", EditDoc("admin", "0", "0", QStringLiteral("系统管理员")), QStringLiteral("不能取消自己的系统管理员权限"));
    const QString second = AddOperator("boss", "1");
    // Demoted by another administrator, the first one manages nothing more, in the same session.
    auto boss = OpenAs("admin");
    ASSERT_TRUE(boss);
    QString error;
    // Logging in again on an open session changes its operator from admin to boss.
    ASSERT_TRUE(boss->Login(QStringLiteral("boss"), second, error)) << error.toStdString();
    QString data;
    ASSERT_GE(boss->Call(QStringLiteral("CWQQ_CZY_Edit"), EditDoc("admin", "0", "0", QStringLiteral("系统管理员")), data, error), 0)
        << error.toStdString();
    // The fixture's session logged in while admin still had the right, so this holds only if the
    // right is checked at each call and not just at login.
    ExpectRefused("CWQQ_CZY_List", QString(), QStringLiteral("只有系统管理员"));

    LoginAs("zhangsan");
    // The operators named exist and the values are well formed, so what remains to refuse is the
    // caller's missing right. The first grant call would have zhangsan raise his own rights.
    const struct { const char *Service; QString Params; } calls[] = {
        {"CWQQ_CZY_List", QString()},
        {"CWQQ_CZY_GrantList", Doc({{"vc_code", QStringLiteral("zhangsan")}})},
        {"CWQQ_CZY_Add", Doc({{"vc_code", QStringLiteral("x")}, {"vc_name", QStringLiteral("x")}, {"l_admin", QStringLiteral("1")}})},
        {"CWQQ_CZY_Edit", EditDoc("lisi", "0", "1")},
        {"CWQQ_CZY_ResetPassword", Doc({{"vc_code", QStringLiteral("lisi")}})},
        {"CWQQ_CZY_Grant", Doc({{"vc_code", QStringLiteral("zhangsan")}, {"grants", QStringLiteral("3:15,4:15")}})},
    };
    for (const auto &c : calls)
        ExpectRefused(c.Service, c.Params, QStringLiteral("只有系统管理员"));
    // The refused grant of 4:15 left zhangsan without any right on set 4.
    EXPECT_EQ(services_->BookGrant(4), -1);
}

CWQQ_INSTANTIATE_BACKENDS(OperatorServices);

} // namespace
