/*
 * Runs two or more operators' sessions against one book and checks that a change is accepted only
 * for the version of a record its operator loaded or saw in a list. Kinds() gives the documents of
 * five record kinds, and most tests walk through them with On, Load and ExpectStale. On leaves the
 * answer of whichever session was called in the fixture's data_ and error_, so a message has to be
 * checked or copied before the next call. Later tests cover what refusals give away, calls before
 * a login, failed writes, held locks and backups. The tests are parameterized by backend, and some
 * branch where PostgreSQL and SQLite differ.
 */
#include "ServicesFixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace {

// One record kind with the documents its dialog sends: save (id 0 adds), item, verify.
struct TKind
{
    // Besides labelling failures, the name selects the branch in ListCall and DeleteCall. A name
    // neither of them knows falls through to the ZJJX list and to CWQQ_GZLS_Del, so a new or
    // renamed kind must be added there too.
    const char *Name;
    const char *Add;
    const char *Edit;
    // Two kinds may share a service: a settlement is loaded through the valuation's
    // CWQQ_GZLS_ITEM.
    const char *Item;
    const char *Verify;
    const char *UnVerify;
    // This is the column of the answer, not the attribute Save sends: a valuation sends drgzbd and
    // reads en_gzzz back.
    const char *AmountField; // of the item, the amount a save sets
    std::function<QString(int id, const QString &amount)> Save;
    // Kept apart from IdDoc because the two can differ: an opening is loaded by "ID" but verified
    // by "id", and the fund kinds add a Verify attribute to the load only.
    std::function<QString(int id)> ItemDoc;
    std::function<QString(int id)> IdDoc;
};

// Puts the key in front of the attributes for an edit. With id 0 the key is left out altogether,
// which is how these kinds tell an add from an edit.
TAttributes WithId(const char *name, int id, TAttributes attributes)
{
    if (id > 0)
        attributes.insert(attributes.begin(), {name, QString::number(id)});
    return attributes;
}

// Unlike WithId, this writes the key even for an add: the fund services get ItemID "0" for a new
// record.
QString FundDoc(int id, TAttributes attributes)
{
    attributes.insert(attributes.begin(), {"ItemID", QString::number(id)});
    return Doc(attributes);
}

