#pragma once

#include <QMap>
#include <QString>

// Where the books are: a SQLite file, or a PostgreSQL server named in either of libpq's forms,
// a URI postgresql://user:password@host:port/db?keyword=value&... (a socket folder as host,
// percent-encoded or as ?host=/folder) or keywords host=... dbname=... sslmode=...;
// schema=NAME (ours, in either form) picks a schema.
struct TDatabaseLocation
{
    bool Postgres = false;
    QString SqlitePath;
    QString Host; // a name, an address or a socket folder; several separated by commas
    int Port = -1; // -1: libpq's default, or the ports in Options["port"]
    QString User;
    QString Password;
    QString Database;
    QString Schema; // empty: the server's default search path
    QMap<QString, QString> Options; // every other libpq keyword, with connect_timeout always set (at most 60 s)

    // False and an error text when the text names neither form.
    static bool Parse(const QString &text, TDatabaseLocation &location, QString &error);
    // For the status bar: never carries the password.
    QString Description() const;
    // The libpq keywords beyond host, port, user, password and dbname, as the driver takes
    // them: keyword='value' separated by ';'.
    QString ConnectOptions() const;
};
