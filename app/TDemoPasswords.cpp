/*
 * Picks a password for each operator code: a configured one, with the environment asked before the
 * settings file, goes to every code, and without it each code gets its own from the password
 * hasher. Both settings reads go through one helper that opens the settings for a single call.
 */
#include "TDemoPasswords.h"

#include "HostSettings.h"
#include "TPasswordHasher.h"

#include <QSettings>

namespace {

constexpr const char *PasswordVariable = "CWQQ_DEMO_PASSWORD";

// The host's ini file in the user's configuration folder.
template <typename Reader> auto readUserSettings(Reader reader)
{
    QSettings settings = HostSettings();
    return reader(settings);
}

QString configuredPassword()
{
    const QString fromEnvironment = qEnvironmentVariable(PasswordVariable);
    // A variable that is set but empty counts as unset, so the settings file is still asked.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return readUserSettings([](QSettings &s) { return s.value(QStringLiteral("demo/password")).toString(); });
}

} // namespace

QMap<QString, QString> TDemoPasswords::Resolve(const QStringList &userCodes, bool &generated)
{
    const QString configured = configuredPassword();
    generated = configured.isEmpty();
    QMap<QString, QString> passwords;
    for (const QString &code : userCodes)
        passwords.insert(code, generated ? Generate() : configured);
    return passwords;
}

QString TDemoPasswords::Generate()
{
    return TPasswordHasher::Generate();
}

QString TDemoPasswords::SettingsFileName()
{
    return readUserSettings([](QSettings &s) { return s.fileName(); });
}
