// What cwqq-server costs. Three parts, all on loopback with TLS, each bounded in time:
// - the valuation list of N flows (default 1,000,000) through a server of this process against
//   the same call in-process, alternated pairs (BENCH line, goal 1.15);
// - K clerks at once going round the month's list, a record and its save as fast as they can,
//   through that server against K workstations in-process (cycles a second, ratio);
// - 200 clerks at a clerk's pace (one call every 1 to 3 s each) against a cwqq-server process
//   pinned to one core: the 99th percentile of a call (BENCH line, goal 20 ms) and the calls
//   one second of the server's CPU carries.
// Needs CWQQ_TEST_PG_URL; the certificates come from scripts/make-certs.sh.
#include "BenchTime.h"
#include "EServiceError.h"
#include "TBookServer.h"
#include "TBusinessServices.h"
#include "TDatabaseLocation.h"
#include "TServerServices.h"
#include "TSqlSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// Seeds a fresh PostgreSQL schema with demo data, starts a server in this process and sends the
// same service calls to it and to in-process backends, both behind TServicesBackend. Unless the
// environment picks one part, main runs Paced twice, each time with its own server process from
// StartServer, then ClerksTable, then SeedFlows and BigList. The parts share one schema, so the
// bulk rows come last and do not weigh on the clerks' figures. Clerk threads keep their timings to
// themselves and merge them under a lock as they end; percentiles are worked out after the join.
constexpr double kRunSeconds = 5;

// Builds the parameters for both a new flow and a save: id 0 leaves the id attribute out, as the
// Add calls need, while a positive id names the record to edit. The amount stays in whole cents
// until it is printed, so 205 becomes 2.05; the zero padding keeps it from reading 2.5.
QString Valuation(int id, int cents)
{
    const QString key = id > 0 ? QStringLiteral("id=\"%1\" ").arg(id) : QString();
    return QStringLiteral("<Param %1ztbh=\"1\" rq=\"2031-07-01\" qqlx=\"1\" jyds=\"A001\" hybh=\"BENCH\" drgzbd=\"%2.%3\" ljgz=\"0\" qqcb=\"0\" qqsz=\"0\"/>")
        .arg(key)
        .arg(cents / 100)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Filled after all clerks have joined. Failures counts clerks that could not log in as well as
// cycles with a refused call; SlowTenthMs stays 0 when no cycle was timed.
struct TResult
{
    double CyclesPerSecond = 0;
    double SlowTenthMs = 0;
    int Failures = 0;
};

// Each clerk's workstation is made by open, in the clerk's own thread.
TResult Clerks(int count, const std::function<std::unique_ptr<TServicesBackend>()> &open)
{
    // Shared by all clerk threads, hence atomic; the plain vector of times needs the lock instead.
    std::atomic<int> cycles{0};
    std::atomic<int> failures{0};
    std::mutex lock;
    std::vector<double> times;
    std::vector<std::thread> threads;
    // One deadline for all clerks, set before the threads start, so opening, login and the first
    // Add fall inside the run time. A cycle begun before the deadline is finished and counted.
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
            // Each clerk adds a flow of its own, so the saves of different clerks go to different
            // records. Nothing in this program deletes it before the schema is dropped.
            const int id = books->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 100 + c), data, error);
            const QString list = QStringLiteral("<Param ztbh=\"1\" begindate=\"2031-07-01\" enddate=\"2031-07-31\" ywlx=\"GZ\"/>");
            const QString item = QStringLiteral("<Param id=\"%1\"/>").arg(id);
            std::vector<double> own;
            for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
                // One timing covers the whole cycle of three calls. The && chain stops at the
                // first refused call, so error still holds that call's text when it is printed.
                own.push_back(Seconds([&] {
                    const bool ok = books->Call(QStringLiteral("CWQQ_GZLS_List"), list, data, error) >= 0
                        && books->Call(QStringLiteral("CWQQ_GZLS_ITEM"), item, data, error) >= 0
                        && books->Call(QStringLiteral("CWQQ_GZLS_Edit"), Valuation(id, 200 + i), data, error) >= 0;
                    // Only the thread that raises the counter from 0 prints, which keeps a broken
                    // run from flooding stderr; later failures are just counted.
                    if (!ok && failures++ == 0)
                        std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
                }));
                ++cycles;
            }
            // Merging once at the end keeps clerks from waiting on each other's lock while they
            // are being timed.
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
        // Where the slowest tenth begins: of 20 sorted times this takes index 18, leaving the two
        // slowest at or above it. The index stays below the size for any non-empty list.
        result.SlowTenthMs = times.at(times.size() * 9 / 10) * 1000;
    }
    return result;
}

