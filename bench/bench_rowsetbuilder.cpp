// A list service's answer over a million rows: the forward-only SELECT into TRowsetBuilder and
// its XML, against the same bare query with a minimal direct writer of the same text.
//   bench_rowsetbuilder [rows]   (default 1000000)
#include "BenchTime.h"
#include "TRowsetBuilder.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <string>

namespace {

// The same five columns, in this order, are declared to the builder in main, and the direct
// writer's loop reads values 0 to 4 by position. A column added here needs both changed.
const char kSelect[] = "SELECT l_bh, vc_mc, d_rq, en_je, en_f FROM t ORDER BY l_bh";

// Hands back an executed query standing before its first row. An SQL error aborts, so a failed
// SELECT can't be timed as a very fast one.
QSqlQuery run(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(kSelect))) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        std::abort();
    }
    return query;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = BenchRows(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        return 1;
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (l_bh INTEGER, vc_mc TEXT, d_rq TEXT, en_je INTEGER, en_f INTEGER)"));
    QSqlQuery fill(db);
    // Row 100, for example, gets '中信证券3', 2024-04-10, 3700 and 100. The parentheses around the
    // modulo terms are needed because || binds tighter than % in SQLite. Day offsets run from 0 to
    // 365, which keeps the dates inside the leap year 2024.
    if (!fill.exec(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < %1) "
                                  "INSERT INTO t SELECT i, '中信证券' || (i % 97), date('2024-01-01', '+' || (i % 366) || ' days'), "
                                  "i * 37 % 100000000, i % 5000 FROM r")
                       .arg(rows))) {
        std::fprintf(stderr, "%s\n", qPrintable(fill.lastError().text()));
        return 1;
    }
    std::printf("%d rows x 5 columns\n", rows);

    // Both sides add their text length here, so the work has a visible result and the exit code
    // can tell that some text was produced.
    qsizetype sizes = 0;
    const auto service = [&] {
        QSqlQuery query = run(db);
        TRowsetBuilder builder({{QStringLiteral("l_bh"), TWireType::Integer},
                                {QStringLiteral("vc_mc"), TWireType::Text},
                                {QStringLiteral("d_rq"), TWireType::Date},
                                {QStringLiteral("en_je"), TWireType::Amount},
                                {QStringLiteral("en_f"), TWireType::Float}});
        builder.AppendAll(query);
        sizes += builder.Xml().size();
    };
    // The least a writer does: each value's text, unescaped and unchecked, in one buffer.
    const auto bare = [&] {
        // The query is executed again in each pass, so both sides pay for the SELECT as well as
        // for the writing.
        QSqlQuery query = run(db);
        QByteArray text;
        while (query.next()) {
            text += "<z:row";
            for (int c = 0; c < 5; ++c) {
                text += " c=\"";
                text += query.value(c).toString().toUtf8();
                text += '"';
            }
            text += "/>\n";
        }
        // Decoding the UTF-8 buffer makes this side also pay for one whole-text QString.
        sizes += QString::fromUtf8(text).size();
    };
    Report("list service SELECT -> rowset XML / bare query + direct writer", SideBySide(service, bare), "x", 1.5);
    return sizes > 0 ? 0 : 1;
}
