/*
 * Computes running margin, reserve and interest balances for each account set and counterparty
 * from the tables fund_change and fund_interest. Query gathers both tables into one map of daily
 * movements, turns the days of each key into cumulative rows, sorts the rows by date and drops the
 * account sets whose sums do not fit. Balances are not stored: each request with a non-empty range
 * adds them up again from the records.
 */
#include "TFundBalanceService.h"

#include "TCentsSum.h"
#include "TListRange.h"
#include "TParamReader.h"
#include "TRowsetColumns.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TValueText.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Serves in two roles: as the net change of one day in the map, and as the running balance in
// AppendRows and TBalanceRow.
struct TMovement
{
    // The sums can be asked through Fits() whether they are still representable, so overflow is
    // checked once on the finished rows and not at each addition.
    TCentsSum Margin;
    TCentsSum Reserve;
    TCentsSum Interest;
    int Unverified = 0; // records not verified yet among those counted
};

using TKey = std::pair<int, QString>;                  // account set, counterparty
using TDays = std::map<QString, TMovement>;            // stored date -> the day's movement
using TMovements = std::map<TKey, TDays>;

// The records a balance counts: all of them, or with onlyVerified those verified.
QString Condition(const TListRange &range, bool onlyVerified)
{
    // The state test is appended with AND, which binds tighter than OR in SQL, so the range
    // condition must not end in an unbracketed OR. With onlyVerified the Unverified counts stay 0.
    return onlyVerified ? range.UpToEndCondition() + QStringLiteral(" AND state = 1") : range.UpToEndCondition();
}

void ReadChanges(const TServiceContext &ctx, const TListRange &range, bool onlyVerified, TMovements &movements)
{
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT l_ztbh, vc_jydsf, d_rq, en_bzj, en_bfj, en_zjlx, state FROM fund_change WHERE %1")
                                         .arg(Condition(range, onlyVerified)),
                                     range.UpToEndValues());
    while (query.next()) {
        // operator[] creates the day at its first record and finds it again later, so several
        // records of one day, from either table, add up in the same entry. The value indexes
        // follow the order of the SELECT list.
        TMovement &day = movements[{query.value(0).toInt(), query.value(1).toString()}][query.value(2).toString()];
        day.Margin += query.value(3).toLongLong();
        day.Reserve += query.value(4).toLongLong();
        day.Interest += query.value(5).toLongLong();
        day.Unverified += query.value(6).toInt() == 1 ? 0 : 1;
    }
}

void ReadInterest(const TServiceContext &ctx, const TListRange &range, bool onlyVerified, TMovements &movements)
{
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT l_ztbh, vc_jydsf, d_rq, vc_jskjszh, en_jxje, state FROM fund_interest WHERE %1")
                                         .arg(Condition(range, onlyVerified)),
                                     range.UpToEndValues());
    while (query.next()) {
        TMovement &day = movements[{query.value(0).toInt(), query.value(1).toString()}][query.value(2).toString()];
        day.Unverified += query.value(5).toInt() == 1 ? 0 : 1;
        const QString kind = query.value(3).toString();
        const qint64 amount = query.value(4).toLongLong();
        // Kind "1" raises the margin and "2" the reserve; another kind raises neither but is still
        // taken off the interest. With 500 cents of interest changes and 300 settled to kind "1",
        // Interest ends at 200 and Margin gains 300.
        if (kind == QLatin1String("1"))
            day.Margin += amount;
        else if (kind == QLatin1String("2"))
            day.Reserve += amount;
        day.Interest -= amount;
    }
}

// Balance is a copy taken when the row is pushed, so later days do not change earlier rows.
struct TBalanceRow
{
    QString Date;
    int AccountSet;
    QString Counterparty;
    TMovement Balance;
};

// Walks the days of one key in map order while adding them up. Movements of +100, +50 and -30 on
// days 3, 8 and 12 with a period starting on day 5 give three rows: day 5 with 100, day 8 with 150
// and day 12 with 120.
void AppendRows(const TKey &key, const TDays &days, const QString &begin, std::vector<TBalanceRow> &rows)
{
    TMovement balance;
    bool before = false;
    bool broughtForward = false;
    // Dates are compared as text, both by the map and against begin, so the stored form must sort
    // in date order.
    for (const auto &[date, movement] : days) {
        if (date >= begin && !broughtForward) {
            broughtForward = true;
            // A movement on the first day itself needs no extra row, since its own row already
            // includes the earlier balance.
            if (before && date > begin)
                rows.push_back({begin, key.first, key.second, balance});
        }
        // Adding comes after the brought-forward row is pushed; otherwise that row would already
        // contain the first movement of the period.
        balance.Margin += movement.Margin;
        balance.Reserve += movement.Reserve;
        balance.Interest += movement.Interest;
        balance.Unverified += movement.Unverified;
        if (date >= begin)
            rows.push_back({date, key.first, key.second, balance});
        else
            before = true;
    }
    // Reached when all movements lie before the period: the loop pushed nothing, so the balance
    // appears once, on the first day.
    if (before && !broughtForward)
        rows.push_back({begin, key.first, key.second, balance});
}