// An unreadable file gives an empty array, the same as an empty file. StartServer relies on this
// to poll for a port file that does not exist yet.
QByteArray ReadAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// N valuation changes of set 1 from 2040 on, copies of one demo flow with their own dates
// and amounts, so the list sorts and writes real values.
bool SeedFlows(TSqlSession &sql, int rows, QString &error)
{
    try {
        sql.Exec(QStringLiteral(
                     "INSERT INTO option_flow (vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_qqcb, en_ljgz, en_gzzz, en_qqsz,"
                     " vc_llr, d_xgsj, vc_fhr, d_fhsj, l_clbz, state)"
                     " SELECT 'GZ', 1, to_char(date '2040-01-01' + (i % 2000), 'YYYY-MM-DD'), f.vc_jydsf, f.vc_qqlx, f.vc_hybh,"
                     " f.en_qqcb, f.en_ljgz + i, (i * 37) % 1000000 - 500000, f.en_qqsz + i, f.vc_llr, f.d_xgsj, f.vc_fhr, f.d_fhsj,"
                     " f.l_clbz, f.state FROM (SELECT * FROM option_flow WHERE vc_ywlx = 'GZ' AND l_ztbh = 1 LIMIT 1) f,"
                     " generate_series(1, %1) i")
                     .arg(rows));
        // Refreshes the planner's statistics after the bulk insert, so the list is not planned
        // with figures from the small table.
        sql.Exec(QStringLiteral("ANALYZE option_flow"));
    } catch (const EServiceError &e) {
        error = e.Message();
        return false;
    }
    return true;
}

// The big list through the server against in-process, alternated pairs.
void BigList(const QString &address, const QString &ca, const QString &db, int rows)
{
    QString error;
    const std::unique_ptr<TServicesBackend> remote = TServerServices::Connect(address, ca, error);
    const std::unique_ptr<TServicesBackend> local = TBusinessServices::OpenCurrent(db, error);
    // The short circuit keeps Login from being called on a null backend. Both sides log in as the
    // same operator, so they ask for the same data.
    if (!remote || !local || !remote->Login(QStringLiteral("zhangsan"), QStringLiteral("bench-zhangsan"), error)
        || !local->Login(QStringLiteral("zhangsan"), QStringLiteral("bench-zhangsan"), error)) {
        std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
        return;
    }
    const QString params = QStringLiteral("<Param ztbh=\"1\" begindate=\"2040-01-01\" enddate=\"2049-12-31\" ywlx=\"GZ\"/>");
    qsizetype remoteSize = 0;
    qsizetype localSize = 0;
    // The caller passes where to store the size, so both sides run the same code. A failed call is
    // reported but does not stop the measurement.
    const auto list = [&](TServicesBackend &books, qsizetype &size) {
        QByteArray data; // as the host hands it to the plug-in
        QString text;
        if (books.CallUtf8(QStringLiteral("CWQQ_GZLS_List"), params, data, text) < 0)
            std::fprintf(stderr, "bench_server: %s\n", qPrintable(text));
        size = data.size();
    };
    // SideBySide gives back only the ratio's spread, so the absolute seconds are summed here on
    // the side.
    double remoteSeconds = 0;
    double localSeconds = 0;
    const Spread ratio = SideBySide([&] { remoteSeconds += Seconds([&] { list(*remote, remoteSize); }); },
                                    [&] { localSeconds += Seconds([&] { list(*local, localSize); }); });
    // The divisor 6 must match how often SideBySide runs each side, or the printed means are off.
    // The size comparison shows answers of different length, not answers that differ within the
    // same length.
    std::printf("list of %d flows: %.1f MB of UTF-8 (%s), through the server %.2f s, in-process %.2f s (means)\n", rows,
                localSize / 1e6, remoteSize == localSize ? "same size" : "SIZES DIFFER", remoteSeconds / 6,
                localSeconds / 6);
    Report(QStringLiteral("%1 flows' list through cwqq-server (TLS, loopback) / in-process").arg(rows).toStdString(), ratio,
           "x", 1.15);
}

