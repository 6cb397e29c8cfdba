#pragma once

// ZJYE_query: fund balances are never entered; they follow from the fund changes (ZJBD) and
// the fund interest settlements (ZJJX), per account set and counterparty, all records
// counted whatever their verification state:
//   EN_BZJ  (margin)  = sum of margin changes + interest settled to the margin account (kind 1)
//   EN_BFJ  (reserve) = sum of reserve changes + interest settled to the reserve account (kind 2)
//   EN_ZJLX (interest)= sum of interest changes - all interest settled (accrued, not yet settled)
// Each sum runs over every record up to and including the row's date. One row per date with
// movements inside the period; when earlier movements exist and the first day of the period
// has none, a row on that day brings the balance forward. An account set with a balance beyond
// what an amount carries is left out and named in the answer's error text; the call succeeds
// with the other sets.

class QString;
class TServiceContext;
class TServiceRegistry;

class TFundBalanceService
{
public:
    static void Register(TServiceRegistry &registry);

private:
    static int Query(TServiceContext &ctx, const QString &params, QString &data);
};
