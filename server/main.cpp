/*
 * Runs the book server, or one of three one-off jobs on its database: upgrading the structure,
 * checking the history chain, or loading demo data. main parses the options and settles the
 * database address first, because all four branches need it, and then exactly one branch runs. The
 * helpers hand their failures back in one error text, which main prints to stderr at the end. The
 * exit status is 0 for success, 1 for a failed job, and 2 when the database address cannot be
 * obtained or the serving options are unacceptable.
 */
#include "TBookServer.h"
#include "TBusinessServices.h"
#include "TPasswordHasher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>

#include <cstdio>

namespace {

// Defaults are kept as text, and Serve converts idle-seconds and threads to numbers, so a new
// default for either must read as a positive integer.
void AddOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("场外期权业务的账簿服务器：工作站经 TLS 连接，只有它持有数据库的口令。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("db-file"), QStringLiteral("含数据库连接地址的文件（postgresql://…，含口令，权限应为 600）。"),
         QStringLiteral("文件")},
        {QStringLiteral("db"), QStringLiteral("数据库连接地址（口令请放在 ~/.pgpass 或用 --db-file）。"), QStringLiteral("地址")},
        {QStringLiteral("listen"), QStringLiteral("监听的地址和端口，默认 127.0.0.1:0（任一空闲端口）。"), QStringLiteral("主机:端口"),
         QStringLiteral("127.0.0.1:0")},
        {QStringLiteral("cert"), QStringLiteral("服务器证书（PEM）。"), QStringLiteral("文件")},
        {QStringLiteral("key"), QStringLiteral("服务器私钥（PEM）。"), QStringLiteral("文件")},
        {QStringLiteral("port-file"), QStringLiteral("开始监听后把端口写入这个文件。"), QStringLiteral("文件")},
        {QStringLiteral("idle-seconds"), QStringLiteral("会话多久不用即结束，默认 1800 秒。"), QStringLiteral("秒"),
         QStringLiteral("1800")},
        {QStringLiteral("threads"), QStringLiteral("同时处理的调用数，默认 16。"), QStringLiteral("数"), QStringLiteral("16")},
        {QStringLiteral("migrate"), QStringLiteral("以属主角色升级数据库结构并授权，然后退出（--db 或 --db-file 给属主的连接）。")},
        {QStringLiteral("check-history"), QStringLiteral("检查历史记录链，指出第一处断开，然后退出。")},
        {QStringLiteral("seed-demo"),
         QStringLiteral("把演示数据装入空账簿后退出；操作员口令取 CWQQ_DEMO_PASSWORD，否则生成并写入 --passwords-file。")},
        {QStringLiteral("passwords-file"), QStringLiteral("--seed-demo 生成的口令写到这里（权限 600）。"), QStringLiteral("文件")},
    });
}

// content is replaced only once the file is open; when opening fails it stays as it was, and error
// names the file and the cause.
bool ReadFile(const QString &name, QByteArray &content, QString &error)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取文件 %1：%2").arg(name, file.errorString());
        return false;
    }
    content = file.readAll();
    return true;
}

bool DatabaseArgument(const QCommandLineParser &parser, QString &db, QString &error)
{
    // --db wins when both options are given, and the file is then not read.
    if (parser.isSet(QStringLiteral("db"))) {
        db = parser.value(QStringLiteral("db"));
        return true;
    }
    QByteArray content;
    if (!parser.isSet(QStringLiteral("db-file"))) {
        error = QStringLiteral("请用 --db-file 或 --db 指定账簿的数据库。");
        return false;
    }
    if (!ReadFile(parser.value(QStringLiteral("db-file")), content, error))
        return false;
    // Trimming drops the line break that editors leave at the end of the file, which would
    // otherwise become part of the address.
    db = QString::fromUtf8(content).trimmed();
    return true;
}

bool WritePrivate(const QString &name, const QByteArray &content, QString &error)
{
    QFile file(name);
    // The steps run left to right and stop at the first failure: an existing file is emptied,
    // access is narrowed to the owner, and the content comes last, so nothing is written when the
    // permissions cannot be set. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(content) != content.size()) {
        error = QStringLiteral("无法写入文件 %1：%2").arg(name, file.errorString());
        return false;
    }
    return true;
}