// The order matters: several tests take front() as their one sample kind and rely on its being the
// valuation.
std::vector<TKind> Kinds()
{
    // The returned function keeps the bare pointers, not copies of the text, so name and element
    // must be string literals or otherwise outlive the TKind.
    const auto byId = [](const char *name, const char *element) {
        return [name, element](int id) { return Doc({{name, QString::number(id)}}, element); };
    };
    const auto fundItem = [](int id) { return Doc({{"ItemID", QString::number(id)}, {"Date", QString()}, {"Verify", QStringLiteral("1")}}, "Params"); };
    const auto fundId = [](int id) { return Doc({{"ItemID", QString::number(id)}, {"Date", QString()}}, "Params"); };
    return {
        {"valuation", "CWQQ_GZLS_Add", "CWQQ_GZLS_Edit", "CWQQ_GZLS_ITEM", "CWQQ_GZLS_Verify", "CWQQ_GZLS_UnVerify", "en_gzzz",
         [](int id, const QString &amount) {
             // Set 1 and the day 2031-04-01 must agree with the range in ListCall, here and in the
             // other Save functions. Otherwise the tests that read a version from the list would
             // not find the record.
             return Doc(WithId("id", id, {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")},
                                          {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("S-1")}, {"drgzbd", amount},
                                          {"ljgz", QStringLiteral("0")}, {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}}));
         },
         byId("id", "Param"), byId("id", "Param")},
        {"settlement", "CWQQ_JSLS_Add", "CWQQ_JSLS_Edit", "CWQQ_GZLS_ITEM", "CWQQ_JSLS_Verify", "CWQQ_JSLS_UnVerify", "en_jsje",
         [](int id, const QString &amount) {
             return Doc(WithId("id", id, {{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")},
                                          {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("S-2")}, {"jsje", amount},
                                          {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("1")}, {"zjzh", QString()},
                                          {"qljszzh", QStringLiteral("1")}, {"jscb", QStringLiteral("0")}}));
         },
         byId("id", "Param"), byId("id", "Param")},
        {"opening", "CWQQ_KCLS_Insert", "CWQQ_KCLS_ItemUpdate", "CWQQ_KCLS_Item", "CWQQ_KCLS_Verify", "CWQQ_KCLS_UnVerify", "en_bbqqcb",
         [](int id, const QString &amount) {
             // An opening's document has its own format: the date has no dashes, and several text
             // values carry single quotes inside the attribute.
             return Doc(WithId("l_bh", id, {{"l_ztbh", QStringLiteral("1")}, {"d_rq", QStringLiteral("20310401")}, {"vc_jydsf", QStringLiteral("'A001'")},
                                            {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", QStringLiteral("'S-3'")}, {"en_bbqqcb", Quote(amount)},
                                            {"vc_qljszzh", QStringLiteral("'1'")}, {"vc_zjzh", QStringLiteral("''")}}));
         },
         byId("ID", "Param"), byId("id", "param")},
        {"fund change", "VyZJBD_Add_CWQQ", "VyZJBD_Edit_CWQQ", "VyZJBD_Item", "VyZJBD_Verify_CWQQ", "VyZJBD_UnVerify_CWQQ", "EN_BZJ",
         [](int id, const QString &amount) {
             return FundDoc(id, {{"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("1")},
                                 {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-04-01")}, {"zjzh", QStringLiteral("622201001")},
                                 {"zjlxbd", QStringLiteral("0")}, {"bzjbd", amount}, {"bfjbd", QStringLiteral("0")}, {"tghbd", QStringLiteral("0")}});
         },
         fundItem, fundId},
        {"fund interest", "VyZJJX_Add_CWQQ", "VyZJJX_Edit_CWQQ", "VyZJJX_Item", "VyZJJX_Verify_CWQQ", "VyZJJX_UnVerify_CWQQ", "EN_JXJE",
         [](int id, const QString &amount) {
             return FundDoc(id, {{"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJJX")}, {"ztbh", QStringLiteral("1")},
                                 {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-04-01")}, {"zjzh", QString()},
                                 {"jskjszh", QStringLiteral("1")}, {"jxje", amount}});
         },
         fundItem, fundId},
    };
}

// Compared for equality, so a refusal for another reason, or this one with more text around it,
// does not pass as stale.
const QString kStale = QStringLiteral("记录已被他人修改，请刷新后重试");

// Adds helpers that take the session as an argument, so that one test can act for several
// workstations. services_ is the fixture's own session; the others are opened within a test.
class SharedBooks : public ServicesTest
{
protected:
    // The call on books; error_ and data_ keep its answer.
    int On(TBusinessServices &books, const char *service, const QString &params)
    {
        // A negative result is a refusal. An add answers with the new record's id, while the
        // edits, verifications and loads here are expected to answer 0.
        return books.Call(QString::fromLatin1(service), params, data_, error_);
    }

    // The item as books' session loads it: amount and state.
    QString Load(TBusinessServices &books, const TKind &kind, int id)
    {
        // Loading is more than a check: it also makes the current version the one this session may
        // act on. An extra Load before an expected stale refusal would therefore let the refused
        // call through.
        EXPECT_EQ(On(books, kind.Item, kind.ItemDoc(id)), 0) << kind.Name << ": " << error_.toStdString();
        auto rs = ReadRowsetXml(data_);
        EXPECT_TRUE(rs && rs->RecordCount() == 1) << kind.Name;
        // The count is tested again because EXPECT_TRUE does not stop the function. A failed load
        // gives an empty string, which matches no expected value; a good one gives for example
        // "1.00/0", with state 0 unverified and 1 verified.
        return rs && rs->RecordCount() == 1 ? Text(rs, 1, kind.AmountField) + QLatin1Char('/') + Text(rs, 1, "state") : QString();
    }

    void ExpectStale(TBusinessServices &books, const char *service, const QString &params)
    {
        // The sign is checked first, so a call that wrongly went through is reported as such and
        // not only as a missing message.
        EXPECT_LT(On(books, service, params), 0) << service << " acted on data its operator never saw";
        EXPECT_EQ(error_, kStale) << service;
    }

    // Lets two refusals be compared that differ only in the id they name: with their digits
    // removed, messages about records 5 and 1005 become the same text.
    static QString WithoutNumbers(QString text) { return text.remove(QRegularExpression(QStringLiteral("[0-9]+"))); }
};

// zhangsan enters (this fixture's session), lisi verifies on another workstation.
TEST_P(SharedBooks, EditsAndVerificationsActOnlyOnTheVersionTheOperatorLoaded)
{
    const auto lisi = OpenAs("lisi");
    ASSERT_TRUE(lisi);
    for (const TKind &kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        // The add itself leaves this session holding the new record's version, so the edit below
        // needs no load first.
        const int id = On(*services_, kind.Add, kind.Save(0, QStringLiteral("1")));
        ASSERT_GT(id, 0) << error_.toStdString();
        EXPECT_EQ(Load(*lisi, kind, id), QStringLiteral("1.00/0"));
        ASSERT_EQ(On(*services_, kind.Edit, kind.Save(id, QStringLiteral("2"))), 0) << error_.toStdString();

        // lisi still looks at 1.00: neither a verification nor an edit goes through.
        ExpectStale(*lisi, kind.Verify, kind.IdDoc(id));
        // Also shows that the refused verification did not move lisi's session on to the current
        // version.
        ExpectStale(*lisi, kind.Edit, kind.Save(id, QStringLiteral("3")));
        EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("2.00/0")) << "nothing changed";

        // After a refresh lisi sees zhangsan's value and may verify it.
        EXPECT_EQ(Load(*lisi, kind, id), QStringLiteral("2.00/0"));
        ASSERT_EQ(On(*lisi, kind.Verify, kind.IdDoc(id)), 0) << error_.toStdString();

        // zhangsan loads it verified; lisi cancels and verifies again meanwhile.
        EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("2.00/1"));
        // Cancelling and verifying again brings back the very amount and state zhangsan loaded,
        // "2.00/1". Only the version tells the difference, so comparing values would not catch
        // this.
        ASSERT_EQ(On(*lisi, kind.UnVerify, kind.IdDoc(id)), 0) << error_.toStdString();
        ASSERT_EQ(On(*lisi, kind.Verify, kind.IdDoc(id)), 0) << error_.toStdString();
        ExpectStale(*services_, kind.UnVerify, kind.IdDoc(id));
        // The text is the same as before, but this load takes up the new version, and the
        // cancellation that was just refused goes through next.
        EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("2.00/1"));
        EXPECT_EQ(On(*services_, kind.UnVerify, kind.IdDoc(id)), 0) << error_.toStdString();
    }
}

// The list of a kind over the day its Save writes: service and document.
std::pair<const char *, QString> ListCall(const TKind &kind)
{
    const QString name = QString::fromLatin1(kind.Name);
    TAttributes range{{"ztbh", QStringLiteral("1")}, {"begindate", QStringLiteral("2031-04-01")}, {"enddate", QStringLiteral("2031-04-01")}};
    // Openings have a list service of their own that is asked without ywlx, so this returns before
    // that attribute is added. The other four kinds share one service and are told apart by it.
    if (name == u"opening")
        return {"CWQQ_KCLS_List", Doc(range)};
    const QString ywlx = name == u"valuation" ? QStringLiteral("GZ") : name == u"settlement" ? QStringLiteral("JS")
                       : name == u"fund change"  ? QStringLiteral("ZJBD")
                                                 : QStringLiteral("ZJJX");
    range.push_back({"ywlx", ywlx});
    return {"CWQQ_GZLS_List", Doc(range)};
}

// A verify document of the kind naming the version a list showed.
QString ListedDoc(const TKind &kind, int id, const QString &version)
{
    // Turns <Param id="7"/> into <Param id="7" version="3"/>. It relies on IdDoc giving a single
    // element that closes itself; a nested one would get the attribute in more than one place.
    return kind.IdDoc(id).replace(QStringLiteral("/>"), QStringLiteral(" version=\"%1\"/>").arg(version));
}

// A list shows records as they were; a verification naming the listed version needs no item
// load and goes through only while the record is still that version.
TEST_P(SharedBooks, AVerificationNamingTheListedVersionActsOnlyOnThatVersion)
{
    const auto lisi = OpenAs("lisi");
    ASSERT_TRUE(lisi);
    for (const TKind &kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        // Two equal records are needed: one stays as listed while the other is edited after its
        // version was read.
        const int kept = On(*services_, kind.Add, kind.Save(0, QStringLiteral("1")));
        const int changed = On(*services_, kind.Add, kind.Save(0, QStringLiteral("1")));
        ASSERT_GT(kept, 0);
        ASSERT_GT(changed, 0) << error_.toStdString();
        const auto [list, listDoc] = ListCall(kind);
        // Asks for the list anew on each call, so the version is the one current at that moment.
        // Locate has to come first, since Value reads the row it stopped at.
        const auto listed = [&](int id) {
            EXPECT_EQ(On(*lisi, list, listDoc), 0) << error_.toStdString();
            auto rs = ReadRowsetXml(data_);
            EXPECT_TRUE(rs && rs->Locate({QStringLiteral("l_bh")}, id, {})) << "record " << id << " not listed";
            return rs ? rs->Value(rs->FieldIndex(u"l_version")).toString() : QString();
        };
        const QString keptVersion = listed(kept);
        const QString changedVersion = listed(changed);
        ASSERT_FALSE(keptVersion.isEmpty()) << "the list names each record's version";
        Load(*services_, kind, changed);
        ASSERT_EQ(On(*services_, kind.Edit, kind.Save(changed, QStringLiteral("2"))), 0) << error_.toStdString();

        // lisi has not loaded this record in this test; the version in the document takes the
        // place of the load.
        EXPECT_EQ(On(*lisi, kind.Verify, ListedDoc(kind, kept, keptVersion)), 0) << error_.toStdString();
        ExpectStale(*lisi, kind.Verify, ListedDoc(kind, changed, changedVersion));
        EXPECT_EQ(Load(*services_, kind, changed), QStringLiteral("2.00/0")) << "the changed record stays unverified";
        // lisi's own verification made a new version, so the one listed before it no longer serves
        // to cancel. The next line lists again to get the current one.
        ExpectStale(*lisi, kind.UnVerify, ListedDoc(kind, kept, keptVersion));
        EXPECT_EQ(On(*lisi, kind.UnVerify, ListedDoc(kind, kept, listed(kept))), 0) << error_.toStdString();
        EXPECT_EQ(Load(*services_, kind, kept), QStringLiteral("1.00/0"));
        // The record is unverified again at this point, so its state gives no ground for refusal.
        // The message has to name the version attribute itself.
        EXPECT_LT(On(*lisi, kind.Verify, ListedDoc(kind, kept, QStringLiteral("0"))), 0);
        EXPECT_TRUE(error_.contains(QStringLiteral("version"))) << error_.toStdString();
    }
}

// The delete of a kind: service and document, naming the listed version when one is given.
std::pair<const char *, QString> DeleteCall(const TKind &kind, int id, const QString &version = {})
{
    // Valuations and settlements share the default service and the key "id". Openings and the two
    // fund kinds have their own services and key names.
    const QString name = QString::fromLatin1(kind.Name);
    TAttributes attributes;
    const char *service = "CWQQ_GZLS_Del";
    if (name == u"opening") {
        service = "CWQQ_KCLS_Del";
        attributes = {{"l_bh", QString::number(id)}};
    } else if (name.startsWith(u"fund")) {
        service = name == u"fund change" ? "VyZJBD_Del_CWQQ" : "VyZJJX_Del_CWQQ";
        attributes = {{"ItemID", QString::number(id)}, {"Verify", QStringLiteral("1")}};
    } else {
        attributes = {{"id", QString::number(id)}};
    }
    // Without a version the attribute is left out, not sent empty, and the delete then depends on
    // what the session has loaded.
    if (!version.isEmpty())
        attributes.push_back({"version", version});
    return {service, Doc(attributes)};
}

// A delete removes only what its operator saw: the record as loaded, or as the list showed it.
TEST_P(SharedBooks, ADeleteRemovesOnlyTheVersionItsOperatorSaw)
{
    // Using the same user twice shows that the loaded version belongs to the session and not to
    // the operator: what services_ adds or loads does not count for this one.
    const auto other = OpenAs("zhangsan"); // the same operator at a second workstation
    ASSERT_TRUE(other);
    for (const TKind &kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        const int id = On(*services_, kind.Add, kind.Save(0, QStringLiteral("1")));
        ASSERT_GT(id, 0) << error_.toStdString();
        // This document names no version and is sent three times unchanged: refused before any
        // load, refused as stale after the edit, and accepted once the record is loaded again.
        const auto [never, neverDoc] = DeleteCall(kind, id);
        EXPECT_LT(On(*other, never, neverDoc), 0) << "a record never loaded was deleted";
        EXPECT_TRUE(error_.startsWith(QStringLiteral("请先打开该"))) << error_.toStdString();

        const auto [list, listDoc] = ListCall(kind);
        ASSERT_EQ(On(*other, list, listDoc), 0) << error_.toStdString();
        auto rs = ReadRowsetXml(data_);
        ASSERT_TRUE(rs && rs->Locate({QStringLiteral("l_bh")}, id, {}));
        // Read before the edit below, so that it is out of date by the time the delete names it.
        const QString listed = rs->Value(rs->FieldIndex(u"l_version")).toString();
        EXPECT_EQ(Load(*other, kind, id), QStringLiteral("1.00/0"));
        EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("1.00/0"));
        ASSERT_EQ(On(*services_, kind.Edit, kind.Save(id, QStringLiteral("999999"))), 0) << error_.toStdString();

        // Both ways of naming a version are tried against the changed record: the listed one in
        // the document, then the one this session loaded.
        const auto [stale, staleDoc] = DeleteCall(kind, id, listed);
        ExpectStale(*other, stale, staleDoc);
        ExpectStale(*other, never, neverDoc);
        EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("999999.00/0")) << "the changed record is kept";

        EXPECT_EQ(Load(*other, kind, id), QStringLiteral("999999.00/0"));
        EXPECT_EQ(On(*other, never, neverDoc), 0) << error_.toStdString();
        EXPECT_LT(On(*services_, kind.Item, kind.ItemDoc(id)), 0) << "deleted";
    }
}

