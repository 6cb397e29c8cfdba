// Record set sort, filter and the find's backward-walk deletion, side by side with SQLite
// in-memory ORDER BY / WHERE on the same rows and with one plain scan. Prints times and ratios.
//   bench_recordset [rows]   (default 1000000)

#include "TRecordSet.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Column
{
    const char *name;
    TFieldType type;
    const char *sqlType;
};

const Column kColumns[] = {
    {"l_bh", TFieldType::ftInteger, "INTEGER"},     {"l_ztbh", TFieldType::ftInteger, "INTEGER"},
    {"vc_hybh", TFieldType::ftString, "TEXT"},      {"vc_jydsf", TFieldType::ftString, "TEXT"},
    {"vc_qqlx", TFieldType::ftString, "TEXT"},      {"en_je", TFieldType::ftBCD, "NUMERIC"},
    {"en_sl", TFieldType::ftFloat, "REAL"},         {"d_rq", TFieldType::ftDate, "TEXT"},
    {"d_ywrq", TFieldType::ftDateTime, "TEXT"},     {"state", TFieldType::ftSmallint, "INTEGER"},
    {"vc_llr", TFieldType::ftString, "TEXT"},       {"l_clbz", TFieldType::ftInteger, "INTEGER"},
};
constexpr int kFieldCount = sizeof kColumns / sizeof kColumns[0];

// Column values are a hash of the row number that C++ and SQLite compute alike, so SQLite
// fills its table itself and the load stays quick.
long long hashOf(long long i, int column, int n)
{
    return ((i + column * 1000003LL) * 2654435761LL) % 4294967296LL % n;
}

// SQL of the same values, for a recursive "r(i)" row generator.
QString sqlHash(int column, int n)
{
    return QStringLiteral("((i + %1 * 1000003) * 2654435761 % 4294967296 % %2)").arg(column).arg(n);
}

// Row values as the rowset XML carries them.
std::vector<std::string> makeRow(long long i)
{
    char buf[64];
    std::vector<std::string> v(kFieldCount);
    v[0] = std::to_string(i);
    v[1] = std::to_string(1 + hashOf(i, 1, 20));
    std::snprintf(buf, sizeof buf, "HY%06lld", hashOf(i, 2, 1000000));
    v[2] = buf;
    std::snprintf(buf, sizeof buf, "J%02lld", hashOf(i, 3, 50));
    v[3] = buf;
    v[4] = std::to_string(1 + hashOf(i, 4, 3));
    const long long cents = hashOf(i, 5, 10000000);
    std::snprintf(buf, sizeof buf, "%lld.%02lld", cents / 100, cents % 100);
    v[5] = buf;
    const long long tenths = hashOf(i, 6, 100000);
    std::snprintf(buf, sizeof buf, "%lld.%lld", tenths / 10, tenths % 10);
    v[6] = buf;
    static const std::vector<std::string> days = [] {
        std::vector<std::string> out;
        for (int d = 0; d < 366; ++d)
            out.push_back(QDate(2024, 1, 1).addDays(d).toString(Qt::ISODate).toStdString());
        return out;
    }();
    v[7] = days[static_cast<std::size_t>(hashOf(i, 7, 366))];
    const long long minute = hashOf(i, 8, 366 * 1440);
    std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:00", days[static_cast<std::size_t>(minute / 1440)].c_str(),
                  minute % 1440 / 60, minute % 60);
    v[8] = buf;
    v[9] = std::to_string(hashOf(i, 9, 2));
    std::snprintf(buf, sizeof buf, "U%03lld", hashOf(i, 10, 200));
    v[10] = buf;
    v[11] = std::to_string(1 + hashOf(i, 11, 2));
    return v;
}

QString sqlFill(int rows)
{
    const QStringList values = {
        QStringLiteral("i"),
        QStringLiteral("1 + %1").arg(sqlHash(1, 20)),
        QStringLiteral("printf('HY%06d', %1)").arg(sqlHash(2, 1000000)),
        QStringLiteral("printf('J%02d', %1)").arg(sqlHash(3, 50)),
        QStringLiteral("CAST(1 + %1 AS TEXT)").arg(sqlHash(4, 3)),
        QStringLiteral("%1 / 100.0").arg(sqlHash(5, 10000000)),
        QStringLiteral("%1 / 10.0").arg(sqlHash(6, 100000)),
        QStringLiteral("date('2024-01-01', '+' || %1 || ' days')").arg(sqlHash(7, 366)),
        QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S', '2024-01-01', '+' || %1 || ' minutes')").arg(sqlHash(8, 366 * 1440)),
        sqlHash(9, 2),
        QStringLiteral("printf('U%03d', %1)").arg(sqlHash(10, 200)),
        QStringLiteral("1 + %1").arg(sqlHash(11, 2)),
    };
    return QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < %1) "
                          "INSERT INTO t SELECT %2 FROM r")
        .arg(rows)
        .arg(values.join(QStringLiteral(", ")));
}

