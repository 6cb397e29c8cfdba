/*
 * Answers the requests for two kinds of flow kept in the table option_flow, coded "GZ" and "JS".
 * Register binds each request name to a function: adds and edits pass through Save to the matching
 * TRecordKind, while deletes and verifications run on a record table inside a write transaction.
 * Both kinds are built from the one column table in FlowColumns. List chooses its kind by the ywlx
 * parameter and can also reach the two fund record kinds.
 */
#include "TFlowServices.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
#include "TFundRecordServices.h"
#include "TListRange.h"
#include "TLookupServices.h"
#include "TParamReader.h"
#include "TRecordKind.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TWriteTransaction.h"

namespace {

// The dialogs send "无" (none) when no counterparty is chosen.
QVariant ReadCounterparty(const TSaveInput &input, const TKindColumn &column)
{
    const QString counterparty = input.Field(column);
    // The literal turns into NullText() and returns before the lookup, so "无" never has to exist
    // as a counterparty. An empty string is not caught here and goes on to RequireCounterparty.
    if (counterparty == QStringLiteral("无"))
        return TBusinessCodes::NullText();
    TLookupServices::RequireCounterparty(input.Ctx, counterparty);
    return counterparty;
}

// As the opening flows: blanks around a contract number are no part of it.
QVariant ReadContract(const TSaveInput &input, const TKindColumn &column)
{
    // Trimming comes before the empty test, so a number made of blanks only is refused, and " A1 "
    // is returned as "A1".
    const QString contract = input.Field(column).trimmed();
    if (contract.isEmpty())
        throw EServiceError(QStringLiteral("合约编号不能为空"));
    return contract;
}

// Both kinds in one table; the item shows the columns of either. A settlement's en_qqcb is
// saved but neither listed nor tracked: the dialog always sends it as 0 and keeps the option
// cost in en_jscb.
const QVector<TKindColumn> &FlowColumns()
{
    using K = TRecordKind;
    // Rows without a kind code at the end serve both flows. List, save and history places may
    // repeat between the kinds: list place 6 is en_qqcb for GZ and en_jscb for JS. Item places run
    // from 1 to 16 without a repeat, because one item answer carries the columns of either kind.
    // Save places run from 1 to 9 for GZ and from 1 to 11 for JS, so a new saved column needs a
    // place that is free in its own kind.
    static const QVector<TKindColumn> columns{
        // column       type                 list              item              save                                          history
        {"vc_ywlx",     TWireType::Text,     {},               {1, "ywlx"},      {},                                           {}},
        {"d_rq",        TWireType::Date,     {1},              {2},              {2, "rq", &K::ReadIsoDate},                   {2, "估值日期"}},
        {"l_ztbh",      TWireType::Integer,  {2},              {3},              {1, "ztbh", &K::ReadAccountSet},              {1, "账套编号"}},
        {"vc_jydsf",    TWireType::Text,     {3},              {4},              {4, "jyds", &ReadCounterparty},               {3, "交易对手方"}},
        {"vc_qqlx",     TWireType::Text,     {4},              {5},              {3, "qqlx", &K::ReadOptionType},              {4, "期权类型"}},
        {"vc_hybh",     TWireType::Text,     {5},              {6},              {5, "hybh", &ReadContract},                   {5, "合约编号"}},
        {"en_qqcb",     TWireType::Amount,   {6},              {7},              {8, "qqcb", &K::ReadCents},                   {6, "期权成本"}, "GZ"},
        {"en_ljgz",     TWireType::Amount,   {7},              {8},              {7, "ljgz", &K::ReadCents},                   {7, "期权累计估增"}, "GZ"},
        {"en_gzzz",     TWireType::Amount,   {8},              {9},              {6, "drgzbd", &K::ReadCents},                 {8, "当日估值变动"}, "GZ"},
        {"en_qqsz",     TWireType::Amount,   {9},              {10},             {9, "qqsz", &K::ReadCents},                   {9, "期权市值"}, "GZ"},
        {"en_qqcb",     TWireType::Amount,   {},               {},               {10, "qqcb", &K::ReadCents},                  {}, "JS"},
        {"en_jscb",     TWireType::Amount,   {6},              {11},             {11, "jscb", &K::ReadCents},                  {6, "期权成本"}, "JS"},
        {"en_jsje",     TWireType::Amount,   {7},              {12},             {9, "jsje", &K::ReadCents},                   {7, "结算金额"}, "JS"},
        {"vc_jskjszh",  TWireType::Text,     {8},              {13},             {6, "jskjszh", &K::ReadAccountKind},          {8, "结算款交收账户"}, "JS"},
        {"vc_qljszzh",  TWireType::Text,     {9},              {14},             {7, "qljszzh", &K::ReadAccountKind},          {9, "权利金收支账户"}, "JS"},
        {"vc_zjzh",     TWireType::Text,     {10},             {15},             {8, "zjzh", &K::ReadSettlementAccount},       {10, "资金账户"}, "JS"},
        {"a.vc_mc",     TWireType::Text,     {11, "vc_zjzhmc"}, {16, "vc_zjzhmc"}, {},                                          {}, "JS"},
    };
    return columns;
}

// Deletes and items reach a flow of either kind.
const TRecordTable kAnyFlow("option_flow", QStringLiteral("流水"));

// An add does not list "id" among the known parameters and passes 0 to the kind; an edit lists it
// and reads it.
int Save(TServiceContext &ctx, const TRecordKind &kind, const QString &params, bool edit)
{
    QStringList known = kind.SaveAttributes();
    if (edit)
        known.prepend(QStringLiteral("id"));
    const TParamReader reader(params, known);
    return kind.Save(ctx, reader, edit, edit ? reader.Id(QStringLiteral("id")) : 0);
}

} // namespace

