/*
 * Serves the opening_flow records. Each registered service reads its parameter document through
 * TParamReader and hands the work to one shared TRecordKind, whose column table drives list, item,
 * save and history alike. On a save, the Read functions named in that table turn each attribute
 * into the value to store, or throw EServiceError with a message for the operator. Delete, verify
 * and unverify go to the kind's record table instead, with the version the caller listed, inside a
 * write transaction.
 */
#include "TOpeningFlowServices.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
#include "TListRange.h"
#include "TLookupServices.h"
#include "TParamReader.h"
#include "TRecordKind.h"
#include "TSchema.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TSqlFragment.h"
#include "TValueText.h"
#include "TWriteTransaction.h"

#include <QSqlQuery>

#include <utility>

namespace {

// The opening flow dialog's checks before a verify, on the stored record (its account set is
// always there), so that a bulk verify cannot pass an incomplete one.
QString MissingForVerify(const TServiceContext &ctx, qint64 id)
{
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT vc_jydsf, vc_qqlx, vc_hybh, en_bbqqcb, vc_qljszzh, vc_zjzh"
                                                    " FROM opening_flow WHERE l_bh = ?"),
                                     {id});
    // A record that is not found gives the same null string as a complete one, so this answer
    // alone does not show that the record exists.
    if (!query.next())
        return {};
    // NULL reads as an empty string, so NULL, empty and blank-only columns all count as missing.
    const auto blank = [&query](int column) { return query.value(column).toString().trimmed().isEmpty(); };
    // The numbers are positions in the SELECT above, so the two must change together. A cost that
    // is NULL converts to 0 and counts as missing too. The fund account is demanded only when the
    // premium account is of the custody kind.
    const std::pair<bool, const char *> checks[] = {
        {blank(0), "请选择交易对手方！"},
        {blank(1), "请选择期权类型！"},
        {blank(2), "请输入合约编号！"},
        {query.value(3).toLongLong() == 0, "请输入期权成本！"},
        {blank(4), "请选择权利金账户！"},
        {query.value(4).toString() == TBusinessCodes::CustodyKind() && blank(5), "请选择资金账户！"},
    };
    // The order of the table decides the message: a record lacking both counterparty and contract
    // number is reported for the counterparty.
    for (const auto &[fails, message] : checks) {
        if (fails)
            return QString::fromUtf8(message);
    }
    return {};
}

// A quoted value, whose width is the column's once unquoted.
QString Quoted(const TSaveInput &input, const TKindColumn &column)
{
    // The literal is unquoted before it is measured: 'O''K' arrives as six characters but is
    // checked and stored as the three of O'K.
    const QString name = column.SaveAttribute();
    const QString value = TSqlFragment::Literal(name, input.Reader.Text(name));
    TSchema::RequireWidth(name, value, column.Column);
    TSchema::RequirePlainText(name, value, column.Column);
    return value;
}

// CompactDate settles the form (yyyymmdd) and RecordDate the allowed range; what is returned is
// the text form the table stores.
QVariant ReadDate(const TSaveInput &input, const TKindColumn &column)
{
    const QString name = column.SaveAttribute();
    return TValueText::StoredDate(TParamReader::RecordDate(name, input.Reader.CompactDate(name)));
}

QVariant ReadCounterparty(const TSaveInput &input, const TKindColumn &column)
{
    const QString counterparty = Quoted(input, column);
    // Tested before the lookup, so that an operator who chose nothing is asked to choose rather
    // than told that an empty code is unknown.
    if (counterparty.isEmpty())
        throw EServiceError(QStringLiteral("请选择交易对手方"));
    TLookupServices::RequireCounterparty(input.Ctx, counterparty);
    return counterparty;
}

QVariant ReadContract(const TSaveInput &input, const TKindColumn &column)
{
    // Trimmed after Quoted has checked the width, so blanks at the ends still count towards it. A
    // number made only of blanks ends up empty and is refused below.
    const QString contract = Quoted(input, column).trimmed();
    if (contract.isEmpty())
        throw EServiceError(QStringLiteral("合约编号不能为空"));
    return contract;
}