double ms(const QElapsedTimer &t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void report(const char *what, double ours, double peer, const char *peerName)
{
    std::printf("%-44s %9.1f ms   %-22s %9.1f ms   ratio %.2f\n", what, ours, peerName, peer, ours / peer);
}

int countSql(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    int n = 0;
    while (q.next())
        n += q.value(0).toLongLong() >= 0;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;

    TRecordSet rs;
    for (const Column &c : kColumns) {
        TFieldDef def;
        def.Name = QString::fromLatin1(c.name);
        def.DataType = c.type;
        def.Precision = 18;
        def.NumericScale = 2;
        rs.AddField(def);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) {
        std::fprintf(stderr, "no SQLite: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    QString create = QStringLiteral("CREATE TABLE t (");
    for (int f = 0; f < kFieldCount; ++f)
        create += QStringLiteral("%1%2 %3").arg(f ? QStringLiteral(", ") : QString(), QLatin1StringView(kColumns[f].name),
                                                QLatin1StringView(kColumns[f].sqlType));
    QSqlQuery(db).exec(create + u')');

    QElapsedTimer t;
    t.start();
    rs.Reserve(static_cast<std::size_t>(rows));
    for (long long i = 0; i < rows; ++i) {
        const std::vector<std::string> row = makeRow(i);
        const TBookmark id = rs.AppendRecord();
        for (int f = 0; f < kFieldCount; ++f)
            rs.SetFieldText(id, f, row[f]);
    }
    const double loadOurs = ms(t);

    t.start();
    QSqlQuery fill(db);
    if (!fill.exec(sqlFill(rows))) {
        std::fprintf(stderr, "%s\n", qPrintable(fill.lastError().text()));
        return 1;
    }
    const double loadSql = ms(t);

    std::printf("%d rows, %d fields\n", rows, kFieldCount);
    report("load: make texts + SetFieldText", loadOurs, loadSql, "SQLite INSERT SELECT");

    const struct
    {
        const char *sort;
        const char *orderBy;
    } sorts[] = {
        {"vc_jydsf, en_je DESC", "vc_jydsf COLLATE NOCASE, en_je DESC"},
    };
    for (const auto &s : sorts) {
        t.start();
        rs.SetSort(QString::fromLatin1(s.sort));
        const double ours = ms(t);
        t.start();
        countSql(db, QStringLiteral("SELECT rowid FROM t ORDER BY %1").arg(QLatin1StringView(s.orderBy)));
        report((std::string("sort ") + s.sort).c_str(), ours, ms(t), "SQLite ORDER BY");
    }
    rs.SetSort(QString());

    const struct
    {
        const char *filter;
        const char *where;
    } filters[] = {
        {"VC_HYBH like  'HY01%'", "vc_hybh LIKE 'HY01%'"},
        {"l_ztbh = 3 and state = 0 and d_rq >= '2024-06-01'", "l_ztbh = 3 AND state = 0 AND d_rq >= '2024-06-01'"},
    };
    for (const auto &f : filters) {
        t.start();
        rs.SetFilter(QString::fromLatin1(f.filter));
        const double ours = ms(t);
        const int kept = rs.RecordCount();
        t.start();
        const int sqlKept = countSql(db, QStringLiteral("SELECT rowid FROM t WHERE %1").arg(QLatin1StringView(f.where)));
        report((std::string("filter ") + f.filter).c_str(), ours, ms(t), "SQLite WHERE");
        if (kept != sqlKept)
            std::printf("  row counts differ: %d vs %d\n", kept, sqlKept);
    }
    rs.SetFilter(QString());

    const int id = rs.FieldIndex(u"l_bh");
    t.start();
    long long sum = 0;
    for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious())
        sum += rs.Value(id).toInt();
    const double scan = ms(t);
    t.start();
    rs.MoveLast();
    while (!rs.Bof()) {
        if (rs.Value(id).toInt() % 2 == 1)
            rs.Delete();
        else
            rs.MovePrevious();
    }
    report("delete 50% walking backwards", ms(t), scan, "one backward scan");
    std::printf("(%d records left, checksum %lld)\n", rs.RecordCount(), sum);
    return 0;
}
