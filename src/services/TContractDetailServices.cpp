#include "TContractDetailServices.h"

#include "TCentsSum.h"
#include "TListRange.h"
#include "TParamReader.h"
#include "TRowsetColumns.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TSqlFragment.h"
#include "TValueText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace {

struct TFlowFilter
{
    TListRange Range;
    TColumnCondition Contract;
    TColumnCondition Counterparty;
    TColumnCondition OptionType;
};

using TKey = std::tuple<int, QString, QString, QString>; // set, counterparty ("" none), contract, option type

struct TDay
{
    TCentsSum Opened;
    std::optional<TCentsSum> MarketValue;
    std::optional<TCentsSum> SettledCost;
    std::optional<TCentsSum> SettledAmount;
    QString PremiumKind;
    QString SettlementKind;
};

struct TSummaryRow
{
    QString Date;
    TKey Key;
    TCentsSum PositionCost;
    TDay Day;
    QString PremiumKind;    // of the latest opening up to the date
    QString SettlementKind; // of the latest settlement up to the date
};

void Add(std::optional<TCentsSum> &sum, qint64 amount)
{
    if (!sum)
        sum.emplace();
    *sum += amount;
}

// A statement binds at most some thousands of values: a longer list of codes stays out of
// the SQL and the rows are matched against it here.
constexpr qsizetype kMaxBoundValues = 500;

// A condition matched in memory: the codes column (of the flow select) must be one of.
struct TRowCheck
{
    int Column;
    QSet<QString> Values;
};

struct TFlowWhere
{
    QString Sql;
    QVariantList Values;
    std::vector<TRowCheck> Checks;
};

void AppendCondition(TFlowWhere &where, const QString &column, int selectColumn, const TColumnCondition &condition)
{
    if (!condition.Present)
        return;
    if (condition.IsNull) {
        where.Sql += QStringLiteral(" AND %1 IS NULL").arg(column);
        return;
    }
    if (condition.Values.size() > kMaxBoundValues) {
        where.Checks.push_back({selectColumn, QSet<QString>(condition.Values.cbegin(), condition.Values.cend())});
        return;
    }
    where.Sql += QStringLiteral(" AND %1 IN (%2)").arg(column, TSqlSession::Placeholders(condition.Values.size()));
    for (const QString &value : condition.Values)
        where.Values.append(value);
}

TFlowWhere Where(const TFlowFilter &filter)
{
    TFlowWhere where;
    where.Sql = QStringLiteral(" WHERE ") + filter.Range.UpToEndCondition();
    where.Values = filter.Range.UpToEndValues();
    AppendCondition(where, QStringLiteral("vc_hybh"), 2, filter.Contract);
    AppendCondition(where, QStringLiteral("vc_jydsf"), 1, filter.Counterparty);
    AppendCondition(where, QStringLiteral("vc_qqlx"), 3, filter.OptionType);
    return where;
}

bool Passes(const std::vector<TRowCheck> &checks, const QSqlQuery &query)
{
    for (const TRowCheck &check : checks) {
        const QVariant value = query.value(check.Column);
        if (value.isNull() || !check.Values.contains(value.toString()))
            return false;
    }
    return true;
}

using TFlows = std::map<TKey, std::map<QString, TDay>>;

// Calls read for each row of a flow table under the filter, oldest first: the key and the
// date in columns 0 to 4, the given columns from 5 on. table is a constant of the services.
template<typename TRead>
void ReadFlows(const TServiceContext &ctx, const TFlowFilter &filter, const char *table, const QString &columns, TRead read)
{
    const TFlowWhere where = Where(filter);
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT l_ztbh, vc_jydsf, vc_hybh, vc_qqlx, d_rq, %1 FROM %2").arg(columns, QLatin1String(table))
                                         + where.Sql + QStringLiteral(" ORDER BY d_rq, l_bh"),
                                     where.Values);
    while (query.next()) {
        if (Passes(where.Checks, query))
            read(query);
    }
}

TDay &DayOf(TFlows &flows, const QSqlQuery &query)
{
    const TKey key{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString()};
    return flows[key][query.value(4).toString()];
}

