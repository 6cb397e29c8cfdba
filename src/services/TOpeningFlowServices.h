#pragma once

// Opening flows (KCLS). Their save documents carry some values as SQL string literals
// ('O''K'); these are read by TSqlFragment into plain values and bound.

class QString;
class TRecordKind;
class TRowsetText;
class TServiceContext;
class TServiceRegistry;

class TOpeningFlowServices
{
public:
    static void Register(TServiceRegistry &registry);
    static const TRecordKind &Opening();

private:
    static int List(TServiceContext &ctx, const QString &params, TRowsetText &data);
    static int Item(TServiceContext &ctx, const QString &params, QString &data);
    static int Save(TServiceContext &ctx, const QString &params, bool edit);
};
