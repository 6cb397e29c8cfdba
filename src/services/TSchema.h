#pragma once

class TSqlSession;

// The schema of the books, as numbered migrations: a new database gets all of them, an
// older one the ones it lacks, each in its own transaction.
class TSchema
{
public:
    static int LatestVersion();
    static int CurrentVersion(const TSqlSession &session); // 0 for a new database
    static void Migrate(const TSqlSession &session);       // throws EServiceError
};
