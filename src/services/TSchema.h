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
    static void Migrate(const TSqlSession &session);       // throws EServiceError

    // column: a name of kTextWidths ("vc_hybh"). Longer text is refused naming the field,
    // the parameter and the limit, never cut.
    static void RequireWidth(const QString &parameter, const QString &value, const char *column);
    // Codes and names hold no control or invisible formatting character (tab, line breaks,
    // DEL, NEL, byte order mark, zero-width and direction marks): refused naming the field.
    static void RequirePlainText(const QString &parameter, const QString &value, const char *column);
};
