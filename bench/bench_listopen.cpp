// Opening the valuation-change list over a million flows, end to end: CWQQ_GZLS_List through
// the host call, its rowset text, XmlToRecordSet and the grid painted; against a C-API loop
// that reads every column of the same rows (sqlite3_step on SQLite, libpq on PostgreSQL).
// The peer fetches without the ORDER BY, the least the engine does for those rows, and on
// SQLite through the table as the service does for a range this large (NOT INDEXED); a line
// with its ORDER BY is printed too. SQLite always; PostgreSQL too when CWQQ_TEST_PG_URL names
// a server.
//   bench_listopen [rows]   (default 1000000)
#include "BenchTime.h"
#include "Dllinterface.h"
#include "TADODataSet.h"
#include "TBusinessServices.h"
#include "TColumnEh.h"
#include "TDBGridEh.h"
#include "TDataSource.h"
#include "TDatabaseLocation.h"
#include "THostApplication.h"
#include "TRecordSet.h"
#include "TSqlSession.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

// These are the fifteen columns the peers read. Both peers add up every one of them, so a column
// dropped here makes the C-API loop lighter and raises the ratios without the list being any
// slower.
const char kColumns[] = "f.l_bh, f.d_rq, f.l_ztbh, f.vc_jydsf, f.vc_qqlx, f.vc_hybh, f.en_qqcb, f.en_ljgz, f.en_gzzz,"
                        " f.en_qqsz, f.vc_llr, f.vc_fhr, f.l_clbz, f.state, f.l_version";
// The request must ask for the same sets and dates as kBound, or the two sides read different
// rows. Fill keeps its rows inside this range: 2021-01-01 plus 0 to 1460 days ends on 2024-12-31.
const char kParams[] = "<Param ztbh=\"1,2,3,4\" begindate=\"2021-01-01\" enddate=\"2024-12-31\" ywlx=\"GZ\"/>";

// The list service's own rows; placeholders in the form of the backend.
std::string Select(bool postgres, bool ordered)
{
    // NOT INDEXED is SQLite's own syntax and an error on PostgreSQL, so it is added for SQLite
    // only.
    std::string sql = std::string("SELECT ") + kColumns + " FROM option_flow f" + (postgres ? "" : " NOT INDEXED")
        + " WHERE f.vc_ywlx = 'GZ' AND f.l_ztbh IN ";
    // Both forms take their six values in the order of kBound: four sets, then the first and last
    // date.
    sql += postgres ? "($1, $2, $3, $4) AND f.d_rq BETWEEN $5 AND $6" : "(?, ?, ?, ?) AND f.d_rq BETWEEN ? AND ?";
    if (ordered)
        sql += " ORDER BY f.d_rq, f.l_ztbh, f.l_bh";
    return sql;
}

// libpq sends all six as text. The SQLite peer takes only the two dates from here and binds the
// sets as the integers 1 to 4, so a change of sets has to be made in its loop as well.
const char *const kBound[] = {"1", "2", "3", "4", "2021-01-01", "2024-12-31"};

