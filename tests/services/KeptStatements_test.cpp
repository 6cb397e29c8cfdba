// A connection keeps its prepared statements between uses; where keeping them could go wrong.
#include "EServiceError.h"
#include "ServicesFixture.h"
#include "TKeptStatements.h"

#include <QSqlRecord>

#include <thread>

namespace {

class KeptStatements : public ServicesTest
{
protected:
    void SetUp() override
    {
        // A skip in the base class only returns from its own SetUp, so it has to be asked for here
        // before a session is opened.
        ServicesTest::SetUp();
        if (IsSkipped())
            return;
        FSql = Direct();
        ASSERT_TRUE(FSql);
        FSql->Exec(QStringLiteral("CREATE TABLE kept_t (id INTEGER PRIMARY KEY, a TEXT NOT NULL)"));
        FSql->Exec(QStringLiteral("INSERT INTO kept_t (id, a) VALUES (1, 'one')"));
    }

    void TearDown() override
    {
        // The test's session is closed before the base class clears up what it was connected to.
        FSql.reset();
        ServicesTest::TearDown();
    }

    // The statements PostgreSQL holds prepared for this connection whose text has part; -1 on SQLite.
    static int PreparedOnServer(const TSqlSession &sql, const QString &part)
    {
        // The callers take -1 as "cannot be asked" and leave their count check out.
        if (!sql.Postgres())
            return -1;
        QSqlQuery query = sql.Exec(QStringLiteral("SELECT statement FROM pg_prepared_statements"));
        int count = 0;
        while (query.next())
            count += query.value(0).toString().contains(part) ? 1 : 0;
        return count;
    }

    // Gives the column of the first row, or an invalid value when there is none. The query ends
    // with the call, so its statement is free for the next use.
    static QVariant Column(const TSqlSession &sql, const QString &select, const QVariantList &values, int column)
    {
        QSqlQuery query = sql.Exec(select, values);
        return query.next() ? query.value(column) : QVariant();
    }