// A write whose COMMIT failed made nothing: its operator's session still holds the version
// loaded before, so another operator's change is not taken for its own.
TEST_P(SharedBooks, AWriteWhoseCommitFailedLeavesTheSessionAtTheVersionItLoaded)
{
    const auto lisi = OpenAs("lisi");
    const auto direct = Direct();
    ASSERT_TRUE(lisi && direct);
    for (const TKind &kind : Kinds()) {
        SCOPED_TRACE(kind.Name);
        const int id = On(*services_, kind.Add, kind.Save(0, QStringLiteral("100")));
        ASSERT_GT(id, 0) << error_.toStdString();
        EXPECT_EQ(Load(*lisi, kind, id), QStringLiteral("100.00/0"));
        // The fault is armed around a single call and lifted right after it, because zhangsan's
        // edit further down has to commit.
        ArmCommitFault(*direct, true);
        EXPECT_LT(On(*lisi, kind.Verify, kind.IdDoc(id)), 0) << "the commit was to fail";
        ArmCommitFault(*direct, false);
        EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("100.00/0"));
        ASSERT_EQ(On(*services_, kind.Edit, kind.Save(id, QStringLiteral("999999"))), 0) << error_.toStdString();
        // If the failed verification had counted as a new version in lisi's session, zhangsan's
        // edit could have arrived at that same version, and lisi would have verified 999999 while
        // having seen only 100.
        ExpectStale(*lisi, kind.Verify, kind.IdDoc(id));
        EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("999999.00/0"));

        // The maker's own failed edit leaves the record as loaded: the next try goes through.
        ArmCommitFault(*direct, true);
        EXPECT_LT(On(*services_, kind.Edit, kind.Save(id, QStringLiteral("5"))), 0);
        ArmCommitFault(*direct, false);
        // There is no load between the two tries, so this passes only if the session still holds
        // the version from before the failed commit.
        EXPECT_EQ(On(*services_, kind.Edit, kind.Save(id, QStringLiteral("5"))), 0) << error_.toStdString();
        EXPECT_EQ(Load(*lisi, kind, id), QStringLiteral("5.00/0"));
    }
}

