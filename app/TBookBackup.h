#pragma once

#include <QString>

class QCommandLineParser;

// cwqq-host --backup FILE: a consistent copy of the SQLite book (--db, or the default one)
// while workstations go on using it, for the copies a damaged book is restored from. Needs
// no display; says on standard output or error what it did.
class TBookBackup
{
public:
    // True when the command line asks for it; read before any application object exists.
    static bool Requested(int argc, char **argv);
    static void AddOptions(QCommandLineParser &parser);
    // 0 when the copy was made, 1 after the reason.
    static int Run(const QString &db, const QString &target);
};
