#pragma once

#include <QString>

class TSqlSession;

// The schema of the books, as numbered migrations: a new database gets all of them, an
// older one the ones it lacks, each in its own transaction. The widths of the text fields
// the services take in are kept here too (TSchema.cpp, kTextWidths).
class TSchema
{
public:
    static int LatestVersion();
    static int CurrentVersion(const TSqlSession &session); // 0 for a new database
    // When opening: current books are only read. Books that are behind are migrated, on
    // PostgreSQL as cwqq_owner (and cwqq_server granted its rights) when the login is a member
    // of it, as the login itself when the server has no such role; a login that is neither
    // (the server's) is refused with the advice to run cwqq-server --migrate. Throws EServiceError.
    static void Migrate(const TSqlSession &session);
    // PostgreSQL only: as cwqq_owner, migrates what is behind and grants cwqq_server its
    // rights in the session's schema, also when the schema is current. Throws EServiceError.
    static void MigrateAsOwner(const TSqlSession &session);

    // column: a name of kTextWidths ("vc_hybh"). Longer text is refused naming the field,
    // the parameter and the limit, never cut.
    static void RequireWidth(const QString &parameter, const QString &value, const char *column);
    // Codes and names hold no control or invisible formatting character (tab, line breaks,
    // DEL, NEL, byte order mark, zero-width and direction marks): refused naming the field.
    static void RequirePlainText(const QString &parameter, const QString &value, const char *column);

private:
    static void RunMigrations(const TSqlSession &session);
};