void TFlowServices::Register(TServiceRegistry &registry)
{
    // List fills a TRowsetText where the other functions fill a QString, so it is registered
    // through AddUtf8.
    registry.AddUtf8(QStringLiteral("CWQQ_GZLS_List"), &TFlowServices::List);
    registry.Add(QStringLiteral("CWQQ_GZLS_ITEM"), &TFlowServices::Item);
    // The returned function outlives this call and holds the kind by reference. That works because
    // Valuation() and Settlement() return function-local statics; a kind built on the stack would
    // leave the reference dangling.
    const auto save = [](const TRecordKind &kind, bool edit) {
        return [&kind, edit](TServiceContext &ctx, const QString &params, QString &) { return Save(ctx, kind, params, edit); };
    };
    registry.Add(QStringLiteral("CWQQ_GZLS_Add"), save(Valuation(), false));
    registry.Add(QStringLiteral("CWQQ_GZLS_Edit"), save(Valuation(), true));
    registry.Add(QStringLiteral("CWQQ_JSLS_Add"), save(Settlement(), false));
    registry.Add(QStringLiteral("CWQQ_JSLS_Edit"), save(Settlement(), true));
    // The table is captured by reference too, so whatever is passed here must live as long as the
    // registry entry. The operation is a member pointer, which lets one wrapper serve Delete,
    // Verify and UnVerify.
    const auto byListedVersion = [](const TRecordTable &table,
                                    void (TRecordTable::*operation)(const TServiceContext &, qint64, std::optional<qint64>) const) {
        return [&table, operation](TServiceContext &ctx, const QString &params, QString &) {
            const TParamReader reader(params, {QStringLiteral("id"), QStringLiteral("version")});
            const qint64 id = reader.Id(QStringLiteral("id"));
            const std::optional<qint64> listed = TRecordTable::ListedVersion(reader);
            // The parameters are read before the transaction opens. Commit is reached only when
            // the operation returns; an exception from it skips the commit.
            TWriteTransaction transaction(ctx.Sql());
            (table.*operation)(ctx, id, listed);
            transaction.Commit();
            return 0;
        };
    };
    // One delete request serves both kinds, hence kAnyFlow. Verify and unverify have a request
    // name for each kind and use that kind's own Records().
    registry.Add(QStringLiteral("CWQQ_GZLS_Del"), byListedVersion(kAnyFlow, &TRecordTable::Delete));
    registry.Add(QStringLiteral("CWQQ_GZLS_Verify"), byListedVersion(Valuation().Records(), &TRecordTable::Verify));
    registry.Add(QStringLiteral("CWQQ_GZLS_UnVerify"), byListedVersion(Valuation().Records(), &TRecordTable::UnVerify));
    registry.Add(QStringLiteral("CWQQ_JSLS_Verify"), byListedVersion(Settlement().Records(), &TRecordTable::Verify));
    registry.Add(QStringLiteral("CWQQ_JSLS_UnVerify"), byListedVersion(Settlement().Records(), &TRecordTable::UnVerify));
}

// Built once, when control first gets here; later calls return the same object, which the
// functions stored by Register rely on.
const TRecordKind &TFlowServices::Valuation()
{
    static const TRecordKind kind("GZ", "option_flow", "f", QStringLiteral("估增流水"), true, TRecordKind::TListRead::Direct, FlowColumns());
    return kind;
}

// Shares table, alias and column table with Valuation(); only the code and the display name
// differ.
const TRecordKind &TFlowServices::Settlement()
{
    static const TRecordKind kind("JS", "option_flow", "f", QStringLiteral("结算流水"), true, TRecordKind::TListRead::Direct, FlowColumns());
    return kind;
}

int TFlowServices::List(TServiceContext &ctx, const QString &params, TRowsetText &data)
{
    const TParamReader reader(params, {QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("ywlx")});
    const QString ywlx = reader.Text(QStringLiteral("ywlx"));
    // ywlx must equal a kind's code exactly: "ZJJX" passes over GZ, JS and ZJBD and ends at the
    // fund interest list. The date range is read only after a match, so an unknown ywlx is
    // reported before the range is looked at.
    for (const TRecordKind *kind : {&Valuation(), &Settlement(), &TFundRecordServices::Change(), &TFundRecordServices::Interest()}) {
        if (ywlx == QLatin1String(kind->Ywlx()))
            return kind->List(ctx, TListRange::Read(ctx, reader), data);
    }
    throw EServiceError(QStringLiteral("未知的业务类型：%1").arg(ywlx));
}

int TFlowServices::Item(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("id")});
    const qint64 id = reader.Id(QStringLiteral("id"));
    // Valuation() only lends its item columns here; kAnyFlow does the finding, so the id of a
    // settlement is answered as well.
    Valuation().Item(ctx, kAnyFlow, id, data);
    return 0;
}
