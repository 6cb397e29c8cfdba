// How many clerks one cwqq-server carries: K clerks at once, each going round what a clerk does
// with a record (the month's valuation list, the record, its save), as fast as they can, through
// one server of this process with TLS, against K workstations running the services in-process on
// the same PostgreSQL. Prints the cycles a second of both, their ratio and the slowest tenth of
// a cycle through the server. Needs CWQQ_TEST_PG_URL; the certificates come from
// scripts/make-certs.sh.
#include "BenchTime.h"
#include "TBookServer.h"
#include "TBusinessServices.h"
#include "TDatabaseLocation.h"
#include "TServerServices.h"
#include "TSqlSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr double kRunSeconds = 5;

QString Valuation(int id, int cents)
{
    const QString key = id > 0 ? QStringLiteral("id=\"%1\" ").arg(id) : QString();
    return QStringLiteral("<Param %1ztbh=\"1\" rq=\"2031-07-01\" qqlx=\"1\" jyds=\"A001\" hybh=\"BENCH\" drgzbd=\"%2.%3\" ljgz=\"0\" qqcb=\"0\" qqsz=\"0\"/>")
        .arg(key)
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

struct TResult
{
    double CyclesPerSecond = 0;
    double SlowTenthMs = 0;
    int Failures = 0;
};

// Each clerk's workstation is made by open, in the clerk's own thread.
TResult Clerks(int count, const std::function<std::unique_ptr<TServicesBackend>()> &open)
{
    std::atomic<int> cycles{0};
    std::atomic<int> failures{0};
    std::mutex lock;
    std::vector<double> times;
    std::vector<std::thread> threads;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRunSeconds);
    for (int c = 0; c < count; ++c) {
        threads.emplace_back([&, c] {
            const std::unique_ptr<TServicesBackend> books = open();
            QString data;
            QString error;
            if (!books || !books->Login(QStringLiteral("zhangsan"), QStringLiteral("bench-zhangsan"), error)) {
                ++failures;
                return;
            }
            const int id = books->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 100 + c), data, error);
            const QString list = QStringLiteral("<Param ztbh=\"1\" begindate=\"2031-07-01\" enddate=\"2031-07-31\" ywlx=\"GZ\"/>");
            const QString item = QStringLiteral("<Param id=\"%1\"/>").arg(id);
            std::vector<double> own;
            for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
                own.push_back(Seconds([&] {
                    const bool ok = books->Call(QStringLiteral("CWQQ_GZLS_List"), list, data, error) >= 0
                        && books->Call(QStringLiteral("CWQQ_GZLS_ITEM"), item, data, error) >= 0
                        && books->Call(QStringLiteral("CWQQ_GZLS_Edit"), Valuation(id, 200 + i), data, error) >= 0;
                    if (!ok && failures++ == 0)
                        std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
                }));
                ++cycles;
            }
            const std::lock_guard guard(lock);
            times.insert(times.end(), own.begin(), own.end());
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    TResult result;
    result.CyclesPerSecond = cycles / kRunSeconds;
    result.Failures = failures;
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        result.SlowTenthMs = times.at(times.size() * 9 / 10) * 1000;
    }
    return result;
}

QByteArray ReadAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString base = qEnvironmentVariable("CWQQ_TEST_PG_URL");
    if (base.isEmpty()) {
        std::printf("bench_server: CWQQ_TEST_PG_URL is not set, nothing measured\n");
        return 0;
    }
    const QString schema = QStringLiteral("bench_%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const QString db = base + QStringLiteral("?schema=") + schema;
    QString error;
    {
        auto books = TBusinessServices::Open(db, error);
        QMap<QString, QString> passwords;
        for (const QString &code : TBusinessServices::DemoUserCodes())
            passwords.insert(code, QStringLiteral("bench-") + code);
        if (!books || !books->SeedDemoData(passwords, error)) {
            std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
            return 1;
        }
    }
    QTemporaryDir certificates;
    QProcess make;
    make.start(QStringLiteral("bash"), {QStringLiteral(CWQQ_SOURCE_DIR "/scripts/make-certs.sh"), certificates.path()});
    make.waitForFinished(30000);
    std::FILE *quiet = std::fopen("/dev/null", "w");
    TBookServer::TOptions options;
    options.Db = db;
    options.CertificatePem = ReadAll(certificates.filePath(QStringLiteral("server.pem")));
    options.KeyPem = ReadAll(certificates.filePath(QStringLiteral("server.key")));
    options.Log = quiet;
    options.ByAddress.FreeFailures = 1000000; // every clerk logs in from this one address
    TBookServer server(options);
    if (!server.Start(error)) {
        std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
        return 1;
    }
    const QString address = QStringLiteral("grpcs://127.0.0.1:%1").arg(server.Port());
    const QString ca = certificates.filePath(QStringLiteral("ca.pem"));
    std::printf("clerks  server cycles/s  in-process cycles/s  ratio  server slowest tenth from  failures\n");
    for (const int count : {1, 4, 16, 48}) {
        const TResult remote = Clerks(count, [&]() -> std::unique_ptr<TServicesBackend> {
            QString text;
            return TServerServices::Connect(address, ca, text);
        });
        const TResult local = Clerks(count, [&]() -> std::unique_ptr<TServicesBackend> {
            QString text;
            return TBusinessServices::OpenCurrent(db, text);
        });
        std::printf("%6d  %16.1f  %19.1f  %5.2f  %22.1f ms  %d\n", count, remote.CyclesPerSecond, local.CyclesPerSecond,
                    remote.CyclesPerSecond / std::max(local.CyclesPerSecond, 0.001), remote.SlowTenthMs,
                    remote.Failures + local.Failures);
        std::fflush(stdout);
    }
    server.Stop();
    std::fclose(quiet);
    TDatabaseLocation location;
    if (TDatabaseLocation::Parse(base, location, error)) {
        if (auto session = TSqlSession::Open(location, error))
            session->Exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema));
    }
    return 0;
}