bool SeedDemo(const QString &db, const QCommandLineParser &parser, QString &error)
{
    std::unique_ptr<TBusinessServices> services = TBusinessServices::OpenCurrent(db, error);
    if (!services)
        return false;
    const QString configured = qEnvironmentVariable("CWQQ_DEMO_PASSWORD");
    // Refused before any demo data is stored, because generated passwords are shown nowhere but in
    // that file. An empty variable counts as unset.
    if (configured.isEmpty() && !parser.isSet(QStringLiteral("passwords-file"))) {
        error = QStringLiteral("没有设置 CWQQ_DEMO_PASSWORD 时，请用 --passwords-file 指定生成的口令写到哪里。");
        return false;
    }
    QMap<QString, QString> passwords;
    QByteArray lines;
    for (const QString &code : TBusinessServices::DemoUserCodes()) {
        // A configured password is shared by all demo users; otherwise each code gets a generated
        // one.
        passwords.insert(code, configured.isEmpty() ? TPasswordHasher::Generate() : configured);
        lines += QStringLiteral("%1 %2\n").arg(code, passwords.value(code)).toUtf8();
    }
    if (!services->SeedDemoData(passwords, error))
        return false;
    // With a configured password the left side is already true, so no file is written even if
    // --passwords-file was given.
    return !configured.isEmpty() || WritePrivate(parser.value(QStringLiteral("passwords-file")), lines, error);
}

int Serve(const QString &db, const QCommandLineParser &parser, QString &error)
{
    TBookServer::TOptions options;
    options.Db = db;
    options.Listen = parser.value(QStringLiteral("listen"));
    options.IdleSeconds = parser.value(QStringLiteral("idle-seconds")).toInt();
    options.Threads = parser.value(QStringLiteral("threads")).toInt();
    // toInt gives 0 for text that is no number, so "--threads abc" is refused here just like
    // "--threads 0".
    if (options.IdleSeconds <= 0 || options.Threads <= 0) {
        error = QStringLiteral("--idle-seconds 和 --threads 须为正整数。");
        return 2;
    }
    if (!parser.isSet(QStringLiteral("cert")) || !parser.isSet(QStringLiteral("key"))) {
        error = QStringLiteral("请用 --cert 和 --key 指定服务器的证书和私钥：工作站只经 TLS 连接。");
        return 2;
    }
    if (!ReadFile(parser.value(QStringLiteral("cert")), options.CertificatePem, error) ||
        !ReadFile(parser.value(QStringLiteral("key")), options.KeyPem, error))
        return 1;
    TBookServer server(options);
    if (!server.Start(error))
        return 1;
    // The port is asked of the started server because --listen may end in :0, as the default does,
    // and the real number is then known only after Start.
    const QByteArray port = QByteArray::number(server.Port());
    if (parser.isSet(QStringLiteral("port-file")) && !WritePrivate(parser.value(QStringLiteral("port-file")), port + '\n', error))
        return 1;
    std::fprintf(stderr, "cwqq-server: listening on port %s\n", port.constData());
    // The server is a local object, so Serve must stay here for as long as it is to run.
    server.Wait();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cwqq-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CWQQ_VERSION));
    QCommandLineParser parser;
    AddOptions(parser);
    // process ends the program itself for --help, --version and unknown options.
    parser.process(app);
    QString error;
    QString db;
    int status = 0;
    // The order of the branches is their precedence: with --migrate and --seed-demo both given,
    // only the migration runs.
    if (!DatabaseArgument(parser, db, error)) {
        status = 2;
    } else if (parser.isSet(QStringLiteral("migrate"))) {
        status = TBusinessServices::MigrateAsOwner(db, error) ? 0 : 1;
    } else if (parser.isSet(QStringLiteral("check-history"))) {
        QString report;
        const bool whole = TBusinessServices::CheckHistory(db, report, error);
        if (!report.isEmpty())
            std::fprintf(stdout, "%s\n", qPrintable(report));
        status = whole ? 0 : 1;
    } else if (parser.isSet(QStringLiteral("seed-demo"))) {
        status = SeedDemo(db, parser, error) ? 0 : 1;
    } else {
        status = Serve(db, parser, error);
    }
    if (!error.isEmpty())
        std::fprintf(stderr, "cwqq-server: %s\n", qPrintable(error));
    return status;
}