// Four years of daily valuations over four sets, the dates scattered against the ids so the
// order the list shows is not the order of storage; half of them verified.
QString Fill(bool postgres, int rows)
{
    // %1 stands for the date expression and %2 for the source of i. The space after each modulo
    // sign matters, because arg() would take "%4" for a place marker. An even i gives a verified
    // row (vc_fhr 'lisi', l_clbz 1, state 1); an odd one leaves vc_fhr and d_fhsj null with l_clbz
    // 2 and state 0.
    const QString values = QStringLiteral(
        "SELECT 'GZ', 1 + i % 4, %1, 'A00' || (1 + i % 4), '' || (1 + i % 3), 'HY' || (10000 + i % 5000),"
        " i * 37 % 100000000 - 2000000, i * 53 % 90000000, i % 200001 - 100000, i * 7 % 300000000,"
        " 'zhangsan', '2024-06-01T10:00:00Z', CASE WHEN i % 2 = 0 THEN 'lisi' END,"
        " CASE WHEN i % 2 = 0 THEN '2024-06-02T10:00:00Z' END, 1 + i % 2, 1 - i % 2 FROM %2");
    // The names stand in the order of the values selected above. l_bh and l_version are not
    // supplied, so the table has to fill them itself.
    const QString insert = QStringLiteral("INSERT INTO option_flow (vc_ywlx, l_ztbh, d_rq, vc_jydsf, vc_qqlx, vc_hybh, en_qqcb, en_ljgz,"
                                          " en_gzzz, en_qqsz, vc_llr, d_xgsj, vc_fhr, d_fhsj, l_clbz, state) ");
    // The series is bigint because i * 7919 outgrows 32 bits past i = 271181. The remainder goes
    // back to int since PostgreSQL adds an integer, not a bigint, to a date. Row 1 lands 614 days
    // on, at 2022-09-07, and row 2 1228 days on, at 2024-05-13.
    if (postgres)
        return insert + values.arg(QStringLiteral("to_char(date '2021-01-01' + (i * 7919 % 1461)::int, 'YYYY-MM-DD')"),
                                   QStringLiteral("generate_series(1::bigint, %1) AS i").arg(rows));
    // SQLite counts with a recursive query instead, up to and including the row limit. 7919 and
    // 1461 share no factor, so any 1461 rows in sequence cover each date once.
    return QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < %1) ").arg(rows) + insert
        + values.arg(QStringLiteral("date('2021-01-01', '+' || (i * 7919 % 1461) || ' days')"), QStringLiteral("r"));
}

// The host as cwqq-host is: the plug-in's calls answered by the business services.
class TBenchHost : public THostApplication
{
public:
    // Only a reference is kept, so the services have to outlive the host.
    explicit TBenchHost(TBusinessServices &services) : FServices(services) {}
    int CallService(const QString &name, const QString &params, QString &data, QString &error) override
    {
        return FServices.Call(name, params, data, error);
    }
    int CallServiceData(const QString &name, const QString &params, QVariant &data, QString &error) override
    {
        // The answer stays UTF-8 bytes inside the QVariant instead of becoming a QString, which is
        // why TextBytes has to handle both kinds. data is set on failure too, so callers go by the
        // result and not by data.
        QByteArray utf8;
        const int result = FServices.CallUtf8(name, params, utf8, error);
        data = utf8;
        return result;
    }
    QString SysParam(const QString &, bool &found) override { return found = false, QString(); }
    bool Dictionary(const QString &, QStringList &, QStringList &) override { return false; }
    QString CurrentUser() override { return FServices.CurrentUser(); }
    int BookGrant(int accountSet) override { return FServices.BookGrant(accountSet); }
    QVector<TAccountSet> AccountSets(int) override { return {}; }
    QDate AccountDate() override { return FServices.AccountDate(); }
    QString CurrentAccountBook() override { return {}; }
    TSkinSchema SkinSchema() override { return {}; }

private:
    TBusinessServices &FServices;
};

struct TSteps
{
    double Call = 0; // the service's answer, through the host call
    double Read = 0; // XmlToRecordSet
    double Show = 0; // the records attached to the grid and painted
    double Total() const { return Call + Read + Show; }
};

// The valuation-change list's grid: its columns, widths and money format.
struct TListGrid
{
    // Building and showing the grid, with its events processed, happens here once, so that the
    // Show time in Open holds the new records and their painting but not the window's first
    // appearance.
    TListGrid()
    {
        source.SetDataSet(&dataSet);
        grid.SetDataSource(&source);
        grid.Columns().Clear();
        const struct { const char *Field; int Width; } columns[] = {
            {"d_rq", 80},    {"l_ztbh", 200},  {"vc_jydsf", 80}, {"vc_qqlx", 120}, {"vc_hybh", 120}, {"en_qqcb", 120},
            {"en_ljgz", 120}, {"en_gzzz", 122}, {"en_qqsz", 120}, {"vc_llr", 83},   {"l_clbz", 73}};
        for (const auto &c : columns) {
            TColumnEh *column = grid.Columns().Add();
            column->SetFieldName(QString::fromLatin1(c.Field));
            column->SetWidth(c.Width);
        }
        grid.resize(1280, 700);
        grid.show();
        QApplication::processEvents();
    }

