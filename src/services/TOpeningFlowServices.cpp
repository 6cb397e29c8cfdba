#include "TOpeningFlowServices.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
#include "TListRange.h"
#include "TLookupServices.h"
#include "TParamReader.h"
#include "TRecordTable.h"
#include "TRowsetBuilder.h"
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
    if (!query.next())
        return {};
    const auto blank = [&query](int column) { return query.value(column).toString().trimmed().isEmpty(); };
    const std::pair<bool, const char *> checks[] = {
        {blank(0), "请选择交易对手方！"},
        {blank(1), "请选择期权类型！"},
        {blank(2), "请输入合约编号！"},
        {query.value(3).toLongLong() == 0, "请输入期权成本！"},
        {blank(4), "请选择权利金账户！"},
        {query.value(4).toString() == TBusinessCodes::CustodyKind() && blank(5), "请选择资金账户！"},
    };
    for (const auto &[fails, message] : checks) {
        if (fails)
            return QString::fromUtf8(message);
    }
    return {};
}

const TRecordTable kOpening("opening_flow", QStringLiteral("开仓流水"), nullptr, &MissingForVerify);

// A quoted value, whose width is the column's once unquoted.
QString Quoted(const TParamReader &reader, const QString &name, const char *column)
{
    const QString value = TSqlFragment::Literal(name, reader.Text(name));
    TSchema::RequireWidth(name, value, column);
    TSchema::RequirePlainText(name, value, column);
    return value;
}

// The premium account comes quoted from the insert and bare from the update.
QString AccountKind(const TParamReader &reader, const QString &name)
{
    const QString text = reader.Text(name);
    const QString value = text.startsWith(QLatin1Char('\'')) ? TSqlFragment::Literal(name, text) : text;
    if (!TBusinessCodes::AccountKinds().contains(value))
        throw EServiceError(TParamReader::BadValue(name, text, QStringLiteral("账户类型（1-5）")));
    return value;
}

struct TOpeningValues
{
    int AccountSet = 0;
    QVariantList Values; // in the column order of kColumns
};

const QString kColumns = QStringLiteral("l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_bbqqcb, vc_qljszzh, vc_zjzh");

TOpeningValues ReadValues(const TServiceContext &ctx, const TParamReader &reader)
{
    TOpeningValues result;
    result.AccountSet = reader.AccountSet(QStringLiteral("l_ztbh"));
    const QDate date = TParamReader::RecordDate(QStringLiteral("d_rq"), reader.CompactDate(QStringLiteral("d_rq")));
    const QString counterparty = Quoted(reader, QStringLiteral("vc_jydsf"), "vc_jydsf");
    if (counterparty.isEmpty())
        throw EServiceError(QStringLiteral("请选择交易对手方"));
    TLookupServices::RequireCounterparty(ctx, counterparty);
    const QString optionType = reader.Code(QStringLiteral("vc_qqlx"), TBusinessCodes::OptionTypes());
    const QString contract = Quoted(reader, QStringLiteral("vc_hybh"), "vc_hybh").trimmed();
    if (contract.isEmpty())
        throw EServiceError(QStringLiteral("合约编号不能为空"));
    const QString costText = TSqlFragment::Literal(QStringLiteral("en_bbqqcb"), reader.Text(QStringLiteral("en_bbqqcb"))).trimmed();
    // The dialog sends the cost edit's text as shown, thousands separators included.
    const auto cost = TValueText::ShownCents(costText);
    if (!cost)
        throw EServiceError(TParamReader::BadValue(QStringLiteral("en_bbqqcb"), costText, QStringLiteral("金额")));
    const QString premiumKind = AccountKind(reader, QStringLiteral("vc_qljszzh"));
    const QString account = Quoted(reader, QStringLiteral("vc_zjzh"), "vc_zjzh");
    QVariant fundAccount = TBusinessCodes::NullText();
    if (!account.isEmpty()) {
        TLookupServices::RequireFundAccount(ctx, result.AccountSet, account);
        fundAccount = account;
    } else if (premiumKind == TBusinessCodes::CustodyKind()) {
        throw EServiceError(QStringLiteral("权利金收支账户为产品托管户时必须选择资金账户"));
    }
    result.Values = {result.AccountSet, TValueText::StoredDate(date), counterparty, optionType, contract, *cost, premiumKind, fundAccount};
    return result;
}

int ListedVersionWrite(TServiceContext &ctx, const QString &params, const QString &idName,
                       void (TRecordTable::*operation)(const TServiceContext &, qint64, std::optional<qint64>) const)
{
    const TParamReader reader(params, {idName, QStringLiteral("version")});
    const qint64 id = reader.Id(idName);
    const std::optional<qint64> listed = TRecordTable::ListedVersion(reader);
    TWriteTransaction transaction(ctx.Sql());
    (kOpening.*operation)(ctx, id, listed);
    transaction.Commit();
    return 0;
}

} // namespace

