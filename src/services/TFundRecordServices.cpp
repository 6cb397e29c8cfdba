#include "TFundRecordServices.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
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

const TRecordTable kChange("fund_change", QStringLiteral("资金变动记录"));
const TRecordTable kInterest("fund_interest", QStringLiteral("资金结息记录"));
const QStringList kFlags{QStringLiteral("0"), QStringLiteral("1")};

const TRecordTable &Table(bool interest)
{
    return interest ? kInterest : kChange;
}

// The client's Verify flag is read for form only: the rules follow the system parameter.
void ReadVerifyFlag(const TParamReader &reader)
{
    reader.Code(QStringLiteral("Verify"), kFlags);
}

void ReadOptionalDate(const TParamReader &reader)
{
    if (!reader.OptionalText(QStringLiteral("Date")).isEmpty())
        reader.IsoDate(QStringLiteral("Date"));
}

int Item(TServiceContext &ctx, const QString &params, QString &data, bool interest)
{
    const TParamReader reader(params, {QStringLiteral("ItemID"), QStringLiteral("Date"), QStringLiteral("Verify"), QStringLiteral("Action")});
    const qint64 id = reader.Id(QStringLiteral("ItemID"));
    ReadOptionalDate(reader);
    ReadVerifyFlag(reader);
    const TRecordTable &table = Table(interest);
    const TRecordHead head = table.Load(ctx, id);
    if (reader.Has(QStringLiteral("Action"))) {
        const QString action = reader.Code(QStringLiteral("Action"), {QStringLiteral("View"), QStringLiteral("Edit")});
        // Refusing here keeps the dialog from opening on a record that cannot be saved.
        if (action == QLatin1String("Edit"))
            table.RequireEditable(ctx, head, head.AccountSet);
    }
    if (interest) {
        TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("l_ztbh"), TWireType::Integer},
                             {QStringLiteral("VC_JYDSF"), TWireType::Text}, {QStringLiteral("D_RQ"), TWireType::Date},
                             {QStringLiteral("VC_JSKJSZH"), TWireType::Text}, {QStringLiteral("VC_ZJZH"), TWireType::Text},
                             {QStringLiteral("vc_zjzhmc"), TWireType::Text}, {QStringLiteral("EN_JXJE"), TWireType::Amount},
                             {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                             {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer}});
        QSqlQuery query = ctx.Sql().Exec(
            QStringLiteral("SELECT r.l_bh, r.l_ztbh, r.vc_jydsf, r.d_rq, r.vc_jskjszh, r.vc_zjzh, a.vc_mc, r.en_jxje, r.vc_llr, r.vc_fhr,"
                           " r.l_clbz, r.state, r.l_version FROM fund_interest r LEFT JOIN fund_account a ON a.l_ztbh = r.l_ztbh AND a.vc_zh = r.vc_zjzh"
                           " WHERE r.l_bh = ?"),
            {id});
        table.AppendItem(ctx, id, query, rows);
        data = rows.Xml();
        return 0;
    }
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("l_ztbh"), TWireType::Integer},
                         {QStringLiteral("VC_JYDSF"), TWireType::Text}, {QStringLiteral("D_RQ"), TWireType::Date},
                         {QStringLiteral("VC_ZJZH"), TWireType::Text}, {QStringLiteral("vc_zjzhmc"), TWireType::Text},
                         {QStringLiteral("EN_ZJLX"), TWireType::Amount}, {QStringLiteral("EN_BZJ"), TWireType::Amount},
                         {QStringLiteral("EN_BFJ"), TWireType::Amount}, {QStringLiteral("EN_TGH"), TWireType::Amount},
                         {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                         {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer}});
    QSqlQuery query = ctx.Sql().Exec(
        QStringLiteral("SELECT r.l_bh, r.l_ztbh, r.vc_jydsf, r.d_rq, r.vc_zjzh, a.vc_mc, r.en_zjlx, r.en_bzj, r.en_bfj, r.en_tgh,"
                       " r.vc_llr, r.vc_fhr, r.l_clbz, r.state, r.l_version FROM fund_change r"
                       " LEFT JOIN fund_account a ON a.l_ztbh = r.l_ztbh AND a.vc_zh = r.vc_zjzh WHERE r.l_bh = ?"),
        {id});
    table.AppendItem(ctx, id, query, rows);
    data = rows.Xml();
    return 0;
}

