#pragma once

// Reference data the dialogs pick from: counterparties, fund accounts of an account set and
// account-set names; and the checks that a record's references exist.

class QString;
class TParamReader;
class TServiceContext;
class TServiceRegistry;

class TLookupServices
{
public:
    static void Register(TServiceRegistry &registry);

    // Throw EServiceError naming the code when it is unknown.
    static void RequireCounterparty(const TServiceContext &ctx, const QString &code);
    static void RequireFundAccount(const TServiceContext &ctx, int accountSet, const QString &account);

private:
    static int Counterparties(TServiceContext &ctx, const QString &params, QString &data);
    // The fund accounts of the set named by the attribute setName; an empty value (no set
    // chosen yet) gives an empty list.
    static int FundAccounts(TServiceContext &ctx, const TParamReader &reader, const QString &setName, const QString &subject, QString &data);
    static int AccountSetNames(TServiceContext &ctx, const QString &params, QString &data);
};