// Works with the fixture's one session under changing logins, where the other tests keep two
// sessions open side by side.
TEST_P(SharedBooks, ARecordNeverLoadedInThisLoginIsNeitherEditedNorVerified)
{
    // Held by value on purpose: the vector from Kinds() is gone at the end of this statement, and
    // a reference to its front would dangle.
    const TKind kind = Kinds().front();
    const int id = On(*services_, kind.Add, kind.Save(0, QStringLiteral("1")));
    ASSERT_GT(id, 0) << error_.toStdString();
    LoginAs("lisi");
    EXPECT_LT(On(*services_, kind.Verify, kind.IdDoc(id)), 0);
    EXPECT_TRUE(error_.contains(QStringLiteral("请先打开"))) << error_.toStdString();
    LoginAs("zhangsan"); // a new login forgets what the last one loaded, even its own adds
    EXPECT_LT(On(*services_, kind.Edit, kind.Save(id, QStringLiteral("5"))), 0);
    EXPECT_TRUE(error_.contains(QStringLiteral("请先打开"))) << error_.toStdString();
    // The amount shows that neither refused call changed anything, and the load is what allows the
    // edit on the next line.
    EXPECT_EQ(Load(*services_, kind, id), QStringLiteral("1.00/0"));
    EXPECT_EQ(On(*services_, kind.Edit, kind.Save(id, QStringLiteral("5"))), 0) << error_.toStdString();
}

