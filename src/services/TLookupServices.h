#pragma once

// Reference data the dialogs pick from: counterparties, fund accounts of an account set and
// account-set names; and the checks that a record's references exist.

class QString;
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
    static int FundAccounts(TServiceContext &ctx, int accountSet, const QString &subject, QString &data);
    static int AccountSetNames(TServiceContext &ctx, const QString &params, QString &data);
};
