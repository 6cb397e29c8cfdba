/*
 * Drives the CWQQ_KCLS services for opening flows and the account lists their dialog needs, from
 * insert through update, verify, unverify and delete to the refusals. Opening() gives one complete
 * set of insert parameters and each test replaces single values in it, so a refusal can be traced
 * to the value that was changed. Results are read back through the list and item services, while
 * Direct() reaches the table past the services to spoil a row or look at its state. The tests
 * change operator with LoginAs, since one enters a flow and another verifies it.
 */
#include "ServicesFixture.h"

namespace {

// The tests overwrite entries by position, [1] for the date and [5] for the cost, so the order
// here must stay. Contract, premium kind and account are passed with their own quotes as part of
// the value, which lets a test send a malformed literal; set, date and option type go bare.
TAttributes Opening(const QString &contract, const QString &premiumKind = QStringLiteral("'3'"), const QString &account = QStringLiteral("'622201001'"))
{
    return {{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310304")}, {"vc_jydsf", QStringLiteral("'A002'")},
            {"vc_qqlx", QStringLiteral("3")}, {"vc_hybh", contract}, {"en_bbqqcb", QStringLiteral("'-5.00'")},
            {"vc_qljszzh", premiumKind}, {"vc_zjzh", account}};
}

// Set 1 over March 2031 covers the date Opening() sends, so the record count tells whether an
// insert left a row.
QString ListDoc()
{
    return Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-03-01")}, {"enddate", QStringLiteral("2031-03-31")}});
}

class OpeningFlowServices : public ServicesTest
{
};

TEST_P(OpeningFlowServices, QuotedValuesAreReadAndStoredAsTyped)
{
    // The blanks at both ends are dropped, while the inner quote, the ampersand and the angle
    // brackets must come back unchanged.
    const int id = Call("CWQQ_KCLS_Insert", Doc(Opening(Quote(QStringLiteral("  O'K <&> ")))));
    ASSERT_GT(id, 0) << error_.toStdString();
    auto rs = Rows("CWQQ_KCLS_List", ListDoc());
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Text(rs, 1, "vc_hybh"), QStringLiteral("O'K <&>"));
    // The counterparty is inserted as vc_jydsf but listed as vc_jyds.
    EXPECT_EQ(Text(rs, 1, "vc_jyds"), QStringLiteral("A002"));
    EXPECT_EQ(Text(rs, 1, "en_bbqqcb"), QStringLiteral("-5.00"));
    EXPECT_EQ(Text(rs, 1, "vc_zjzhmc"), QStringLiteral("托管银行存款户"));
    EXPECT_EQ(Text(rs, 1, "d_rq"), QStringLiteral("2031-03-04"));

    // The update sends the premium account bare; '' is "no fund account"; the cost comes as
    // the money edit shows it.
    TAttributes update = Opening(QStringLiteral("'K2'"), QStringLiteral("1"), QStringLiteral("''"));
    // The cost is replaced before l_bh goes in at the front, because that insert moves it from
    // position 5 to 6.
    update[5].second = QStringLiteral("'-1,234,567.50'");
    update.insert(update.begin(), {"l_bh", QString::number(id)});
    ASSERT_EQ(Call("CWQQ_KCLS_ItemUpdate", Doc(update)), 0) << error_.toStdString();
    rs = Rows("CWQQ_KCLS_Item", Doc({{"ID", QString::number(id)}}));
    EXPECT_EQ(Text(rs, 1, "vc_hybh"), QStringLiteral("K2"));
    EXPECT_EQ(Text(rs, 1, "vc_qljszzh"), QStringLiteral("1"));
    EXPECT_EQ(Text(rs, 1, "vc_zjzh"), QString());
    EXPECT_EQ(Text(rs, 1, "en_bbqqcb"), QStringLiteral("-1234567.50"));

    LoginAs("lisi");
    // The verify names no version, so the item is read first under the new login; the same holds
    // for the delete further down.
    Rows("CWQQ_KCLS_Item", Doc({{"ID", QString::number(id)}}));
    ASSERT_EQ(Call("CWQQ_KCLS_Verify", Doc({{"id", QString::number(id)}}, "param")), 0) << error_.toStdString();
    LoginAs("zhangsan");
    Rows("CWQQ_KCLS_Item", Doc({{"ID", QString::number(id)}}));
    ExpectRefused("CWQQ_KCLS_Del", Doc({{"l_bh", QString::number(id)}}), QStringLiteral("已复核"));
    // The delete refused just above succeeds once the verification is taken back.
    ASSERT_EQ(Call("CWQQ_KCLS_UnVerify", Doc({{"id", QString::number(id)}}, "param")), 0) << error_.toStdString();
    ASSERT_EQ(Call("CWQQ_KCLS_Del", Doc({{"l_bh", QString::number(id)}})), 0) << error_.toStdString();
}

// The dialog's checks before a verify hold for every verify, also the bulk one that names the
// listed version: an incomplete record is refused whatever path it comes by.
TEST_P(OpeningFlowServices, AnIncompleteRecordIsNeverVerified)
{
    // A zero cost passes the insert and is stopped only at the verify, so that case needs no
    // spoiling. The other rows are inserted complete and then damaged in the table.
    const struct
    {
        const char *cost;
        const char *spoil; // an UPDATE's assignments, as older books or other tools may leave them
        const char *message;
    } cases[] = {
        {"'0.00'", nullptr, "请输入期权成本！"},
        {"'-5.00'", "vc_hybh = '  '", "请输入合约编号！"},
        {"'-5.00'", "vc_qqlx = ''", "请选择期权类型！"},
        {"'-5.00'", "vc_qljszzh = ''", "请选择权利金账户！"},
        {"'-5.00'", "vc_zjzh = NULL", "请选择资金账户！"},
    };
    const auto direct = Direct();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        LoginAs("zhangsan");
        TAttributes opening = Opening(QStringLiteral("'K1'"));
        opening[5].second = QString::fromLatin1(c.cost);
        const int id = Call("CWQQ_KCLS_Insert", Doc(opening));
        ASSERT_GT(id, 0) << error_.toStdString();
        // The insert itself refuses a blank contract, so such a row can only be made by writing to
        // the table directly.
        if (c.spoil)
            direct->Exec(QStringLiteral("UPDATE opening_flow SET %1 WHERE l_bh = ?").arg(QLatin1String(c.spoil)), {id});
        // Read after the spoiling, so the version named below is the row's current one and the
        // refusal is about the missing value.
        const QString version = direct->Scalar(QStringLiteral("SELECT l_version FROM opening_flow WHERE l_bh = ?"), {id}).toString();
        LoginAs("lisi");
        const QString refusal = QStringLiteral("该开仓流水不完整，不能复核：") + QString::fromUtf8(c.message);
        ExpectRefused("CWQQ_KCLS_Verify", Doc({{"id", QString::number(id)}, {"version", version}}, "param"), refusal);
        // Second path: the item is read and the verify names no version. It must give the same
        // refusal, and the state must still be 0 after both.
        Rows("CWQQ_KCLS_Item", Doc({{"ID", QString::number(id)}}));
        ExpectRefused("CWQQ_KCLS_Verify", Doc({{"id", QString::number(id)}}, "param"), refusal);
        EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT state FROM opening_flow WHERE l_bh = ?"), {id}).toInt(), 0);
    }
}

