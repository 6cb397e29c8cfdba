#include "TSchemaRoles.h"

#include "EServiceError.h"
#include "TSqlSession.h"

#include <QSqlQuery>

namespace {

// Every table of the schema and what the server's role may do with it. A new table gets
// its line here; a table without one is out of the server's reach.
struct TTableRights
{
    const char *Rights;
    const char *Tables;
};

const TTableRights kTableRights[] = {
    {"SELECT, INSERT, UPDATE, DELETE",
     "account_set, app_user, user_grant, sys_param, counterparty, fund_account, option_contract, opening_flow, option_flow,"
     " fund_change, fund_interest"},
    // Only added to; a trigger refuses changes there whoever asks.
    {"SELECT, INSERT", "record_history, record_history_field, operation_log"},
    // The chains' last links: appends move them on.
    {"SELECT, UPDATE", "history_chain"},
    {"SELECT", "schema_version"},
    // The servers' login sessions, found again by whichever server takes the next call.
    {"SELECT, INSERT, UPDATE, DELETE", "server_session, server_session_version"},
};

} // namespace

const char *TSchemaRoles::OwnerRole()
{
    return "cwqq_owner";
}

const char *TSchemaRoles::ServerRole()
{
    return "cwqq_server";
}

TSchemaRoles::TOwnerAccess TSchemaRoles::OwnerAccess(const TSqlSession &session)
{
    QSqlQuery query = session.Exec(QStringLiteral("SELECT r.oid IS NOT NULL, COALESCE(pg_has_role(r.oid, 'MEMBER'), false)"
                                                  " FROM (VALUES (1)) AS one LEFT JOIN pg_roles r ON r.rolname = ?"),
                                   {QString::fromLatin1(OwnerRole())});
    if (!query.next() || !query.value(0).toBool())
        return TOwnerAccess::NoRoles;
    return query.value(1).toBool() ? TOwnerAccess::Member : TOwnerAccess::Other;
}

bool TSchemaRoles::ServerRoleExists(const TSqlSession &session)
{
    return session.Scalar(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {QString::fromLatin1(ServerRole())}).isValid();
}

void TSchemaRoles::GrantServer(const TSqlSession &session)
{
    const QString schema = session.Scalar(QStringLiteral("SELECT quote_ident(current_schema())")).toString();
    if (schema.isEmpty())
        throw EServiceError(QStringLiteral("无法授权：数据库连接没有当前模式"));
    const QString server = QString::fromLatin1(ServerRole());
    // From nothing, so a table whose rights were narrowed loses what it had.
    session.Exec(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(schema, server));
    session.Exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, server));
    for (const TTableRights &rights : kTableRights)
        session.Exec(QStringLiteral("GRANT %1 ON TABLE %2 TO %3").arg(QLatin1String(rights.Rights), QLatin1String(rights.Tables), server));
}

TSchemaRoles::TOwnerScope::TOwnerScope(const TSqlSession &session) : session_(session)
{
    session_.Exec(QStringLiteral("SET ROLE %1").arg(QLatin1String(OwnerRole())));
}

TSchemaRoles::TOwnerScope::~TOwnerScope()
{
    try {
        session_.Exec(QStringLiteral("RESET ROLE"));
    } catch (const EServiceError &) {
        // The connection is gone, and the role with it.
    }
}