// utime + stime of a process, in seconds.
double CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The process name sits in parentheses and may itself hold spaces or parentheses, so splitting
    // starts after the last one. Index 0 is then the state, and indexes 11 and 12 are utime and
    // stime in clock ticks: at 100 ticks a second, 250 + 50 ticks make 3 s.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// A cwqq-server process, pinned to the last CPU this process may use or free; its port, or 0.
int StartServer(QProcess &server, bool pinned, const QString &db, const QTemporaryDir &certificates)
{
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    int cpu = 0;
    // Keeps the highest allowed CPU: with 0, 2 and 5 allowed, cpu ends as 5.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set))
            cpu = c;
    const QString portFile = certificates.filePath(QStringLiteral("port"));
    // Both paced runs use the same folder; a port file left by the first would be taken for the
    // second server's port.
    QFile::remove(portFile);
    server.setStandardErrorFile(QProcess::nullDevice());
    const QStringList arguments{QStringLiteral("--db"), db, QStringLiteral("--cert"), certificates.filePath(QStringLiteral("server.pem")),
                                QStringLiteral("--key"), certificates.filePath(QStringLiteral("server.key")),
                                QStringLiteral("--port-file"), portFile};
    if (pinned)
        server.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), QString::number(cpu), QStringLiteral(CWQQ_SERVER_BINARY)} + arguments);
    else
        server.start(QStringLiteral(CWQQ_SERVER_BINARY), arguments);
    // Up to 300 looks 100 ms apart, about 30 s. A missing or empty port file converts to 0 and the
    // wait goes on.
    for (int i = 0; i < 300 && server.state() != QProcess::NotRunning; ++i) {
        const int port = ReadAll(portFile).trimmed().toInt();
        if (port > 0)
            return port;
        QThread::msleep(100);
    }
    return 0;
}