// The dialog sends the cost edit's text as shown, thousands separators included.
QVariant ReadCost(const TSaveInput &input, const TKindColumn &column)
{
    const QString name = column.SaveAttribute();
    const QString text = TSqlFragment::Literal(name, input.Reader.Text(name)).trimmed();
    // The test below asks whether the text could be read, not how large the amount is. A cost of
    // zero is not refused by it; MissingForVerify holds such a record back at verify.
    const auto cost = TValueText::ShownCents(text);
    if (!cost)
        throw EServiceError(TParamReader::BadValue(name, text, QStringLiteral("金额")));
    return *cost;
}

// The premium account comes quoted from the insert and bare from the update.
QVariant ReadPremiumKind(const TSaveInput &input, const TKindColumn &column)
{
    const QString name = column.SaveAttribute();
    const QString text = input.Reader.Text(name);
    // A leading quote decides which form was sent. Either way the plain value must then be one of
    // the known account kinds, which is why no width check is needed here.
    const QString value = text.startsWith(QLatin1Char('\'')) ? TSqlFragment::Literal(name, text) : text;
    if (!TBusinessCodes::AccountKinds().contains(value))
        throw EServiceError(TParamReader::BadValue(name, text, QStringLiteral("账户类型（1-5）")));
    return value;
}

QVariant ReadFundAccount(const TSaveInput &input, const TKindColumn &column)
{
    // The premium account is named here as text, so renaming it in OpeningColumns means renaming
    // it here too.
    return TRecordKind::FundAccountFor(input, Quoted(input, column), "vc_qljszzh");
}

// The one place that ties a column to its position in each document, to the name it has there
// where that differs, and to the function that reads it on a save. Empty braces leave the column
// out of that document. Adding a column means numbering it in each group that shall carry it.
const QVector<TKindColumn> &OpeningColumns()
{
    using K = TRecordKind;
    // vc_jydsf stands here twice: the list shows it third under the name vc_jyds and fourth under
    // its own, while item, save and history take it from the second row only. The joined a.vc_mc
    // is shown but has no reader, so a save never takes it.
    static const QVector<TKindColumn> columns{
        // column       type                 list               item              save                                    history
        {"l_ztbh",      TWireType::Integer,  {2},               {1},              {1, "l_ztbh", &K::ReadAccountSet},      {1, "账套编号"}},
        {"d_rq",        TWireType::Date,     {1},               {2},              {2, "d_rq", &ReadDate},                 {2, "估值日期"}},
        {"vc_jydsf",    TWireType::Text,     {3, "vc_jyds"},    {},               {},                                     {}},
        {"vc_jydsf",    TWireType::Text,     {4},               {3},              {3, "vc_jydsf", &ReadCounterparty},     {3, "交易对手方"}},
        {"vc_qqlx",     TWireType::Text,     {5},               {4},              {4, "vc_qqlx", &K::ReadOptionType},     {4, "期权类型"}},
        {"vc_hybh",     TWireType::Text,     {6},               {5},              {5, "vc_hybh", &ReadContract},          {5, "合约编号"}},
        {"en_bbqqcb",   TWireType::Amount,   {7},               {6},              {6, "en_bbqqcb", &ReadCost},            {6, "期权成本"}},
        {"vc_qljszzh",  TWireType::Text,     {8},               {7},              {7, "vc_qljszzh", &ReadPremiumKind},    {7, "权利金收支账户"}},
        {"vc_zjzh",     TWireType::Text,     {9},               {8},              {8, "vc_zjzh", &ReadFundAccount},       {8, "资金账户"}},
        {"a.vc_mc",     TWireType::Text,     {10, "vc_zjzhmc"}, {9, "vc_zjzhmc"}, {},                                     {}},
    };
    return columns;
}

const TRecordTable &Records()
{
    return TOpeningFlowServices::Opening().Records();
}

