#pragma once

#include <QString>

// Where the books are: a SQLite file, or a PostgreSQL server named by a URL
// postgresql://user:password@host:port/db, optionally ?schema=NAME.
struct TDatabaseLocation
{
    bool Postgres = false;
    QString SqlitePath;
    QString Host;
    int Port = 5432;
    QString User;
    QString Password;
    QString Database;
    QString Schema; // empty: the server's default search path

    // False and an error text when the text names neither form.
    static bool Parse(const QString &text, TDatabaseLocation &location, QString &error);
    // For the status bar: never carries the password.
    QString Description() const;
};