// kPaced clerks, each a call every 1 to 3 s (the list, the record, its save in turn), for
// kPacedSeconds against one server process, free or on one core.
void Paced(bool pinned, const QString &db, const QTemporaryDir &certificates)
{
    constexpr int kPaced = 200;
    constexpr double kPacedSeconds = 40;
    // Local to the run: on an early return its destructor kills the process and waits for it to
    // end.
    QProcess server;
    const int port = StartServer(server, pinned, db, certificates);
    if (port == 0) {
        std::fprintf(stderr, "bench_server: cwqq-server did not start\n");
        return;
    }
    const QString address = QStringLiteral("grpcs://127.0.0.1:%1").arg(port);
    const QString ca = certificates.filePath(QStringLiteral("ca.pem"));
    std::mutex lock;
    std::vector<double> times;
    std::vector<double> byKind[3];
    std::atomic<int> failures{0};
    // ready and go form a starting gate: clerks connect, log in and add their flow first, then
    // wait, so this work stays out of the CPU and call figures.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < kPaced; ++c) {
        threads.emplace_back([&, c] {
            QString data, error;
            const std::unique_ptr<TServicesBackend> books = TServerServices::Connect(address, ca, error);
            const bool in = books && books->Login(QStringLiteral("zhangsan"), QStringLiteral("bench-zhangsan"), error);
            const int id = in ? books->Call(QStringLiteral("CWQQ_GZLS_Add"), Valuation(0, 100 + c), data, error) : -1;
            // Counted even when the clerk failed to start; otherwise the main thread would wait
            // for kPaced forever.
            ++ready;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (id < 0) {
                if (failures++ == 0)
                    std::fprintf(stderr, "bench_server: a clerk could not start: %s\n", qPrintable(error));
                return;
            }
            const QString list = QStringLiteral("<Param ztbh=\"1\" begindate=\"2031-07-01\" enddate=\"2031-07-31\" ywlx=\"GZ\"/>");
            const QString item = QStringLiteral("<Param id=\"%1\"/>").arg(id);
            // A fixed seed per clerk gives the same sequence of pauses in the free and the pinned
            // run, while different clerks pause differently.
            QRandomGenerator random(quint32(c + 1));
            std::vector<double> own[3];
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPacedSeconds);
            for (int i = 0;; ++i) {
                // Pauses 1000 to 2999 ms. Sleeping before the first call also spreads the clerks
                // out, as the gate releases them nearly together.
                std::this_thread::sleep_for(std::chrono::milliseconds(1000 + random.bounded(2000)));
                // Checked after the pause, so no call starts past the deadline.
                if (std::chrono::steady_clock::now() >= end)
                    break;
                const QString service = i % 3 == 0 ? QStringLiteral("CWQQ_GZLS_List")
                                        : i % 3 == 1 ? QStringLiteral("CWQQ_GZLS_ITEM") : QStringLiteral("CWQQ_GZLS_Edit");
                const QString params = i % 3 == 0 ? list : i % 3 == 1 ? item : Valuation(id, 200 + i);
                // The index i % 3 is also the kind: 0 list, 1 record, 2 save. The names printed at
                // the end must keep this order.
                own[i % 3].push_back(Seconds([&] {
                    if (books->Call(service, params, data, error) < 0 && failures++ == 0)
                        std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
                }));
            }
            const std::lock_guard guard(lock);
            for (int kind = 0; kind < 3; ++kind) {
                times.insert(times.end(), own[kind].begin(), own[kind].end());
                byKind[kind].insert(byKind[kind].end(), own[kind].begin(), own[kind].end());
            }
        });
    }
    while (ready < kPaced)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::fprintf(stderr, "bench_server: %d clerks logged in, server pid %lld\n", kPaced, server.processId());
    // Read after every clerk is ready and before the gate opens, so start-up and logins are not
    // charged to the calls.
    const double cpuBefore = CpuSeconds(server.processId());
    const double wall = Seconds([&] {
        // The gate opens inside the timed part, so wall runs from the release to the last clerk's
        // end.
        go = true;
        for (std::thread &thread : threads)
            thread.join();
    });
    // Must be read before the server is stopped: once the process is gone its stat file is too,
    // and CpuSeconds would return 0.
    const double cpu = CpuSeconds(server.processId()) - cpuBefore;
    server.terminate();
    if (!server.waitForFinished(10000))
        server.kill();
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    const double p50 = times.at(times.size() / 2) * 1000;
    // With 4000 sorted calls, p50 is index 2000 and p99 index 3960. The empty case has returned
    // above, so at() finds an element.
    const double p99 = times.at(times.size() * 99 / 100) * 1000;
    const char *const where = pinned ? "on one core" : "free";
    std::printf("%d clerks at a clerk's pace, server %s: %zu calls in %.1f s (%.1f/s), p50 %.1f ms, p99 %.1f ms,"
                " max %.1f ms; server CPU %.2f s = %.0f calls per CPU second; %d failures\n",
                kPaced, where, times.size(), wall, times.size() / wall, p50, p99, times.back() * 1000, cpu,
                times.size() / std::max(cpu, 1e-3), int(failures));
    const char *const names[] = {"month's list", "record", "save"};
    for (int kind = 0; kind < 3; ++kind) {
        std::sort(byKind[kind].begin(), byKind[kind].end());
        if (!byKind[kind].empty())
            std::printf("  %s: %zu calls, p50 %.1f ms, p99 %.1f ms\n", names[kind], byKind[kind].size(),
                        byKind[kind].at(byKind[kind].size() / 2) * 1000, byKind[kind].at(byKind[kind].size() * 99 / 100) * 1000);
    }
    std::printf("BENCH\t200 clerks, p99 of a call (server %s; spread: p50 to max)\t%.3g\t%.3g\t%.3g\tms\t<= 20\t%s\n", where,
                p99, p50, times.back() * 1000, p99 <= 20 ? "met" : "not met");
    const double perCore = times.size() / std::max(cpu, 1e-3);
    // There is a single measurement, so the value stands in for both ends of its spread as well.
    std::printf("BENCH\t200 clerks, calls one second of server CPU carries (server %s)\t%.0f\t%.0f\t%.0f\tcalls/s\tno goal\tmeasured\n",
                where, perCore, perCore, perCore);
    std::fflush(stdout);
}