struct TFundValues
{
    int AccountSet = 0;
    QString Columns;     // of the table, in the order of Values
    QVariantList Values;
};

TFundValues ReadChange(const TServiceContext &ctx, const TParamReader &reader, int accountSet, const QVariantList &common)
{
    const QString account = reader.Field(QStringLiteral("zjzh"), "vc_zjzh");
    if (account.isEmpty())
        throw EServiceError(QStringLiteral("请选择资金账户"));
    TLookupServices::RequireFundAccount(ctx, accountSet, account);
    return {accountSet, QStringLiteral("l_ztbh, vc_jydsf, d_rq, vc_zjzh, en_zjlx, en_bzj, en_bfj, en_tgh"),
            common + QVariantList{account, reader.Cents(QStringLiteral("zjlxbd")), reader.Cents(QStringLiteral("bzjbd")),
                                  reader.Cents(QStringLiteral("bfjbd")), reader.Cents(QStringLiteral("tghbd"))}};
}

TFundValues ReadInterest(const TServiceContext &ctx, const TParamReader &reader, int accountSet, const QVariantList &common)
{
    const QString kind = reader.Code(QStringLiteral("jskjszh"), TBusinessCodes::InterestAccountKinds());
    const QString account = reader.Field(QStringLiteral("zjzh"), "vc_zjzh");
    QVariant fundAccount = TBusinessCodes::NullText();
    if (!account.isEmpty()) {
        TLookupServices::RequireFundAccount(ctx, accountSet, account);
        fundAccount = account;
    } else if (kind == TBusinessCodes::CustodyKind()) {
        throw EServiceError(QStringLiteral("结息账户为产品托管户时必须选择资金账户"));
    }
    return {accountSet, QStringLiteral("l_ztbh, vc_jydsf, d_rq, vc_jskjszh, vc_zjzh, en_jxje"),
            common + QVariantList{kind, fundAccount, reader.Cents(QStringLiteral("jxje"))}};
}

int Save(TServiceContext &ctx, const QString &params, bool interest, bool edit)
{
    QStringList known{QStringLiteral("ItemID"), QStringLiteral("Verify"), QStringLiteral("ywlb"), QStringLiteral("ztbh"),
                      QStringLiteral("jydsf"), QStringLiteral("sDate"), QStringLiteral("zjzh")};
    known += interest ? QStringList{QStringLiteral("jskjszh"), QStringLiteral("jxje")}
                      : QStringList{QStringLiteral("zjlxbd"), QStringLiteral("bzjbd"), QStringLiteral("bfjbd"), QStringLiteral("tghbd")};
    const TParamReader reader(params, known);
    qint64 id = 0;
    if (edit)
        id = reader.Id(QStringLiteral("ItemID"));
    else if (reader.Text(QStringLiteral("ItemID")) != QLatin1String("0"))
        throw EServiceError(TParamReader::BadValue(QStringLiteral("ItemID"), reader.Text(QStringLiteral("ItemID")), QStringLiteral("新记录编号（0）")));
    ReadVerifyFlag(reader);
    reader.Code(QStringLiteral("ywlb"), {interest ? QStringLiteral("ZJJX") : QStringLiteral("ZJBD")});
    TWriteTransaction transaction(ctx.Sql());
    const int accountSet = reader.AccountSet(QStringLiteral("ztbh"));
    const TRecordTable &table = Table(interest);
    const TRecordHead before = table.CheckSave(ctx, edit, id, accountSet);
    const QString counterparty = reader.Field(QStringLiteral("jydsf"), "vc_jydsf");
    if (counterparty.isEmpty())
        throw EServiceError(QStringLiteral("请选择交易对手方"));
    TLookupServices::RequireCounterparty(ctx, counterparty);
    const QVariantList common{accountSet, counterparty, TValueText::StoredDate(TParamReader::RecordDate(QStringLiteral("sDate"), reader.IsoDate(QStringLiteral("sDate"))))};
    const TFundValues values = interest ? ReadInterest(ctx, reader, accountSet, common) : ReadChange(ctx, reader, accountSet, common);
    int result = 0;
    if (edit) {
        QStringList assignments;
        for (const QString &column : values.Columns.split(QStringLiteral(", ")))
            assignments.append(column + QStringLiteral(" = ?"));
        ctx.Sql().Exec(QStringLiteral("UPDATE %1 SET %2, %3 WHERE l_bh = ?")
                           .arg(QLatin1String(table.Table()), assignments.join(QStringLiteral(", ")), TRecordTable::UpdateAssignments()),
                       values.Values + TRecordTable::StampValues(ctx) + QVariantList{id});
        table.Saved(ctx, id, before, QStringLiteral("edit"));
    } else {
        result = ctx.Sql().Scalar(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5) RETURNING l_bh")
                                      .arg(QLatin1String(table.Table()), values.Columns, TRecordTable::InsertColumns(),
                                           TSqlSession::Placeholders(values.Values.size()), TRecordTable::InsertPlaceholders()),
                                  values.Values + TRecordTable::StampValues(ctx)).toInt();
        table.Saved(ctx, result, before, QStringLiteral("add"));
    }
    transaction.Commit();
    return result;
}

