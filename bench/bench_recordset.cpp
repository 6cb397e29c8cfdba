// Record set sort, filter, locate and the find's deletions, each side by side with its anchor:
// SQLite :memory: ORDER BY and QSortFilterProxyModel for sorts, a hand-written loop over the
// same columns for filters, one linear scan for the find.
//   bench_recordset [rows]   (default 1000000)

#include "BenchTime.h"
#include "TADODataSet.h"
#include "TRecordColumn.h"
#include "TRecordSet.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDate>
#include <QSortFilterProxyModel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// One column in both worlds: its field type in the record set and its declared type in the SQLite
// table.
struct Column
{
    const char *name;
    TFieldType type;
    const char *sqlType;
};

// The position in this table is the column's number everywhere else: in makeRow, in sqlFill, as
// the column given to the hash, and as the 2 (vc_hybh) the proxy model sorts by. A new or moved
// column has to be changed in all of them.
const Column kColumns[] = {
    {"l_bh", TFieldType::ftInteger, "INTEGER"},     {"l_ztbh", TFieldType::ftInteger, "INTEGER"},
    {"vc_hybh", TFieldType::ftString, "TEXT"},      {"vc_jydsf", TFieldType::ftString, "TEXT"},
    {"vc_qqlx", TFieldType::ftString, "TEXT"},      {"en_je", TFieldType::ftBCD, "NUMERIC"},
    {"en_sl", TFieldType::ftFloat, "REAL"},         {"d_rq", TFieldType::ftDate, "TEXT"},
    {"d_ywrq", TFieldType::ftDateTime, "TEXT"},     {"state", TFieldType::ftSmallint, "INTEGER"},
    {"vc_llr", TFieldType::ftString, "TEXT"},       {"l_clbz", TFieldType::ftInteger, "INTEGER"},
    {"vc_mc", TFieldType::ftWideString, "TEXT"},
};

// Counterparty names: ten firms of four characters each, numbered.
const char kFirms[] = "中信证券华泰证券国泰君安招商证券广发证券海通证券申万宏源银河证券东方证券兴业证券";
constexpr int kFieldCount = sizeof kColumns / sizeof kColumns[0];

// Column values are a hash of the row number that C++ and SQLite compute alike, so SQLite
// fills its table itself and the load stays quick.
long long hashOf(long long i, int column, int n)
{
    // Row 0 of column 1 with n = 20 gives 3611523923 after the 32-bit remainder and then 3. The
    // product stays below 2^63 for any int row count, so it neither overflows nor turns negative,
    // and SQLite's 64-bit integers give the same result.
    return ((i + column * 1000003LL) * 2654435761LL) % 4294967296LL % n;
}

// SQL of the same values, for a recursive "r(i)" row generator.
QString sqlHash(int column, int n)
{
    // This has to stay the same formula as hashOf, or the two sides sort different data. The outer
    // brackets let callers put it into longer expressions.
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
    // The amount is put together from whole cents, so no rounding comes in: 12345 becomes "123.45"
    // and 5 becomes "0.05".
    const long long cents = hashOf(i, 5, 10000000);
    std::snprintf(buf, sizeof buf, "%lld.%02lld", cents / 100, cents % 100);
    v[5] = buf;
    const long long tenths = hashOf(i, 6, 100000);
    std::snprintf(buf, sizeof buf, "%lld.%lld", tenths / 10, tenths % 10);
    v[6] = buf;
    // The 366 days of the leap year 2024 are formatted once, on the first call, because going
    // through QDate for every row would slow the load.
    static const std::vector<std::string> days = [] {
        std::vector<std::string> out;
        for (int d = 0; d < 366; ++d)
            out.push_back(QDate(2024, 1, 1).addDays(d).toString(Qt::ISODate).toStdString());
        return out;
    }();
    v[7] = days[static_cast<std::size_t>(hashOf(i, 7, 366))];
    // A minute of the year holds both day and time: 1500 is day 1, 2024-01-02, with 60 minutes
    // left, so the text reads 2024-01-02T01:00:00.
    const long long minute = hashOf(i, 8, 366 * 1440);
    std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:00", days[static_cast<std::size_t>(minute / 1440)].c_str(),
                  minute % 1440 / 60, minute % 60);
    v[8] = buf;
    v[9] = std::to_string(hashOf(i, 9, 2));
    std::snprintf(buf, sizeof buf, "U%03lld", hashOf(i, 10, 200));
    v[10] = buf;
    v[11] = std::to_string(1 + hashOf(i, 11, 2));
    const long long firm = hashOf(i, 12, 1000);
    // Each firm name is four characters of three UTF-8 bytes, hence the steps of 12. Firm 237
    // takes the name at byte 84, the eighth, followed by "23".
    v[12] = std::string(kFirms + firm % 10 * 12, 12) + std::to_string(firm / 10);
    return v;
}

