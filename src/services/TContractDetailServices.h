#pragma once

// Option contract details. CWQQ_QQHYMX_MXHZ summarises the opening, valuation and settlement
// flows per valuation date, account set, counterparty, contract and option type: one row for
// each date inside the period on which the contract has a flow, with
//   en_bbqqcb the cost of the open position (openings minus settled cost up to that date),
//   en_qqsz   the day's valuation market value (Null when not valued that day),
//   en_jscb, en_jsje the day's settlement cost and amount (Null when none).
// Its condition fragments are read by TSqlFragment into bound values. CWQQ_QQHYMX_MX gives
// the same figures for one summary row together with the contract's own terms.

class QString;
class TServiceContext;
class TServiceRegistry;

class TContractDetailServices
{
public:
    static void Register(TServiceRegistry &registry);

private:
    static int Summary(TServiceContext &ctx, const QString &params, QString &data);
    static int Detail(TServiceContext &ctx, const QString &params, QString &data);
};
