#include "ServicesFixture.h"

namespace {

class ContractDetailServices : public ServicesTest
{
protected:
    void AddFlow(const char *service, const TAttributes &attributes)
    {
        EXPECT_GT(Call(service, Doc(attributes)), 0) << service << ": " << error_.toStdString();
    }
    void AddOpening(const QString &contract, const QString &counterparty, const QString &type, const QString &date, const QString &cost)
    {
        AddFlow("CWQQ_KCLS_Insert", {{"l_ztbh", QStringLiteral("1")}, {"d_rq", date}, {"vc_jydsf", Quote(counterparty)}, {"vc_qqlx", type},
                                     {"vc_hybh", Quote(contract)}, {"en_bbqqcb", Quote(cost)}, {"vc_qljszzh", QStringLiteral("'1'")}, {"vc_zjzh", QStringLiteral("''")}});
    }
    void AddValuation(const QString &contract, const QString &counterparty, const QString &type, const QString &date, const QString &value)
    {
        AddFlow("CWQQ_GZLS_Add", {{"ztbh", QStringLiteral("1")}, {"rq", date}, {"qqlx", type}, {"jyds", counterparty}, {"hybh", contract},
                                  {"drgzbd", QStringLiteral("1")}, {"ljgz", QStringLiteral("1")}, {"qqcb", QStringLiteral("0")}, {"qqsz", value}});
    }
    void AddSettlement(const QString &contract, const QString &date, const QString &cost, const QString &amount)
    {
        AddFlow("CWQQ_JSLS_Add", {{"ztbh", QStringLiteral("1")}, {"rq", date}, {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("A001")},
                                  {"hybh", contract}, {"jsje", amount}, {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("2")},
                                  {"zjzh", QString()}, {"qljszzh", QStringLiteral("1")}, {"jscb", cost}});
    }
    static QString Summary(const QString &contract, const QString &counterparties, const QString &types)
    {
        return Doc({{"ZTBH", QStringLiteral("1")}, {"StartDate", QStringLiteral("20310301")}, {"EndDate", QStringLiteral("20310331")},
                    {"HYBH", contract}, {"Jydsf", counterparties}, {"Qqlx", types}});
    }
    QStringList SummaryRows(const QString &params)
    {
        auto rs = Rows("CWQQ_QQHYMX_MXHZ", params);
        QStringList rows;
        for (int i = 1; rs && i <= rs->RecordCount(); ++i)
            rows.append(QStringList{Text(rs, i, "d_rq"), Text(rs, i, "vc_hybh"), Text(rs, i, "vc_jydsf"), Text(rs, i, "en_bbqqcb"),
                                    Text(rs, i, "en_qqsz"), Text(rs, i, "en_jscb"), Text(rs, i, "en_jsje")}.join(QLatin1Char('|')));
        return rows;
    }
};

TEST_P(ContractDetailServices, SummaryFollowsTheFlowsAndTheConditions)
{
    const QString ok = QStringLiteral("O'K");
    AddOpening(ok, QStringLiteral("A001"), QStringLiteral("1"), QStringLiteral("20310225"), QStringLiteral("1000"));
    AddValuation(ok, QStringLiteral("A001"), QStringLiteral("1"), QStringLiteral("2031-03-02"), QStringLiteral("1100.5"));
    AddSettlement(ok, QStringLiteral("2031-03-09"), QStringLiteral("400"), QStringLiteral("450.25"));
    AddOpening(QStringLiteral("B-2"), QStringLiteral("A002"), QStringLiteral("2"), QStringLiteral("20310303"), QStringLiteral("77"));
    AddValuation(QStringLiteral("N-3"), QStringLiteral("无"), QStringLiteral("3"), QStringLiteral("2031-03-04"), QStringLiteral("5"));

    const QString all = QStringLiteral(" and vc_qqlx in ('1','2','3') ");
    const struct { QString Contract; QString Counterparties; QString Types; QStringList Rows; } cases[] = {
        {QString(), QStringLiteral(" and vc_jydsf in ('A001','A002') "), all,
         {QStringLiteral("2031-03-02|O'K|A001|1000.00|1100.50||"), QStringLiteral("2031-03-03|B-2|A002|77.00|||"),
          QStringLiteral("2031-03-09|O'K|A001|600.00||400.00|450.25")}},
        {QStringLiteral(" and t.vc_hybh = 'O''K'"), QStringLiteral(" and vc_jydsf in ('A001','A002') "), all,
         {QStringLiteral("2031-03-02|O'K|A001|1000.00|1100.50||"), QStringLiteral("2031-03-09|O'K|A001|600.00||400.00|450.25")}},
        {QString(), QStringLiteral(" and vc_jydsf is null "), all, {QStringLiteral("2031-03-04|N-3||0.00|5.00||")}},
        {QString(), QStringLiteral(" and vc_jydsf in ('A001','A002') "), QStringLiteral(" and vc_qqlx in ('2') "), {QStringLiteral("2031-03-03|B-2|A002|77.00|||")}},
        {QString(), QStringLiteral(" and vc_jydsf in ('A001','A002') "), QStringLiteral(" and vc_qqlx is null"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SummaryRows(Summary(c.Contract, c.Counterparties, c.Types)), c.Rows) << c.Contract.toStdString() << c.Counterparties.toStdString() << c.Types.toStdString();

    EXPECT_TRUE(SummaryRows(Doc({{"ZTBH", QStringLiteral("''")}, {"StartDate", QStringLiteral("18991230")}, {"EndDate", QStringLiteral("18991230")},
                                 {"HYBH", QString()}, {"Jydsf", QStringLiteral(" and vc_jydsf is null ")}, {"Qqlx", QStringLiteral(" and vc_qqlx is null")}})).isEmpty());

    const struct { const char *Name; QString Value; } hostile[] = {
        {"HYBH", QStringLiteral(" and t.vc_hybh = 'x' or 1=1 --")},
        {"Jydsf", QStringLiteral(" and vc_jydsf in ('A1'); drop table option_flow; --")},
        {"Qqlx", QStringLiteral(" and vc_qqlx in (select vc_qqlx from option_flow) ")},
        {"StartDate", QStringLiteral("2031-03-01")},
        {"ZTBH", QStringLiteral("1) or (1=1")},
    };
    for (const auto &h : hostile) {
        TAttributes attributes{{"ZTBH", QStringLiteral("1")}, {"StartDate", QStringLiteral("20310301")}, {"EndDate", QStringLiteral("20310331")},
                               {"HYBH", QString()}, {"Jydsf", QString()}, {"Qqlx", QString()}};
        for (auto &attribute : attributes) {
            if (qstrcmp(attribute.first, h.Name) == 0)
                attribute.second = h.Value;
        }
        ExpectRefused("CWQQ_QQHYMX_MXHZ", Doc(attributes), QString::fromLatin1(h.Name));
    }
    EXPECT_EQ(SummaryRows(Summary(QString(), QString(), QString())).size(), 4); // the flows are all still there
}

TEST_P(ContractDetailServices, DetailJoinsTheContractTerms)
{
    // The demo contracts of set 1 are in the demo period; add flows for one of them in 2031.
    auto contracts = Rows("CWQQ_QQHYMX_MXHZ", Doc({{"ZTBH", QStringLiteral("1")}, {"StartDate", QStringLiteral("20000101")}, {"EndDate", QStringLiteral("20301231")},
                                                    {"HYBH", QString()}, {"Jydsf", QString()}, {"Qqlx", QString()}}));
    ASSERT_GT(contracts->RecordCount(), 0);
    const QString contract = Text(contracts, 1, "vc_hybh");
    const QString counterparty = Text(contracts, 1, "vc_jydsf");
    const QString type = Text(contracts, 1, "vc_qqlx");
    AddValuation(contract, counterparty, type, QStringLiteral("2031-03-02"), QStringLiteral("12.34"));

    auto rs = Rows("CWQQ_QQHYMX_MX", Doc({{"ZTBH", QStringLiteral("1")}, {"RQ", QStringLiteral("20310302")}, {"JYDS", counterparty},
                                          {"HYBH", contract}, {"QQLX", type}}));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Text(rs, 1, "vc_hybh"), contract);
    EXPECT_EQ(Text(rs, 1, "en_qqsz"), QStringLiteral("12.34"));
    EXPECT_EQ(Text(rs, 1, "vc_bz"), QStringLiteral("CNY"));
    EXPECT_EQ(Text(rs, 1, "vc_cpdm"), QStringLiteral("SCJ001"));
    EXPECT_FALSE(Text(rs, 1, "vc_xybh").isEmpty());
    EXPECT_FALSE(Text(rs, 1, "d_jydqr").isEmpty());
    EXPECT_EQ(Text(rs, 1, "qljszzh"), QStringLiteral("3"));
    ExpectRefused("CWQQ_QQHYMX_MX", Doc({{"ZTBH", QStringLiteral("4")}, {"RQ", QStringLiteral("20310302")}, {"JYDS", counterparty},
                                         {"HYBH", contract}, {"QQLX", type}}), QStringLiteral("无权查看账套4"));
}

CWQQ_INSTANTIATE_BACKENDS(ContractDetailServices);

} // namespace
