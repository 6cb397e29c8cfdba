#include "HostLanguage.h"
#include "TBatchExport.h"
#include "TBookBackup.h"
#include "TBusinessServices.h"
#include "TDemoPasswords.h"
#include "THostSession.h"
#include "TLoginDialog.h"
#include "TMainWindow.h"
#include "TPluginLoader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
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
                 "cwqq-host 无法打开显示 \"%s\"。请在桌面会话中运行，或在虚拟显示下运行："
                 "xvfb-run -a cwqq-host\nQt 的详细信息：\n%s\n",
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

// Under a bare virtual display XDG_RUNTIME_DIR is often unset; Qt then makes the same private
// folder itself, but says so on standard error at every start.
void provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QDir::temp().filePath(
        QStringLiteral("runtime-%1").arg(qEnvironmentVariable("USER", QStringLiteral("cwqq"))));
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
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
    parser.setApplicationDescription(QStringLiteral("场外期权业务窗口的宿主程序。"));
    parser.addHelpOption();
    parser.addVersionOption();
    THostSession::AddOptions(parser);
    parser.addOption({QStringLiteral("demo"), QStringLiteral("把演示数据装入 --db 指定的新数据库。")});
    TBatchExport::AddOptions(parser);
    TBookBackup::AddOptions(parser);
    parser.process(*QCoreApplication::instance());
    return parser.value(QStringLiteral("db"));
}

// One line per demo operator: code, who he is and what he does, and the password when given.
QString demoOperatorLines(const QMap<QString, QString> &passwords, bool withPasswords)
{
    QString lines;
    for (auto it = passwords.cbegin(); it != passwords.cend(); ++it) {
        lines += QStringLiteral("  %1（%2）").arg(it.key(), TBusinessServices::DemoUserRole(it.key()));
        lines += withPasswords ? QStringLiteral("\n      密码：%1\n").arg(it.value()) : QStringLiteral("\n");
    }
    return lines;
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
        std::fprintf(stdout, "已建立演示数据库；演示操作员使用设置的演示密码：\n%s",
                     qPrintable(demoOperatorLines(passwords, false)));
        std::fflush(stdout); // before the login waits, also into a pipe
        return true;
    }
    const QString lines = demoOperatorLines(passwords, true);
    std::fprintf(stdout, "已建立演示数据库。演示操作员的密码只显示这一次：\n%s", qPrintable(lines));
    std::fflush(stdout);
    showBox(QMessageBox::Information, QStringLiteral("演示操作员"),
            QStringLiteral("已建立演示数据库。张三录入，李四复核，系统管理员管理操作员和系统参数。\n"
                           "演示操作员的密码只显示这一次，请记下：\n\n%1")
                .arg(lines));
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
    // A batch export runs without a screen unless a platform is named on purpose.
    const bool batch = TBatchExport::Requested(argc, argv);
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A backup needs no screen: it runs beside the workstations that use the book.
    if (TBookBackup::Requested(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("cwqq"));
        QCoreApplication::setApplicationName(QStringLiteral("cwqq-host"));
        QString error;
        InstallChineseLanguage(error);
        QCommandLineParser parser;
        const QString db = databaseArgument(parser);
        return TBookBackup::Run(db.isEmpty() ? THostSession::DefaultDatabase() : db, parser.value(QStringLiteral("backup")));
    }
    if (!displayAvailable()) {
        QCoreApplication core(argc, argv);
        QString error;
        InstallChineseLanguage(error); // the help's own lines are Qt's; without them it stays English
        QCommandLineParser parser;
        databaseArgument(parser); // --help, --version and a wrong option are answered without a display
        std::fprintf(stderr, "cwqq-host 是桌面程序，需要显示，但 DISPLAY 和 WAYLAND_DISPLAY 都没有设置。\n"
                             "请在桌面会话中运行，或在虚拟显示下运行：xvfb-run -a cwqq-host\n");
        return 1;
    }
    provideRuntimeFolder();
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
    if (batch)
        return TBatchExport(parser).Run();

    THostSession session;
    const bool demo = parser.isSet(QStringLiteral("demo"));
    if (!session.OpenChosen(parser, db.isEmpty() || demo, error)) {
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
        if (!window.OpenBusinessWindow([&plugin](QString &text) { return plugin.ShowWindow(text); }, error)) {
            reportFatal(error);
            return 1;
        }
        window.show();
        const int status = app.exec();
        session.Logout();
        if (!window.SwitchRequested())
            return status;
    }
}
