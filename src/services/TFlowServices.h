#pragma once

// Valuation-change (GZ) and settlement (JS) flows, kept in one table with their kind, and
// the shared list service that also serves the fund records by ywlx.

class QString;
class TServiceContext;
class TServiceRegistry;

class TFlowServices
{
public:
    static void Register(TServiceRegistry &registry);

private:
    static int List(TServiceContext &ctx, const QString &params, QString &data);
    static int Item(TServiceContext &ctx, const QString &params, QString &data);
    static int SaveValuation(TServiceContext &ctx, const QString &params, bool edit);
    static int SaveSettlement(TServiceContext &ctx, const QString &params, bool edit);
};