    // What the list's refresh does: the call, the records read, shown and painted; each
    // step's time goes into Steps.
    qsizetype Open()
    {
        QVariant data;
        QString error;
        std::shared_ptr<TRecordSet> rows;
        TSteps steps;
        steps.Call = Seconds([&] {
            // A negative result is the failure signal. The bench aborts on it, since a time for a
            // call that returned no rows would look like a very good one.
            if (BussinessMethod(QStringLiteral("CWQQ_GZLS_List"), QString::fromLatin1(kParams), data, error) < 0) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                std::abort();
            }
        });
        steps.Read = Seconds([&] {
            if (!XmlToRecordSet(data, rows))
                std::abort();
        });
        steps.Show = Seconds([&] {
            dataSet.SetRecordset(rows);
            dataSet.SetDisplayFormat({QStringLiteral("en_qqcb"), QStringLiteral("en_ljgz"), QStringLiteral("en_gzzz"), QStringLiteral("en_qqsz")},
                                     QStringLiteral("#,##0.00"));
            // repaint() paints before it returns, whereas update() would only queue the work and
            // let it fall outside the timer.
            grid.viewport()->repaint();
        });
        Steps.push_back(steps);
        return rows->RecordCount();
    }

    // Drops the data set's hold on the records, then lets the grid handle what that queued, so the
    // next opening starts from an empty list.
    void Close()
    {
        dataSet.SetRecordset(nullptr);
        QApplication::processEvents();
    }

    // The order of these members matters: they are destroyed in reverse, so the grid goes before
    // the source it points to, and the source before its data set.
    TADODataSet dataSet;
    TDataSource source;
    TDBGridEh grid;
    std::vector<TSteps> Steps;
};

// The step is a plain function pointer, which a lambda without captures converts to; one that
// captures will not compile here.
double MedianOf(const std::vector<TSteps> &steps, double (*step)(const TSteps &))
{
    std::vector<double> values;
    for (const TSteps &s : steps)
        values.push_back(step(s));
    return SpreadOf(values).Median;
}

// Every column of every row, as a C program reads them; a sum so nothing is left unread.
struct TSqlitePeer
{
    // Read-only mode does not create a missing file, so the database has to be filled by OpenBook
    // before this peer is built.
    explicit TSqlitePeer(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            std::abort();
    }
    ~TSqlitePeer() { sqlite3_close(db); }

    qint64 Read(bool ordered) const
    {
        sqlite3_stmt *statement = nullptr;
        // The statement is prepared and finalized within each Read, so its cost counts towards the
        // peer just as the service's own work counts towards the list.
        if (sqlite3_prepare_v2(db, Select(false, ordered).c_str(), -1, &statement, nullptr) != SQLITE_OK)
            std::abort();
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_int(statement, i + 1, i + 1);
        // Parameters count from 1, so kBound[4] and kBound[5] become the fifth and sixth.
        // SQLITE_STATIC makes SQLite use the strings in place, which holds because the array lives
        // as long as the program.
        for (int i = 4; i < 6; ++i)
            sqlite3_bind_text(statement, i + 1, kBound[i], -1, SQLITE_STATIC);
        qint64 sum = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // Integers are added as they are; other values are fetched as text and add their
                // first byte and their length, so 'lisi' gives 108 + 4 = 112. A null comes back as
                // a null pointer and is skipped.
                if (sqlite3_column_type(statement, c) == SQLITE_INTEGER)
                    sum += sqlite3_column_int64(statement, c);
                else if (const unsigned char *text = sqlite3_column_text(statement, c))
                    sum += text[0] + sqlite3_column_bytes(statement, c);
            }
        }
        // sqlite3_close refuses to close a connection that still has open statements, so each one
        // is finalized here.
        sqlite3_finalize(statement);
        return sum;
    }

    sqlite3 *db = nullptr;
};