QString sqlFill(int rows)
{
    // The insert below names no columns, so these expressions must follow the order of kColumns.
    // substr counts characters from 1 and not bytes, which is why the firm name takes steps of 4
    // here and 12 in makeRow.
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
        QStringLiteral("substr('%1', 1 + %2 % 10 * 4, 4) || (%2 / 10)").arg(QString::fromUtf8(kFirms), sqlHash(12, 1000)),
    };
    // The row count goes in before the values, because they carry printf codes such as %06d that a
    // later arg() could take for place markers. i runs from 0 to one below the count, as in fill.
    return QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < %1) "
                          "INSERT INTO t SELECT %2 FROM r")
        .arg(rows)
        .arg(values.join(QStringLiteral(", ")));
}

int countSql(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // Forward-only keeps the query from caching rows it has passed, which would add to SQLite's
    // time and memory.
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    int n = 0;
    // Reading a value from each row makes SQLite deliver the whole sorted result. Row ids are not
    // negative, so the sum is the number of rows.
    while (q.next())
        n += q.value(0).toLongLong() >= 0;
    return n;
}

// A plain model over the record set, as a view would have one: one QVariant per cell.
class RecordModel : public QAbstractTableModel
{
public:
    explicit RecordModel(const TRecordSet &rs) : rs_(rs) {}
    // A table has no children, so a valid parent gives 0 rows; the same goes for the columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rs_.RecordCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rs_.FieldCount(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Qt counts rows from 0 and ValueAt from 1, hence the + 1. Columns count from 0 in both.
        return role == Qt::DisplayRole ? rs_.ValueAt(index.row() + 1, index.column()) : QVariant();
    }

private:
    const TRecordSet &rs_;
};

// Only value is folded, so the second argument must already be lower-case ASCII: "HY012345" starts
// with "hy01", but nothing starts with "HY01". An empty one matches every value.
bool startsWithNoCase(std::string_view value, std::string_view lowered)
{
    if (value.size() < lowered.size())
        return false;
    for (std::size_t i = 0; i < lowered.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) != lowered[i])
            return false;
    return true;
}

bool equalsNoCase(std::string_view value, std::string_view lowered)
{
    return value.size() == lowered.size() && startsWithNoCase(value, lowered);
}

// Gives the record set the same rows that sqlFill gives the table, with l_bh equal to i from 0 on.
// locate depends on that numbering when it draws its keys.
TRecordSet &fill(TRecordSet &rs, int rows)
{
    for (const Column &c : kColumns) {
        TFieldDef def;
        def.Name = QString::fromLatin1(c.name);
        def.DataType = c.type;
        def.Precision = 18;
        def.NumericScale = 2;
        rs.AddField(def);
    }
    rs.Reserve(static_cast<std::size_t>(rows));
    for (long long i = 0; i < rows; ++i) {
        const std::vector<std::string> row = makeRow(i);
        const TBookmark id = rs.AppendRecord();
        for (int f = 0; f < kFieldCount; ++f)
            rs.SetFieldText(id, f, row[f]);
    }
    return rs;
}