TEST_P(SharedBooks, RefusalsForAHiddenSetTellNothingAboutIt)
{
    // zhangsan does not see set 4; 622204001 is a fund account there, 622204999 is none.
    const auto lisi = OpenAs("lisi");
    ASSERT_TRUE(lisi);
    const TKind valuation = Kinds().front();
    // Save writes set 1, so the attribute is exchanged in the finished text. This depends on Doc
    // writing exactly ztbh="1"; without a match the record would land in a set zhangsan sees.
    const QString inSet4 = QString(valuation.Save(0, QStringLiteral("1"))).replace(QStringLiteral("ztbh=\"1\""), QStringLiteral("ztbh=\"4\""));
    const int hidden = On(*lisi, valuation.Add, inSet4);
    ASSERT_GT(hidden, 0) << error_.toStdString();
    // An id well past the one just handed out stands for a record that does not exist; for hidden
    // 5 it is 1005.
    const int missing = hidden + 1000;
    for (const char *service : {"CWQQ_GZLS_ITEM", "CWQQ_GZLS_Verify", "CWQQ_GZLS_Del"}) {
        ExpectRefused(service, valuation.IdDoc(hidden), QStringLiteral("不存在"));
        // Copied because the next refusal overwrites error_.
        const QString onHidden = error_;
        ExpectRefused(service, valuation.IdDoc(missing), QStringLiteral("不存在"));
        EXPECT_EQ(WithoutNumbers(onHidden), WithoutNumbers(error_)) << service;
    }
    ExpectRefused("CWQQ_GZLS_Edit", valuation.Save(hidden, QStringLiteral("1")), QStringLiteral("不存在"));

    const auto settlement = [](const char *set, const char *account) {
        return TAttributes{{"ztbh", QString::fromLatin1(set)}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")},
                           {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("H")}, {"jsje", QStringLiteral("1")},
                           {"qqcb", QStringLiteral("0")}, {"jskjszh", QStringLiteral("3")}, {"zjzh", QString::fromLatin1(account)},
                           {"qljszzh", QStringLiteral("1")}, {"jscb", QStringLiteral("0")}};
    };
    const int mine = Call("CWQQ_JSLS_Add", Doc(settlement("1", "622201001")));
    ASSERT_GT(mine, 0) << error_.toStdString();
    // Loaded here so that the edit in the table below cannot be refused for want of a load, only
    // for the set it would move the record to.
    Rows("CWQQ_GZLS_ITEM", valuation.IdDoc(mine));
    // The functions capture settlement and mine by reference, so the table is only good within
    // this test.
    const struct { const char *Service; std::function<QString(const char *)> Params; } saves[] = {
        {"CWQQ_JSLS_Add", [&](const char *account) { return Doc(settlement("4", account)); }},
        {"CWQQ_JSLS_Edit", [&](const char *account) { return Doc(WithId("id", mine, settlement("4", account))); }},
        {"VyZJBD_Add_CWQQ", [&](const char *account) {
             return Doc({{"ItemID", QStringLiteral("0")}, {"Verify", QStringLiteral("1")}, {"ywlb", QStringLiteral("ZJBD")}, {"ztbh", QStringLiteral("4")},
                         {"jydsf", QStringLiteral("A001")}, {"sDate", QStringLiteral("2031-04-01")}, {"zjzh", QString::fromLatin1(account)},
                         {"zjlxbd", QStringLiteral("0")}, {"bzjbd", QStringLiteral("0")}, {"bfjbd", QStringLiteral("0")}, {"tghbd", QStringLiteral("0")}});
         }},
        {"CWQQ_KCLS_Insert", [&](const char *account) {
             return Doc({{"l_ztbh", QStringLiteral("4")}, {"d_rq", QStringLiteral("20310401")}, {"vc_jydsf", QStringLiteral("'A001'")},
                         {"vc_qqlx", QStringLiteral("1")}, {"vc_hybh", QStringLiteral("'H'")}, {"en_bbqqcb", QStringLiteral("'1'")},
                         {"vc_qljszzh", QStringLiteral("'3'")}, {"vc_zjzh", Quote(QString::fromLatin1(account))}});
         }},
    };
    for (const auto &save : saves) {
        ExpectRefused(save.Service, save.Params("622204001"), QStringLiteral("账套4的修改权限"));
        const QString existing = error_;
        ExpectRefused(save.Service, save.Params("622204999"), QStringLiteral("账套4的修改权限"));
        // Compared digit by digit, unlike the ids above: both messages name set 4, and one that
        // mentioned 622204001 or 622204999 would differ and fail.
        EXPECT_EQ(existing, error_) << save.Service << " tells whether the fund account exists";
    }
    ExpectRefused("CWQQ_KCLS_GetZJZHListByZT", Doc({{"l_ztbh", QStringLiteral("4")}}), QStringLiteral("无权"));
    const QString existingSet = error_;
    ExpectRefused("CWQQ_KCLS_GetZJZHListByZT", Doc({{"l_ztbh", QStringLiteral("999")}}), QStringLiteral("无权"));
    EXPECT_EQ(WithoutNumbers(existingSet), WithoutNumbers(error_));
}