TEST_P(OpeningFlowServices, LiteralsCarryingMoreThanAValueAreRefused)
{
    // Error is the part of the message that must appear: the column name for a malformed literal
    // or an unknown code, Chinese wording for a readable value that breaks a rule. Account
    // 622202001, for instance, belongs to set 2 and is refused for set 1.
    const struct { TAttributes Params; QString Error; } cases[] = {
        {Opening(QStringLiteral("'X' or 1=1 --")), QStringLiteral("vc_hybh")},
        {Opening(QStringLiteral("X")), QStringLiteral("vc_hybh")},
        {Opening(QStringLiteral("'X'); drop table opening_flow; --")), QStringLiteral("vc_hybh")},
        {Opening(QStringLiteral("'   '")), QStringLiteral("合约编号")},
        {Opening(QStringLiteral("'X'"), QStringLiteral("'3' or '1'")), QStringLiteral("vc_qljszzh")},
        {Opening(QStringLiteral("'X'"), QStringLiteral("'3'"), QStringLiteral("''")), QStringLiteral("资金账户")},
        {Opening(QStringLiteral("'X'"), QStringLiteral("'1'"), QStringLiteral("'622202001'")), QStringLiteral("不属于账套1")},
        {Opening(QStringLiteral("'X'"), QStringLiteral("'6'")), QStringLiteral("vc_qljszzh")},
    };
    for (const auto &c : cases) {
        const QString params = Doc(c.Params);
        SCOPED_TRACE(params.toStdString());
        ExpectRefused("CWQQ_KCLS_Insert", params, c.Error);
    }
    // Commas count only as proper thousands separators: '-1,234,567.50' is accepted above, but
    // '1,23.5' and '12,5' are not.
    for (const char *cost : {"'12abc'", "'1,23.5'", "'12,5'"}) {
        TAttributes badCost = Opening(QStringLiteral("'X'"));
        badCost[5].second = QString::fromLatin1(cost);
        ExpectRefused("CWQQ_KCLS_Insert", Doc(badCost), QStringLiteral("金额"));
    }
    TAttributes badDate = Opening(QStringLiteral("'X'"));
    badDate[1].second = QStringLiteral("2031-03-04");
    ExpectRefused("CWQQ_KCLS_Insert", Doc(badDate), QStringLiteral("yyyymmdd"));
    // None of the refused inserts left a row behind.
    EXPECT_EQ(Rows("CWQQ_KCLS_List", ListDoc())->RecordCount(), 0);
}

