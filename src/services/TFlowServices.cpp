#include "TFlowServices.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
#include "TFundRecordServices.h"
#include "TListRange.h"
#include "TLookupServices.h"
#include "TParamReader.h"
#include "TRecordTable.h"
#include "TRowsetBuilder.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TValueText.h"
#include "TWriteTransaction.h"

namespace {

const TRecordTable kValuation("option_flow", QStringLiteral("估增流水"), "GZ");
const TRecordTable kSettlement("option_flow", QStringLiteral("结算流水"), "JS");
const TRecordTable kAnyFlow("option_flow", QStringLiteral("流水"));

// The inputs both kinds share, checked; the values in storage form.
struct TFlowCommon
{
    int AccountSet = 0;
    QString Date;
    QString OptionType;
    QVariant Counterparty;
    QString ContractNumber;
};

TFlowCommon ReadCommon(const TServiceContext &ctx, const TParamReader &reader)
{
    TFlowCommon common;
    common.AccountSet = reader.AccountSet(QStringLiteral("ztbh"));
    common.Date = TValueText::StoredDate(TParamReader::RecordDate(QStringLiteral("rq"), reader.IsoDate(QStringLiteral("rq"))));
    common.OptionType = reader.Code(QStringLiteral("qqlx"), TBusinessCodes::OptionTypes());
    const QString counterparty = reader.Field(QStringLiteral("jyds"), "vc_jydsf");
    // The dialogs send "无" (none) when no counterparty is chosen.
    if (counterparty == QStringLiteral("无")) {
        common.Counterparty = TBusinessCodes::NullText();
    } else {
        TLookupServices::RequireCounterparty(ctx, counterparty);
        common.Counterparty = counterparty;
    }
    // As the opening flows: blanks around a contract number are no part of it.
    common.ContractNumber = reader.Field(QStringLiteral("hybh"), "vc_hybh").trimmed();
    if (common.ContractNumber.isEmpty())
        throw EServiceError(QStringLiteral("合约编号不能为空"));
    return common;
}

QVariantList CommonValues(const TFlowCommon &common)
{
    return {common.AccountSet, common.Date, common.Counterparty, common.OptionType, common.ContractNumber};
}

int Insert(const TServiceContext &ctx, const char *kind, const QString &columns, QVariantList values)
{
    values = QVariantList{QString::fromLatin1(kind)} + values + TRecordTable::StampValues(ctx);
    const QString sql = QStringLiteral("INSERT INTO option_flow (vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, %1, %2) VALUES (%3, %4) RETURNING l_bh")
                            .arg(columns, TRecordTable::InsertColumns(), TSqlSession::Placeholders(values.size() - 2), TRecordTable::InsertPlaceholders());
    return ctx.Sql().Scalar(sql, values).toInt();
}

void Update(const TServiceContext &ctx, qint64 id, const QString &assignments, QVariantList values)
{
    values = values + TRecordTable::StampValues(ctx) + QVariantList{id};
    ctx.Sql().Exec(QStringLiteral("UPDATE option_flow SET l_ztbh = ?, d_rq = ?, vc_jydsf = ?, vc_qqlx = ?, vc_hybh = ?, %1, %2 WHERE l_bh = ?")
                       .arg(assignments, TRecordTable::UpdateAssignments()),
                   values);
}

// Edits the record of before, or adds a record of the table's kind and answers its id;
// columns take the values that follow the common ones.
int Store(const TServiceContext &ctx, const TRecordTable &table, bool edit, const TRecordHead &before, const TFlowCommon &common,
          const QStringList &columns, const QVariantList &values)
{
    const QVariantList all = CommonValues(common) + values;
    if (edit) {
        Update(ctx, before.Id, columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"), all);
        table.Saved(ctx, before.Id, before, QStringLiteral("edit"));
        return 0;
    }
    const int result = Insert(ctx, table.Kind(), columns.join(QStringLiteral(", ")), all);
    table.Saved(ctx, result, before, QStringLiteral("add"));
    return result;
}

TListTable FlowTable(const char *kind)
{
    return {QStringLiteral("option_flow"), QStringLiteral("f"), QStringLiteral("f.vc_ywlx = '%1'").arg(QLatin1String(kind))};
}

int ListValuation(TServiceContext &ctx, const TListRange &range, QString &data)
{
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("d_rq"), TWireType::Date},
                         {QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_jydsf"), TWireType::Text},
                         {QStringLiteral("vc_qqlx"), TWireType::Text}, {QStringLiteral("vc_hybh"), TWireType::Text},
                         {QStringLiteral("en_qqcb"), TWireType::Amount}, {QStringLiteral("en_ljgz"), TWireType::Amount},
                         {QStringLiteral("en_gzzz"), TWireType::Amount}, {QStringLiteral("en_qqsz"), TWireType::Amount},
                         {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                         {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer},
                         {QStringLiteral("l_version"), TWireType::Integer}});
    rows.OrderBy({1, 2, 0}); // d_rq, l_ztbh, l_bh
    range.AppendRowsDirect(ctx, QStringLiteral("SELECT f.l_bh, f.d_rq, f.l_ztbh, f.vc_jydsf, f.vc_qqlx, f.vc_hybh, f.en_qqcb, f.en_ljgz, f.en_gzzz,"
                           " f.en_qqsz, f.vc_llr, f.vc_fhr, f.l_clbz, f.state, f.l_version FROM option_flow f%2 WHERE %1"),
                           FlowTable("GZ"), rows);
    data = rows.Xml();
    return 0;
}

int ListSettlement(TServiceContext &ctx, const TListRange &range, QString &data)
{
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("d_rq"), TWireType::Date},
                         {QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_jydsf"), TWireType::Text},
                         {QStringLiteral("vc_qqlx"), TWireType::Text}, {QStringLiteral("vc_hybh"), TWireType::Text},
                         {QStringLiteral("en_jscb"), TWireType::Amount}, {QStringLiteral("en_jsje"), TWireType::Amount},
                         {QStringLiteral("vc_jskjszh"), TWireType::Text}, {QStringLiteral("vc_qljszzh"), TWireType::Text},
                         {QStringLiteral("vc_zjzh"), TWireType::Text}, {QStringLiteral("vc_zjzhmc"), TWireType::Text},
                         {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                         {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer},
                         {QStringLiteral("l_version"), TWireType::Integer}});
    rows.OrderBy({1, 2, 0}); // d_rq, l_ztbh, l_bh
    range.AppendRowsDirect(ctx, QStringLiteral("SELECT f.l_bh, f.d_rq, f.l_ztbh, f.vc_jydsf, f.vc_qqlx, f.vc_hybh, f.en_jscb, f.en_jsje, f.vc_jskjszh,"
                           " f.vc_qljszzh, f.vc_zjzh, a.vc_mc, f.vc_llr, f.vc_fhr, f.l_clbz, f.state, f.l_version FROM option_flow f%2"
                           " LEFT JOIN fund_account a ON a.l_ztbh = f.l_ztbh AND a.vc_zh = f.vc_zjzh WHERE %1"),
                           FlowTable("JS"), rows);
    data = rows.Xml();
    return 0;
}