struct TPostgresPeer
{
    explicit TPostgresPeer(const TDatabaseLocation &location)
    {
        // These byte arrays own the characters that the values array points to, so they must stay
        // alive until PQconnectdbParams returns.
        const QByteArray host = location.Host.toUtf8(), port = QByteArray::number(location.Port), user = location.User.toUtf8(),
                         password = location.Password.toUtf8(), database = location.Database.toUtf8();
        const char *keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        // A null value makes libpq fall back on its own default, which is how a missing port
        // (below zero) or an empty password is passed on.
        const char *values[] = {host.constData(), location.Port < 0 ? nullptr : port.constData(), user.constData(),
                                password.isEmpty() ? nullptr : password.constData(), database.constData(), nullptr};
        connection = PQconnectdbParams(keys, values, 0);
        if (PQstatus(connection) != CONNECTION_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(connection));
            std::abort();
        }
        // Select names option_flow without a schema, so the search path has to lead to the bench's
        // own schema. The quotes keep its name exactly as written.
        const std::string path = "SET search_path TO \"" + location.Schema.toStdString() + "\"";
        PQclear(PQexec(connection, path.c_str()));
    }
    ~TPostgresPeer() { PQfinish(connection); }

    qint64 Read(bool ordered) const
    {
        // The null types leave it to the server to work out that the sets are integers, and the
        // final 0 asks for text results. The complete result is in client memory before the loop
        // below starts, unlike SQLite's row by row reading.
        PGresult *result = PQexecParams(connection, Select(true, ordered).c_str(), 6, nullptr, kBound, nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s", PQerrorMessage(connection));
            std::abort();
        }
        qint64 sum = 0;
        const int rows = PQntuples(result), columns = PQnfields(result);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (!PQgetisnull(result, r, c))
                    sum += PQgetvalue(result, r, c)[0] + PQgetlength(result, r, c);
        PQclear(result);
        return sum;
    }

    PGconn *connection = nullptr;
};