TEST_P(SharedBooks, NothingButLoginAnswersBeforeALogin)
{
    // A local error is used because this session is opened directly and called without On.
    QString error;
    auto fresh = TBusinessServices::Open(url_, error);
    ASSERT_TRUE(fresh) << error.toStdString();
    QStringList codes, texts;
    // The dictionary call itself reports success; what is withheld shows only in the empty lists.
    EXPECT_TRUE(fresh->Dictionary(QStringLiteral("用户列表"), codes, texts));
    EXPECT_TRUE(codes.isEmpty() && texts.isEmpty()) << "the operators stay unknown";
    EXPECT_TRUE(fresh->Dictionary(QStringLiteral("用户账套"), codes, texts));
    EXPECT_TRUE(codes.isEmpty());
    // Starts as true so that the false checked below must have been set by the call.
    bool found = true;
    EXPECT_TRUE(fresh->SysParam(QStringLiteral("JCSZ_CWQQSFFH"), found).isEmpty());
    EXPECT_FALSE(found);
    EXPECT_TRUE(fresh->SysParams().isEmpty());
    EXPECT_EQ(fresh->BookGrant(1), -1);
    for (const char *service : {"CWQQ_GZLS_JYDSList", "GetZtmc", "CWQQ_GZLS_ITEM", "ZJYE_query", "CWQQ_QQHYMX_MXHZ"}) {
        QString data;
        EXPECT_LT(fresh->Call(QString::fromLatin1(service), QStringLiteral("<Param/>"), data, error), 0) << service;
        EXPECT_TRUE(error.contains(QStringLiteral("登录"))) << service << ": " << error.toStdString();
    }
}