// operation(table, ctx, id, reader) does the write inside the transaction.
template <typename TOperation>
int Write(TServiceContext &ctx, const QString &params, const QStringList &known, bool interest, TOperation operation)
{
    const TParamReader reader(params, known);
    const qint64 id = reader.Id(QStringLiteral("ItemID"));
    if (reader.Has(QStringLiteral("Verify")))
        ReadVerifyFlag(reader);
    ReadOptionalDate(reader);
    TWriteTransaction transaction(ctx.Sql());
    operation(Table(interest), ctx, id, reader);
    transaction.Commit();
    return 0;
}

void DeleteRecord(const TRecordTable &table, const TServiceContext &ctx, qint64 id, const TParamReader &reader)
{
    table.Delete(ctx, id, TRecordTable::ListedVersion(reader));
}

void VerifyRecord(const TRecordTable &table, const TServiceContext &ctx, qint64 id, const TParamReader &reader)
{
    table.Verify(ctx, id, TRecordTable::ListedVersion(reader));
}

void UnVerifyRecord(const TRecordTable &table, const TServiceContext &ctx, qint64 id, const TParamReader &reader)
{
    table.UnVerify(ctx, id, TRecordTable::ListedVersion(reader));
}

void RegisterKind(TServiceRegistry &registry, bool interest)
{
    const QString prefix = interest ? QStringLiteral("VyZJJX_") : QStringLiteral("VyZJBD_");
    registry.Add(prefix + QStringLiteral("Item"), [interest](TServiceContext &ctx, const QString &params, QString &data) {
        return Item(ctx, params, data, interest);
    });
    registry.Add(prefix + QStringLiteral("Add_CWQQ"), [interest](TServiceContext &ctx, const QString &params, QString &) {
        return Save(ctx, params, interest, false);
    });
    registry.Add(prefix + QStringLiteral("Edit_CWQQ"), [interest](TServiceContext &ctx, const QString &params, QString &) {
        return Save(ctx, params, interest, true);
    });
    registry.Add(prefix + QStringLiteral("Del_CWQQ"), [interest](TServiceContext &ctx, const QString &params, QString &) {
        return Write(ctx, params, {QStringLiteral("ItemID"), QStringLiteral("Verify"), QStringLiteral("version")}, interest, &DeleteRecord);
    });
    registry.Add(prefix + QStringLiteral("Verify_CWQQ"), [interest](TServiceContext &ctx, const QString &params, QString &) {
        return Write(ctx, params, {QStringLiteral("ItemID"), QStringLiteral("Date"), QStringLiteral("version")}, interest, &VerifyRecord);
    });
    registry.Add(prefix + QStringLiteral("UnVerify_CWQQ"), [interest](TServiceContext &ctx, const QString &params, QString &) {
        return Write(ctx, params, {QStringLiteral("ItemID"), QStringLiteral("Date"), QStringLiteral("version")}, interest, &UnVerifyRecord);
    });
}

