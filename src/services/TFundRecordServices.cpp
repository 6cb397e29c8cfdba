/*
 * Serves the item, add, edit, delete, verify and unverify requests of fund changes (ZJBD) and fund
 * interest settlements (ZJJX). RegisterKind binds the same functions under a prefix for each kind,
 * and the interest flag they carry is turned by Kind into the matching TRecordKind, whose column
 * table holds the differences. Item and Save check the parameters and hand over to the kind, while
 * deletes and verifications share Write and its transaction. Lists are not registered here: the
 * flow list service reaches them through Change() and Interest().
 */
#include "TFundRecordServices.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"
#include "TLookupServices.h"
#include "TParamReader.h"
#include "TRecordKind.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TWriteTransaction.h"

namespace {

// A fund record needs a counterparty, so an empty one is refused with a prompt to choose. Unlike
// the flows, "无" has no special meaning here and is looked up like other text.
QVariant ReadCounterparty(const TSaveInput &input, const TKindColumn &column)
{
    const QString counterparty = input.Field(column);
    if (counterparty.isEmpty())
        throw EServiceError(QStringLiteral("请选择交易对手方"));
    TLookupServices::RequireCounterparty(input.Ctx, counterparty);
    return counterparty;
}

// The account is checked against input.AccountSet, so the account set must already be filled in
// when this reader runs. The empty test comes first so that the operator is asked to choose an
// account before a lookup is tried.
QVariant ReadChangeAccount(const TSaveInput &input, const TKindColumn &column)
{
    const QString account = input.Field(column);
    if (account.isEmpty())
        throw EServiceError(QStringLiteral("请选择资金账户"));
    TLookupServices::RequireFundAccount(input.Ctx, input.AccountSet, account);
    return account;
}

// The stored code decides where TFundBalanceService adds the amount: "1" to the margin, "2" to the
// reserve. A further kind in InterestAccountKinds() would need its own branch there.
QVariant ReadInterestKind(const TSaveInput &input, const TKindColumn &column)
{
    return input.Reader.Code(column.SaveAttribute(), TBusinessCodes::InterestAccountKinds());
}

const QVector<TKindColumn> &ChangeColumns()
{
    using K = TRecordKind;
    // List, item, save and history places are numbered separately: d_rq is 1 in the list, 3 in
    // item and save, and 2 in the history. The account name a.vc_mc has no save or history entry,
    // so it is shown but not written.
    static const QVector<TKindColumn> columns{
        // column       type                 list              item              save                                   history
        {"d_rq",        TWireType::Date,     {1},              {3, "D_RQ"},      {3, "sDate", &K::ReadIsoDate},         {2, "估值日期"}},
        {"l_ztbh",      TWireType::Integer,  {2},              {1},              {1, "ztbh", &K::ReadAccountSet},       {1, "账套编号"}},
        {"vc_jydsf",    TWireType::Text,     {3},              {2, "VC_JYDSF"},  {2, "jydsf", &ReadCounterparty},       {3, "交易对手方"}},
        {"en_zjlx",     TWireType::Amount,   {4, "EN_ZJLX"},   {6, "EN_ZJLX"},   {5, "zjlxbd", &K::ReadCents},          {5, "资金利息变动"}},
        {"en_bzj",      TWireType::Amount,   {5, "EN_BZJ"},    {7, "EN_BZJ"},    {6, "bzjbd", &K::ReadCents},           {6, "保证金变动金额"}},
        {"en_bfj",      TWireType::Amount,   {6, "EN_BFJ"},    {8, "EN_BFJ"},    {7, "bfjbd", &K::ReadCents},           {7, "备付金变动金额"}},
        {"en_tgh",      TWireType::Amount,   {7, "EN_TGH"},    {9, "EN_TGH"},    {8, "tghbd", &K::ReadCents},           {8, "托管户变动金额"}},
        {"vc_zjzh",     TWireType::Text,     {8},              {4, "VC_ZJZH"},   {4, "zjzh", &ReadChangeAccount},       {4, "资金账户"}},
        {"a.vc_mc",     TWireType::Text,     {9, "vc_zjzhmc"}, {5, "vc_zjzhmc"}, {},                                    {}},
    };
    return columns;
}

// The fund interest list reads its amount as a float field, the item as a decimal one.
const QVector<TKindColumn> &InterestColumns()
{
    using K = TRecordKind;
    // en_jxje therefore takes two rows: the Float one has only a list place, the Amount one has
    // the item, save and history places. The amount is thus saved once, and a change to the column
    // must be made in both rows.
    static const QVector<TKindColumn> columns{
        // column       type                 list              item               save                                   history
        {"d_rq",        TWireType::Date,     {1},              {3, "D_RQ"},       {3, "sDate", &K::ReadIsoDate},         {2, "估值日期"}},
        {"l_ztbh",      TWireType::Integer,  {2},              {1},               {1, "ztbh", &K::ReadAccountSet},       {1, "账套编号"}},
        {"vc_jydsf",    TWireType::Text,     {3},              {2, "VC_JYDSF"},   {2, "jydsf", &ReadCounterparty},       {3, "交易对手方"}},
        {"en_jxje",     TWireType::Float,    {4, "EN_JXJE"},   {},                {},                                    {}},
        {"vc_jskjszh",  TWireType::Text,     {5, "VC_JSKJSZH"}, {4, "VC_JSKJSZH"}, {4, "jskjszh", &ReadInterestKind},    {4, "结息账户"}},
        {"vc_zjzh",     TWireType::Text,     {6},              {5, "VC_ZJZH"},    {5, "zjzh", &K::ReadSettlementAccount},     {5, "资金账户"}},
        {"a.vc_mc",     TWireType::Text,     {7, "vc_zjzhmc"}, {6, "vc_zjzhmc"},  {},                                    {}},
        {"en_jxje",     TWireType::Amount,   {},               {7, "EN_JXJE"},    {6, "jxje", &K::ReadCents},            {6, "结息金额"}},
    };
    return columns;
}

const QStringList kFlags{QStringLiteral("0"), QStringLiteral("1")};

// The one place where the flag becomes a kind; the functions below pass the flag on and ask here.
const TRecordKind &Kind(bool interest)
{
    return interest ? TFundRecordServices::Interest() : TFundRecordServices::Change();
}

// The client's Verify flag is read for form only: the rules follow the system parameter.
void ReadVerifyFlag(const TParamReader &reader)
{
    reader.Code(QStringLiteral("Verify"), kFlags);
}

// Checks the form only, and the date read is dropped. A missing or empty Date passes; other text
// has to satisfy IsoDate.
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
    const TRecordTable &table = Kind(interest).Records();
    // Without Action the record is answered with no check of whether it may be edited. With it,
    // the head is loaded first, because RequireEditable judges that head; "View" then goes
    // straight on to the answer.
    if (reader.Has(QStringLiteral("Action"))) {
        const TRecordHead head = table.Load(ctx, id);
        const QString action = reader.Code(QStringLiteral("Action"), {QStringLiteral("View"), QStringLiteral("Edit")});
        // Refusing here keeps the dialog from opening on a record that cannot be saved.
        if (action == QLatin1String("Edit"))
            table.RequireEditable(ctx, head, head.AccountSet);
    }
    Kind(interest).Item(ctx, table, id, data);
    return 0;
}

