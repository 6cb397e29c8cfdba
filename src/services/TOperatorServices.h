#pragma once

// The administrator's services over the operators: list them with their rights, add one,
// change name, administrator right and disabled state, reset a password, grant rights per
// account set. Each checks in the books that the caller is an enabled administrator, and
// logs what it changed (never a password). A new or reset password is generated here,
// answered once and stored only as its hash. Operators are never deleted: their codes stay
// on the records they made.

#include <QString>

class TServiceContext;
class TServiceRegistry;

class TOperatorServices
{
public:
    static void Register(TServiceRegistry &registry);

private:
    static int List(TServiceContext &ctx, const QString &params, QString &data);
    static int GrantList(TServiceContext &ctx, const QString &params, QString &data);
    static int Add(TServiceContext &ctx, const QString &params, QString &data);
    static int Edit(TServiceContext &ctx, const QString &params, QString &data);
    static int ResetPassword(TServiceContext &ctx, const QString &params, QString &data);
    static int Grant(TServiceContext &ctx, const QString &params, QString &data);
};
