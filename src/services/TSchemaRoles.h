#pragma once

// The PostgreSQL roles of a shared book: cwqq_owner (no login) owns the schema and runs the
// migrations; cwqq_server, the services server's login, may change the business tables,
// only add to the history and the operation log, and make nothing. The grants are given per
// schema, after every migration, table by table (TSchemaRoles.cpp, kTableRights).

#include <QString>

class TSqlSession;

class TSchemaRoles
{
public:
    static const char *OwnerRole();  // "cwqq_owner"
    static const char *ServerRole(); // "cwqq_server"

    // Whether the server knows the owner role, and whether this login may act as it.
    enum class TOwnerAccess { NoRoles, Member, Other };
    static TOwnerAccess OwnerAccess(const TSqlSession &session);
    static bool ServerRoleExists(const TSqlSession &session);

    // What the server's role needs in the session's schema, and nothing more.
    static void GrantServer(const TSqlSession &session);

    // While alive the session acts as cwqq_owner, so what it makes belongs to the owner.
    class TOwnerScope
    {
    public:
        explicit TOwnerScope(const TSqlSession &session); // throws EServiceError
        ~TOwnerScope();
        TOwnerScope(const TOwnerScope &) = delete;
        TOwnerScope &operator=(const TOwnerScope &) = delete;

    private:
        const TSqlSession &session_;
    };
};