// Shared by delete, verify and unverify, which differ only in the name of the id attribute and the
// TRecordTable method to run. That method returns nothing, so a refusal can reach the caller only
// as an exception, which skips the Commit.
int ListedVersionWrite(TServiceContext &ctx, const QString &params, const QString &idName,
                       void (TRecordTable::*operation)(const TServiceContext &, qint64, std::optional<qint64>) const)
{
    const TParamReader reader(params, {idName, QStringLiteral("version")});
    const qint64 id = reader.Id(idName);
    // May hold no value; it is passed on as it is, and the operation decides what that means.
    const std::optional<qint64> listed = TRecordTable::ListedVersion(reader);
    // Opened only after the parameters were read, so a malformed request never starts a write.
    TWriteTransaction transaction(ctx.Sql());
    (Records().*operation)(ctx, id, listed);
    transaction.Commit();
    return 0;
}

} // namespace

// The id attribute is called ID for an item, l_bh for an update or delete and id for verify and
// unverify; the reader compares names exactly, so these spellings are part of the interface. The
// list is added through AddUtf8 because it fills a TRowsetText instead of a QString.
void TOpeningFlowServices::Register(TServiceRegistry &registry)
{
    registry.AddUtf8(QStringLiteral("CWQQ_KCLS_List"), &TOpeningFlowServices::List);
    registry.Add(QStringLiteral("CWQQ_KCLS_Item"), &TOpeningFlowServices::Item);
    registry.Add(QStringLiteral("CWQQ_KCLS_Insert"), [](TServiceContext &ctx, const QString &params, QString &) { return Save(ctx, params, false); });
    registry.Add(QStringLiteral("CWQQ_KCLS_ItemUpdate"), [](TServiceContext &ctx, const QString &params, QString &) { return Save(ctx, params, true); });
    registry.Add(QStringLiteral("CWQQ_KCLS_Del"), [](TServiceContext &ctx, const QString &params, QString &) {
        return ListedVersionWrite(ctx, params, QStringLiteral("l_bh"), &TRecordTable::Delete);
    });
    registry.Add(QStringLiteral("CWQQ_KCLS_Verify"), [](TServiceContext &ctx, const QString &params, QString &) {
        return ListedVersionWrite(ctx, params, QStringLiteral("id"), &TRecordTable::Verify);
    });
    registry.Add(QStringLiteral("CWQQ_KCLS_UnVerify"), [](TServiceContext &ctx, const QString &params, QString &) {
        return ListedVersionWrite(ctx, params, QStringLiteral("id"), &TRecordTable::UnVerify);
    });
}

const TRecordKind &TOpeningFlowServices::Opening()
{
    // Built at the first call, so it does not depend on the order in which source files initialise
    // their globals. MissingForVerify is handed over as a pointer for the kind's verify to use.
    static const TRecordKind kind("KCLS", "opening_flow", "k", QStringLiteral("开仓流水"), false, TRecordKind::TListRead::Ordered,
                                  OpeningColumns(), &MissingForVerify);
    return kind;
}

int TOpeningFlowServices::List(TServiceContext &ctx, const QString &params, TRowsetText &data)
{
    const TParamReader reader(params, {QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate")});
    return Opening().List(ctx, TListRange::Read(ctx, reader), data);
}

int TOpeningFlowServices::Item(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("ID")});
    const qint64 id = reader.Id(QStringLiteral("ID"));
    Opening().Item(ctx, Records(), id, data);
    return 0;
}

int TOpeningFlowServices::Save(TServiceContext &ctx, const QString &params, bool edit)
{
    QStringList known = Opening().SaveAttributes();
    // The id is a known attribute only for an update: an insert that carries l_bh is refused as
    // having an unknown parameter, and passes 0 as its id below.
    if (edit)
        known.prepend(QStringLiteral("l_bh"));
    const TParamReader reader(params, known);
    return Opening().Save(ctx, reader, edit, edit ? reader.Id(QStringLiteral("l_bh")) : 0);
}