void ReadOpenings(const TServiceContext &ctx, const TFlowFilter &filter, TFlows &flows)
{
    ReadFlows(ctx, filter, "opening_flow", QStringLiteral("en_bbqqcb, vc_qljszzh"), [&flows](const QSqlQuery &query) {
        TDay &day = DayOf(flows, query);
        day.Opened += query.value(5).toLongLong();
        day.PremiumKind = query.value(6).toString();
    });
}

void ReadOptionFlows(const TServiceContext &ctx, const TFlowFilter &filter, TFlows &flows)
{
    ReadFlows(ctx, filter, "option_flow", QStringLiteral("vc_ywlx, en_qqsz, en_jscb, en_jsje, vc_jskjszh"), [&flows](const QSqlQuery &query) {
        TDay &day = DayOf(flows, query);
        if (query.value(5).toString() == QLatin1String("GZ")) {
            Add(day.MarketValue, query.value(6).toLongLong());
        } else {
            Add(day.SettledCost, query.value(7).toLongLong());
            Add(day.SettledAmount, query.value(8).toLongLong());
            day.SettlementKind = query.value(9).toString();
        }
    });
}

std::vector<TSummaryRow> Summarise(const TServiceContext &ctx, const TFlowFilter &filter)
{
    std::vector<TSummaryRow> rows;
    if (filter.Range.Empty())
        return rows;
    const QString begin = TValueText::StoredDate(filter.Range.Begin);
    TFlows flows;
    ReadOpenings(ctx, filter, flows);
    ReadOptionFlows(ctx, filter, flows);
    for (const auto &[key, days] : flows) {
        TCentsSum cost;
        QString premiumKind;
        QString settlementKind;
        for (const auto &[date, day] : days) {
            cost += day.Opened;
            cost -= day.SettledCost.value_or(TCentsSum());
            if (!day.PremiumKind.isEmpty())
                premiumKind = day.PremiumKind;
            if (!day.SettlementKind.isEmpty())
                settlementKind = day.SettlementKind;
            if (date >= begin)
                rows.push_back({date, key, cost, day, premiumKind, settlementKind});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TSummaryRow &a, const TSummaryRow &b) { return a.Date < b.Date; });
    return rows;
}

QVariant Amount(const std::optional<TCentsSum> &amount)
{
    return amount ? QVariant(amount->Cents()) : QVariant();
}

QVariant TextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QHash<QString, QString> Names(const TServiceContext &ctx, const QString &sql, const QVariantList &values = {})
{
    QHash<QString, QString> names;
    QSqlQuery query = ctx.Sql().Exec(sql, values);
    while (query.next())
        names.insert(query.value(0).toString(), query.value(1).toString());
    return names;
}

// A line of the summary: its number, the day's sums and the names looked up for it.
struct TSummaryLine
{
    int Number;
    const TSummaryRow &Row;
    QVariant Product;
    QVariant CounterpartyName;
};

const TRowsetColumns<TSummaryLine> &SummaryColumns()
{
    using L = const TSummaryLine &;
    static const TRowsetColumns<TSummaryLine> columns{
        {{QStringLiteral("L_BH"), TWireType::Integer}, [](L l) -> QVariant { return l.Number; }},
        {{QStringLiteral("d_rq"), TWireType::Date}, [](L l) -> QVariant { return l.Row.Date; }},
        {{QStringLiteral("l_ztbh"), TWireType::Integer}, [](L l) -> QVariant { return std::get<0>(l.Row.Key); }},
        {{QStringLiteral("vc_cpdm"), TWireType::Text}, [](L l) { return l.Product; }},
        {{QStringLiteral("vc_jydsf"), TWireType::Text}, [](L l) { return TextOrNull(std::get<1>(l.Row.Key)); }},
        {{QStringLiteral("vc_jydsfmc"), TWireType::Text}, [](L l) { return l.CounterpartyName; }},
        {{QStringLiteral("vc_hybh"), TWireType::Text}, [](L l) -> QVariant { return std::get<2>(l.Row.Key); }},
        {{QStringLiteral("vc_qqlx"), TWireType::Text}, [](L l) -> QVariant { return std::get<3>(l.Row.Key); }},
        {{QStringLiteral("en_bbqqcb"), TWireType::Amount}, [](L l) -> QVariant { return l.Row.PositionCost.Cents(); }},
        {{QStringLiteral("en_qqsz"), TWireType::Amount}, [](L l) { return Amount(l.Row.Day.MarketValue); }},
        {{QStringLiteral("en_jscb"), TWireType::Amount}, [](L l) { return Amount(l.Row.Day.SettledCost); }},
        {{QStringLiteral("en_jsje"), TWireType::Amount}, [](L l) { return Amount(l.Row.Day.SettledAmount); }},
    };
    return columns;
}