QVariant OptionalFundAccount(const TServiceContext &ctx, const TParamReader &reader, int accountSet)
{
    const QString account = reader.Field(QStringLiteral("zjzh"), "vc_zjzh");
    if (account.isEmpty())
        return TBusinessCodes::NullText();
    TLookupServices::RequireFundAccount(ctx, accountSet, account);
    return account;
}

} // namespace

void TFlowServices::Register(TServiceRegistry &registry)
{
    registry.Add(QStringLiteral("CWQQ_GZLS_List"), &TFlowServices::List);
    registry.Add(QStringLiteral("CWQQ_GZLS_ITEM"), &TFlowServices::Item);
    registry.Add(QStringLiteral("CWQQ_GZLS_Add"), [](TServiceContext &ctx, const QString &params, QString &) { return SaveValuation(ctx, params, false); });
    registry.Add(QStringLiteral("CWQQ_GZLS_Edit"), [](TServiceContext &ctx, const QString &params, QString &) { return SaveValuation(ctx, params, true); });
    registry.Add(QStringLiteral("CWQQ_JSLS_Add"), [](TServiceContext &ctx, const QString &params, QString &) { return SaveSettlement(ctx, params, false); });
    registry.Add(QStringLiteral("CWQQ_JSLS_Edit"), [](TServiceContext &ctx, const QString &params, QString &) { return SaveSettlement(ctx, params, true); });
    const auto byListedVersion = [](const TRecordTable &table,
                                    void (TRecordTable::*operation)(const TServiceContext &, qint64, std::optional<qint64>) const) {
        return [&table, operation](TServiceContext &ctx, const QString &params, QString &) {
            const TParamReader reader(params, {QStringLiteral("id"), QStringLiteral("version")});
            const qint64 id = reader.Id(QStringLiteral("id"));
            const std::optional<qint64> listed = TRecordTable::ListedVersion(reader);
            TWriteTransaction transaction(ctx.Sql());
            (table.*operation)(ctx, id, listed);
            transaction.Commit();
            return 0;
        };
    };
    registry.Add(QStringLiteral("CWQQ_GZLS_Del"), byListedVersion(kAnyFlow, &TRecordTable::Delete));
    registry.Add(QStringLiteral("CWQQ_GZLS_Verify"), byListedVersion(kValuation, &TRecordTable::Verify));
    registry.Add(QStringLiteral("CWQQ_GZLS_UnVerify"), byListedVersion(kValuation, &TRecordTable::UnVerify));
    registry.Add(QStringLiteral("CWQQ_JSLS_Verify"), byListedVersion(kSettlement, &TRecordTable::Verify));
    registry.Add(QStringLiteral("CWQQ_JSLS_UnVerify"), byListedVersion(kSettlement, &TRecordTable::UnVerify));
}

