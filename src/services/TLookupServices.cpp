/*
 * Answers the pick-list requests of the dialogs and checks references for other services. Register
 * ties request names to handlers, which check the login, query through the context's SQL session
 * and return their rows as XML in data with result 0. Two fund account requests share FundAccounts
 * and differ in the attribute that names the set and in whether a subject filter is read. The
 * Require methods return nothing and throw when the lookup finds no row.
 */
#include "TLookupServices.h"

#include "EServiceError.h"
#include "TParamReader.h"
#include "TRowsetBuilder.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"

#include <QHash>
#include <QRegularExpression>

void TLookupServices::Register(TServiceRegistry &registry)
{
    // Three request names share one handler, so a change to its columns reaches all three callers.
    for (const char *name : {"CWQQ_GZLS_JYDSList", "CWQQ_KCLS_GetQSList", "VyZJBD_Qsbh_List"})
        registry.Add(QString::fromLatin1(name), &TLookupServices::Counterparties);
    registry.Add(QStringLiteral("VyZJBD_Zjzh_List"), [](TServiceContext &ctx, const QString &params, QString &data) {
        const TParamReader reader(params, {QStringLiteral("ztbh"), QStringLiteral("KMDM")});
        const QString subject = reader.OptionalText(QStringLiteral("KMDM"));
        // The \z anchors at the very end, where $ would also accept a trailing newline.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}\\z"));
        // KMDM may be left out, but once present it must be 1 to 20 digits, so a present but empty
        // value is refused.
        if (reader.Has(QStringLiteral("KMDM")) && !digits.match(subject).hasMatch())
            throw EServiceError(TParamReader::BadValue(QStringLiteral("KMDM"), subject, QStringLiteral("科目代码")));
        return FundAccounts(ctx, reader, QStringLiteral("ztbh"), subject, data);
    });
    registry.Add(QStringLiteral("CWQQ_KCLS_GetZJZHListByZT"), [](TServiceContext &ctx, const QString &params, QString &data) {
        const TParamReader reader(params, {QStringLiteral("l_ztbh")});
        return FundAccounts(ctx, reader, QStringLiteral("l_ztbh"), QString(), data);
    });
    registry.Add(QStringLiteral("GetZtmc"), &TLookupServices::AccountSetNames);
}

void TLookupServices::RequireCounterparty(const TServiceContext &ctx, const QString &code)
{
    // SELECT 1 yields a valid value only if a row matches; no row leaves the QVariant invalid.
    if (!ctx.Sql().Scalar(QStringLiteral("SELECT 1 FROM counterparty WHERE vc_bh = ?"), {code}).isValid())
        throw EServiceError(QStringLiteral("交易对手方“%1”不存在").arg(code));
}

void TLookupServices::RequireFundAccount(const TServiceContext &ctx, int accountSet, const QString &account)
{
    // Both columns are matched, so an account that exists only under another set is refused too.
    if (!ctx.Sql().Scalar(QStringLiteral("SELECT 1 FROM fund_account WHERE l_ztbh = ? AND vc_zh = ?"), {accountSet, account}).isValid())
        throw EServiceError(QStringLiteral("资金账户“%1”不属于账套%2").arg(account).arg(accountSet));
}

int TLookupServices::Counterparties(TServiceContext &ctx, const QString &params, QString &data)
{
    ctx.RequireLogin();
    TParamReader::RequireNoInputs(params);
    TRowsetBuilder rows({{QStringLiteral("vc_bh"), TWireType::Text}, {QStringLiteral("vc_mc"), TWireType::Text}});
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT vc_bh, vc_mc FROM counterparty ORDER BY vc_bh"));
    rows.AppendAll(query);
    data = rows.Xml();
    return 0;
}

// The dialogs load their fund accounts as they are created, before an account set is chosen.
int TLookupServices::FundAccounts(TServiceContext &ctx, const TParamReader &reader, const QString &setName, const QString &subject, QString &data)
{
    ctx.RequireLogin();
    TRowsetBuilder rows({{QStringLiteral("vc_zh"), TWireType::Text}, {QStringLiteral("vc_mc"), TWireType::Text}});
    // Text is tested before AccountSet parses it, so an unchosen set still returns the column
    // layout with no rows.
    if (!reader.Text(setName).isEmpty()) {
        const int accountSet = reader.AccountSet(setName);
        // Must come before the query, since the SQL itself does not limit the sets to those the
        // operator may see.
        ctx.RequireVisible(accountSet);
        QString sql = QStringLiteral("SELECT vc_zh, vc_mc FROM fund_account WHERE l_ztbh = ?");
        QVariantList values{accountSet};
        // The marker and its value are added together, keeping the value list in step with the
        // SQL: one value without a subject, two with it.
        if (!subject.isEmpty()) {
            sql += QStringLiteral(" AND vc_kmdm = ?");
            values.append(subject);
        }
        QSqlQuery query = ctx.Sql().Exec(sql + QStringLiteral(" ORDER BY vc_zh"), values);
        rows.AppendAll(query);
    }
    data = rows.Xml();
    return 0;
}

// One row per visible set named in ztbh, in the order asked; the plug-in takes the first.
int TLookupServices::AccountSetNames(TServiceContext &ctx, const QString &params, QString &data)
{
    ctx.RequireLogin();
    const TParamReader reader(params, {QStringLiteral("ztbh")});
    TRowsetBuilder rows({{QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_name"), TWireType::Text}});
    const QVector<int> asked = reader.AccountSets(QStringLiteral("ztbh"));
    // Names are collected first so that the output can follow the request and not the table's
    // order.
    QHash<int, QString> names;
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT l_ztbh, vc_name FROM account_set"));
    while (query.next())
        names.insert(query.value(0).toInt(), query.value(1).toString());
    for (int set : ctx.Visible(asked)) {
        // A visible set with no account_set row is left out: asking for 3 and 1 when only 1 has a
        // name gives one row.
        if (names.contains(set))
            rows.Append({set, names.value(set)});
    }
    data = rows.Xml();
    return 0;
}