void sorts(TRecordSet &rs, QSqlDatabase &db, int rows)
{
    // sort is the record set's wording and orderBy SQLite's wording of the same order; a case
    // needs both to agree for its ratio to mean anything.
    const struct
    {
        const char *what;
        const char *sort;
        const char *orderBy;
    } cases[] = {
        {"sort on text", "vc_hybh", "vc_hybh COLLATE NOCASE"},
        {"sort on text + number", "vc_jydsf, en_je DESC", "vc_jydsf COLLATE NOCASE, en_je DESC"},
        {"sort on Chinese text", "vc_mc", "vc_mc"},
    };
    for (const auto &c : cases) {
        const Spread s = SideBySide([&] { rs.SetSort(QString::fromLatin1(c.sort)); },
                                    [&] { countSql(db, QStringLiteral("SELECT rowid FROM t ORDER BY %1").arg(QLatin1StringView(c.orderBy))); });
        Report(std::string(c.what) + " / SQLite ORDER BY", s, "x", 0.1);
    }
    rs.SetSort(QString());

    // The proxy model compares QVariants one by one; a tenth of the rows keeps it bounded.
    TRecordSet small;
    // At least one row is kept, so that a very small row count still leaves something to sort and
    // to divide by.
    fill(small, std::max(1, rows / 10));
    RecordModel model(small);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    bool descending = false;
    // Each side sorts up and then down in one round, so neither is asked for the order it already
    // has.
    const Spread s = SideBySide([&] { small.SetSort(QStringLiteral("vc_hybh")); small.SetSort(QStringLiteral("vc_hybh DESC")); },
                                [&] {
                                    proxy.sort(2, Qt::AscendingOrder);
                                    proxy.sort(2, Qt::DescendingOrder);
                                    descending = !descending;
                                });
    Report("sort on text / QSortFilterProxyModel (rows/10)", s, "x", 0.1);

    // Linear growth: time per row of the two-key sort and of a filter, full size against a tenth.
    const auto sortBoth = [&](int n) {
        // The size alone picks the record set, so this works only for the two sizes that are
        // passed to Scaling below.
        TRecordSet &target = n == rows ? rs : small;
        target.SetSort(QStringLiteral("vc_jydsf, en_je DESC"));
        // Taking the sort off again means that the next round starts from unsorted records.
        target.SetSort(QString());
    };
    Report("sort on text + number, time per row, rows / (rows/10)", Scaling(sortBoth, small.RecordCount(), rows), "x",
           1.5);
    const auto filterBoth = [&](int n) {
        (n == rows ? rs : small).SetFilter(QStringLiteral("VC_HYBH like 'HY01%' and vc_jydsf in ('J01', 'J07')"));
    };
    // The small set's RecordCount is read before Scaling runs, while no filter is on it; once
    // filtered it would give only the matching records.
    Report("filter like and in, time per row, rows / (rows/10)", Scaling(filterBoth, small.RecordCount(), rows), "x",
           1.5);
    rs.SetFilter(QString());
}

void filters(TRecordSet &rs)
{
    // The loop reads the column bytes directly, with the columns looked up once, so it is a
    // demanding anchor that makes no QVariant per cell.
    const TRecordColumn &contract = rs.Column(rs.FieldIndex(u"vc_hybh"));
    const TRecordColumn &firm = rs.Column(rs.FieldIndex(u"vc_jydsf"));
    // These are in lower case because equalsNoCase folds only the value it is given.
    const std::string_view wanted[] = {"j01", "j07", "j13", "j42"};
    const auto inWanted = [&](std::int64_t row) {
        if (firm.IsNull(row))
            return false;
        const std::string_view v = firm.TextBytesAt(row);
        return std::any_of(std::begin(wanted), std::end(wanted), [&](std::string_view w) { return equalsNoCase(v, w); });
    };
    const auto likeHy01 = [&](std::int64_t row) { return !contract.IsNull(row) && startsWithNoCase(contract.TextBytesAt(row), "hy01"); };
    // This has to be read with no filter set, since RecordCount then covers all rows and the loop
    // goes over every one. sorts clears its filter for this reason before it returns.
    const auto count = std::int64_t(rs.RecordCount());
    // Shared by all the loops. clear() keeps the memory, so after the first rounds the loop pays
    // little for growing it.
    std::vector<std::int64_t> kept;
    // Each loop is its own inlined predicate, as one would write it by hand.
    const auto measure = [&](const char *what, const char *filter, const auto &passes) {
        const Spread s = SideBySide([&] { rs.SetFilter(QString::fromLatin1(filter)); },
                                    [&] {
                                        kept.clear();
                                        for (std::int64_t row = 0; row < count; ++row)
                                            if (passes(row))
                                                kept.push_back(row);
                                    });
        // The last filter is still set here, so its count can be checked against the loop's. A
        // difference is printed, and the bench goes on.
        if (std::size_t(rs.RecordCount()) != kept.size())
            std::printf("  %s: %d records, the loop kept %zu\n", what, rs.RecordCount(), kept.size());
        Report(std::string(what) + " / hand-written loop", s, "x", 2);
    };
    // About one row in a hundred passes: HY010000 to HY019999 out of a million possible numbers.
    // The four codes in the next case let through about 4 in 50, or 8 percent.
    measure("filter like 'HY01%'", "VC_HYBH like 'HY01%'", likeHy01);
    measure("filter in (4 values)", "vc_jydsf in ('J01', 'J07', 'J13', 'J42')", inWanted);
    measure("filter like and in", "VC_HYBH like 'HY01%' and vc_jydsf in ('J01', 'J07', 'J13', 'J42')",
            [&](std::int64_t row) { return likeHy01(row) && inWanted(row); });
    rs.SetFilter(QString());
}