int TFlowServices::List(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("ywlx")});
    const QString kind = reader.Text(QStringLiteral("ywlx"));
    if (kind != QLatin1String("GZ") && kind != QLatin1String("JS") && kind != QLatin1String("ZJBD") && kind != QLatin1String("ZJJX"))
        throw EServiceError(QStringLiteral("未知的业务类型：%1").arg(kind));
    const TListRange range = TListRange::Read(ctx, reader);
    if (kind == QLatin1String("GZ"))
        return ListValuation(ctx, range, data);
    if (kind == QLatin1String("JS"))
        return ListSettlement(ctx, range, data);
    return TFundRecordServices::List(ctx, kind, range, data);
}

int TFlowServices::Item(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("id")});
    const qint64 id = reader.Id(QStringLiteral("id"));
    kAnyFlow.Load(ctx, id);
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("ywlx"), TWireType::Text},
                         {QStringLiteral("d_rq"), TWireType::Date}, {QStringLiteral("l_ztbh"), TWireType::Integer},
                         {QStringLiteral("vc_jydsf"), TWireType::Text}, {QStringLiteral("vc_qqlx"), TWireType::Text},
                         {QStringLiteral("vc_hybh"), TWireType::Text}, {QStringLiteral("en_qqcb"), TWireType::Amount},
                         {QStringLiteral("en_ljgz"), TWireType::Amount}, {QStringLiteral("en_gzzz"), TWireType::Amount},
                         {QStringLiteral("en_qqsz"), TWireType::Amount}, {QStringLiteral("en_jscb"), TWireType::Amount},
                         {QStringLiteral("en_jsje"), TWireType::Amount}, {QStringLiteral("vc_jskjszh"), TWireType::Text},
                         {QStringLiteral("vc_qljszzh"), TWireType::Text}, {QStringLiteral("vc_zjzh"), TWireType::Text},
                         {QStringLiteral("vc_zjzhmc"), TWireType::Text}, {QStringLiteral("vc_llr"), TWireType::Text},
                         {QStringLiteral("vc_fhr"), TWireType::Text}, {QStringLiteral("l_clbz"), TWireType::Integer},
                         {QStringLiteral("state"), TWireType::Integer}});
    QSqlQuery query = ctx.Sql().Exec(
        QStringLiteral("SELECT f.l_bh, f.vc_ywlx, f.d_rq, f.l_ztbh, f.vc_jydsf, f.vc_qqlx, f.vc_hybh, f.en_qqcb, f.en_ljgz, f.en_gzzz,"
                       " f.en_qqsz, f.en_jscb, f.en_jsje, f.vc_jskjszh, f.vc_qljszzh, f.vc_zjzh, a.vc_mc, f.vc_llr, f.vc_fhr,"
                       " f.l_clbz, f.state, f.l_version FROM option_flow f LEFT JOIN fund_account a ON a.l_ztbh = f.l_ztbh AND a.vc_zh = f.vc_zjzh"
                       " WHERE f.l_bh = ?"),
        {id});
    kAnyFlow.AppendItem(ctx, id, query, rows);
    data = rows.Xml();
    return 0;
}

