/*
 * Tests the services for fund changes and interest settlements, and the balance query that adds
 * both up. Builders produce attribute lists that the cases alter by position, then send through
 * the services; the shared flow list or the item services show what was stored. The balance cases
 * add records in a chosen date order and compare the answer with sums worked out by hand.
 * Verification matters twice: it locks a record against change, and it decides whether a balance
 * may leave the record out.
 */
#include "ServicesFixture.h"

namespace {

// The order of the entries is part of the contract with the cases below, which overwrite them by
// index: 0 is ItemID, 4 the counterparty, 6 the account, 8 the margin amount. Inserting an entry
// shifts those cases onto the wrong field.
TAttributes Change(const QString &date, const QString &interest, const QString &margin, const QString &reserve, const QString &counterparty = QStringLiteral("A001"))
{
    return {{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
            {"jydsf", counterparty}, {"sDate", date}, {"zjzh", QStringLiteral("622201001")}, {"zjlxbd", interest},
            {"bzjbd", margin}, {"bfjbd", reserve}, {"tghbd", QStringLiteral("-1")}};
}

// The kind decides where the interest goes, as the balance case shows: 1 adds it to the margin, 2
// to the reserve, 3 to neither. Kind 3 needs the account, which is empty by default. Entries are
// addressed by index here too, with 7 being the kind.
TAttributes Interest(const QString &date, const QString &kind, const QString &amount, const QString &account = QString())
{
    return {{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJJX")}, {"ztbh", QStringLiteral("1")},
            {"jydsf", QStringLiteral("A001")}, {"sDate", date}, {"zjzh", account}, {"jskjszh", kind}, {"jxje", amount}};
}

QString Range(const char *kind, const char *begin, const char *end, const char *sets = "1,2")
{
    return Doc({{"ztbh", QString::fromLatin1(sets)}, {"begindate", QString::fromLatin1(begin)}, {"enddate", QString::fromLatin1(end)}, {"ywlx", QString::fromLatin1(kind)}});
}

class FundServices : public ServicesTest
{
protected:
    int Add(const char *service, const TAttributes &attributes)
    {
        const int id = Call(service, Doc(attributes));
        // Names the service as well, because several adds in a row would otherwise fail with the
        // same message. Not fatal, since the function returns a value.
        EXPECT_GT(id, 0) << service << ": " << error_.toStdString();
        return id;
    }
    // Without an action the attribute is left out altogether, not sent empty. The document's root
    // is named Params, unlike the add documents, which use the default of Doc.
    QString Item(int id, const char *action = nullptr)
    {
        TAttributes attributes{{"ItemID", QString::number(id)}, {"Date", QString()}, {"Verify", QStringLiteral("1")}};
        if (action)
            attributes.push_back({"Action", QString::fromLatin1(action)});
        return Doc(attributes, "Params");
    }
};

TEST_P(FundServices, ChangesAndInterestGoThroughTheirServices)
{
    const int change = Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-03-02"), QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("0")));
    // Kind 3 together with an account; the negative amount shows that interest may also be
    // charged.
    const int interest = Add("VyZJJX_Add_CWQQ", Interest(QStringLiteral("2031-03-03"), QStringLiteral("3"), QStringLiteral("-10"), QStringLiteral("622201001")));
    auto rs = Rows("CWQQ_GZLS_List", Range("ZJBD", "2031-03-01", "2031-03-31"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Text(rs, 1, "EN_ZJLX"), QStringLiteral("0.10"));
    EXPECT_EQ(Text(rs, 1, "EN_BZJ"), QStringLiteral("0.20"));
    EXPECT_EQ(Text(rs, 1, "vc_zjzhmc"), QStringLiteral("托管银行存款户"));
    rs = Rows("CWQQ_GZLS_List", Range("ZJJX", "2031-03-01", "2031-03-31"));
    ASSERT_EQ(rs->RecordCount(), 1);
    // Checks the column type too, as comparing text alone would not tell a number column from a
    // string column.
    EXPECT_EQ(rs->FieldDef(rs->FieldIndex(u"EN_JXJE")).DataType, TFieldType::ftFloat);
    EXPECT_EQ(Text(rs, 1, "VC_JSKJSZH"), QStringLiteral("3"));

    // Opening for edit works while the record is unverified; the same document is refused after
    // the verification below, though "View" still succeeds.
    rs = Rows("VyZJBD_Item", Item(change, "Edit"));
    EXPECT_EQ(Text(rs, 1, "VC_ZJZH"), QStringLiteral("622201001"));
    EXPECT_EQ(Text(rs, 1, "D_RQ"), QStringLiteral("2031-03-02"));
    rs = Rows("VyZJJX_Item", Item(interest));
    EXPECT_EQ(Text(rs, 1, "EN_JXJE"), QStringLiteral("-10.00"));

    TAttributes edit = Change(QStringLiteral("2031-03-04"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    // Entry 0 is ItemID, which is 0 in an add document and must carry the record's id in an edit.
    edit[0].second = QString::number(change);
    ASSERT_EQ(Call("VyZJBD_Edit_CWQQ", Doc(edit)), 0) << error_.toStdString();

    LoginAs("lisi");
    Rows("VyZJBD_Item", Item(change));
    ASSERT_EQ(Call("VyZJBD_Verify_CWQQ", Doc({{"ItemID", QString::number(change)}, {"Date", QString()}}, "Params")), 0) << error_.toStdString();
    LoginAs("zhangsan");
    ExpectRefused("VyZJBD_Item", Item(change, "Edit"), QStringLiteral("已复核，不能修改"));
    EXPECT_EQ(Rows("VyZJBD_Item", Item(change, "View"))->RecordCount(), 1);
    // Sending Verify as 0 does not lift the lock; the stored state decides.
    ExpectRefused("VyZJBD_Del_CWQQ", Doc({{"ItemID", QString::number(change)}, {"Verify", QStringLiteral("0")}}), QStringLiteral("已复核"));
    Rows("VyZJJX_Item", Item(interest));
    // The first operator entered this interest record and so may not verify it. It therefore stays
    // unverified, and the delete that follows is allowed.
    ExpectRefused("VyZJJX_Verify_CWQQ", Doc({{"ItemID", QString::number(interest)}, {"Date", QString()}}, "Params"), QStringLiteral("当前操作员"));
    EXPECT_EQ(Call("VyZJJX_Del_CWQQ", Doc({{"ItemID", QString::number(interest)}, {"Verify", QStringLiteral("1")}})), 0) << error_.toStdString();
    // The interest service does not reach the change of the same number.
    ExpectRefused("VyZJJX_Item", Item(change), QStringLiteral("资金结息记录不存在"));
}

TEST_P(FundServices, BadFundDocumentsAreRefused)
{
    // Takes the list by value, so each entry of the table starts again from an unspoiled document.
    // The index must exist; nothing checks it.
    auto with = [](TAttributes attributes, int index, const QString &value) {
        attributes[size_t(index)].second = value;
        return Doc(attributes);
    };
    const TAttributes change = Change(QStringLiteral("2031-03-02"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
    const TAttributes interest = Interest(QStringLiteral("2031-03-02"), QStringLiteral("1"), QStringLiteral("5"));
    // For interest, index 7 is the kind: 4 is refused as a value, while 3 is a valid kind that
    // fails because the account was left empty.
    const struct { const char *Service; QString Params; QString Error; } cases[] = {
        {"VyZJBD_Add_CWQQ", with(change, 0, QStringLiteral("5")), QStringLiteral("ItemID")},
        {"VyZJBD_Add_CWQQ", with(change, 1, QStringLiteral("yes")), QStringLiteral("Verify")},
        {"VyZJBD_Add_CWQQ", with(change, 2, QStringLiteral("ZJJX")), QStringLiteral("ywlb")},
        {"VyZJBD_Add_CWQQ", with(change, 4, QString()), QStringLiteral("交易对手方")},
        {"VyZJBD_Add_CWQQ", with(change, 5, QStringLiteral("2031/03/02")), QStringLiteral("sDate")},
        {"VyZJBD_Add_CWQQ", with(change, 6, QString()), QStringLiteral("资金账户")},
        {"VyZJBD_Add_CWQQ", with(change, 8, QStringLiteral("1.2.3")), QStringLiteral("bzjbd")},
        {"VyZJJX_Add_CWQQ", with(interest, 7, QStringLiteral("4")), QStringLiteral("jskjszh")},
        {"VyZJJX_Add_CWQQ", with(interest, 7, QStringLiteral("3")), QStringLiteral("资金账户")},
        {"VyZJBD_Item", Doc({{"ItemID", QStringLiteral("1")}, {"Date", QString()}, {"Verify", QStringLiteral("1")}, {"Action", QStringLiteral("Drop")}}), QStringLiteral("Action")},
        {"VyZJBD_Verify_CWQQ", Doc({{"ItemID", QStringLiteral("x")}, {"Date", QString()}}), QStringLiteral("ItemID")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Params.toStdString());
        ExpectRefused(c.Service, c.Params, c.Error);
    }
    // Asks for the whole year rather than March, so a record stored under a wrong month would show
    // up as well.
    EXPECT_EQ(Rows("CWQQ_GZLS_List", Range("ZJBD", "2031-01-01", "2031-12-31"))->RecordCount(), 0);
    EXPECT_EQ(Rows("CWQQ_GZLS_List", Range("ZJJX", "2031-01-01", "2031-12-31"))->RecordCount(), 0);
}

TEST_P(FundServices, BalancesAreRunningSumsOfChangesAndSettledInterest)
{
    // Lies before the queried range, so it appears as the opening row dated on the first day,
    // 2031-03-01, instead of under its own date.
    Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-02-20"), QStringLiteral("100"), QStringLiteral("1000"), QStringLiteral("500")));
    Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-03-05"), QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("-0.3")));
    // Same day and counterparty as the change before, so the two share one row: margin 1000 + 0.2
    // + 0.1 = 1000.30, reserve 500 - 0.3 = 499.70, interest 100 + 0.1 + 0.2 = 100.30.
    Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-03-05"), QStringLiteral("0.2"), QStringLiteral("0.1"), QStringLiteral("0")));
    Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-03-06"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("A003")));
    Add("VyZJJX_Add_CWQQ", Interest(QStringLiteral("2031-03-10"), QStringLiteral("1"), QStringLiteral("50")));
    // With the 50 above, 70 of interest is settled on this day: margin rises to 1050.30, reserve
    // to 519.70, and open interest falls from 100.30 to 30.30.
    Add("VyZJJX_Add_CWQQ", Interest(QStringLiteral("2031-03-10"), QStringLiteral("2"), QStringLiteral("20")));
    // Kind 3 pays out to the account, so only the open interest drops, from 30.30 to 25.30.
    Add("VyZJJX_Add_CWQQ", Interest(QStringLiteral("2031-03-11"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("622201001")));
    // After the end of the range, so it must not affect any row.
    Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-04-01"), QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("9")));

    // Set 1's demo fund records are with A002 and years earlier; they stay out of these rows.
    auto rs = Rows("ZJYE_query", Range("ZJYE", "2031-03-01", "2031-03-31", "1"));
    const char *expected[][6] = {
        // date, counterparty, margin, reserve, interest not yet settled
        {"2031-03-01", "A001", "1000.00", "500.00", "100.00"}, // brought forward
        {"2031-03-05", "A001", "1000.30", "499.70", "100.30"},
        {"2031-03-06", "A003", "7.00", "7.00", "7.00"},
        {"2031-03-10", "A001", "1050.30", "519.70", "30.30"},
        {"2031-03-11", "A001", "1050.30", "519.70", "25.30"},
    };
    QStringList actual;
    // Record numbers start at 1 and include the count itself.
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        if (Text(rs, i, "VC_JYDSF") != QLatin1String("A002"))
            actual.append(QStringList{Text(rs, i, "D_RQ"), Text(rs, i, "L_ZTBH"), Text(rs, i, "VC_JYDSF"), Text(rs, i, "EN_BZJ"),
                                      Text(rs, i, "EN_BFJ"), Text(rs, i, "EN_ZJLX")}.join(QLatin1Char(' ')));
    }
    QStringList wanted;
    for (const auto &row : expected)
        wanted.append(QStringList{QString::fromLatin1(row[0]), QStringLiteral("1"), QString::fromLatin1(row[1]), QString::fromLatin1(row[2]),
                                  QString::fromLatin1(row[3]), QString::fromLatin1(row[4])}.join(QLatin1Char(' ')));
    // Compared as one text, so a missing, additional or misplaced row fails as surely as a wrong
    // amount, and the message shows both tables whole.
    EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), wanted.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(Rows("ZJYE_query", Doc({{"ztbh", QStringLiteral("-1")}, {"begindate", QStringLiteral("2031-03-01")},
                                      {"enddate", QStringLiteral("2031-03-31")}, {"ywlx", QStringLiteral("ZJYE")}}))->RecordCount(), 0);
    ExpectRefused("ZJYE_query", Range("GZ", "2031-03-01", "2031-03-31"), QStringLiteral("ywlx"));
}

// The balances say how many unverified records they count, and count only verified ones on
// asking (yfh="1"); a document without yfh is answered as before.
TEST_P(FundServices, BalancesCountUnverifiedRecordsOrLeaveThemOut)
{
    // The only one of the three records that gets verified; the other two make the count of
    // unverified records grow.
    const int verified = Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-03-02"), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("10")));
    Add("VyZJBD_Add_CWQQ", Change(QStringLiteral("2031-03-03"), QStringLiteral("2"), QStringLiteral("200"), QStringLiteral("20")));
    Add("VyZJJX_Add_CWQQ", Interest(QStringLiteral("2031-03-04"), QStringLiteral("1"), QStringLiteral("5")));
    LoginAs("lisi");
    Rows("VyZJBD_Item", Item(verified));
    ASSERT_EQ(Call("VyZJBD_Verify_CWQQ", Doc({{"ItemID", QString::number(verified)}, {"Date", QString()}}, "Params")), 0) << error_.toStdString();

    // Keeps to one counterparty and to the columns this case is about; the last one is the count
    // of unverified records.
    const auto rowsOf = [this](const QString &document) {
        const auto rs = Rows("ZJYE_query", document);
        QStringList rows;
        for (int i = 1; i <= rs->RecordCount(); ++i) {
            if (Text(rs, i, "VC_JYDSF") == QLatin1String("A001"))
                rows.append(QStringList{Text(rs, i, "D_RQ"), Text(rs, i, "EN_BZJ"), Text(rs, i, "EN_ZJLX"), Text(rs, i, "L_WFHS")}.join(u' '));
        }
        return rows.join(u'\n').toStdString();
    };
    const TAttributes range{{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-03-01")},
                            {"enddate", QStringLiteral("2031-03-31")}, {"ywlx", QStringLiteral("ZJYE")}};
    // Amounts and count both run on from row to row. By 4 March the margin is 100 + 200 + 5 = 305,
    // the interest 1 + 2 - 5 = -2, and two unverified records are included.
    const std::string all = "2031-03-02 100.00 1.00 0\n2031-03-03 300.00 3.00 1\n2031-03-04 305.00 -2.00 2";
    EXPECT_EQ(rowsOf(Doc(range)), all);
    TAttributes onlyVerified = range;
    onlyVerified.push_back({"yfh", QStringLiteral("1")});
    // Days whose records are all unverified give no row at all, instead of repeating the previous
    // balance.
    EXPECT_EQ(rowsOf(Doc(onlyVerified)), "2031-03-02 100.00 1.00 0");
    // An explicit 0 must answer exactly like a document without the attribute; a value other than
    // 0 or 1, such as the one below, is refused.
    onlyVerified.back().second = QStringLiteral("0");
    EXPECT_EQ(rowsOf(Doc(onlyVerified)), all);
    onlyVerified.back().second = QStringLiteral("yes");
    ExpectRefused("ZJYE_query", Doc(onlyVerified), QStringLiteral("yfh"));
}

// Needed for the cases of this suite to run at all, as TEST_P only registers a pattern.
CWQQ_INSTANTIATE_BACKENDS(FundServices);

} // namespace