int Save(TServiceContext &ctx, const QString &params, bool interest, bool edit)
{
    const TRecordKind &kind = Kind(interest);
    // These three names belong to the request and not to the kind's columns, so they are added to
    // the save attributes for the reader to know them.
    const QStringList known = QStringList{QStringLiteral("ItemID"), QStringLiteral("Verify"), QStringLiteral("ywlb")} + kind.SaveAttributes();
    const TParamReader reader(params, known);
    // An add must send ItemID as exactly "0" and keeps id 0. The comparison is on text, so "00" is
    // refused with the message that names the expected value.
    qint64 id = 0;
    if (edit)
        id = reader.Id(QStringLiteral("ItemID"));
    else if (reader.Text(QStringLiteral("ItemID")) != QLatin1String("0"))
        throw EServiceError(TParamReader::BadValue(QStringLiteral("ItemID"), reader.Text(QStringLiteral("ItemID")), QStringLiteral("新记录编号（0）")));
    ReadVerifyFlag(reader);
    // The record kind sent must be the one this request serves, so a fund change sent to the
    // interest request is refused and does not land in the wrong table.
    reader.Code(QStringLiteral("ywlb"), {QString::fromLatin1(kind.Ywlx())});
    return kind.Save(ctx, reader, edit, id);
}

// operation(table, ctx, id, reader) does the write inside the transaction.
template <typename TOperation>
int Write(TServiceContext &ctx, const QString &params, const QStringList &known, bool interest, TOperation operation)
{
    // The caller supplies the known names because they differ: delete takes Verify, while verify
    // and unverify take Date.
    const TParamReader reader(params, known);
    const qint64 id = reader.Id(QStringLiteral("ItemID"));
    // Verify is tested for first, since two of the three callers do not have it among their
    // parameters.
    if (reader.Has(QStringLiteral("Verify")))
        ReadVerifyFlag(reader);
    ReadOptionalDate(reader);
    // Opened only after the id, flag and date have been read. An exception from the operation
    // leaves before Commit.
    TWriteTransaction transaction(ctx.Sql());
    operation(Kind(interest).Records(), ctx, id, reader);
    transaction.Commit();
    return 0;
}

// This and the next two functions share one signature so that Write can take each of them as its
// operation. The version is read from the request inside the transaction, so the known names must
// include "version", as the three lists in RegisterKind do.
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

// The prefix and the ending form the request name: false gives "VyZJBD_Add_CWQQ", true gives
// "VyZJJX_Add_CWQQ". The lambdas copy the flag, so they do not depend on this call after it
// returns.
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

} // namespace

void TFundRecordServices::Register(TServiceRegistry &registry)
{
    RegisterKind(registry, false);
    RegisterKind(registry, true);
}

// The code "ZJBD" is also what Save demands in ywlb and what the flow list compares with ywlx, so
// changing it changes what both requests accept. The object is built on first use and then shared
// by all callers.
const TRecordKind &TFundRecordServices::Change()
{
    static const TRecordKind kind("ZJBD", "fund_change", "r", QStringLiteral("资金变动记录"), false, TRecordKind::TListRead::Ordered,
                                  ChangeColumns());
    return kind;
}

// TFundBalanceService reads fund_interest and fund_change with its own SQL, so a column renamed in
// the tables of this kind or of Change() must be renamed there too.
const TRecordKind &TFundRecordServices::Interest()
{
    static const TRecordKind kind("ZJJX", "fund_interest", "r", QStringLiteral("资金结息记录"), false, TRecordKind::TListRead::Ordered,
                                  InterestColumns());
    return kind;
}