// Qt's warnings while a block runs.
class TWarningLog
{
public:
    // Qt hands back the handler it replaces, and the destructor puts that one back. Logs that
    // overlap must therefore end in reverse order, as local objects do.
    TWarningLog() { previous_ = qInstallMessageHandler(&TWarningLog::Keep); }
    ~TWarningLog() { qInstallMessageHandler(previous_); }
    // Qt's message handler is a plain function without an object, so the lines are static. They
    // outlive the log and are shared by all of them, which is why the user clears them first.
    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    // Keeps messages of any type, not only warnings, and does not pass them on, so nothing is
    // printed while a log is alive.
    static void Keep(QtMsgType, const QMessageLogContext &, const QString &message) { Lines().append(message); }
    QtMessageHandler previous_ = nullptr;
};

TEST_P(SharedBooks, AFailedWriteIsUndoneWholeAndTheConnectionStaysUsable)
{
    // The books refuse the log line of an add, after the record's insert went through.
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    // NOT VALID makes PostgreSQL skip the rows already there; log lines of earlier adds would
    // otherwise make it reject the constraint. New rows are still checked. The SQLite trigger
    // refuses the same inserts.
    if (GetParam() == TBackend::PostgreSQL)
        direct->Exec(QStringLiteral("ALTER TABLE operation_log ADD CONSTRAINT refuse_add CHECK (vc_action <> 'add') NOT VALID"));
    else
        direct->Exec(QStringLiteral("CREATE TRIGGER refuse_add BEFORE INSERT ON operation_log WHEN NEW.vc_action = 'add'"
                                    " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const TKind kind = Kinds().front();
    const QVariant before = direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow"));
    {
        TWarningLog::Lines().clear();
        const TWarningLog log;
        // Repeated on one connection, because a transaction left open by the first failure would
        // show only in the next attempts. The read after the loop checks that the connection still
        // answers.
        for (int attempt = 0; attempt < 3; ++attempt)
            ExpectRefused(kind.Add, kind.Save(0, QStringLiteral("1")), QStringLiteral("数据库错误"));
        Rows("CWQQ_GZLS_JYDSList", QString());
    }
    // Checked after the block, when the former message handler is back in place.
    EXPECT_TRUE(TWarningLog::Lines().isEmpty()) << TWarningLog::Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow")), before) << "the insert was undone with the log line";
    if (GetParam() == TBackend::PostgreSQL)
        direct->Exec(QStringLiteral("ALTER TABLE operation_log DROP CONSTRAINT refuse_add"));
    else
        direct->Exec(QStringLiteral("DROP TRIGGER refuse_add"));
    // With the obstacle removed, the same session that failed three times must be able to add.
    EXPECT_GT(Call(kind.Add, kind.Save(0, QStringLiteral("1"))), 0) << error_.toStdString();
}

TEST_P(SharedBooks, ALockHeldTooLongIsReportedInPlainWords)
{
    const auto holder = Direct();
    ASSERT_TRUE(holder);
    // On SQLite this transaction alone has to keep other writers out. PostgreSQL needs the
    // explicit table lock, whose mode blocks writes but lets plain reads through.
    holder->Begin();
    if (GetParam() == TBackend::PostgreSQL)
        holder->Exec(QStringLiteral("LOCK TABLE option_flow IN EXCLUSIVE MODE"));
    // A current book opens with a read while another workstation writes.
    const auto waiting = OpenAs("zhangsan", 300);
    // Opened while the lock is held, with a limit of 300 on the wait, so that the add below gives
    // up soon.
    ASSERT_TRUE(waiting);
    const TKind kind = Kinds().front();
    EXPECT_LT(On(*waiting, kind.Add, kind.Save(0, QStringLiteral("1"))), 0);
    EXPECT_TRUE(error_.contains(QStringLiteral("其他工作站"))) << error_.toStdString();
    // The database's own wording must not reach the operator.
    EXPECT_FALSE(error_.contains(QStringLiteral("locked"))) << error_.toStdString();
    // Releases the lock, after which the session that gave up must succeed without being opened
    // again.
    holder->Rollback();
    EXPECT_GT(On(*waiting, kind.Add, kind.Save(0, QStringLiteral("1"))), 0) << error_.toStdString();

    if (GetParam() == TBackend::PostgreSQL) {
        // Opening waits for the opener that checks the schema, as long as it may.
        holder->Exec(QStringLiteral("SELECT pg_advisory_lock(?, hashtext(?))"), {0x43575151, schema_});
        QString error;
        EXPECT_FALSE(TBusinessServices::Open(url_, error, 300));
        EXPECT_TRUE(error.contains(QStringLiteral("其他工作站"))) << error.toStdString();
        // A session-level advisory lock is not freed by the end of a transaction; it needs this
        // call on the same connection with the same two keys.
        holder->Exec(QStringLiteral("SELECT pg_advisory_unlock(?, hashtext(?))"), {0x43575151, schema_});
        EXPECT_TRUE(TBusinessServices::Open(url_, error, 300)) << error.toStdString();
    }
}

// A backup while another workstation is half-way through a write holds what was committed,
// whole, and opens as books of their own.
TEST_P(SharedBooks, ABackupOfABookInUseIsAConsistentCopy)
{
    const TKind kind = Kinds().front();
    const int committed = On(*services_, kind.Add, kind.Save(0, QStringLiteral("1")));
    ASSERT_GT(committed, 0) << error_.toStdString();
    const QString copy = dir_.filePath(QStringLiteral("copy.db"));
    QString error;
    // The backup is refused for PostgreSQL with a pointer to pg_dump, so the remaining steps run
    // only for SQLite.
    if (GetParam() == TBackend::PostgreSQL) {
        EXPECT_FALSE(TBusinessServices::Backup(url_, copy, error));
        EXPECT_TRUE(error.contains(QStringLiteral("pg_dump"))) << error.toStdString();
        return;
    }
    const auto writer = Direct();
    ASSERT_TRUE(writer);
    // The delete stays uncommitted until after the backup. Rolling back earlier would leave
    // nothing half-done for the copy to get wrong.
    writer->Begin();
    writer->Exec(QStringLiteral("DELETE FROM option_flow"));
    ASSERT_TRUE(TBusinessServices::Backup(url_, copy, error)) << error.toStdString();
    writer->Rollback();
    // No partial file may remain beside the finished copy.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));

    EXPECT_FALSE(TBusinessServices::Backup(url_, copy, error)) << "an existing file is never overwritten";
    EXPECT_TRUE(error.contains(QStringLiteral("已经存在"))) << error.toStdString();
    auto restored = TBusinessServices::Open(copy, error);
    ASSERT_TRUE(restored) << error.toStdString();
    // The login shows that the operators and their passwords came along with the copy.
    ASSERT_TRUE(restored->Login(QStringLiteral("zhangsan"), QStringLiteral("pw-zhangsan"), error)) << error.toStdString();
    EXPECT_EQ(Load(*restored, kind, committed), QStringLiteral("1.00/0")) << "the committed record, not the half-done delete";
}

// TEST_P only registers patterns; this line makes the actual tests, one set for each backend, and
// new tests of this class have to stand above it within the namespace.
CWQQ_INSTANTIATE_BACKENDS(SharedBooks);

} // namespace
