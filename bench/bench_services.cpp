// The services against what two workstations ask of them: a login of an unknown operator
// against a wrong password (the same time, so neither tells which codes exist), and
// oversized lists (100,000 account sets, 40,000 counterparties) against the one-second goal.
// SQLite always; PostgreSQL too when CWQQ_TEST_PG_URL names a server.
#include "BenchTime.h"
#include "TBusinessServices.h"
#include "TDatabaseLocation.h"
#include "TSqlSession.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs the same measurements on each backend and prints the figures without judging them by exit
// code. Run opens and seeds a database, times three kinds of login, then refused records, then
// oversized lists; the order matters because the later parts use the session zhangsan's login
// leaves open. List builds the long comma-separated values for the last part, so format '%1' with
// quotes around it and count 3 gives three quoted items, and count 0 an empty text.
QString List(int count, const QString &format)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items.append(format.arg(i));
    return items.join(QLatin1Char(','));
}

// A failure to open or seed is printed and ends this backend only, so main still goes on to the
// next one.
void Run(const char *backend, const QString &url)
{
    QString error;
    auto books = TBusinessServices::Open(url, error);
    if (!books) {
        std::fprintf(stderr, "%s: %s\n", backend, qPrintable(error));
        return;
    }
    QMap<QString, QString> passwords;
    for (const QString &code : TBusinessServices::DemoUserCodes())
        passwords.insert(code, QStringLiteral("bench-") + code);
    if (!books->SeedDemoData(passwords, error)) {
        std::fprintf(stderr, "%s: %s\n", backend, qPrintable(error));
        return;
    }
    constexpr int kLogins = 20;
    // Returns the mean seconds of one login. Only the first login of each round is timed; the
    // admin login stays outside the timing.
    const auto logins = [&](const QString &user, const QString &password) {
        double total = 0;
        QString text;
        for (int i = 0; i < kLogins; ++i) {
            total += Seconds([&] { books->Login(user, password, text); });
            // A success between keeps the delay of repeated failures out of the figures.
            books->Login(QStringLiteral("admin"), QStringLiteral("bench-admin"), text);
        }
        return total / kLogins;
    };
    const double unknown = logins(QStringLiteral("nobody"), QStringLiteral("guess"));
    const double wrong = logins(QStringLiteral("lisi"), QStringLiteral("guess"));
    const double right = logins(QStringLiteral("zhangsan"), QStringLiteral("bench-zhangsan"));
    // A ratio near 1 means the two refusals take the same time.
    std::printf("%s login: unknown operator %.1f ms, wrong password %.1f ms, right %.1f ms; unknown/wrong %.2f\n", backend,
                unknown * 1000, wrong * 1000, right * 1000, unknown / wrong);

    // zhangsan does not see set 4: its records answer as missing ones, in the same time.
    books->Login(QStringLiteral("zhangsan"), QStringLiteral("bench-zhangsan"), error);
    TDatabaseLocation location;
    TDatabaseLocation::Parse(url, location, error);
    // Reads the table directly, past the services, because they would not show zhangsan the flows
    // of set 4.
    const auto direct = TSqlSession::Open(location, error);
    const qint64 hidden = direct->Scalar(QStringLiteral("SELECT MIN(l_bh) FROM option_flow WHERE l_ztbh = 4")).toLongLong();
    // Lies 1000 past the highest id, so no flow has it.
    const qint64 missing = direct->Scalar(QStringLiteral("SELECT MAX(l_bh) FROM option_flow")).toLongLong() + 1000;
    constexpr int kItems = 2000;
    // Mean seconds of one refused call over 2000 calls. The results are not looked at, as both ids
    // are meant to be refused.
    const auto items = [&](qint64 id) {
        QString data, text;
        const QString params = QStringLiteral("<Param id=\"%1\"/>").arg(id);
        return Seconds([&] {
                   for (int i = 0; i < kItems; ++i)
                       books->Call(QStringLiteral("CWQQ_GZLS_ITEM"), params, data, text);
               })
            / kItems;
    };
    items(missing); // warm
    const double onHidden = items(hidden);
    const double onMissing = items(missing);
    std::printf("%s item refused: hidden set %.1f us, missing id %.1f us; hidden/missing %.2f\n", backend, onHidden * 1e6,
                onMissing * 1e6, onHidden / onMissing);

    // The text 1,2,3 and so on up to 100000.
    const QString sets = List(100000, QStringLiteral("%1"));
    // A whole condition, not just a list of codes, goes into the Jydsf parameter. Its single
    // quotes can stand inside the double-quoted attribute without escaping.
    const QString counterparties = QStringLiteral(" and vc_jydsf in (%1) ").arg(List(40000, QStringLiteral("'C%1'")));
    const struct { const char *What; const char *Service; QString Params; } calls[] = {
        {"list of 100,000 sets", "CWQQ_GZLS_List",
         QStringLiteral("<Param ztbh=\"%1\" begindate=\"2020-01-01\" enddate=\"2040-12-31\" ywlx=\"GZ\"/>").arg(sets)},
        {"set names of 100,000 sets", "GetZtmc", QStringLiteral("<param ztbh=\"%1\"/>").arg(sets)},
        {"balances of 100,000 sets", "ZJYE_query",
         QStringLiteral("<Param ztbh=\"%1\" begindate=\"2020-01-01\" enddate=\"2040-12-31\" ywlx=\"ZJYE\"/>").arg(sets)},
        {"contract summary, 40,000 counterparties", "CWQQ_QQHYMX_MXHZ",
         QStringLiteral("<Param ZTBH=\"%1\" StartDate=\"20200101\" EndDate=\"20401231\" HYBH=\"\" Jydsf=\"%2\" Qqlx=\"\"/>").arg(sets, counterparties)},
    };
    for (const auto &call : calls) {
        QString data, text;
        int result = 0;
        const double seconds = Seconds([&] { result = books->Call(QString::fromLatin1(call.Service), call.Params, data, text); });
        // A negative result prints the service's own text in place of "answered", so a quick
        // refusal is not mistaken for a quick list. As the goal is one second, the seconds are
        // also the share of it.
        std::printf("%s %s: %.3f s (%s), %.2f of the one-second goal\n", backend, call.What, seconds,
                    result >= 0 ? "answered" : qPrintable(text), seconds);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The database file lives in the temporary folder and goes away with it.
    Run("SQLite", dir.filePath(QStringLiteral("bench.db")));
    const QString base = qEnvironmentVariable("CWQQ_TEST_PG_URL");
    if (base.isEmpty())
        return 0;
    // A random schema keeps this run's tables apart from others on the server; it is dropped below
    // through a session on the base URL.
    const QString schema = QStringLiteral("bench_%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    Run("PostgreSQL", base + QStringLiteral("?schema=") + schema);
    TDatabaseLocation location;
    QString error;
    if (TDatabaseLocation::Parse(base, location, error)) {
        if (auto session = TSqlSession::Open(location, error))
            session->Exec(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(schema));
    }
    return 0;
}