int ListChanges(TServiceContext &ctx, const TListRange &range, QString &data)
{
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("d_rq"), TWireType::Date},
                         {QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_jydsf"), TWireType::Text},
                         {QStringLiteral("EN_ZJLX"), TWireType::Amount}, {QStringLiteral("EN_BZJ"), TWireType::Amount},
                         {QStringLiteral("EN_BFJ"), TWireType::Amount}, {QStringLiteral("EN_TGH"), TWireType::Amount},
                         {QStringLiteral("vc_zjzh"), TWireType::Text}, {QStringLiteral("vc_zjzhmc"), TWireType::Text},
                         {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                         {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer},
                         {QStringLiteral("l_version"), TWireType::Integer}});
    range.AppendRows(ctx, QStringLiteral("SELECT r.l_bh, r.d_rq, r.l_ztbh, r.vc_jydsf, r.en_zjlx, r.en_bzj, r.en_bfj, r.en_tgh, r.vc_zjzh, a.vc_mc,"
                       " r.vc_llr, r.vc_fhr, r.l_clbz, r.state, r.l_version FROM fund_change r"
                       " LEFT JOIN fund_account a ON a.l_ztbh = r.l_ztbh AND a.vc_zh = r.vc_zjzh"
                       " WHERE %1 ORDER BY r.d_rq, r.l_ztbh, r.l_bh"),
                     QStringLiteral("r"), rows);
    data = rows.Xml();
    return 0;
}

// The fund interest list reads its amount as a float field.
int ListInterest(TServiceContext &ctx, const TListRange &range, QString &data)
{
    TRowsetBuilder rows({{QStringLiteral("l_bh"), TWireType::Integer}, {QStringLiteral("d_rq"), TWireType::Date},
                         {QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_jydsf"), TWireType::Text},
                         {QStringLiteral("EN_JXJE"), TWireType::Float}, {QStringLiteral("VC_JSKJSZH"), TWireType::Text},
                         {QStringLiteral("vc_zjzh"), TWireType::Text}, {QStringLiteral("vc_zjzhmc"), TWireType::Text},
                         {QStringLiteral("vc_llr"), TWireType::Text}, {QStringLiteral("vc_fhr"), TWireType::Text},
                         {QStringLiteral("l_clbz"), TWireType::Integer}, {QStringLiteral("state"), TWireType::Integer},
                         {QStringLiteral("l_version"), TWireType::Integer}});
    range.AppendRows(ctx, QStringLiteral("SELECT r.l_bh, r.d_rq, r.l_ztbh, r.vc_jydsf, r.en_jxje, r.vc_jskjszh, r.vc_zjzh, a.vc_mc,"
                       " r.vc_llr, r.vc_fhr, r.l_clbz, r.state, r.l_version FROM fund_interest r"
                       " LEFT JOIN fund_account a ON a.l_ztbh = r.l_ztbh AND a.vc_zh = r.vc_zjzh"
                       " WHERE %1 ORDER BY r.d_rq, r.l_ztbh, r.l_bh"),
                     QStringLiteral("r"), rows);
    data = rows.Xml();
    return 0;
}

} // namespace

void TFundRecordServices::Register(TServiceRegistry &registry)
{
    RegisterKind(registry, false);
    RegisterKind(registry, true);
}

int TFundRecordServices::List(TServiceContext &ctx, const QString &kind, const TListRange &range, QString &data)
{
    return kind == QLatin1String("ZJJX") ? ListInterest(ctx, range, data) : ListChanges(ctx, range, data);
}