// A line of the detail: the day's sums and the contract's terms, when the contract is known.
struct TDetailLine
{
    const TSummaryRow &Row;
    const QSqlQuery &Terms; // l_bh, vc_xybh, d_jyqsr, d_jydqr, vc_jslx, en_hymybj, vc_bz, vc_bddm, vc_bdmc, en_jjqqcb, vc_cpdm
    bool Found;

    QVariant Term(int column) const { return Found ? Terms.value(column) : QVariant(); }
};

const TRowsetColumns<TDetailLine> &DetailColumns()
{
    using L = const TDetailLine &;
    static const TRowsetColumns<TDetailLine> columns{
        // A contract without terms is still the first of its day.
        {{QStringLiteral("l_bh"), TWireType::Integer}, [](L l) { return l.Found && !l.Term(0).isNull() ? l.Term(0) : QVariant(1); }},
        {{QStringLiteral("d_rq"), TWireType::Date}, [](L l) -> QVariant { return l.Row.Date; }},
        {{QStringLiteral("l_ztbh"), TWireType::Integer}, [](L l) -> QVariant { return std::get<0>(l.Row.Key); }},
        {{QStringLiteral("vc_cpdm"), TWireType::Text}, [](L l) { return l.Term(10); }},
        {{QStringLiteral("vc_jydsf"), TWireType::Text}, [](L l) { return TextOrNull(std::get<1>(l.Row.Key)); }},
        {{QStringLiteral("vc_hybh"), TWireType::Text}, [](L l) -> QVariant { return std::get<2>(l.Row.Key); }},
        {{QStringLiteral("vc_qqlx"), TWireType::Text}, [](L l) -> QVariant { return std::get<3>(l.Row.Key); }},
        {{QStringLiteral("vc_xybh"), TWireType::Text}, [](L l) { return l.Term(1); }},
        {{QStringLiteral("d_jyqsr"), TWireType::Date}, [](L l) { return l.Term(2); }},
        {{QStringLiteral("d_jydqr"), TWireType::Date}, [](L l) { return l.Term(3); }},
        {{QStringLiteral("jslx"), TWireType::Text}, [](L l) { return l.Term(4); }},
        {{QStringLiteral("en_jscb"), TWireType::Amount}, [](L l) { return Amount(l.Row.Day.SettledCost); }},
        {{QStringLiteral("en_jsje"), TWireType::Amount}, [](L l) { return Amount(l.Row.Day.SettledAmount); }},
        {{QStringLiteral("qljszzh"), TWireType::Text}, [](L l) { return TextOrNull(l.Row.PremiumKind); }},
        {{QStringLiteral("jskjszh"), TWireType::Text}, [](L l) { return TextOrNull(l.Row.SettlementKind); }},
        {{QStringLiteral("en_hymybj"), TWireType::Amount}, [](L l) { return l.Term(5); }},
        {{QStringLiteral("vc_bz"), TWireType::Text}, [](L l) { return l.Term(6); }},
        {{QStringLiteral("vc_bddm"), TWireType::Text}, [](L l) { return l.Term(7); }},
        {{QStringLiteral("vc_bdmc"), TWireType::Text}, [](L l) { return l.Term(8); }},
        {{QStringLiteral("en_jjqqcb"), TWireType::Amount}, [](L l) { return l.Term(9); }},
        {{QStringLiteral("en_bbqqcb"), TWireType::Amount}, [](L l) -> QVariant { return l.Row.PositionCost.Cents(); }},
        {{QStringLiteral("en_qqsz"), TWireType::Amount}, [](L l) { return Amount(l.Row.Day.MarketValue); }},
    };
    return columns;
}

} // namespace

void TContractDetailServices::Register(TServiceRegistry &registry)
{
    registry.Add(QStringLiteral("CWQQ_QQHYMX_MXHZ"), &TContractDetailServices::Summary);
    registry.Add(QStringLiteral("CWQQ_QQHYMX_MX"), &TContractDetailServices::Detail);
}

