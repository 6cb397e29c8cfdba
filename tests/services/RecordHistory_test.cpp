/*
 * Checks that the books keep a lasting trail of who entered, changed, verified, unverified and
 * deleted a record. A table of cases gives five record kinds by their service names and by
 * functions that build the request documents, so one test body can take them all through the same
 * life cycle. Requests go through the sessions of two operators, and answers land in the fixture's
 * data_ and error_, so an answer has to be read before the next call. The remaining tests use the
 * first case, GZ, to check who may read a history, what a failed write leaves behind and that
 * reading adds nothing.
 */
#include "ServicesFixture.h"
#include "TServiceRegistry.h"

#include <QDateTime>
#include <QTimeZone>

#include <functional>

namespace {

// One record kind with a history, and the documents its dialogs and list send.
struct THistoryCase
{
    const char *Ywlx;
    const char *Add;
    const char *Edit;
    // Not unique to a kind: JS is read and deleted through the services of GZ, while its add, edit
    // and verification have their own.
    const char *Item;
    const char *Verify;
    const char *UnVerify;
    const char *Del;
    // The column the edit changes, spelled as the history reports it; the item rowset is read by
    // this name too.
    const char *AmountColumn;
    const char *AmountCaption;
    // Builds both the add and the edit document. An id of 0 stands for a new record; the other
    // values stay the same, so an edit differs from the add in its amount alone.
    std::function<QString(int id, const QString &amount)> Save;
    std::function<QString(int id)> ItemDoc;
    std::function<QString(int id)> IdDoc;
    std::function<QString(int id)> DelDoc;
};

// Puts the number in front only when there is one: id 0 gives an add document with no number at
// all, id 7 one that starts with it.
TAttributes WithId(const char *name, int id, TAttributes attributes)
{
    if (id > 0)
        attributes.insert(attributes.begin(), {name, QString::number(id)});
    return attributes;
}

// Unlike WithId, writes the number even when it is 0, so a fund kind's add document carries
// ItemID="0".
QString FundDoc(int id, TAttributes attributes)
{
    attributes.insert(attributes.begin(), {"ItemID", QString::number(id)});
    return Doc(attributes);
}

// The last three functions of an entry fill ItemDoc, IdDoc and DelDoc in that order. GZ must stay
// first, because tests that take front() spell out its code and its messages.
std::vector<THistoryCase> Cases()
{
    // The returned function keeps the two pointers, not the text, so both arguments must outlive
    // the case, as string literals do. KCLS shows why both vary: its item is asked for with ID in
    // Param, its verification with id in param and its deletion with l_bh in Param.
    const auto byId = [](const char *name, const char *element) {
        return [name, element](int id) { return Doc({{name, QString::number(id)}}, element); };
    };
    const auto fundItem = [](int id) { return Doc({{"ItemID", QString::number(id)}, {"Date", QString()}, {"Verify", QStringLiteral("1")}}, "Params"); };
    const auto fundId = [](int id) { return Doc({{"ItemID", QString::number(id)}, {"Date", QString()}}, "Params"); };
    const auto fundDel = [](int id) { return Doc({{"ItemID", QString::number(id)}, {"Verify", QStringLiteral("1")}}, "Params"); };
    return {
        {"GZ", "CWQQ_GZLS_Add", "CWQQ_GZLS_Edit", "CWQQ_GZLS_ITEM", "CWQQ_GZLS_Verify", "CWQQ_GZLS_UnVerify", "CWQQ_GZLS_Del", "en_gzzz", "当日估值变动",
         [](int id, const QString &amount) {
             return Doc(WithId("id", id, {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")},
                                          {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("H-1")}, {"drgzbd", amount},
                                          {"ljgz", QStringLiteral("0")}, {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}}));
         },
         byId("id", "Param"), byId("id", "Param"), byId("id", "Param")},
        {"JS", "CWQQ_JSLS_Add", "CWQQ_JSLS_Edit", "CWQQ_GZLS_ITEM", "CWQQ_JSLS_Verify", "CWQQ_JSLS_UnVerify", "CWQQ_GZLS_Del", "en_jsje", "结算金额",
         [](int id, const QString &amount) {
             return Doc(WithId("id", id, {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")},
                                          {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("H-2")}, {"jsje", amount},
                                          {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("1")}, {"zjzh", QString()},
                                          {"qljszzh", QStringLiteral("1")}, {"jscb", QStringLiteral("0")}}));
         },
         byId("id", "Param"), byId("id", "Param"), byId("id", "Param")},
        {"KCLS", "CWQQ_KCLS_Insert", "CWQQ_KCLS_ItemUpdate", "CWQQ_KCLS_Item", "CWQQ_KCLS_Verify", "CWQQ_KCLS_UnVerify", "CWQQ_KCLS_Del", "en_bbqqcb", "期权成本",
         [](int id, const QString &amount) {
             // Text values such as 'A001' carry their own single quotes inside the attribute in
             // this kind, and the date has no dashes.
             return Doc(WithId("l_bh", id, {{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310401")}, {"vc_jydsf", QStringLiteral("'A001'")},
                                            {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", QStringLiteral("'H-3'")}, {"en_bbqqcb", Quote(amount)},
                                            {"vc_qljszzh", QStringLiteral("'1'")}, {"vc_zjzh", QStringLiteral("''")}}));
         },
         byId("ID", "Param"), byId("id", "param"), byId("l_bh", "Param")},
        {"ZJBD", "VyZJBD_Add_CWQQ", "VyZJBD_Edit_CWQQ", "VyZJBD_Item", "VyZJBD_Verify_CWQQ", "VyZJBD_UnVerify_CWQQ", "VyZJBD_Del_CWQQ", "en_bzj", "保证金变动金额",
         [](int id, const QString &amount) {
             return FundDoc(id, {{"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
                                 {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-04-01")}, {"zjzh", QStringLiteral("622201001")},
                                 {"zjlxbd", QStringLiteral("0")}, {"bzjbd", amount}, {"bfjbd", QStringLiteral("0")}, {"tghbd", QStringLiteral("0")}});
         },
         fundItem, fundId, fundDel},
        {"ZJJX", "VyZJJX_Add_CWQQ", "VyZJJX_Edit_CWQQ", "VyZJJX_Item", "VyZJJX_Verify_CWQQ", "VyZJJX_UnVerify_CWQQ", "VyZJJX_Del_CWQQ", "en_jxje", "结息金额",
         [](int id, const QString &amount) {
             return FundDoc(id, {{"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJJX")}, {"ztbh", QStringLiteral("1")},
                                 {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-04-01")}, {"zjzh", QString()},
                                 {"jskjszh", QStringLiteral("1")}, {"jxje", amount}});
         },
         fundItem, fundId, fundDel},
    };
}

QString HistoryDoc(const char *ywlx, int id)
{
    return Doc({{"ywlx", QString::fromLatin1(ywlx)}, {"id", QString::number(id)}});
}

class RecordHistory : public ServicesTest
{
protected:
    // Takes the session as an argument so that one test can act as two operators.
    int On(TBusinessServices &books, const char *service, const QString &params)
    {
        return books.Call(QString::fromLatin1(service), params, data_, error_);
    }

    // The history as "operation operator [field caption: old -> new]" lines, one per row.
    QStringList History(TBusinessServices &books, const char *ywlx, int id)
    {
        // A non-fatal check, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value. An answer that does not parse gives an empty list.
        EXPECT_EQ(On(books, "CWQQ_LSJL_List", HistoryDoc(ywlx, id)), 0) << error_.toStdString();
        const auto rs = ReadRowsetXml(data_);
        QStringList lines;
        if (!rs)
            return lines;
        for (int row = 1; row <= rs->RecordCount(); ++row) {
            QString line = Text(rs, row, "vc_czlx") + QLatin1Char(' ') + Text(rs, row, "vc_czy");
            // Only a changed field adds the second half of the line. All four texts go into one
            // arg call, which fills them in a single pass, so a % inside a value is not taken for
            // a marker.
            if (!Text(rs, row, "vc_zd").isEmpty())
                line += QStringLiteral(" %1 %2: %3 -> %4").arg(Text(rs, row, "vc_zd"), Text(rs, row, "vc_zdmc"), Text(rs, row, "vc_jz"), Text(rs, row, "vc_xz"));
            lines.append(line);
        }
        return lines;
    }

    QVariant Count(const char *table)
    {
        return Direct()->Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
};

// zhangsan (this fixture's session) enters and changes, lisi on another workstation verifies.
TEST_P(RecordHistory, EveryKindKeepsWhoEnteredChangedVerifiedAndDeletedIt)
{
    const auto lisi = OpenAs("lisi");
    ASSERT_TRUE(lisi);
    // The second of slack keeps the lower bound valid if a stored time has lost its fraction: a
    // start at 10:00:00.7 becomes 09:59:59.7, and a stamp of 10:00:00 still passes.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (const THistoryCase &c : Cases()) {
        SCOPED_TRACE(c.Ywlx);
        const int id = On(*services_, c.Add, c.Save(0, QStringLiteral("100")));
        ASSERT_GT(id, 0) << error_.toStdString();
        ASSERT_EQ(On(*services_, c.Item, c.ItemDoc(id)), 0) << error_.toStdString();
        ASSERT_EQ(On(*services_, c.Edit, c.Save(id, QStringLiteral("-1234567.5"))), 0) << error_.toStdString();
        // The second operator reads after the edit, so it is the changed record that gets
        // verified.
        ASSERT_EQ(On(*lisi, c.Item, c.ItemDoc(id)), 0) << error_.toStdString();
        ASSERT_EQ(On(*lisi, c.Verify, c.IdDoc(id)), 0) << error_.toStdString();
        const QString edit = QStringLiteral("修改 zhangsan %1 %2: 100.00 -> -1234567.50").arg(QLatin1String(c.AmountColumn), QString::fromUtf8(c.AmountCaption));
        EXPECT_EQ(History(*services_, c.Ywlx, id), QStringList({QStringLiteral("新增 zhangsan"), edit, QStringLiteral("复核 lisi")}));

        ASSERT_EQ(On(*lisi, c.UnVerify, c.IdDoc(id)), 0) << error_.toStdString();
        ASSERT_EQ(On(*services_, c.Item, c.ItemDoc(id)), 0) << error_.toStdString(); // a delete acts on what was seen
        ASSERT_EQ(On(*services_, c.Del, c.DelDoc(id)), 0) << error_.toStdString();
        EXPECT_EQ(History(*lisi, c.Ywlx, id), QStringList({QStringLiteral("新增 zhangsan"), edit, QStringLiteral("复核 lisi"),
                                                          QStringLiteral("取消复核 lisi"), QStringLiteral("删除 zhangsan")}))
            << "a deleted record's history stays readable";
        // Parses the answer that the History call just above left in data_, so no other call may
        // come between. Row 1 is the add, the oldest entry.
        const auto rs = ReadRowsetXml(data_);
        ASSERT_TRUE(rs);
        const QVariant stamp = rs->ValueAt(1, rs->FieldIndex(u"d_czsj"));
        // The stored parts are read as UTC whatever the machine's zone, so a stamp in a local time
        // away from UTC would fall outside the bounds.
        const QDateTime utc(stamp.toDate(), stamp.toTime(), QTimeZone::utc());
        EXPECT_GE(utc, start);
        EXPECT_LE(utc, QDateTime::currentDateTimeUtc());
    }
}

TEST_P(RecordHistory, OnlyThoseWhoSeeTheRecordsSetReadItsHistory)
{
    const THistoryCase c = Cases().front();
    const auto lisi = OpenAs("lisi");
    ASSERT_TRUE(lisi);
    // zhangsan does not see set 4.
    const int hidden = On(*lisi, c.Add, QString(c.Save(0, QStringLiteral("5"))).replace(QStringLiteral("ztbh=\"1\""), QStringLiteral("ztbh=\"4\"")));
    // The set was swapped in the finished document text; matching the attribute name along with
    // its value leaves qqlx="1" alone.
    ASSERT_GT(hidden, 0) << error_.toStdString();
    // The same wording is expected for the number 999999 below, so the answer does not tell a
    // hidden record from one that does not exist.
    const QString missing = QStringLiteral("估增流水不存在：编号%1").arg(hidden);
    ExpectRefused("CWQQ_LSJL_List", HistoryDoc("GZ", hidden), missing);
    ASSERT_EQ(On(*lisi, c.Del, c.DelDoc(hidden)), 0) << error_.toStdString();
    ExpectRefused("CWQQ_LSJL_List", HistoryDoc("GZ", hidden), missing);
    EXPECT_EQ(History(*lisi, "GZ", hidden), QStringList({QStringLiteral("新增 lisi"), QStringLiteral("删除 lisi")}));

    const int mine = Call(c.Add, c.Save(0, QStringLiteral("5")));
    ASSERT_GT(mine, 0) << error_.toStdString();
    // The number belongs to a GZ record, so asking for it as JS must fail: a number counts only
    // together with its kind.
    ExpectRefused("CWQQ_LSJL_List", HistoryDoc("JS", mine), QStringLiteral("结算流水不存在"));
    ExpectRefused("CWQQ_LSJL_List", HistoryDoc("XX", mine), QStringLiteral("未知的业务类型：XX"));
    ExpectRefused("CWQQ_LSJL_List", HistoryDoc("GZ", 999999), QStringLiteral("估增流水不存在：编号999999"));
}

TEST_P(RecordHistory, ARefusedOrFailedWriteLeavesTheHistoryAsItWas)
{
    const THistoryCase c = Cases().front();
    const int id = Call(c.Add, c.Save(0, QStringLiteral("100")));
    ASSERT_GT(id, 0) << error_.toStdString();
    Rows(c.Item, c.ItemDoc(id));
    // Counted before the refused verification, so the comparison below covers both failures.
    const QVariant entries = Count("record_history");
    ExpectRefused(c.Verify, c.IdDoc(id), QStringLiteral("当前操作员修改的部分不能复核"));

    // The books refuse the changed field's line, after the record and the entry went in.
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    // Both traps fail the insert of the field line only. NOT VALID makes PostgreSQL skip the rows
    // already there and check new ones. SQLite's RAISE(ABORT) undoes just the failing statement,
    // so the earlier writes vanish only if the service rolls its transaction back.
    if (GetParam() == TBackend::PostgreSQL)
        direct->Exec(QStringLiteral("ALTER TABLE record_history_field ADD CONSTRAINT refuse_field CHECK (l_order < 0) NOT VALID"));
    else
        direct->Exec(QStringLiteral("CREATE TRIGGER refuse_field BEFORE INSERT ON record_history_field BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ExpectRefused(c.Edit, c.Save(id, QStringLiteral("7")), QStringLiteral("数据库错误"));
    EXPECT_EQ(Count("record_history"), entries);
    EXPECT_EQ(Count("record_history_field"), QVariant(0));
    EXPECT_EQ(Text(Rows(c.Item, c.ItemDoc(id)), 1, c.AmountColumn), QStringLiteral("100.00")) << "the edit was undone with its history";
    EXPECT_EQ(History(*services_, c.Ywlx, id), QStringList({QStringLiteral("新增 zhangsan")}));
}

TEST_P(RecordHistory, NoServiceChangesTheHistory)
{
    QStringList historyServices;
    for (const QString &name : TServiceRegistry().Names()) {
        if (name.contains(QStringLiteral("LSJL")))
            historyServices.append(name);
    }
    EXPECT_EQ(historyServices, QStringList({QStringLiteral("CWQQ_LSJL_List")}));

    const THistoryCase c = Cases().front();
    const int id = Call(c.Add, c.Save(0, QStringLiteral("100")));
    ASSERT_GT(id, 0) << error_.toStdString();
    const QVariant entries = Count("record_history");
    // Only the call matters: the count below must show that reading adds no entry.
    History(*services_, c.Ywlx, id);
    ExpectRefused("CWQQ_LSJL_List", Doc({{"ywlx", QStringLiteral("GZ")}, {"id", QString::number(id)}, {"vc_czlx", QStringLiteral("删除")}}),
                  QStringLiteral("未知参数：vc_czlx"));
    EXPECT_EQ(Count("record_history"), entries);
}

} // namespace

// TEST_P bodies run only through an instantiation; the backend given here is what GetParam
// returns.
CWQQ_INSTANTIATE_BACKENDS(RecordHistory);
