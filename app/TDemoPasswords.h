#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Passwords of the demo operators made on first start. Nothing is built in: they come from
// CWQQ_DEMO_PASSWORD, else from demo/password in the user's settings file, else they are
// generated, one per operator, to be shown once.
class TDemoPasswords
{
public:
    // Password by user code; generated tells whether they were made here.
    static QMap<QString, QString> Resolve(const QStringList &userCodes, bool &generated);

    static QString Generate();

    static QString SettingsFileName();
};
