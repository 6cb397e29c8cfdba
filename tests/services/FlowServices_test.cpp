/*
 * Runs the valuation and settlement flow services end to end: small builders make attribute lists,
 * Doc turns them into parameter documents, and Call, Rows or ExpectRefused send these to a service
 * by name. A successful add returns the new id, which later edit, delete and verify calls carry,
 * while those calls return 0. Results are judged by reading records back through the list and item
 * services or, for imports, by counting table rows directly. The operator who is logged in and the
 * verification setting are shared session state, so the order of logins and calls inside a case is
 * part of what it tests.
 */
#include "ServicesFixture.h"

namespace {

// Builds a document the add service accepts as it stands, so a refusal case can spoil one value
// and know the cause. The date lies inside the March range that ListDoc asks for; a record dated
// outside it would be missing from the list checks.
TAttributes Valuation(const QString &contract, const QString &change, const QString &set = QStringLiteral("1"))
{
    return {{"ztbh", set}, {"rq", QStringLiteral("2031-03-05")}, {"qqlx", QStringLiteral("2")}, {"jyds", QStringLiteral("A001")},
            {"hybh", contract}, {"drgzbd", change}, {"ljgz", QStringLiteral("-0.1")}, {"qqcb", QStringLiteral("1000000")},
            {"qqsz", QStringLiteral("999999999999.99")}};
}

// Kind and account belong together: kind 3 needs an account, while kind 1 is accepted with an
// empty one. The counterparty text here stands for none and reads back as an empty string.
TAttributes Settlement(const QString &kind, const QString &account)
{
    return {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-03-06")}, {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("无")},
            {"hybh", QStringLiteral("JS-1")}, {"jsje", QStringLiteral("500.5")}, {"qqcb", QStringLiteral("0")}, {"jskjszh", kind},
            {"zjzh", account}, {"qljszzh", QStringLiteral("5")}, {"jscb", QStringLiteral("300")}};
}

// Works on its own copy, so the caller's list stays as it was. A name already present keeps its
// place and gets the new value, as with "rq"; a name not found is put in front, which is how "id"
// turns an add document into an edit document and how "extra" becomes an unknown parameter.
TAttributes With(TAttributes attributes, const char *name, const QString &value)
{
    for (auto &attribute : attributes) {
        if (qstrcmp(attribute.first, name) == 0) {
            attribute.second = value;
            return attributes;
        }
    }
    attributes.insert(attributes.begin(), {name, value});
    return attributes;
}

// The fixed March range covers the dates of both builders above, 5 and 6 March, so a list differs
// only by kind and by account sets.
QString ListDoc(const char *kind, const QString &sets = QStringLiteral("1,2"))
{
    return Doc({{"ztbh", sets}, {"begindate", QStringLiteral("2031-03-01")}, {"enddate", QStringLiteral("2031-03-31")}, {"ywlx", QString::fromLatin1(kind)}});
}

class FlowServices : public ServicesTest
{
protected:
    int AddValuation(const QString &contract = QStringLiteral("C-1"), const QString &set = QStringLiteral("1"))
    {
        // Checked with EXPECT rather than ASSERT because a fatal assertion can only be used in a
        // function returning void. On failure the case goes on with an id that is not positive.
        const int id = Call("CWQQ_GZLS_Add", Doc(Valuation(contract, QStringLiteral("1234567.5"), set)));
        EXPECT_GT(id, 0) << error_.toStdString();
        return id;
    }
    QString IdDoc(int id) { return Doc({{"id", QString::number(id)}}); }
};

TEST_P(FlowServices, ValuationRoundTripKeepsTextAndAmountsExact)
{
    // Quote, angle brackets, ampersand, double quotes and Chinese text each have to survive both
    // the XML document and the database; the leading blank is there to be trimmed.
    const QString contract = QStringLiteral(" O'K <&> \"合约\"");
    const int id = AddValuation(contract);
    auto rs = Rows("CWQQ_GZLS_List", ListDoc("GZ"));
    // Fatal, since the checks below read row 1 and mean nothing without it.
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Text(rs, 1, "l_bh"), QString::number(id));
    EXPECT_EQ(Text(rs, 1, "vc_hybh"), contract.trimmed()) << "the text as sent, without the blanks around it";
    EXPECT_EQ(Text(rs, 1, "d_rq"), QStringLiteral("2031-03-05"));
    // Amounts come back as text with two decimals: 1234567.5 was sent, 1234567.50 is read.
    EXPECT_EQ(Text(rs, 1, "en_gzzz"), QStringLiteral("1234567.50"));
    EXPECT_EQ(Text(rs, 1, "en_ljgz"), QStringLiteral("-0.10"));
    // Fourteen significant digits, more than a single precision number can hold, so a narrowing
    // anywhere on the way would show here.
    EXPECT_EQ(Text(rs, 1, "en_qqsz"), QStringLiteral("999999999999.99"));
    EXPECT_EQ(Text(rs, 1, "vc_llr"), QStringLiteral("zhangsan"));
    EXPECT_EQ(Text(rs, 1, "state"), QStringLiteral("0"));
    EXPECT_EQ(Text(rs, 1, "l_clbz"), QStringLiteral("1"));

