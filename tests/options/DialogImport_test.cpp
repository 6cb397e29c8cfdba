#include "JslsList.h"
#include "MessageBoxRecorder.h"
#include "RowsetBuilder.h"
#include "ScriptedHost.h"
#include "TImportTable.h"
#include "TRecordImport.h"
#include "TRecordSet.h"
#include "vyCwqq_ZJBD_Edit.h"
#include "vyCwqq_ZJJX_Edit.h"
#include "vyGzlsSet.h"
#include "vyJslsSet.h"
#include "vykclsSetFrm.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <functional>

using namespace TestKit;

namespace {

// A list's record as the import hands it on: the fields typed by their prefix.
std::shared_ptr<TRecordSet> listRecord(const QStringList &fields, const QVariantList &values)
{
    QVector<TFieldDef> defs;
    for (const QString &field : fields) {
        const QString name = field.toLower();
        const TFieldType type = name.startsWith(u"d_")    ? TFieldType::ftDate
                                : name.startsWith(u"en_") ? TFieldType::ftFloat
                                : name.startsWith(u"l_")  ? TFieldType::ftInteger
                                                          : TFieldType::ftString;
        defs.append({field, type, type == TFieldType::ftString ? 40 : 0});
    }
    return MakeRecordSet(defs, {values});
}

ServiceAnswer accounts()
{
    return RowsetAnswer({{"vc_zh", TFieldType::ftString, 20}, {"vc_mc", TFieldType::ftString, 40}},
                        {{QStringLiteral("622201001"), QStringLiteral("托管户")},
                         {QStringLiteral("622201002"), QStringLiteral("备付户")},
                         {QStringLiteral("622201003"), QStringLiteral("备付户")}});
}

ServiceAnswer counterparties()
{
    return RowsetAnswer({{"vc_bh", TFieldType::ftString, 10}, {"vc_mc", TFieldType::ftString, 40}},
                        {{QStringLiteral("A001"), QStringLiteral("中信证券")}, {QStringLiteral("A002"), QStringLiteral("华泰证券")}});
}

// Each entering dialog fills a new record from a row of its list's fields and answers the add
// document its OK would send, or the row's problems in Chinese.
class DialogImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetAccountSets(1, {{1, QStringLiteral("稳健1号")}, {3, QStringLiteral("多策略3号")}});
        host.SetSysParam(QStringLiteral("JCSZ_CWQQSFFH"), QStringLiteral("1"));
        for (const char *service : {"CWQQ_GZLS_JYDSList", "CWQQ_KCLS_GetQSList", "VyZJBD_Qsbh_List"})
            host.Always(QString::fromLatin1(service), counterparties());
        for (const char *service : {"VyZJBD_Zjzh_List", "CWQQ_KCLS_GetZJZHListByZT"})
            host.Always(QString::fromLatin1(service), accounts());
    }

    ScriptedHost host;
    MessageBoxRecorder boxes;
};

using TKindOf = std::function<TRecordImport::TKind()>;

const TKindOf kSettlement = [] { return TRecordDialog::ImportKind<TvyJslsSetForm>(QStringLiteral("结算流水"), QStringLiteral("CWQQ_JSLS_Add")); };
const TKindOf kOpening = [] { return TRecordDialog::ImportKind<TvyKclsSetForm>(QStringLiteral("开仓流水"), QStringLiteral("CWQQ_KCLS_Insert")); };
const TKindOf kFundChange = [] { return TRecordDialog::ImportKind<TFrmZJBD_Edit>(QStringLiteral("资金变动"), QStringLiteral("VyZJBD_Add_CWQQ")); };
const TKindOf kFundInterest = [] { return TRecordDialog::ImportKind<TFrmZJJX_Edit>(QStringLiteral("资金结息"), QStringLiteral("VyZJJX_Add_CWQQ")); };