const TRowsetColumns<TBalanceRow> &BalanceColumns()
{
    using R = const TBalanceRow &;
    // Query appends only rows of account sets that passed LeaveOutOverflows, so Cents() is read
    // from sums that fit.
    static const TRowsetColumns<TBalanceRow> columns{
        {{QStringLiteral("D_RQ"), TWireType::Date}, [](R r) -> QVariant { return r.Date; }},
        {{QStringLiteral("L_ZTBH"), TWireType::Integer}, [](R r) -> QVariant { return r.AccountSet; }},
        {{QStringLiteral("VC_JYDSF"), TWireType::Text}, [](R r) -> QVariant { return r.Counterparty; }},
        {{QStringLiteral("EN_BZJ"), TWireType::Amount}, [](R r) -> QVariant { return r.Balance.Margin.Cents(); }},
        {{QStringLiteral("EN_BFJ"), TWireType::Amount}, [](R r) -> QVariant { return r.Balance.Reserve.Cents(); }},
        {{QStringLiteral("EN_ZJLX"), TWireType::Amount}, [](R r) -> QVariant { return r.Balance.Interest.Cents(); }},
        {{QStringLiteral("L_WFHS"), TWireType::Integer}, [](R r) -> QVariant { return r.Balance.Unverified; }},
    };
    return columns;
}

bool Fits(const TMovement &balance)
{
    return balance.Margin.Fits() && balance.Reserve.Fits() && balance.Interest.Fits();
}

QString Name(const TServiceContext &ctx, const char *sql, const QVariant &key)
{
    return ctx.Sql().Scalar(QString::fromLatin1(sql), {key}).toString();
}

// A balance beyond what an amount carries makes its account set's balances unknown: the set is
// left out whole, so no total over its counterparties is ever wrong, and the operator is told
// which set and counterparty it was. The other sets are answered.
std::set<int> LeaveOutOverflows(const TServiceContext &ctx, const std::vector<TBalanceRow> &rows)
{
    std::set<int> leftOut;
    std::set<TKey> told;
    for (const TBalanceRow &row : rows) {
        // Rows that fit never reach the insert, so told holds only reported pairs. A counterparty
        // that overflows on ten days gives one warning; two counterparties of one set give two
        // warnings but one entry in leftOut.
        if (Fits(row.Balance) || !told.insert({row.AccountSet, row.Counterparty}).second)
            continue;
        leftOut.insert(row.AccountSet);
        ctx.Warn(QStringLiteral("账套“%1”（%2）与交易对手方“%3”（%4）的资金余额超出可表示的范围（最多16位整数、2位小数），"
                                "该账套的资金余额未列出。")
                     .arg(Name(ctx, "SELECT vc_name FROM account_set WHERE l_ztbh = ?", row.AccountSet))
                     .arg(row.AccountSet)
                     .arg(Name(ctx, "SELECT vc_mc FROM counterparty WHERE vc_bh = ?", row.Counterparty), row.Counterparty));
    }
    return leftOut;
}

} // namespace

void TFundBalanceService::Register(TServiceRegistry &registry)
{
    registry.Add(QStringLiteral("ZJYE_query"), &TFundBalanceService::Query);
}

int TFundBalanceService::Query(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {QStringLiteral("ztbh"), QStringLiteral("begindate"), QStringLiteral("enddate"), QStringLiteral("ywlx"),
                                       QStringLiteral("yfh")});
    // The result is dropped: the call only checks that ywlx is the one code this request knows.
    reader.Code(QStringLiteral("ywlx"), {QStringLiteral("ZJYE")});
    // yfh="1": only verified records count; without it every record does, as before.
    const bool onlyVerified = reader.Has(QStringLiteral("yfh")) &&
                              reader.Code(QStringLiteral("yfh"), {QStringLiteral("0"), QStringLiteral("1")}) == QLatin1String("1");
    const TListRange range = TListRange::Read(ctx, reader);
    const TRowsetColumns<TBalanceRow> &columns = BalanceColumns();
    TRowsetBuilder rows = columns.Builder();
    // An empty range skips both queries, and the answer is the rowset without rows.
    if (!range.Empty()) {
        TMovements movements;
        ReadChanges(ctx, range, onlyVerified, movements);
        ReadInterest(ctx, range, onlyVerified, movements);
        std::vector<TBalanceRow> balances;
        for (const auto &[key, days] : movements)
            AppendRows(key, days, TValueText::StoredDate(range.Begin), balances);
        // The rows arrive ordered by account set and counterparty, as the map yields them. The
        // stable sort keeps that order within each date; a plain sort could mix it.
        std::stable_sort(balances.begin(), balances.end(), [](const TBalanceRow &a, const TBalanceRow &b) { return a.Date < b.Date; });
        // The check needs all rows before the first is appended, because an overflow on a late
        // date also removes the earlier rows of that set.
        const std::set<int> leftOut = LeaveOutOverflows(ctx, balances);
        for (const TBalanceRow &row : balances) {
            if (!leftOut.contains(row.AccountSet))
                columns.Append(rows, row);
        }
    }
    data = rows.Xml();
    return 0;
}