int TContractDetailServices::Summary(TServiceContext &ctx, const QString &params, QString &data)
{
    ctx.RequireLogin();
    const TParamReader reader(params, {QStringLiteral("ZTBH"), QStringLiteral("StartDate"), QStringLiteral("EndDate"),
                                       QStringLiteral("HYBH"), QStringLiteral("Jydsf"), QStringLiteral("Qqlx")});
    TFlowFilter filter;
    // '' stands for "no account set" when the plug-in had no filter document.
    if (reader.Text(QStringLiteral("ZTBH")) != QLatin1String("''"))
        filter.Range.AccountSets = ctx.Visible(reader.AccountSets(QStringLiteral("ZTBH")));
    filter.Range.Begin = reader.CompactDate(QStringLiteral("StartDate"));
    filter.Range.End = reader.CompactDate(QStringLiteral("EndDate"));
    filter.Contract = TSqlFragment::Equals(QStringLiteral("HYBH"), reader.Text(QStringLiteral("HYBH")), QStringLiteral("t.vc_hybh"));
    filter.Counterparty = TSqlFragment::InOrNull(QStringLiteral("Jydsf"), reader.Text(QStringLiteral("Jydsf")), QStringLiteral("vc_jydsf"));
    filter.OptionType = TSqlFragment::InOrNull(QStringLiteral("Qqlx"), reader.Text(QStringLiteral("Qqlx")), QStringLiteral("vc_qqlx"));

    // Of the sets the user sees only.
    const auto products = Names(ctx, QStringLiteral("SELECT a.l_ztbh, a.vc_cpdm FROM account_set a JOIN user_grant g ON g.l_ztbh = a.l_ztbh AND g.vc_user = ?"),
                                {ctx.UserCode()});
    const auto counterparties = Names(ctx, QStringLiteral("SELECT vc_bh, vc_mc FROM counterparty"));
    const TRowsetColumns<TSummaryLine> &columns = SummaryColumns();
    TRowsetBuilder rows = columns.Builder();
    int number = 0;
    for (const TSummaryRow &row : Summarise(ctx, filter)) {
        const int set = std::get<0>(row.Key);
        columns.Append(rows, {++number, row, TextOrNull(products.value(QString::number(set))),
                              TextOrNull(counterparties.value(std::get<1>(row.Key)))});
    }
    data = rows.Xml();
    return 0;
}

int TContractDetailServices::Detail(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("ZTBH"), QStringLiteral("RQ"), QStringLiteral("JYDS"), QStringLiteral("HYBH"), QStringLiteral("QQLX")});
    const int set = reader.AccountSet(QStringLiteral("ZTBH"));
    ctx.RequireVisible(set);
    const QDate date = reader.CompactDate(QStringLiteral("RQ"));
    const QString counterparty = reader.Text(QStringLiteral("JYDS"));
    TFlowFilter filter;
    filter.Range.AccountSets = {set};
    filter.Range.Begin = date;
    filter.Range.End = date;
    filter.Contract = {true, false, {reader.Text(QStringLiteral("HYBH"))}};
    filter.Counterparty = counterparty.isEmpty() ? TColumnCondition{true, true, {}} : TColumnCondition{true, false, {counterparty}};
    filter.OptionType = {true, false, {reader.Text(QStringLiteral("QQLX"))}};

    const TRowsetColumns<TDetailLine> &columns = DetailColumns();
    TRowsetBuilder rows = columns.Builder();
    for (const TSummaryRow &row : Summarise(ctx, filter)) {
        QSqlQuery terms = ctx.Sql().Exec(
            QStringLiteral("SELECT c.l_bh, c.vc_xybh, c.d_jyqsr, c.d_jydqr, c.vc_jslx, c.en_hymybj, c.vc_bz, c.vc_bddm, c.vc_bdmc, c.en_jjqqcb, a.vc_cpdm"
                           " FROM account_set a LEFT JOIN option_contract c ON c.l_ztbh = a.l_ztbh AND c.vc_hybh = ? WHERE a.l_ztbh = ?"),
            {std::get<2>(row.Key), std::get<0>(row.Key)});
        const bool found = terms.next();
        columns.Append(rows, {row, terms, found});
    }
    data = rows.Xml();
    return 0;
}