void TOpeningFlowServices::Register(TServiceRegistry &registry)
{
    registry.Add(QStringLiteral("CWQQ_KCLS_List"), &TOpeningFlowServices::List);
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

int TOpeningFlowServices::List(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate")});
    const TListRange range = TListRange::Read(ctx, reader);
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("d_rq"), TWireType::Date},
                         {QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_jyds"), TWireType::Text},
                         {QStringLiteral("vc_jydsf"), TWireType::Text}, {QStringLiteral("vc_qqlx"), TWireType::Text},
                         {QStringLiteral("vc_hybh"), TWireType::Text}, {QStringLiteral("en_bbqqcb"), TWireType::Amount},
                         {QStringLiteral("vc_qljszzh"), TWireType::Text}, {QStringLiteral("vc_zjzh"), TWireType::Text},
                         {QStringLiteral("vc_zjzhmc"), TWireType::Text}, {QStringLiteral("vc_llr"), TWireType::Text},
                         {QStringLiteral("vc_fhr"), TWireType::Text}, {QStringLiteral("l_clbz"), TWireType::Integer},
                         {QStringLiteral("state"), TWireType::Integer}, {QStringLiteral("l_version"), TWireType::Integer}});
    range.AppendRows(ctx, QStringLiteral("SELECT k.l_bh, k.d_rq, k.l_ztbh, k.vc_jydsf, k.vc_jydsf, k.vc_qqlx, k.vc_hybh, k.en_bbqqcb, k.vc_qljszzh,"
                       " k.vc_zjzh, a.vc_mc, k.vc_llr, k.vc_fhr, k.l_clbz, k.state, k.l_version FROM opening_flow k"
                       " LEFT JOIN fund_account a ON a.l_ztbh = k.l_ztbh AND a.vc_zh = k.vc_zjzh"
                       " WHERE %1 ORDER BY k.d_rq, k.l_ztbh, k.l_bh"),
                     QStringLiteral("k"), rows);
    data = rows.Xml();
    return 0;
}

int TOpeningFlowServices::Item(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("ID")});
    const qint64 id = reader.Id(QStringLiteral("ID"));
    kOpening.Load(ctx, id);
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("l_ztbh"), TWireType::Integer},
                         {QStringLiteral("d_rq"), TWireType::Date}, {QStringLiteral("vc_jydsf"), TWireType::Text},
                         {QStringLiteral("vc_qqlx"), TWireType::Text}, {QStringLiteral("vc_hybh"), TWireType::Text},
                         {QStringLiteral("en_bbqqcb"), TWireType::Amount}, {QStringLiteral("vc_qljszzh"), TWireType::Text},
                         {QStringLiteral("vc_zjzh"), TWireType::Text}, {QStringLiteral("vc_zjzhmc"), TWireType::Text},
                         {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                         {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer}});
    QSqlQuery query = ctx.Sql().Exec(
        QStringLiteral("SELECT k.l_bh, k.l_ztbh, k.d_rq, k.vc_jydsf, k.vc_qqlx, k.vc_hybh, k.en_bbqqcb, k.vc_qljszzh, k.vc_zjzh, a.vc_mc,"
                       " k.vc_llr, k.vc_fhr, k.l_clbz, k.state, k.l_version FROM opening_flow k"
                       " LEFT JOIN fund_account a ON a.l_ztbh = k.l_ztbh AND a.vc_zh = k.vc_zjzh WHERE k.l_bh = ?"),
        {id});
    kOpening.AppendItem(ctx, id, query, rows);
    data = rows.Xml();
    return 0;
}

int TOpeningFlowServices::Save(TServiceContext &ctx, const QString &params, bool edit)
{
    QStringList known{QStringLiteral("l_ztbh"), QStringLiteral("d_rq"), QStringLiteral("vc_jydsf"), QStringLiteral("vc_qqlx"),
                      QStringLiteral("vc_hybh"), QStringLiteral("en_bbqqcb"), QStringLiteral("vc_qljszzh"), QStringLiteral("vc_zjzh")};
    if (edit)
        known.prepend(QStringLiteral("l_bh"));
    const TParamReader reader(params, known);
    const qint64 id = edit ? reader.Id(QStringLiteral("l_bh")) : 0;
    TWriteTransaction transaction(ctx.Sql());
    const TRecordHead before = kOpening.CheckSave(ctx, edit, id, reader.AccountSet(QStringLiteral("l_ztbh")));
    const TOpeningValues values = ReadValues(ctx, reader);
    int result = 0;
    if (edit) {
        ctx.Sql().Exec(QStringLiteral("UPDATE opening_flow SET l_ztbh = ?, d_rq = ?, vc_jydsf = ?, vc_qqlx = ?, vc_hybh = ?, en_bbqqcb = ?,"
                                      " vc_qljszzh = ?, vc_zjzh = ?, %1 WHERE l_bh = ?").arg(TRecordTable::UpdateAssignments()),
                       values.Values + TRecordTable::StampValues(ctx) + QVariantList{id});
        kOpening.Saved(ctx, id, before, QStringLiteral("edit"));
    } else {
        result = ctx.Sql().Scalar(QStringLiteral("INSERT INTO opening_flow (%1, %2) VALUES (%3, %4) RETURNING l_bh")
                                      .arg(kColumns, TRecordTable::InsertColumns(), TSqlSession::Placeholders(values.Values.size()),
                                           TRecordTable::InsertPlaceholders()),
                                  values.Values + TRecordTable::StampValues(ctx)).toInt();
        kOpening.Saved(ctx, result, before, QStringLiteral("add"));
    }
    transaction.Commit();
    return result;
}