    std::unique_ptr<TSqlSession> FSql;
};

TEST_P(KeptStatements, AStatementIsPreparedOnceAndTwoUsesAtOnceDoNotShareIt)
{
    const QString series = QStringLiteral("SELECT v FROM kept_t, (SELECT 1 AS v UNION ALL SELECT 2 UNION ALL SELECT 3) s WHERE id = ? AND v <= ? ORDER BY v");
    // Each run binds another limit and must give the rows 1 to last. A value or a row left over
    // from the run before would change the count or the order.
    for (int last = 1; last <= 3; ++last) {
        QSqlQuery query = FSql->Exec(series, {1, last});
        int rows = 0;
        while (query.next())
            EXPECT_EQ(query.value(0).toInt(), ++rows);
        EXPECT_EQ(rows, last);
    }
    // The driver numbers the placeholders, so the second "?" stands as $2 in the text the server
    // holds.
    const int kept = PreparedOnServer(*FSql, QStringLiteral("v <= $2"));
    if (kept >= 0)
        EXPECT_EQ(kept, 1) << "prepared once for three runs";

    // The same text again while a result of it is still held gets a statement of its own.
    QSqlQuery held = FSql->Exec(series, {1, 3});
    ASSERT_TRUE(held.next());
    EXPECT_EQ(held.value(0).toInt(), 1);
    // Runs the held query's text with the limit 1. Had both shared one statement, the held result
    // would have lost its place on its first row.
    EXPECT_EQ(Column(*FSql, series, {1, 1}, 0).toInt(), 1);
    EXPECT_EQ(FSql->Scalar(QStringLiteral("SELECT COUNT(*) FROM kept_t WHERE id = ?"), {1}).toInt(), 1);
    EXPECT_EQ(held.value(0).toInt(), 1) << "the held row is still the held query's";
}

// A result left half read and dropped: its kept statement holds no old view of the books
// (SQLite's read snapshot), so another workstation's write is seen at once.
TEST_P(KeptStatements, AHalfReadResultLeavesNoOldViewBehind)
{
    FSql->Exec(QStringLiteral("INSERT INTO kept_t (id, a) VALUES (2, 'two'), (3, 'three')"));
    const QString rows = QStringLiteral("SELECT a FROM kept_t WHERE id >= ? ORDER BY id");
    {
        // The query goes out of scope after its first row, with the rows of ids 2 and 3 still
        // unread.
        QSqlQuery query = FSql->Exec(rows, {1});
        ASSERT_TRUE(query.next());
    }
    const auto other = Direct();
    other->Exec(QStringLiteral("INSERT INTO kept_t (id, a) VALUES (?, ?)"), {4, QStringLiteral("four")});
    // Ids 1 to 4 make four; an old view would still count three.
    EXPECT_EQ(FSql->Scalar(QStringLiteral("SELECT COUNT(*) FROM kept_t WHERE id >= ?"), {1}).toInt(), 4);
    // The connection must be able to write as well: SQLite does not let a transaction that reads
    // from an outdated snapshot go on to write.
    FSql->Begin();
    FSql->Exec(QStringLiteral("UPDATE kept_t SET a = ? WHERE id = ?"), {QStringLiteral("uno"), 1});
    FSql->Commit();
    EXPECT_EQ(other->Scalar(rows, {1}).toString(), QStringLiteral("uno"));
}

TEST_P(KeptStatements, ManyTextsKeepABoundedNumberOfStatements)
{
    const qsizetype texts = TKeptStatements::kMaxKept + 20;
    // The number in the literal makes each text a different statement; run 3 selects 'one3', so a
    // mix-up between them would show in the value.
    for (qsizetype i = 0; i < texts; ++i)
        EXPECT_EQ(FSql->Scalar(QStringLiteral("SELECT a || '%1' FROM kept_t WHERE id = ?").arg(i), {1}).toString(),
                  QStringLiteral("one%1").arg(i));
    const int kept = PreparedOnServer(*FSql, QStringLiteral("FROM kept_t WHERE id = $1"));
    // The count is exact: the limit is used in full, and the statements beyond it are gone from
    // the server too.
    if (kept >= 0)
        EXPECT_EQ(kept, TKeptStatements::kMaxKept);
}

// Another workstation changes the table under a kept statement; the next run reads the new shape.
TEST_P(KeptStatements, AKeptStatementFollowsASchemaChange)
{
    struct TCase
    {
        const char *Change;
        QString Sql;
        int Columns;
    };
    // The cases build on each other: two columns become three, the table is made again with three,
    // and the drop leaves two.
    const TCase cases[] = {
        {"a column added", QStringLiteral("ALTER TABLE kept_t ADD COLUMN b TEXT NOT NULL DEFAULT 'bee'"), 3},
        {"the table made again", QStringLiteral("DROP TABLE kept_t; CREATE TABLE kept_t (id INTEGER PRIMARY KEY, a TEXT NOT NULL, b TEXT NOT NULL);"
                                                " INSERT INTO kept_t VALUES (1, 'one', 'bee')"), 3},
        {"a column dropped", QStringLiteral("ALTER TABLE kept_t DROP COLUMN b"), 2},
    };
    const QString select = QStringLiteral("SELECT * FROM kept_t WHERE id = ?");
    const auto other = Direct();
    EXPECT_EQ(FSql->Exec(select, {1}).record().count(), 2);
    for (const TCase &c : cases) {
        // The text is split at "; ", so that each statement runs on its own.
        for (const QString &statement : c.Sql.split(QStringLiteral("; ")))
            other->Exec(statement);
        QSqlQuery query = FSql->Exec(select, {1});
        ASSERT_TRUE(query.next()) << c.Change;
        EXPECT_EQ(query.record().count(), c.Columns) << c.Change;
        EXPECT_EQ(query.value(1).toString(), QStringLiteral("one")) << c.Change;
    }

    // Inside a transaction PostgreSQL refuses the changed statement, and that ends the
    // transaction: the write is undone, and the next try runs.
    other->Exec(QStringLiteral("ALTER TABLE kept_t ADD COLUMN c TEXT"));
    FSql->Begin();
    FSql->Exec(QStringLiteral("UPDATE kept_t SET a = ? WHERE id = ?"), {QStringLiteral("uno"), 1});
    if (FSql->Postgres()) {
        // PostgreSQL will not run a prepared statement whose result columns have changed, and a
        // failure inside a transaction blocks it until the rollback. Outside one, as in the loop
        // above, the query simply succeeds.
        EXPECT_THROW(FSql->Exec(select, {1}), EServiceError);
        FSql->Rollback();
        EXPECT_EQ(Column(*FSql, select, {1}, 1).toString(), QStringLiteral("one"));
    } else {
        // SQLite prepares a statement again by itself when the schema has changed, even inside a
        // transaction.
        EXPECT_EQ(FSql->Exec(select, {1}).record().count(), 3);
        FSql->Rollback();
    }
    EXPECT_EQ(FSql->Exec(select, {1}).record().count(), 3);
}

TEST_P(KeptStatements, AStatementFailingInATransactionLeavesTheConnectionUsable)
{
    const QString insert = QStringLiteral("INSERT INTO kept_t (id, a) VALUES (?, ?)");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM kept_t WHERE id >= ?");
    FSql->Exec(insert, {2, QStringLiteral("two")});
    for (int round = 0; round < 3; ++round) {
        // Three rounds with the same texts show that neither the failure nor the rollback spoils
        // the kept statement for its next use.
        FSql->Begin();
        FSql->Exec(insert, {10, QStringLiteral("ten")});
        EXPECT_THROW(FSql->Exec(insert, {2, QStringLiteral("again")}), EServiceError) << "the key is taken";
        FSql->Rollback();
        EXPECT_EQ(FSql->Scalar(count, {10}).toInt(), 0) << "the transaction was undone whole, round " << round;
    }
    FSql->Exec(insert, {3, QStringLiteral("three")});
    // Ids 2 and 3 remain; the 10 of each round was rolled back.
    EXPECT_EQ(FSql->Scalar(count, {2}).toInt(), 2);
    // SetUp's INSERT begins with the same words but binds no values; the expected count of 1
    // leaves no room for it.
    const int kept = PreparedOnServer(*FSql, QStringLiteral("INSERT INTO kept_t"));
    if (kept >= 0)
        EXPECT_EQ(kept, 1) << "a failed statement is not kept twice";
}

// The server drops the connection; the statements kept for it go with it.
TEST_P(KeptStatements, AReconnectedConnectionPreparesItsStatementsAgain)
{
    if (!FSql->Postgres())
        GTEST_SKIP() << "a SQLite connection is not lost this way";
    const QString select = QStringLiteral("SELECT a FROM kept_t WHERE id = ?");
    EXPECT_EQ(Column(*FSql, select, {1}, 0).toString(), QStringLiteral("one"));
    const qlonglong pid = FSql->Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    const auto other = Direct();
    ASSERT_TRUE(other->Scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
    // The first use after the loss fails openly; the one after it connects again and prepares the
    // text anew.
    EXPECT_THROW(FSql->Exec(select, {1}), EServiceError);
    EXPECT_EQ(Column(*FSql, select, {1}, 0).toString(), QStringLiteral("one"));
    // Another process id proves that a new server connection answers, so the count of 1 below is
    // of statements prepared on it.
    EXPECT_NE(FSql->Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), pid);
    EXPECT_EQ(PreparedOnServer(*FSql, QStringLiteral("FROM kept_t WHERE id = $1")), 1);
}

// Each thread's connection prepares and keeps its own; none runs another's.
TEST_P(KeptStatements, TwoThreadsConnectionsKeepTheirOwnStatements)
{
    constexpr int kRuns = 200;
    const QString select = QStringLiteral("SELECT a || ? FROM kept_t WHERE id = ?");
    TDatabaseLocation location;
    QString error;
    ASSERT_TRUE(TDatabaseLocation::Parse(url_, location, error)) << error.toStdString();
    // Each thread writes only to its own slot, and the slots are read after the join, so no lock
    // is needed.
    int wrong[2] = {0, 0};
    int kept[2] = {0, 0};
    QString errors[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // The number t is captured by value, because the loop changes it while the thread runs.
        threads.emplace_back([&, t] {
            QString openError;
            // The connection is opened inside the thread, since Qt ties a connection to the thread
            // that created it.
            const auto sql = TSqlSession::Open(location, openError);
            if (!sql) {
                errors[t] = openError;
                return;
            }
            try {
                for (int i = 0; i < kRuns; ++i) {
                    const QString tail = QStringLiteral("-%1-%2").arg(t).arg(i);
                    // The tail names the thread and the run: thread 1 in run 7 must read
                    // "one-1-7". A statement shared between the threads would return another tail.
                    wrong[t] += sql->Scalar(select, {tail, 1}).toString() == QStringLiteral("one") + tail ? 0 : 1;
                }
                kept[t] = PreparedOnServer(*sql, QStringLiteral("a || $1"));
            } catch (const EServiceError &e) {
                // An exception that left the thread's function would end the whole program, so its
                // message is kept for the checks after the join.
                errors[t] = e.Message();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 2; ++t) {
        EXPECT_TRUE(errors[t].isEmpty()) << errors[t].toStdString();
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
        if (kept[t] >= 0)
            EXPECT_EQ(kept[t], 1) << "thread " << t;
    }
}

CWQQ_INSTANTIATE_BACKENDS(KeptStatements);

} // namespace
