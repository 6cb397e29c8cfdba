/*
 * Sends the services awkward input: malformed documents, hidden characters, dates and texts beyond
 * their limits, sums too large to represent and very long lists. The refusal tests build a
 * document with a helper, expect a given message, and then list records to show that nothing was
 * stored. Values just inside a limit are sent as well and must be taken. ValuationText puts its
 * text into the XML unescaped, which lets a test break the document on purpose, while Doc builds
 * the other documents from attributes. The test of sums fills the tables directly, since it needs
 * thousands of records.
 */
#include "ServicesFixture.h"

#include <QStringList>

namespace {

// A valuation add as the plug-in writes it, with the contract number's text as it stands
// in the document (escapes included).
QString ValuationText(const QString &contractAsWritten)
{
    // Other tests rely on this exact text. They cut the closing "/>" off with chopped(2), and they
    // replace "2031-05-02" and "A001" to vary the date and the counterparty.
    return QStringLiteral("<Param ztbh=\"1\" rq=\"2031-05-02\" qqlx=\"1\" jyds=\"A001\" hybh=\"%1\" drgzbd=\"1\" ljgz=\"0\" qqcb=\"0\" qqsz=\"0\"/>")
        .arg(contractAsWritten);
}

// The range covers May 2031, where ValuationText puts its date. The kind is GZ for valuations and
// JS for settlements.
QString ListDoc(const QString &sets, const char *kind = "GZ")
{
    return Doc({{"ztbh", sets}, {"begindate", QStringLiteral("2031-05-01")}, {"enddate", QStringLiteral("2031-05-31")}, {"ywlx", QString::fromLatin1(kind)}});
}

// Numbers(3) gives "1,2,3", the form in which a document lists its sets.
QString Numbers(int count)
{
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers.append(QString::number(i));
    return numbers.join(QLatin1Char(','));
}

class Inputs : public ServicesTest
{
protected:
    // Counts the valuations of set 1 in May 2031 only; records of another kind, set or month do
    // not show here.
    int Stored() { return Rows("CWQQ_GZLS_List", ListDoc(QStringLiteral("1")))->RecordCount(); }
};

TEST_P(Inputs, DocumentsThatAreNotWellFormedAreRefusedAndWriteNothing)
{
    const QString good = ValuationText(QStringLiteral("H"));
    // The first cases put something after or inside the root element, or leave it unclosed. The
    // references name U+0000, a lone surrogate, the number just past the last code point U+10FFFF,
    // and digits with a stray letter. The last three cases carry forbidden characters raw instead
    // of as references, and so expect a different message.
    const struct { QString Document; const char *Error; } cases[] = {
        {good + QStringLiteral("<Param/>"), "只能有一个根元素"},
        {good + QStringLiteral("tail"), "根元素之外不能有文字"},
        {good + QStringLiteral("&amp;"), "根元素之外不能有文字"},
        {QStringLiteral("<?xml version=\"1.0\"?>") + good.chopped(2) + QStringLiteral(">x</Param>"), "根元素不能有内容"},
        {good.chopped(2), "参数文档格式错误"},
        {ValuationText(QStringLiteral("a&#0;b")), "字符引用"},
        {ValuationText(QStringLiteral("a&#xD800;b")), "字符引用"},
        {ValuationText(QStringLiteral("a&#x110000;")), "字符引用"},
        {ValuationText(QStringLiteral("a&#1x;")), "字符引用"},
        {ValuationText(QStringLiteral("a&nbsp;")), "未定义的实体“&nbsp;”"},
        {ValuationText(QStringLiteral("a&amp")), "未结束的“&”"},
        {ValuationText(QStringLiteral("a<b")), "未转义的“<”"},
        {QStringLiteral("<!DOCTYPE Param [<!ENTITY e \"x\">]>") + ValuationText(QStringLiteral("&e;")), "文档类型"},
        {ValuationText(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), "不是XML允许的字符"},
        {ValuationText(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")), "不是XML允许的字符"},
        {ValuationText(QStringLiteral("a\x01")), "不是XML允许的字符"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Document.toStdString());
        ExpectRefused("CWQQ_GZLS_Add", c.Document, QString::fromUtf8(c.Error));
        // Whatever the particular reason, the message opens with the same words, so a caller can
        // tell a malformed document from a refused value.
        EXPECT_TRUE(error_.startsWith(QStringLiteral("参数文档格式错误"))) << error_.toStdString();
    }
    // One count after the loop is enough: a single case that had stored its record would raise it.
    EXPECT_EQ(Stored(), 0);

    // References read exactly: the predefined entities, a character beyond the BMP.
    ASSERT_GT(Call("CWQQ_GZLS_Add", ValuationText(QStringLiteral("a&#x20;b&amp;&lt;&quot;&apos;&#x4E2D;&#128512;"))), 0) << error_.toStdString();
    // &#x20; becomes the blank and &#x4E2D; the Chinese character. The decimal 128512 is 1F600 in
    // hexadecimal, beyond the BMP, so it takes two QChars in the string and must come back as that
    // pair.
    EXPECT_EQ(Text(Rows("CWQQ_GZLS_List", ListDoc(QStringLiteral("1"))), 1, "vc_hybh"), QStringLiteral("a b&<\"'中\U0001F600"));

    // The text is read as UTF-8, which a declaration may say and nothing else.
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>");
    // The document itself is well formed here, so only the declared encoding can be the reason for
    // the refusal.
    ExpectRefused("CWQQ_GZLS_Add", declared.arg(QStringLiteral("UTF-16")) + good, QStringLiteral("声明的编码“UTF-16”不是UTF-8"));
    ExpectRefused("CWQQ_GZLS_Add", declared.arg(QStringLiteral("GBK")) + good, QStringLiteral("不是UTF-8"));
    // The name is matched without regard to case: "utf-8" is taken.
    EXPECT_GT(Call("CWQQ_GZLS_Add", declared.arg(QStringLiteral("utf-8")) + good), 0) << error_.toStdString();
}

// Codes hold what can be seen and typed: controls and invisible formatting characters are
// refused in every kind's codes, blanks around a contract number dropped as the opening flows do.
TEST_P(Inputs, CodesWithControlOrInvisibleCharactersAreRefusedAndContractNumbersTrimmed)
{
    // This service takes its texts as quoted literals and its date without dashes, hence Quote
    // around the contract number and the inner apostrophes of the fixed values.
    const auto opening = [](const QString &contract) {
        return Doc({{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310502")}, {"vc_jydsf", QStringLiteral("'A001'")},
                    {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", Quote(contract)}, {"en_bbqqcb", QStringLiteral("'1'")},
                    {"vc_qljszzh", QStringLiteral("'1'")}, {"vc_zjzh", QStringLiteral("''")}});
    };
    const auto settlement = [](const QString &contract) {
        return Doc({{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-02")}, {"qqlx", QStringLiteral("1")}, {"jyds", QStringLiteral("A001")},
                    {"hybh", contract}, {"jsje", QStringLiteral("1")}, {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("1")},
                    {"zjzh", QString()}, {"qljszzh", QStringLiteral("1")}, {"jscb", QStringLiteral("0")}});
    };
    // A fund change has no contract number among its attributes, so the counterparty carries the
    // text under test.
    const auto fund = [](const QString &counterparty) {
        return Doc({{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
                    {"jydsf", counterparty}, {"sDate", QStringLiteral("2031-05-02")}, {"zjzh", QStringLiteral("622201001")},
                    {"zjlxbd", QStringLiteral("0")}, {"bzjbd", QStringLiteral("0")}, {"bfjbd", QStringLiteral("0")}, {"tghbd", QStringLiteral("0")}});
    };
    // Code is the form in which the message must name the character. The characters stand at the
    // start, in the middle or at the end of the text, so that trimming the ends alone cannot stand
    // in for the check.
    const struct { const char *Name; QString Text; const char *Code; } hidden[] = {
        {"tab", QStringLiteral("H\t1"), "U+0009"},          {"carriage return", QStringLiteral("H\r"), "U+000D"},
        {"line feed", QStringLiteral("H\n1"), "U+000A"},    {"delete", QStringLiteral("H\x7F"), "U+007F"},
        {"next line", QStringLiteral("H\u0085"), "U+0085"}, {"right-to-left override", QStringLiteral("\u202EH1"), "U+202E"},
        {"zero width space", QStringLiteral("H\u200B1"), "U+200B"}, {"byte order mark", QStringLiteral("\uFEFFH1"), "U+FEFF"},
        {"line separator", QStringLiteral("H\u2028"), "U+2028"},
    };
    for (const auto &h : hidden) {
        SCOPED_TRACE(h.Name);
        // The message must name the offending code point. What comes before it, the field and its
        // parameter, differs by service and is added at each call.
        const QString says = QStringLiteral("含有控制字符或不可见的格式字符（%1）").arg(QString::fromLatin1(h.Code));
        ExpectRefused("CWQQ_GZLS_Add", Doc({{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-05-02")}, {"qqlx", QStringLiteral("1")},
                                             {"jyds", QStringLiteral("A001")}, {"hybh", h.Text}, {"drgzbd", QStringLiteral("1")},
                                             {"ljgz", QStringLiteral("0")}, {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}}),
                      QStringLiteral("合约编号（参数hybh）") + says);
        // A settlement must refuse the same text with the same words as a valuation, since both
        // call the parameter hybh.
        ExpectRefused("CWQQ_JSLS_Add", settlement(h.Text), QStringLiteral("合约编号（参数hybh）") + says);
        ExpectRefused("CWQQ_KCLS_Insert", opening(h.Text), QStringLiteral("合约编号（参数vc_hybh）") + says);
        ExpectRefused("VyZJBD_Add_CWQQ", fund(h.Text), QStringLiteral("交易对手方（参数jydsf）") + says);
    }
    // Covers the valuations alone; for the other three services the refusal is what is tested.
    EXPECT_EQ(Stored(), 0);

    // Only the blanks around the number go: "  V-1 " is stored as "V-1", and " S-1  " below as
    // "S-1".
    const int valuation = Call("CWQQ_GZLS_Add", ValuationText(QStringLiteral("  V-1 ")));
    const int settled = Call("CWQQ_JSLS_Add", settlement(QStringLiteral(" S-1  ")));
    ASSERT_GT(valuation, 0) << error_.toStdString();
    ASSERT_GT(settled, 0) << error_.toStdString();
    const auto rs = Rows("CWQQ_GZLS_List", ListDoc(QStringLiteral("1")));
    EXPECT_EQ(Text(rs, 1, "vc_hybh"), QStringLiteral("V-1"));
    // The settlement is listed under its own kind, JS, so the valuation stored just before cannot
    // be taken for it.
    EXPECT_EQ(Text(Rows("CWQQ_GZLS_List", ListDoc(QStringLiteral("1"), "JS")), 1, "vc_hybh"), QStringLiteral("S-1"));
}

// A record's date lies in the business range; a list may still ask for any range.
TEST_P(Inputs, RecordDatesOutsideTheBusinessRangeAreRefused)
{
    // 1990-01-01 and 2099-12-31 are the outermost dates taken, and the day before the one and the
    // day after the other are refused. Compact holds the same date for the service that reads it
    // without dashes.
    const struct { const char *Date; const char *Compact; bool Taken; } dates[] = {
        {"0001-01-01", "00010101", false}, {"1989-12-31", "19891231", false}, {"1990-01-01", "19900101", true},
        {"2099-12-31", "20991231", true},  {"2100-01-01", "21000101", false}, {"9999-12-31", "99991231", false},
    };
    for (const auto &d : dates) {
        SCOPED_TRACE(d.Date);
        const QString iso = QString::fromLatin1(d.Date);
        // The same date goes through three kinds of record, so that a service with a range check
        // of its own would show. ValuationText returns a fixed date, which is replaced by the one
        // under test.
        const std::pair<const char *, QString> calls[] = {
            {"CWQQ_GZLS_Add", QString(ValuationText(QStringLiteral("H"))).replace(QStringLiteral("2031-05-02"), iso)},
            {"CWQQ_KCLS_Insert", Doc({{"l_ztbh", QStringLiteral("1")}, {"d_rq", QString::fromLatin1(d.Compact)}, {"vc_jydsf", QStringLiteral("'A001'")},
                                      {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", QStringLiteral("'H'")}, {"en_bbqqcb", QStringLiteral("'1'")},
                                      {"vc_qljszzh", QStringLiteral("'1'")}, {"vc_zjzh", QStringLiteral("''")}})},
            {"VyZJBD_Add_CWQQ", Doc({{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")},
                                     {"ztbh", QStringLiteral("1")}, {"jydsf", QStringLiteral("A001")}, {"sDate", iso},
                                     {"zjzh", QStringLiteral("622201001")}, {"zjlxbd", QStringLiteral("0")}, {"bzjbd", QStringLiteral("0")},
                                     {"bfjbd", QStringLiteral("0")}, {"tghbd", QStringLiteral("0")}})},
        };
        for (const auto &[service, params] : calls) {
            if (d.Taken)
                EXPECT_GT(Call(service, params), 0) << service << ": " << error_.toStdString();
            else
                ExpectRefused(service, params, QStringLiteral("超出业务日期范围（1990-01-01至2099-12-31）"));
        }
    }
    // The range of a list is not held to the business range: even the years 1 and 9999 are
    // answered with 0 instead of a refusal.
    EXPECT_EQ(Call("CWQQ_GZLS_List", Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("0001-01-01")},
                                          {"enddate", QStringLiteral("9999-12-31")}, {"ywlx", QStringLiteral("GZ")}})), 0)
        << error_.toStdString();
}

TEST_P(Inputs, TextLongerThanItsFieldIsRefusedNeverCut)
{
    // Each of these characters takes three bytes in UTF-8, 150 in total. Taking the text whole
    // further down shows that the limit counts characters and not bytes.
    const QString contract50 = QString(50, QChar(0x5408)); // 合
    // The account has 31 digits, one more than its field holds; the other attributes are valid, so
    // that the length is the one reason to refuse.
    const TAttributes fund{{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
                           {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-05-02")}, {"zjzh", QString(31, QLatin1Char('6'))},
                           {"zjlxbd", QStringLiteral("0")}, {"bzjbd", QStringLiteral("0")}, {"bfjbd", QStringLiteral("0")}, {"tghbd", QStringLiteral("0")}};
    // Each text is one character over its limit: 51 for a contract number, 21 for a counterparty,
    // 31 for an account. In the opening flow the extra character is an apostrophe inside a quoted
    // literal.
    const struct { const char *Service; QString Params; const char *Error; } cases[] = {
        {"CWQQ_GZLS_Add", ValuationText(contract50 + QStringLiteral("x")), "合约编号（参数hybh）过长：最多50个字符，收到51个"},
        {"CWQQ_GZLS_Add", QString(ValuationText(QStringLiteral("H"))).replace(QStringLiteral("A001"), QString(21, QLatin1Char('A'))), "交易对手方（参数jyds）过长：最多20个字符"},
        {"CWQQ_KCLS_Insert", Doc({{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310502")}, {"vc_jydsf", QStringLiteral("'A001'")},
                                  {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", Quote(contract50 + QStringLiteral("'"))}, {"en_bbqqcb", QStringLiteral("'1'")},
                                  {"vc_qljszzh", QStringLiteral("'1'")}, {"vc_zjzh", QStringLiteral("''")}}),
         "合约编号（参数vc_hybh）过长：最多50个字符"},
        {"VyZJBD_Add_CWQQ", Doc(fund), "资金账户（参数zjzh）过长：最多30个字符，收到31个"},
    };
    for (const auto &c : cases)
        ExpectRefused(c.Service, c.Params, QString::fromUtf8(c.Error));
    // A cut text would have been stored as a record, so the empty lists of valuations and opening
    // flows rule that out.
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(Rows("CWQQ_KCLS_List", Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-05-01")}, {"enddate", QStringLiteral("2031-05-31")}}))
                  ->RecordCount(), 0);

    // Exactly 50 characters fit, and the record must come back with its full text.
    ASSERT_GT(Call("CWQQ_GZLS_Add", ValuationText(contract50)), 0) << error_.toStdString();
    EXPECT_EQ(Text(Rows("CWQQ_GZLS_List", ListDoc(QStringLiteral("1"))), 1, "vc_hybh"), contract50) << "stored whole";

    LoginAs("admin");
    // SetSysParam is called directly and reports through its own error argument, so ExpectRefused
    // does not apply. The value has 256 characters, one more than allowed.
    QString error;
    EXPECT_FALSE(services_->SetSysParam(QStringLiteral("X"), QString(256, QLatin1Char('v')), error));
    EXPECT_TRUE(error.contains(QStringLiteral("最多255个字符"))) << error.toStdString();
}

TEST_P(Inputs, SumsOfManyLargestAmountsAreExactOrRefusedNeverWrapped)
{
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    // The largest amount a service takes, 9,999,999,999,999.99, in many records.
    const auto insert = [&](const char *table, const QString &columns, const QString &values, const char *date, int count) {
        // The recursive query counts from 1 to count and yields one identical record per number,
        // so thousands of rows take a single statement. The last two columns, the operator and the
        // time of change, are added here for the tables alike.
        direct->Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                    " INSERT INTO %2 (%3, vc_llr, d_xgsj) SELECT %4, 'zhangsan', '%5' FROM n")
                         .arg(count).arg(QLatin1String(table), columns, values, QLatin1String(date)));
    };
    // The counterparty needs a name of its own, because the message checked below quotes it beside
    // the code.
    direct->Exec(QStringLiteral("INSERT INTO counterparty (vc_bh, vc_mc) VALUES ('BIG', 'big')"));
    const QString changeColumns = QStringLiteral("l_ztbh, d_rq, vc_jydsf, vc_zjzh, en_zjlx, en_bzj, en_bfj, en_tgh");
    // Amounts are stored in cents: 999999999999999 is 9,999,999,999,999.99. A thousand of them
    // make 999,999,999,999,999,000 cents, which is the 9999999999999990.00 expected below.
    insert("fund_change", changeColumns, QStringLiteral("1, '2031-06-01', 'BIG', '622201001', 0, 999999999999999, 0, 0"), "2031-06-01", 1000);
    const auto balance = [this](const char *end) {
        return Doc({{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-06-01")}, {"enddate", QString::fromLatin1(end)}, {"ywlx", QStringLiteral("ZJYE")}});
    };
    auto rs = Rows("ZJYE_query", balance("2031-06-01"));
    int row = 1;
    // Rows count from 1. Without a row for BIG the loop ends one past the last, and the assertion
    // after it stops the test.
    while (row <= rs->RecordCount() && Text(rs, row, "VC_JYDSF") != QLatin1String("BIG"))
        ++row;
    ASSERT_LE(row, rs->RecordCount());
    EXPECT_EQ(Text(rs, row, "EN_BZJ"), QStringLiteral("9999999999999990.00"));

    // 10,000 of them pass what an amount carries: set 1 is left out whole and named with the
    // counterparty, set 2 is still answered.
    insert("fund_change", changeColumns, QStringLiteral("1, '2031-06-02', 'BIG', '622201001', 0, 999999999999999, 0, 0"), "2031-06-02", 9000);
    // Set 2 gets 12345 cents, the 123.45 expected below. With the 9,000 records just added, set 1
    // reaches 9,999,999,999,999,990,000 cents, more than the 9,223,372,036,854,775,807 that a
    // signed 64-bit integer holds.
    insert("fund_change", changeColumns, QStringLiteral("2, '2031-06-02', 'BIG', '622202001', 0, 12345, 0, 0"), "2031-06-02", 1);
    const QString bothSets = Doc({{"ztbh", QStringLiteral("1,2")}, {"begindate", QStringLiteral("2031-06-01")},
                                  {"enddate", QStringLiteral("2031-06-02")}, {"ywlx", QStringLiteral("ZJYE")}});
    rs = Rows("ZJYE_query", bothSets);
    QStringList answered;
    for (int i = 1; i <= rs->RecordCount(); ++i) {
        // Rows of set 1 are collected whatever their counterparty, so the single expected entry
        // also proves that none of that set's other balances was answered.
        if (Text(rs, i, "VC_JYDSF") == QLatin1String("BIG") || Text(rs, i, "L_ZTBH") == QLatin1String("1"))
            answered << Text(rs, i, "L_ZTBH") + u' ' + Text(rs, i, "D_RQ") + u' ' + Text(rs, i, "EN_BZJ");
    }
    EXPECT_EQ(answered, QStringList{QStringLiteral("2 2031-06-02 123.45")});
    // The call succeeds and still leaves a message: it must name the set, the counterparty by name
    // and code, and the reason.
    for (const QString &part : {QStringLiteral("账套“"), QStringLiteral("（1）"), QStringLiteral("“big”（BIG）"), QStringLiteral("超出可表示的范围")})
        EXPECT_TRUE(error_.contains(part)) << error_.toStdString();
    EXPECT_EQ(error_.count(QStringLiteral("账套“")), 1) << "one line per set and counterparty";
    // The first day alone holds 1,000 records and can be summed, so the same query now has nothing
    // to report.
    EXPECT_TRUE(Rows("ZJYE_query", balance("2031-06-01")) && error_.isEmpty()) << "the next call starts without it";
    insert("opening_flow", QStringLiteral("l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_bbqqcb, vc_qljszzh"),
           QStringLiteral("1, '2031-06-02', 'BIG', '1', 'BIG', 999999999999999, '1'"), "2031-06-02", 10000);
    // This summary has one total to give, and with 10,000 largest premiums it is refused as a
    // whole instead of leaving a part out.
    ExpectRefused("CWQQ_QQHYMX_MXHZ",
                  Doc({{"ZTBH", QStringLiteral("1")}, {"StartDate", QStringLiteral("20310601")}, {"EndDate", QStringLiteral("20310602")},
                       {"HYBH", QString()}, {"Jydsf", QString()}, {"Qqlx", QString()}}),
                  QStringLiteral("合计金额超出可表示的范围"));
}

TEST_P(Inputs, OversizedListsAreAnsweredAsTheirVisiblePart)
{
    for (const char *contract : {"O1", "O2"}) {
        const QString doc = ValuationText(QString::fromLatin1(contract));
        // O1 stays with A001 and O2 goes to A002, so that the filter by counterparty further down
        // has something to leave out.
        ASSERT_GT(Call("CWQQ_GZLS_Add", contract[1] == '1' ? doc : QString(doc).replace(QStringLiteral("A001"), QStringLiteral("A002"))), 0)
            << error_.toStdString();
    }
    const QString many = Numbers(100000);
    // Of the 100,000 sets asked for, only 1 to 3 are visible to this user. The long list must
    // therefore give as many rows as the short one.
    EXPECT_EQ(Rows("CWQQ_GZLS_List", ListDoc(many))->RecordCount(), Rows("CWQQ_GZLS_List", ListDoc(QStringLiteral("1,2,3")))->RecordCount());
    EXPECT_EQ(Rows("GetZtmc", Doc({{"ztbh", many}}, "param"))->RecordCount(), 3) << "sets 1 to 3 of zhangsan";
    const auto balances = [this](const QString &sets) {
        return Rows("ZJYE_query", Doc({{"ztbh", sets}, {"begindate", QStringLiteral("2031-05-01")}, {"enddate", QStringLiteral("2031-05-31")},
                                       {"ywlx", QStringLiteral("ZJYE")}}))->RecordCount();
    };
    EXPECT_EQ(balances(many), balances(QStringLiteral("1,2,3")));

    // One code that exists, followed by 40,000 from 'C00000' to 'C39999', padded to five digits.
    QStringList codes{QStringLiteral("'A001'")};
    for (int i = 0; i < 40000; ++i)
        codes.append(QStringLiteral("'C%1'").arg(i, 5, 10, QLatin1Char('0')));
    // This service takes the counterparties as a piece of a condition, with the codes quoted
    // inside it, and not as a plain list.
    const auto summary = [&](const QString &sets, const QString &counterparties) {
        return Rows("CWQQ_QQHYMX_MXHZ", Doc({{"ZTBH", sets}, {"StartDate", QStringLiteral("20310501")}, {"EndDate", QStringLiteral("20310531")},
                                              {"HYBH", QString()}, {"Jydsf", QStringLiteral(" and vc_jydsf in (%1) ").arg(counterparties)},
                                              {"Qqlx", QString()}}));
    };
    auto rs = summary(many, codes.join(QLatin1Char(',')));
    // Only A001 of the long list has a record, so O1 is the one row and the O2 of A002 must not
    // appear.
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(Text(rs, 1, "vc_hybh"), QStringLiteral("O1"));
    EXPECT_EQ(summary(QStringLiteral("1"), QStringLiteral("'A001'"))->RecordCount(), 1);
}

CWQQ_INSTANTIATE_BACKENDS(Inputs);

} // namespace