TEST_F(DialogImportTest, EachDialogReadsTheFieldsItsListShows)
{
    const struct { TKindOf Kind; QStringList Fields; } cases[] = {
        {[] { return TRecordDialog::ImportKind<TvyGzlsSetForm>(QStringLiteral("估增流水"), QStringLiteral("CWQQ_GZLS_Add")); },
         {"l_ztbh", "d_rq", "en_gzzz", "vc_qqlx", "vc_jydsf", "vc_hybh", "en_ljgz", "en_qqcb", "en_qqsz"}},
        {kSettlement, {"l_ztbh", "d_rq", "en_jsje", "vc_qqlx", "vc_jydsf", "vc_jskjszh", "vc_zjzhmc", "vc_hybh", "en_jscb", "vc_qljszzh"}},
        {kOpening, {"l_ztbh", "d_rq", "vc_jyds", "vc_qqlx", "vc_hybh", "en_bbqqcb", "vc_qljszzh", "vc_zjzhmc"}},
        {kFundChange, {"l_ztbh", "VC_JYDSF", "D_RQ", "vc_zjzhmc", "EN_ZJLX", "EN_BZJ", "EN_BFJ", "EN_TGH"}},
        {kFundInterest, {"l_ztbh", "VC_JYDSF", "D_RQ", "VC_JSKJSZH", "vc_zjzhmc", "EN_JXJE"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Kind().Fields, c.Fields);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(DialogImportTest, RowsBecomeAddDocumentsOrProblems)
{
    const QDate day(2024, 3, 15);
    const struct
    {
        const char *Case;
        TKindOf Kind;
        QVariantList Values; // in the order of the kind's fields
        QString Document;
        QStringList Problems;
    } cases[] = {
        {"settlement on the custody account, named", kSettlement,
         {1, day, 2500.75, "2", "A002", "3", "托管户", " H-1", -300.1, "1"},
         R"(<Param ztbh="1" rq="2024-03-15" qqlx="2" jyds="A002" hybh=" H-1" jsje="2500.75" qqcb="0" jskjszh="3" zjzh="622201001" qljszzh="1" jscb="-300.1"/>)",
         {}},
        {"settlement on another account kind needs no fund account", kSettlement,
         {3, day, 1, "1", "A001", "1", "", "H-2", 2, "2"},
         R"(<Param ztbh="3" rq="2024-03-15" qqlx="1" jyds="A001" hybh="H-2" jsje="1" qqcb="0" jskjszh="1" zjzh="" qljszzh="2" jscb="2"/>)",
         {}},
        {"a name two fund accounts share", kSettlement,
         {1, day, 1, "1", "A001", "3", "备付户", "H-3", 2, "1"}, {}, {"资金账户“备付户”对应多个账户，无法确定是哪一个"}},
        {"a name no fund account has", kSettlement,
         {1, day, 1, "1", "A001", "3", "无此户", "H-4", 2, "1"}, {}, {"资金账户“无此户”不存在"}},
        {"the custody account without a fund account", kSettlement,
         {1, day, 0, "1", "A001", "3", "", "H-5", 2, "1"}, {}, {"请输入结算金额！", "请选择资金账户！"}},
        {"opening flow, counterparty under the list's field", kOpening,
         {1, day, "A001", "1", "H-6", 1000.1, "3", "托管户"},
         R"(<Param l_ztbh="1" d_rq="20240315" vc_jydsf="'A001'" vc_qqlx="1" vc_hybh="'H-6'" en_bbqqcb="'1,000.10'" vc_qljszzh="'3'" vc_zjzh="'622201001'"/>)",
         {}},
        {"opening flow, a counterparty no list holds and an account set not offered", kOpening,
         {2, day, "X9", "1", "H-7", 1, "1", ""}, {}, {"账套“2”不在您可录入的账套中", "交易对手方“X9”不存在"}},
        {"fund change, fund account named", kFundChange,
         {1, "A002", day, "托管户", 0.1, -5, 0, 1234567.89},
         R"(<Param ItemID="0" Verify="1" ywlb="ZJBD" ztbh="1" jydsf="A002" sDate="2024-03-15" zjzh="622201001" zjlxbd="0.10" bzjbd="-5.00" bfjbd="0.00" tghbd="1234567.89"/>)",
         {}},
        {"fund change without a fund account", kFundChange,
         {3, "A001", day, "", 1, 0, 0, 0}, {}, {"请选择资金账户"}},
        {"fund interest on the custody account", kFundInterest,
         {3, "A001", day, "3", "托管户", -10},
         R"(<Param ItemID="0" Verify="1" ywlb="ZJJX" ztbh="3" jydsf="A001" sDate="2024-03-15" zjzh="622201001" jskjszh="3" jxje="-10.00"/>)",
         {}},
        {"fund interest on the margin account saves no fund account", kFundInterest,
         {1, "A002", day, "1", "", 12.5},
         R"(<Param ItemID="0" Verify="1" ywlb="ZJJX" ztbh="1" jydsf="A002" sDate="2024-03-15" zjzh="" jskjszh="1" jxje="12.50"/>)",
         {}},
        {"fund interest of nothing", kFundInterest, {1, "A002", day, "3", "托管户", 0}, {}, {"请输入结息金额"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const TRecordImport::TKind kind = c.Kind();
        QStringList problems;
        EXPECT_EQ(kind.RowDocument(listRecord(kind.Fields, c.Values), problems), c.Document);
        EXPECT_EQ(problems, c.Problems);
    }
    EXPECT_EQ(boxes.Count(), 0) << "the checks are collected, not shown";
}

// One dialog fills every row of an import: what a row leaves behind must not reach the next.
TEST_F(DialogImportTest, ADialogFillingManyRowsKeepsNothingOfThePreviousRow)
{
    const TRecordImport::TKind kind = kSettlement();
    const QDate day(2024, 3, 15);
    const QVariantList rows[] = {
        {1, day, 1, "1", "A001", "3", "托管户", "H-1", 2, "1"},
        {1, day, 1, "1", "A001", "2", "", "H-2", 2, "1"},
        {1, day, 1, "1", "A001", "3", "", "H-3", 2, "1"},
    };
    QStringList documents;
    QStringList problems;
    for (const QVariantList &row : rows)
        documents << kind.RowDocument(listRecord(kind.Fields, row), problems);
    EXPECT_TRUE(documents[0].contains(QStringLiteral("zjzh=\"622201001\""))) << documents[0].toStdString();
    EXPECT_TRUE(documents[1].contains(QStringLiteral("zjzh=\"\""))) << documents[1].toStdString();
    EXPECT_EQ(documents[2], QString());
    EXPECT_EQ(problems, QStringList{QStringLiteral("请选择资金账户！")});
}

// The settlement list shows the fund account's name: a file in the layout of its export comes
// back through the list's own columns to the account the dialog saves.
TEST_F(DialogImportTest, ASettlementFileInTheListsLayoutNamesItsFundAccounts)
{
    host.SetDictionary(QStringLiteral("用户账套"), {QStringLiteral("1"), QStringLiteral("3")},
                       {QStringLiteral("稳健1号"), QStringLiteral("多策略3号")});
    const TvyJslsList list;
    const TRecordImport import(list.DBGridEh1, kSettlement());
    QStringEncoder gb("GB18030");
    const QVector<TImportRow> rows = import.ReadLines(TImportTable::ReadCsv(gb(QStringLiteral(
        "场外期权_结算流水\r\n"
        "估值日期,账套编号,交易对手方,期权类型,合约编号,期权成本,结算金额,结算款交收账户,权利金收支账户,资金账户\r\n"
        "2024-03-15,稳健1号,华泰证券,义务方,H-1,\"1,000.10\",-20.5,产品托管户,期权保证金账户,托管户\r\n"
        "2024-03-15,稳健1号,A001,权利方,H-2,1,2,产品托管户,期权保证金账户,备付户\r\n"))));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Document,
              R"(<Param ztbh="1" rq="2024-03-15" qqlx="2" jyds="A002" hybh="H-1" jsje="-20.5" qqcb="0" jskjszh="3" zjzh="622201001" qljszzh="1" jscb="1000.1"/>)");
    EXPECT_EQ(rows[0].Problems, QStringList());
    EXPECT_EQ(rows[1].Document, QString());
    EXPECT_EQ(rows[1].Problems, QStringList{QStringLiteral("资金账户“备付户”对应多个账户，无法确定是哪一个")});
}

} // namespace