std::unique_ptr<TBusinessServices> OpenBook(const QString &url, int rows)
{
    QString error;
    auto books = TBusinessServices::Open(url, error);
    QMap<QString, QString> passwords;
    // Each demo user gets "bench-" plus the code as password; the login further down relies on
    // this rule for "bench-lisi".
    for (const QString &code : TBusinessServices::DemoUserCodes())
        passwords.insert(code, QStringLiteral("bench-") + code);
    TDatabaseLocation location;
    if (!books || !books->SeedDemoData(passwords, error) || !TDatabaseLocation::Parse(url, location, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    const auto session = TSqlSession::Open(location, error);
    if (!session)
        return nullptr;
    // The GZ rows already in the table go first, so that the list shows exactly the rows that Fill
    // writes.
    session->Exec(QStringLiteral("DELETE FROM option_flow WHERE vc_ywlx = 'GZ'"));
    session->Exec(Fill(location.Postgres, rows));
    // After such a bulk load PostgreSQL's planner needs fresh statistics. SQLite instead moves its
    // write-ahead log into the database file and empties it, so the reads that follow do not have
    // to go through a long log.
    session->Exec(location.Postgres ? QStringLiteral("ANALYZE") : QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (!books->Login(QStringLiteral("lisi"), QStringLiteral("bench-lisi"), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return books;
}

// The rowset text's size in UTF-8, the form the services write it in.
qsizetype TextBytes()
{
    QVariant data;
    QString error;
    BussinessMethod(QStringLiteral("CWQQ_GZLS_List"), QString::fromLatin1(kParams), data, error);
    // Bytes are counted as they are and a QString is converted first, so the size means the same
    // whichever form the host call returned.
    return data.typeId() == QMetaType::QByteArray ? data.toByteArray().size() : data.toString().toUtf8().size();
}

// A Peer needs only a const Read(bool ordered) that returns a number. The host is registered by
// address and lives on this stack, so it has to be unregistered before the function returns.
template <typename Peer>
void Run(const char *backend, TBusinessServices &books, const Peer &peer)
{
    TBenchHost host(books);
    RegisterHostApplication(&host);
    TListGrid list;
    qsizetype shown = 0;
    // Close runs inside this callable but outside the timers in Open. Releasing the previous
    // records is therefore part of what SideBySide runs, but not of the step times.
    const auto ours = [&] {
        list.Close();
        shown = list.Open();
    };
    qint64 sum = 0;
    // Side by side, the warm-up pair's opening left out of the times.
    const auto against = [&](const std::function<void()> &peer) {
        // The count before the run is the index of the entry that the warm-up opening will add. It
        // is 0 for the first comparison; if that leaves five entries, it is 5 for the second.
        const std::size_t warmUp = list.Steps.size();
        const Spread ratios = SideBySide(ours, peer);
        list.Steps.erase(list.Steps.begin() + qsizetype(warmUp));
        return ratios;
    };
    const Spread bare = against([&] { sum += peer.Read(false); });
    const Spread ordered = against([&] { sum += peer.Read(true); });
    std::printf("%s: %lld rows shown; median seconds: service call %.3f, XmlToRecordSet %.3f, grid shown and painted %.3f\n",
                backend, static_cast<long long>(shown), MedianOf(list.Steps, [](const TSteps &s) { return s.Call; }),
                MedianOf(list.Steps, [](const TSteps &s) { return s.Read; }), MedianOf(list.Steps, [](const TSteps &s) { return s.Show; }));
    std::vector<double> totals;
    for (const TSteps &s : list.Steps)
        totals.push_back(s.Total());
    const std::string name = std::string("list opened end to end (") + backend + ")";
    Report(name + " / C-API loop over the same rows", bare, "x", 2);
    Report(name + " / C-API loop with its ORDER BY", ordered, "x", 2);
    Report(name, SpreadOf(totals), "s", 2);
    list.Close();
    const qsizetype bytes = TextBytes();
    // This opening adds one more entry to Steps, which does no harm because the medians and totals
    // have been worked out by now.
    const long peakKb = PeakGrowthKb([&] { list.Open(); });
    std::printf("%s: rowset text %.1f MB, peak growth %.1f MB\n", backend, bytes / 1e6, peakKb / 1e3);
    // There is one sample, so the same ratio fills all three fields of the Spread. A growth of
    // 600000 kB over 300 MB of text gives 2.05.
    Report(name + " peak memory / rowset text", Spread{peakKb * 1024.0 / bytes, peakKb * 1024.0 / bytes, peakKb * 1024.0 / bytes}, "x",
           3);
    list.Close();
    RegisterHostApplication(nullptr);
    // Printing a digit of the sum makes the peers' reads count as used, so the compiler cannot
    // drop them.
    std::printf("(%lld)\n", static_cast<long long>(sum % 10));
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform when it is constructed, so this has to come first. A value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = BenchRows(argc, argv);
    // The directory and the database in it are removed when this object goes. It is declared
    // before the services and the peer, so they have closed the file by then.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    if (auto books = OpenBook(file, rows)) {
        const TSqlitePeer peer(file);
        Run("SQLite", *books, peer);
    }
    const QString base = qEnvironmentVariable("CWQQ_TEST_PG_URL");
    if (base.isEmpty())
        return 0;
    // The number is padded to eight hex digits, so 0xbeef gives bench_0000beef. "?schema=" is
    // added straight to the address, which must therefore come without a query part of its own.
    const QString schema = QStringLiteral("bench_%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    TDatabaseLocation location;
    QString error;
    if (!TDatabaseLocation::Parse(base + QStringLiteral("?schema=") + schema, location, error))
        return 1;
    if (auto books = OpenBook(base + QStringLiteral("?schema=") + schema, rows)) {
        const TPostgresPeer peer(location);
        Run("PostgreSQL", *books, peer);
    }
    // The services and the peer went out of scope with the block above, so their connections hold
    // no locks on the schema. The drop is also tried when OpenBook failed, as it may have left a
    // schema behind.
    if (auto session = TSqlSession::Open(location, error))
        session->Exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema));
    return 0;
}
