#pragma once

// Valuation-change (GZ) and settlement (JS) flows, kept in one table with their kind, and
// the shared list service that also serves the fund records by ywlx.

class QString;
class TRecordKind;
class TRowsetText;
class TServiceContext;
class TServiceRegistry;

class TFlowServices
{
public:
    static void Register(TServiceRegistry &registry);
    static const TRecordKind &Valuation();
    static const TRecordKind &Settlement();

private:
    static int List(TServiceContext &ctx, const QString &params, TRowsetText &data);
    static int Item(TServiceContext &ctx, const QString &params, QString &data);
};
