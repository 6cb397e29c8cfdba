#include "HostLanguage.h"
#include "TBusinessServices.h"
#include "TDemoPasswords.h"
#include "THostSession.h"
#include "TLoginDialog.h"
#include "TMainWindow.h"
#include "TPluginLoader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a bare platform error when no display is there; say it in plain words first.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// What Qt says while it opens the display; shown after our own sentence when that fails.
QStringList &platformMessages()
{
    static QStringList messages;
    return messages;
}

// Qt ends the process when the display named cannot be reached; say why in plain words and
// leave with a status instead of an abort.
void platformStartMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    platformMessages().append(message);
    if (type != QtFatalMsg)
        return;
    const QByteArray display =
        qEnvironmentVariableIsEmpty("DISPLAY") ? qgetenv("WAYLAND_DISPLAY") : qgetenv("DISPLAY");
    std::fprintf(stderr,
                 "cwqq-host could not open the display \"%s\". Run it from a desktop session or under a "
                 "virtual display: xvfb-run -a cwqq-host\nDetails from Qt:\n%s\n",
                 display.constData(), qPrintable(platformMessages().join(QLatin1Char('\n'))));
    std::_Exit(1);
}

// Warnings of a start that went well still reach the user, through the usual handler.
void endPlatformStart(QtMessageHandler previous)
{
    qInstallMessageHandler(previous);
    for (const QString &message : std::as_const(platformMessages()))
        qWarning("%s", qPrintable(message));
    platformMessages().clear();
}

// Selectable, so a path, an error or a password can be copied off it.
void showBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

void reportFatal(const QString &text)
{
    std::fprintf(stderr, "cwqq-host: %s\n", qPrintable(text));
    showBox(QMessageBox::Critical, QStringLiteral("场外期权业务"), text);
}

QString databaseArgument(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Host application of the OTC option business window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("SQLite file, or postgresql://user@host:port/database (the password "
                                     "from ~/.pgpass); default: a SQLite file in the user's data folder."),
                      QStringLiteral("path-or-url")});
    parser.addOption(
        {QStringLiteral("demo"), QStringLiteral("Load the demo data into a new database named by --db.")});
    parser.process(*QCoreApplication::instance());
    return parser.value(QStringLiteral("db"));
}

// First start: demo operators, with passwords shown once when they were generated here.
bool seedDemoData(THostSession &session)
{
    bool generated = false;
    const QMap<QString, QString> passwords =
        TDemoPasswords::Resolve(TBusinessServices::DemoUserCodes(), generated);
    QString error;
    if (!session.SeedDemoData(passwords, error)) {
        reportFatal(QStringLiteral("演示数据未能装入：%1").arg(error));
        return false;
    }
    if (!generated) {
        std::fprintf(stdout, "Demo database created; operators %s use the configured demo password.\n",
                     qPrintable(passwords.keys().join(QStringLiteral(", "))));
        return true;
    }
    QString lines;
    for (auto it = passwords.cbegin(); it != passwords.cend(); ++it)
        lines += QStringLiteral("  %1  %2\n").arg(it.key(), it.value());
    std::fprintf(stdout, "Demo database created. The demo operators' passwords are shown this once:\n%s",
                 qPrintable(lines));
    std::fflush(stdout);
    showBox(QMessageBox::Information, QStringLiteral("演示操作员"),
            QStringLiteral("已建立演示数据库。演示操作员的密码只显示这一次，请记下：\n%1").arg(lines));
    return true;
}

bool logIn(THostSession &session)
{
    TLoginDialog login([&session](const QString &user, const QString &password,
                                  QString &error) { return session.Login(user, password, error); },
                       session.Services().DatabaseDescription());
    return login.exec() == QDialog::Accepted;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(CWQQ_VERSION));
    if (!displayAvailable()) {
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        databaseArgument(parser); // --help, --version and a wrong option are answered without a display
        std::fprintf(stderr, "cwqq-host is a desktop program and needs a display, but DISPLAY and "
                             "WAYLAND_DISPLAY are unset.\nRun it from a desktop session or under a "
                             "virtual display: xvfb-run -a cwqq-host\n");
        return 1;
    }
    const QtMessageHandler previousHandler = qInstallMessageHandler(platformStartMessage);
    QApplication app(argc, argv);
    endPlatformStart(previousHandler);
    QCoreApplication::setOrganizationName(QStringLiteral("cwqq"));
    QCoreApplication::setApplicationName(QStringLiteral("cwqq-host"));
    QString error;
    if (!InstallChineseLanguage(error))
        std::fprintf(stderr, "cwqq-host: %s\n", qPrintable(error));
    QCommandLineParser parser;
    const QString db = databaseArgument(parser);

    THostSession session;
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (!session.Open(db, error, db.isEmpty() || demo)) {
        reportFatal(error); // a sentence with what to do, the driver's text below
        return 1;
    }
    if (session.IsNew() && !seedDemoData(session))
        return 1;
    TPluginLoader plugin(TPluginLoader::DefaultFileName());
    // One main window per operator: 切换操作员 closes it and the login comes back.
    for (;;) {
        if (!logIn(session))
            return 0;
        session.Register();
        if (!plugin.Load(error)) {
            reportFatal(error);
            return 1;
        }
        TMainWindow window(session);
        window.ChooseDefaultAccountBook();
        if (!window.OpenBusinessWindow([&plugin](QString &text) { return plugin.ShowWindow(text); },
                                       error)) {
            reportFatal(error);
            return 1;
        }
        window.show();
        const int status = app.exec();
        if (!window.SwitchRequested())
            return status;
    }
}