// K clerks as fast as they can, through the server and in-process.
void ClerksTable(const QString &address, const QString &ca, const QString &db)
{
    std::printf("clerks  server cycles/s  in-process cycles/s  ratio  server slowest tenth from  failures\n");
    for (const int count : {1, 4, 16, 48}) {
        // Clerks calls this from many threads at once, so the error text is a local of the lambda.
        // A null result counts as a failure of that clerk.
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
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = BenchRows(argc, argv);
    const QString base = qEnvironmentVariable("CWQQ_TEST_PG_URL");
    if (base.isEmpty()) {
        std::printf("bench_server: CWQQ_TEST_PG_URL is not set, nothing measured\n");
        // Without a database the benchmark is skipped, not failed.
        return 0;
    }
    // Eight hex digits, padded with zeros, keep runs on the same database apart. The URL must not
    // carry a query part already, since ?schema= is simply appended.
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
    // The PEM files are read right below, so the script has to be done first.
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
    // The port is asked for only after Start has succeeded.
    const QString address = QStringLiteral("grpcs://127.0.0.1:%1").arg(server.Port());
    const QString ca = certificates.filePath(QStringLiteral("ca.pem"));
    // BENCH_SERVER_ONLY=list, clerks or paced runs that part alone.
    const QString only = qEnvironmentVariable("BENCH_SERVER_ONLY");
    if (only.isEmpty() || only == QLatin1String("paced")) {
        Paced(false, db, certificates);
        Paced(true, db, certificates);
    }
    if (only.isEmpty() || only == QLatin1String("clerks"))
        ClerksTable(address, ca, db);
    if (only.isEmpty() || only == QLatin1String("list")) {
        TDatabaseLocation location;
        std::unique_ptr<TSqlSession> sql;
        // If the location does not parse, sql stays null and the parser's error is printed below.
        if (TDatabaseLocation::Parse(db, location, error))
            sql = TSqlSession::Open(location, error);
        if (sql && SeedFlows(*sql, rows, error))
            BigList(address, ca, db, rows);
        else
            std::fprintf(stderr, "bench_server: %s\n", qPrintable(error));
    }
    // The server holds the quiet log, so it stops before the log is closed and before its schema
    // is dropped.
    server.Stop();
    std::fclose(quiet);
    TDatabaseLocation location;
    // Connects with the base URL, not the one naming the schema; CASCADE drops the tables along
    // with it.
    if (TDatabaseLocation::Parse(base, location, error)) {
        if (auto session = TSqlSession::Open(location, error))
            session->Exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema));
    }
    return 0;
}