TEST_P(OpeningFlowServices, ReferenceListsForTheDialog)
{
    auto rs = Rows("CWQQ_KCLS_GetQSList", QString());
    ASSERT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(Text(rs, 1, "vc_bh"), QStringLiteral("A001"));
    rs = Rows("CWQQ_KCLS_GetZJZHListByZT", Doc({{"l_ztbh", QStringLiteral("2")}}));
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(Text(rs, 1, "vc_zh"), QStringLiteral("622202001"));
    // KMDM narrows the two accounts of set 2 to one.
    rs = Rows("VyZJBD_Zjzh_List", Doc({{"ztbh", QStringLiteral("2")}, {"KMDM", QStringLiteral("100201")}}, "param"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Text(rs, 1, "vc_mc"), QStringLiteral("托管银行存款户"));
    // The dialogs ask before an account set is chosen: no set, no accounts.
    EXPECT_EQ(Rows("CWQQ_KCLS_GetZJZHListByZT", Doc({{"l_ztbh", QString()}}))->RecordCount(), 0);
    EXPECT_EQ(Rows("VyZJBD_Zjzh_List", Doc({{"ztbh", QString()}, {"KMDM", QStringLiteral("100201")}}, "param"))->RecordCount(), 0);
    // An empty set number gives an empty list, but a negative one is an error.
    ExpectRefused("VyZJBD_Zjzh_List", Doc({{"ztbh", QStringLiteral("-1")}}), QStringLiteral("账套编号"));
    ExpectRefused("CWQQ_KCLS_GetZJZHListByZT", Doc({{"l_ztbh", QStringLiteral("4")}}), QStringLiteral("无权查看账套4"));
    ExpectRefused("VyZJBD_Zjzh_List", Doc({{"ztbh", QStringLiteral("1")}, {"KMDM", QStringLiteral("1' or '1")}}), QStringLiteral("KMDM"));
    ExpectRefused("CWQQ_GZLS_JYDSList", Doc({{"x", QStringLiteral("1")}}), QStringLiteral("未知参数"));
}

CWQQ_INSTANTIATE_BACKENDS(OpeningFlowServices);

} // namespace