void locate(TRecordSet &rs)
{
    TADODataSet ds;
    // The deleter does nothing because main owns the record set; a normal shared_ptr would delete
    // an object that lives on the stack.
    auto shared = std::shared_ptr<TRecordSet>(&rs, [](TRecordSet *) {});
    ds.SetRecordset(shared);
    std::mt19937 random(7);
    // l_bh runs from 0 to one below the row count, so every key drawn exists, provided that no
    // filter is on and nothing has been deleted.
    std::uniform_int_distribution<int> key(0, rs.RecordCount() - 1);
    // One call ahead of the timing, so that anything done only on the first search stays out of
    // the samples.
    ds.Locate(QStringLiteral("l_bh"), key(random), 0);
    constexpr int kCalls = 20000;
    std::vector<double> perCall;
    for (int sample = 0; sample < 5; ++sample) {
        bool found = true;
        // Seconds for 20000 calls become microseconds for one: 0.01 s gives 0.5.
        perCall.push_back(Seconds([&] {
                              for (int i = 0; i < kCalls; ++i)
                                  found &= ds.Locate(QStringLiteral("l_bh"), key(random), 0);
                          }) / kCalls * 1e6);
        if (!found)
            std::printf("  a key was not found\n");
    }
    Report("Locate on a key (TADODataSet), per call", SpreadOf(perCall), "us", 1);
}

// The find dialog's walk: every tenth record deleted, walking backwards.
void find(int rows)
{
    // The walk deletes records, so each sample needs a fresh set; building it is not timed.
    const auto makeKeys = [rows] {
        auto rs = std::make_shared<TRecordSet>();
        rs->AddField({QStringLiteral("l_bh"), TFieldType::ftInteger});
        rs->Reserve(std::size_t(rows));
        for (int i = 0; i < rows; ++i)
            rs->SetFieldText(rs->AppendRecord(), 0, std::to_string(i));
        return rs;
    };
    std::vector<double> ratios;
    for (int sample = 0; sample < 6; ++sample) {
        const auto rs = makeKeys();
        long long sum = 0;
        const double scan = Seconds([&] {
            for (rs->MoveLast(); !rs->Bof(); rs->MovePrevious())
                sum += rs->Value(0).toInt();
        });
        // There is no step after Delete; the loop looks again at whichever record is then current.
        // If that is the following one, its key does not end in 3, so the next pass simply moves
        // on.
        const double walk = Seconds([&] {
            rs->MoveLast();
            while (!rs->Bof()) {
                if (rs->Value(0).toInt() % 10 == 3)
                    rs->Delete();
                else
                    rs->MovePrevious();
            }
        });
        // The first of the six samples is a warm-up and is dropped, which leaves five ratios.
        if (sample > 0)
            ratios.push_back(walk / scan);
    }
    Report("find removing 10% / one linear scan", SpreadOf(ratios), "x", 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = BenchRows(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    // An in-memory database belongs to its connection and is gone when that closes, so every query
    // has to go through this same db.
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
    QSqlQuery load(db);
    if (!load.exec(sqlFill(rows))) {
        std::fprintf(stderr, "%s\n", qPrintable(load.lastError().text()));
        return 1;
    }
    TRecordSet rs;
    fill(rs, rows);
    std::printf("%d rows, %d fields\n", rows, kFieldCount);
    // The order is free only because sorts and filters leave the set unsorted and unfiltered when
    // they return; filters and locate both count on seeing all rows. find builds its own records,
    // so its deletions do not touch these.
    sorts(rs, db, rows);
    filters(rs);
    locate(rs);
    find(rows);
    return 0;
}