int TFlowServices::SaveValuation(TServiceContext &ctx, const QString &params, bool edit)
{
    QStringList known{QStringLiteral("ztbh"), QStringLiteral("rq"), QStringLiteral("qqlx"), QStringLiteral("jyds"), QStringLiteral("hybh"),
                      QStringLiteral("drgzbd"), QStringLiteral("ljgz"), QStringLiteral("qqcb"), QStringLiteral("qqsz")};
    if (edit)
        known.prepend(QStringLiteral("id"));
    const TParamReader reader(params, known);
    const qint64 id = edit ? reader.Id(QStringLiteral("id")) : 0;
    TWriteTransaction transaction(ctx.Sql());
    const TRecordHead before = kValuation.CheckSave(ctx, edit, id, reader.AccountSet(QStringLiteral("ztbh")));
    const TFlowCommon common = ReadCommon(ctx, reader);
    const QVariantList amounts{reader.Cents(QStringLiteral("drgzbd")), reader.Cents(QStringLiteral("ljgz")),
                               reader.Cents(QStringLiteral("qqcb")), reader.Cents(QStringLiteral("qqsz"))};
    const int result = Store(ctx, kValuation, edit, before, common,
                             {QStringLiteral("en_gzzz"), QStringLiteral("en_ljgz"), QStringLiteral("en_qqcb"), QStringLiteral("en_qqsz")},
                             amounts);
    transaction.Commit();
    return result;
}

int TFlowServices::SaveSettlement(TServiceContext &ctx, const QString &params, bool edit)
{
    QStringList known{QStringLiteral("ztbh"), QStringLiteral("rq"), QStringLiteral("qqlx"), QStringLiteral("jyds"), QStringLiteral("hybh"),
                      QStringLiteral("jsje"), QStringLiteral("qqcb"), QStringLiteral("jskjszh"), QStringLiteral("zjzh"),
                      QStringLiteral("qljszzh"), QStringLiteral("jscb")};
    if (edit)
        known.prepend(QStringLiteral("id"));
    const TParamReader reader(params, known);
    const qint64 id = edit ? reader.Id(QStringLiteral("id")) : 0;
    TWriteTransaction transaction(ctx.Sql());
    const TRecordHead before = kSettlement.CheckSave(ctx, edit, id, reader.AccountSet(QStringLiteral("ztbh")));
    const TFlowCommon common = ReadCommon(ctx, reader);
    const QString settlementKind = reader.Code(QStringLiteral("jskjszh"), TBusinessCodes::AccountKinds());
    const QString premiumKind = reader.Code(QStringLiteral("qljszzh"), TBusinessCodes::AccountKinds());
    const QVariant fundAccount = OptionalFundAccount(ctx, reader, common.AccountSet);
    if (settlementKind == TBusinessCodes::CustodyKind() && fundAccount.isNull())
        throw EServiceError(QStringLiteral("结算款交收账户为产品托管户时必须选择资金账户"));
    const QVariantList values{reader.Cents(QStringLiteral("jsje")), reader.Cents(QStringLiteral("qqcb")), reader.Cents(QStringLiteral("jscb")),
                              settlementKind, premiumKind, fundAccount};
    const int result = Store(ctx, kSettlement, edit, before, common,
                             {QStringLiteral("en_jsje"), QStringLiteral("en_qqcb"), QStringLiteral("en_jscb"), QStringLiteral("vc_jskjszh"),
                              QStringLiteral("vc_qljszzh"), QStringLiteral("vc_zjzh")},
                             values);
    transaction.Commit();
    return result;
}