    // The edit sends the whole record again with the id in front; only the amount differs from
    // what was added.
    ASSERT_EQ(Call("CWQQ_GZLS_Edit", Doc(With(Valuation(contract, QStringLiteral("-7")), "id", QString::number(id)))), 0) << error_.toStdString();
    rs = Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Text(rs, 1, "en_gzzz"), QStringLiteral("-7.00"));
    EXPECT_EQ(Text(rs, 1, "vc_jydsf"), QStringLiteral("A001"));

    ASSERT_EQ(Call("CWQQ_GZLS_Del", IdDoc(id)), 0) << error_.toStdString();
    EXPECT_EQ(Rows("CWQQ_GZLS_List", ListDoc("GZ"))->RecordCount(), 0);
    // Reading a deleted record by id is a refusal, whereas the list simply comes back empty.
    ExpectRefused("CWQQ_GZLS_ITEM", IdDoc(id), QStringLiteral("不存在"));
}

TEST_P(FlowServices, ListsKeepToTheirKindAndToTheSetsTheUserSees)
{
    AddValuation(QStringLiteral("G1"), QStringLiteral("1"));
    AddValuation(QStringLiteral("G2"), QStringLiteral("2"));
    // Kind 1 goes with an empty account here; the edit further down switches to kind 3 and
    // supplies one.
    const int settlement = Call("CWQQ_JSLS_Add", Doc(Settlement(QStringLiteral("1"), QString())));
    ASSERT_GT(settlement, 0) << error_.toStdString();
    LoginAs("lisi");
    AddValuation(QStringLiteral("G4"), QStringLiteral("4")); // zhangsan may not see set 4
    LoginAs("zhangsan");

    // The valuation records lie one each in sets 1, 2 and 4. Asking for "1,2,4" yields 2 rows and
    // "4" yields 0: a set the user may not see is left out silently instead of refusing the query.
    // "-1" matches no set.
    const struct { const char *Kind; const char *Sets; int Rows; } cases[] = {
        {"GZ", "1,2", 2}, {"GZ", "2", 1}, {"GZ", "-1", 0}, {"GZ", "1,2,4", 2}, {"GZ", "4", 0}, {"JS", "1,2", 1}, {"ZJBD", "1,2", 0}, {"ZJJX", "1", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Rows("CWQQ_GZLS_List", ListDoc(c.Kind, QString::fromLatin1(c.Sets)))->RecordCount(), c.Rows) << c.Kind << " " << c.Sets;

    auto rs = Rows("CWQQ_GZLS_List", ListDoc("JS"));
    EXPECT_EQ(Text(rs, 1, "en_jsje"), QStringLiteral("500.50"));
    EXPECT_EQ(Text(rs, 1, "en_jscb"), QStringLiteral("300.00"));
    EXPECT_EQ(Text(rs, 1, "vc_jydsf"), QString()); // "无": no counterparty
    EXPECT_EQ(Text(rs, 1, "vc_qljszzh"), QStringLiteral("5"));

    // The rows are not used. Reading the record comes before changing it, an order these cases
    // also keep whenever another operator is about to act on a record.
    Rows("CWQQ_GZLS_ITEM", Doc({{"id", QString::number(settlement)}}));
    ASSERT_EQ(Call("CWQQ_JSLS_Edit", Doc(With(Settlement(QStringLiteral("3"), QStringLiteral("622201002")), "id", QString::number(settlement)))), 0)
        << error_.toStdString();
    // The valuation edit must not reach a settlement record even though the id exists and the item
    // service reads both kinds. The checks below then show the record still has its kind and the
    // values of the settlement edit.
    ExpectRefused("CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("G"), QStringLiteral("1")), "id", QString::number(settlement))), QStringLiteral("估增流水不存在"));
    rs = Rows("CWQQ_GZLS_ITEM", Doc({{"id", QString::number(settlement)}}));
    EXPECT_EQ(Text(rs, 1, "ywlx"), QStringLiteral("JS"));
    EXPECT_EQ(Text(rs, 1, "vc_jskjszh"), QStringLiteral("3"));
    // Only the account number was sent; the name is filled in by the service.
    EXPECT_EQ(Text(rs, 1, "vc_zjzhmc"), QStringLiteral("期权保证金存款户"));
}

TEST_P(FlowServices, MalformedOrHostileInputIsRefusedAndWritesNothing)
{
    const QString good = QStringLiteral("1");
    // Each entry pairs a document having one defect with text expected in the refusal. The two
    // dates fail differently: 2031-02-30 has the right shape but is no calendar day, and 20310301
    // is a real day in the wrong shape. Among the amounts, 0.005 is a number but has a third
    // decimal, and 1e5 is a number in a notation that is not accepted.
    const struct { const char *Service; QString Params; QString Error; } cases[] = {
        {"CWQQ_GZLS_List", ListDoc("XX"), QStringLiteral("未知的业务类型")},
        {"CWQQ_GZLS_List", Doc({{"ztbh", good}, {"begindate", QStringLiteral("2031-03-01")}, {"ywlx", QStringLiteral("GZ")}}), QStringLiteral("缺少参数：enddate")},
        {"CWQQ_GZLS_List", ListDoc("GZ", QStringLiteral("1 or 1=1")), QStringLiteral("账套编号")},
        {"CWQQ_GZLS_List", QStringLiteral("<Param ztbh='1'"), QStringLiteral("参数文档格式错误")},
        {"CWQQ_GZLS_Add", Doc(With(Valuation(QStringLiteral("C"), good), "rq", QStringLiteral("2031-02-30"))), QStringLiteral("日期")},
        {"CWQQ_GZLS_Add", Doc(With(Valuation(QStringLiteral("C"), good), "rq", QStringLiteral("20310301"))), QStringLiteral("日期")},
        {"CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), QStringLiteral("12,5"))), QStringLiteral("金额")},
        {"CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), QStringLiteral("1e5"))), QStringLiteral("金额")},
        {"CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), QStringLiteral(""))), QStringLiteral("金额")},
        {"CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), QStringLiteral("0.005"))), QStringLiteral("金额")},
        {"CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), QStringLiteral("1; drop table option_flow"))), QStringLiteral("金额")},
        {"CWQQ_GZLS_Add", Doc(With(Valuation(QStringLiteral("C"), good), "jyds", QStringLiteral("' or 1=1 --"))), QStringLiteral("交易对手方")},
        {"CWQQ_GZLS_Add", Doc(With(Valuation(QStringLiteral("C"), good), "qqlx", QStringLiteral("4"))), QStringLiteral("qqlx")},
        {"CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("   "), good)), QStringLiteral("合约编号")},
        {"CWQQ_GZLS_Add", Doc(With(Valuation(QStringLiteral("C"), good), "extra", good)), QStringLiteral("未知参数")},
        {"CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), good, QStringLiteral("99"))), QStringLiteral("账套99")},
        {"CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("C"), good), "id", QStringLiteral("424242"))), QStringLiteral("不存在")},
        {"CWQQ_GZLS_Del", Doc({{"id", QStringLiteral("-3")}}), QStringLiteral("记录编号")},
        {"CWQQ_JSLS_Add", Doc(Settlement(QStringLiteral("3"), QString())), QStringLiteral("资金账户")},
        {"CWQQ_JSLS_Add", Doc(Settlement(QStringLiteral("1"), QStringLiteral("622202001"))), QStringLiteral("不属于账套1")},
        {"CWQQ_GZLS_Nope", QString(), QStringLiteral("未知的业务服务")},
    };
    for (const auto &c : cases) {
        // Adds the document to any failure message, as the assertions below are the same for each
        // entry.
        SCOPED_TRACE(c.Params.toStdString());
        ExpectRefused(c.Service, c.Params, c.Error);
        // Reads the error text left behind by the refused call, so it has to follow ExpectRefused
        // directly.
        EXPECT_FALSE(error_.contains(QLatin1String(c.Service))) << "a refusal names no service";
        EXPECT_TRUE(data_.isEmpty());
    }
    // The refusals alone would not show a record written before the error was found; the empty
    // lists for both kinds do. This relies on no flow records of these kinds existing in sets 1
    // and 2 for March 2031 beforehand.
    EXPECT_EQ(Rows("CWQQ_GZLS_List", ListDoc("GZ"))->RecordCount(), 0);
    EXPECT_EQ(Rows("CWQQ_GZLS_List", ListDoc("JS"))->RecordCount(), 0);
}

// The first operator can view set 3 but not edit or delete there, and cannot see set 4 at all; the
// second operator can add to both. The records are therefore created under the second login and
// attacked under the first.
TEST_P(FlowServices, RightsOfTheOperatorOnTheAccountSetGovernEveryWrite)
{
    ExpectRefused("CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("3"))), QStringLiteral("账套3的修改权限"));
    ExpectRefused("CWQQ_GZLS_Add", Doc(Valuation(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("4"))), QStringLiteral("账套4的修改权限"));
    LoginAs("lisi");
    const int inSet3 = AddValuation(QStringLiteral("C3"), QStringLiteral("3"));
    const int inSet4 = AddValuation(QStringLiteral("C4"), QStringLiteral("4"));
    LoginAs("zhangsan");
    EXPECT_EQ(Rows("CWQQ_GZLS_ITEM", IdDoc(inSet3))->RecordCount(), 1); // view only
    // A record of a set the user may not see reads as a missing one.
    ExpectRefused("CWQQ_GZLS_ITEM", IdDoc(inSet4), QStringLiteral("流水不存在：编号%1").arg(inSet4));
    // Same wording as the refused read, so a delete does not reveal that the id exists.
    ExpectRefused("CWQQ_GZLS_Del", IdDoc(inSet4), QStringLiteral("流水不存在：编号%1").arg(inSet4));
    // Set 3 is visible to this operator, so the refusal may name the missing right instead of
    // denying the record.
    ExpectRefused("CWQQ_GZLS_Del", IdDoc(inSet3), QStringLiteral("账套3的删除权限"));
    Rows("CWQQ_GZLS_ITEM", IdDoc(inSet3));
    ExpectRefused("CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("C3"), QStringLiteral("1"), QStringLiteral("3")), "id", QString::number(inSet3))),
                  QStringLiteral("账套3的修改权限"));
    // Moving a record of set 1 into set 3 needs the edit right on both.
    const int mine = AddValuation();
    // The document carries set 3 while the stored record is in set 1, which makes the edit a move.
    // The operator has the right on the source set, so the refusal comes from the target.
    ExpectRefused("CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("3")), "id", QString::number(mine))),
                  QStringLiteral("账套3的修改权限"));
    // The record is still in its old set: the refused move left nothing half done.
    EXPECT_EQ(Text(Rows("CWQQ_GZLS_ITEM", IdDoc(mine)), 1, "l_ztbh"), QStringLiteral("1"));
}

// Follows one record through state 0, 1 and back to 0. Each step depends on the state left by the
// one before, so the calls cannot be reordered.
TEST_P(FlowServices, VerificationNeedsASecondOperatorAndLocksTheRecord)
{
    const int id = AddValuation();
    // Adding counts as modifying, so whoever entered the record is refused here without having
    // edited it.
    ExpectRefused("CWQQ_GZLS_Verify", IdDoc(id), QStringLiteral("注意：当前操作员修改的部分不能复核"));
    ExpectRefused("CWQQ_GZLS_UnVerify", IdDoc(id), QStringLiteral("尚未复核"));
    LoginAs("lisi");
    Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    ASSERT_EQ(Call("CWQQ_GZLS_Verify", IdDoc(id)), 0) << error_.toStdString();
    ExpectRefused("CWQQ_GZLS_Verify", IdDoc(id), QStringLiteral("已复核"));
    auto rs = Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    EXPECT_EQ(Text(rs, 1, "state"), QStringLiteral("1"));
    EXPECT_EQ(Text(rs, 1, "vc_fhr"), QStringLiteral("lisi"));
    LoginAs("zhangsan");
    Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    // The operator holds the edit right on set 1; the verified state alone blocks the edit, and
    // the delete after it.
    ExpectRefused("CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("C"), QStringLiteral("2")), "id", QString::number(id))), QStringLiteral("已复核，不能修改"));
    ExpectRefused("CWQQ_GZLS_Del", IdDoc(id), QStringLiteral("已复核，不能删除"));
    // A settlement service does not verify a valuation record.
    ExpectRefused("CWQQ_JSLS_UnVerify", IdDoc(id), QStringLiteral("不存在"));
    // Run by the operator who did not verify the record, so undoing is not reserved for the
    // verifier. It also clears the verifier's name, as read back below.
    ASSERT_EQ(Call("CWQQ_GZLS_UnVerify", IdDoc(id)), 0) << error_.toStdString();
    rs = Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    EXPECT_EQ(Text(rs, 1, "state"), QStringLiteral("0"));
    EXPECT_EQ(Text(rs, 1, "vc_fhr"), QString());
    // The last modifier becomes whoever edits: then lisi may no longer verify it.
    LoginAs("lisi");
    Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    ASSERT_EQ(Call("CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("C"), QStringLiteral("3")), "id", QString::number(id)))), 0);
    ExpectRefused("CWQQ_GZLS_Verify", IdDoc(id), QStringLiteral("当前操作员修改的部分不能复核"));
}

TEST_P(FlowServices, WithoutVerificationRecordsStayEditableAndCannotBeVerified)
{
    const int id = AddValuation();
    LoginAs("lisi");
    Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    // Has to happen while verification is still switched on, so that a record in verified state
    // exists when it is switched off.
    ASSERT_EQ(Call("CWQQ_GZLS_Verify", IdDoc(id)), 0);
    SetVerification(false);
    Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    // With verification off, neither direction works, yet the stored verified state no longer
    // locks the record: the edit and the delete below succeed.
    ExpectRefused("CWQQ_GZLS_UnVerify", IdDoc(id), QStringLiteral("未启用复核"));
    EXPECT_EQ(Call("CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("C"), QStringLiteral("2")), "id", QString::number(id)))), 0) << error_.toStdString();
    ExpectRefused("CWQQ_GZLS_Verify", IdDoc(id), QStringLiteral("未启用复核"));
    EXPECT_EQ(Call("CWQQ_GZLS_Del", IdDoc(id)), 0) << error_.toStdString();
}

// A book without the parameter is verified, as the plug-in reads it.
TEST_P(FlowServices, WithoutTheParameterRecordsAreVerified)
{
    const int id = AddValuation();
    // Deletes the row directly in the database, since the case needs the parameter to be absent,
    // not set to off.
    Direct()->Exec(QStringLiteral("DELETE FROM sys_param WHERE vc_name = 'JCSZ_CWQQSFFH'"));
    // Starts as true so that the assertion below proves the lookup itself reported the parameter
    // as missing.
    bool found = true;
    services_->SysParam(QStringLiteral("JCSZ_CWQQSFFH"), found);
    ASSERT_FALSE(found);
    LoginAs("lisi");
    Rows("CWQQ_GZLS_ITEM", IdDoc(id));
    ASSERT_EQ(Call("CWQQ_GZLS_Verify", IdDoc(id)), 0) << error_.toStdString();
    ExpectRefused("CWQQ_GZLS_Edit", Doc(With(Valuation(QStringLiteral("C"), QStringLiteral("2")), "id", QString::number(id))), QStringLiteral("已复核，不能修改"));
}

// An import: the rows' add documents in one; the first refused row refuses all, by its row.
QString ImportDoc(const char *service, const QStringList &rows, const QList<TAttributes> &records)
{
    QString children;
    for (const TAttributes &record : records)
        children += Doc(record);
    // The three values are filled in by a single arg call, so a percent sign followed by a digit
    // inside a record is not taken for a placeholder. Row numbers 5, 6, 7 become "5,6,7"; an empty
    // list leaves the attribute empty.
    return QStringLiteral(R"(<Import service="%1" rows="%2">%3</Import>)").arg(QLatin1String(service), rows.join(u','), children);
}

TEST_P(FlowServices, AnImportAddsAllRowsOrNone)
{
    // Counts the table itself, across sets and kinds and whatever the operator may see, so a
    // leftover row cannot hide behind a list filter.
    const auto flows = [this] { return Direct()->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow")).toInt(); };
    // Taken as the baseline because the table need not be empty at the start.
    const int before = flows();
    // The third record goes to set 2, so one import spans two account sets.
    const QList<TAttributes> good = {Valuation(QStringLiteral("IM-1"), QStringLiteral("1.5")), Valuation(QStringLiteral("IM-2"), QStringLiteral("-2")),
                                     Valuation(QStringLiteral("IM-3"), QStringLiteral("3"), QStringLiteral("2"))};
    // In the first entry the second record has a blank contract and the second row number is 6,
    // hence the error speaks of row 6, not 2. In the next one the third record names set 99 and is
    // reported as row 7. Both begin with a good record, which must not remain.
    const struct { QString Params; QString Error; } refused[] = {
        {ImportDoc("CWQQ_GZLS_Add", {"5", "6", "7"}, {good[0], Valuation(QStringLiteral(" "), QStringLiteral("1")), good[2]}),
         QStringLiteral("第 6 行：合约编号不能为空。没有导入任何记录。")},
        {ImportDoc("CWQQ_GZLS_Add", {"5", "6", "7"}, {good[0], good[1], Valuation(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("99"))}),
         QStringLiteral("第 7 行：")},
        {ImportDoc("CWQQ_GZLS_Add", {"5"}, good), QStringLiteral("行号与记录数不符")},
        {ImportDoc("CWQQ_GZLS_Del", {}, {{{"id", QStringLiteral("1")}}}), QStringLiteral("不能导入这类记录")},
        {ImportDoc("CWQQ_GZLS_Add", {}, {}), QStringLiteral("没有要导入的记录")},
        {QStringLiteral("<Import service='CWQQ_GZLS_Add'><Param"), QStringLiteral("不是有效的 XML")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Params.toStdString());
        ExpectRefused("CWQQ_Import", c.Params, c.Error);
        EXPECT_EQ(flows(), before);
    }
    // Returns the number of records added, not an id as a single add does; the new ids arrive in
    // data_, separated by commas. An empty row list is accepted.
    const int added = Call("CWQQ_Import", ImportDoc("CWQQ_GZLS_Add", {}, good));
    ASSERT_EQ(added, 3) << error_.toStdString();
    const QStringList keys = data_.split(u',');
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(flows(), before + 3);
    // The third id leads to the third record, so the ids follow the order of the document.
    const auto item = Rows("CWQQ_GZLS_ITEM", IdDoc(keys[2].toInt()));
    EXPECT_EQ(Text(item, 1, "vc_hybh"), QStringLiteral("IM-3"));
    EXPECT_EQ(Text(item, 1, "l_ztbh"), QStringLiteral("2"));
    EXPECT_EQ(Text(item, 1, "vc_llr"), QStringLiteral("zhangsan"));
    // A refused import leaves the session writing as before.
    AddValuation(QStringLiteral("AFTER"));
    // Three imported rows plus the single one just added.
    EXPECT_EQ(flows(), before + 4);
}

// A TEST_P suite runs nothing until it is instantiated, so this line must stay for the cases above
// to count.
CWQQ_INSTANTIATE_BACKENDS(FlowServices);

} // namespace
