// Several workstations of their own processes on one book, and writes whose COMMIT fails.
// The counts are small here; scripts/probe-services.sh runs the same with thousands of
// operations and fifty kills.

#include "ServicesFixture.h"
#include "TSchema.h"
#include "WorkerSummary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace {

// Reads a count from the environment so that a longer probe can scale the tests. A variable that
// is unset, not a number, zero or negative gives the fallback, so the loops below get a positive
// count.
int Setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The path is joined at compile time from the build directory macro, so the tests do not depend on
// the current directory or on PATH.
QString Worker()
{
    return QStringLiteral(CWQQ_TEST_BINARY_DIR "/bin/services_worker");
}

// Starts a worker; the caller waits for it.
std::unique_ptr<QProcess> Start(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(Worker(), arguments);
    // A gtest ASSERT cannot be used in a function that returns a value, so a failed start is
    // recorded here and the process is returned all the same.
    EXPECT_TRUE(process->waitForStarted(10000)) << process->errorString().toStdString();
    return process;
}

// Runs on each database backend and adds to the base fixture the address of a second book that
// does not exist yet. The tests drive worker processes against a book and then check its tables
// through a session of their own.
class Workstations : public ServicesTest
{
protected:
    // Only names the book; the first process to open it must create it. For SQLite that is a file
    // path in the fixture's directory, for PostgreSQL a schema name derived from the fixture's
    // own, which is remembered for TearDown.
    QString NewBook()
    {
        if (GetParam() == TBackend::SQLite)
            return dir_.filePath(QStringLiteral("new.db"));
        newSchema_ = schema_ + QStringLiteral("_new");
        return baseUrl_ + QStringLiteral("?schema=") + newSchema_;
    }

    // gtest calls this after a failed assertion too, so the extra schema does not outlive a broken
    // test.
    void TearDown() override
    {
        if (!newSchema_.isEmpty())
            DropSchema(baseUrl_, newSchema_);
        ServicesTest::TearDown();
    }

    // Empty unless NewBook ran on PostgreSQL; TearDown drops a schema only when this is set.
    QString newSchema_;
};

// Eight processes race to create and migrate one book. Each must end well, and the version table
// must look as if a single process had done the work.
TEST_P(Workstations, ManyWorkstationsOpenANewBookAtOnce)
{
    const QString book = NewBook();
    // All the workers are started before the first is waited for; waiting inside the first loop
    // would make them open the book one after another.
    std::vector<std::unique_ptr<QProcess>> openers;
    for (int i = 0; i < 8; ++i)
        openers.push_back(Start({QStringLiteral("open"), book}));
    // The returned counts are not needed: the call is made for its checks of the exit code and
    // standard error.
    for (auto &opener : openers)
        WorkerSummary(*opener, 60000);

    TDatabaseLocation location;
    QString error;
    ASSERT_TRUE(TDatabaseLocation::Parse(book, location, error));
    auto session = TSqlSession::Open(location, error);
    ASSERT_TRUE(session) << error.toStdString();
    // The three numbers catch different faults. With a latest version of 5, a migration recorded
    // twice would give 6, 5 and 5, and one left out would lower the first two.
    QSqlQuery versions = session->Exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT l_version), MAX(l_version) FROM schema_version"));
    ASSERT_TRUE(versions.next());
    EXPECT_EQ(versions.value(0).toInt(), TSchema::LatestVersion()) << "each migration ran once";
    EXPECT_EQ(versions.value(1).toInt(), TSchema::LatestVersion());
    EXPECT_EQ(versions.value(2).toInt(), TSchema::LatestVersion());
}

// An editor and a verifier work on the same four records as different operators. Their own counts
// of accepted writes are then compared with the operation log and the record versions, so a lost,
// doubled or wrongly accepted write shows as a difference.
TEST_P(Workstations, TwoOperatorsAtOnceLoseNoWriteAndDecideOnlyOnWhatTheySaw)
{
    const int operations = Setting("CWQQ_PROBE_OPERATIONS", 150);
    QStringList ids;
    // Few records and many operations make the two workers meet on the same record often.
    for (int i = 0; i < 4; ++i) {
        const int id = Call("CWQQ_GZLS_Add", Doc({{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-07-01")}, {"qqlx", QStringLiteral("1")},
                                                  {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("SHARED")}, {"drgzbd", QStringLiteral("1")},
                                                  {"ljgz", QStringLiteral("0")}, {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}}));
        ASSERT_GT(id, 0) << error_.toStdString();
        ids.append(QString::number(id));
    }
    const QString count = QString::number(operations);
    QElapsedTimer clock;
    clock.start();
    auto editor = Start({QStringLiteral("edit"), url_, QStringLiteral("zhangsan"), count, ids.join(QLatin1Char(','))});
    auto verifier = Start({QStringLiteral("verify"), url_, QStringLiteral("lisi"), count, ids.join(QLatin1Char(','))});
    // One minute plus 100 ms for each operation: 150 operations give 75 seconds.
    const int timeout = 60000 + operations * 100;
    // The history is checked while both write: each check sees the chains whole as of its moment.
    const auto running = [](QProcess &process) { return process.state() != QProcess::NotRunning && !process.waitForFinished(1); };
    int checksWhileWriting = 0;
    // The single | is deliberate: with || the verifier would not be polled while the editor runs.
    // No event loop runs here, so it is the short wait inside the lambda that lets each QProcess
    // notice its process has ended.
    while ((running(*editor) | running(*verifier)) && clock.elapsed() < timeout) {
        QString report;
        QString error;
        ASSERT_TRUE(TBusinessServices::CheckHistory(url_, report, error)) << report.toStdString() << error.toStdString();
        ++checksWhileWriting;
    }
    const QMap<QString, int> edits = WorkerSummary(*editor, timeout);
    const QMap<QString, int> checks = WorkerSummary(*verifier, timeout);
    // The default of -1 makes a counter missing from the summary fail the test instead of passing
    // as zero.
    EXPECT_EQ(edits.value("unexpected", -1), 0);
    EXPECT_EQ(checks.value("unexpected", -1), 0);
    EXPECT_EQ(checks.value("unseen", -1), 0) << "a verification confirmed values its operator never loaded";

    const auto direct = Direct();
    ASSERT_TRUE(direct);
    // Keys are matched together with the table name, since a log row is identified by both. The
    // ids were formatted from integers above, so they can be joined straight into the list.
    const QString records = QStringLiteral("l_record IN (%1) AND vc_table = 'option_flow'").arg(ids.join(QLatin1Char(',')));
    // Fewer log rows than accepted edits would mean a lost write; more would mean that an edit
    // reported as refused was stored after all.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM operation_log WHERE vc_action = 'edit' AND ") + records).toInt(), edits.value("ok"))
        << "every accepted edit is in the books";
    // The verifier counts verifications and cancellations together under "ok", so both actions are
    // counted here.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM operation_log WHERE vc_action IN ('verify', 'unverify') AND ") + records).toInt(),
              checks.value("ok"));
    // An add leaves a record at version 1 and each later write raises it by one. A record with
    // three edits and two verifications should be at version 6, and 6 - 1 equals its five log
    // rows; the query counts records where this does not hold.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow f WHERE f.vc_hybh = 'SHARED' AND f.l_version - 1 <>"
                                            " (SELECT COUNT(*) FROM operation_log o WHERE o.vc_table = 'option_flow' AND o.l_record = f.l_bh"
                                            " AND o.vc_action IN ('edit', 'verify', 'unverify'))"))
                  .toInt(),
              0)
        << "each write bumped its record's version once";
    // State 1 and a filled vc_fhr must go together; the query counts records that have one without
    // the other.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow WHERE vc_hybh = 'SHARED' AND (state = 1) <> (vc_fhr IS NOT NULL)")).toInt(), 0);
    QString report;
    QString error;
    EXPECT_TRUE(TBusinessServices::CheckHistory(url_, report, error)) << "two writers never link to one row: " << report.toStdString()
                                                                        << error.toStdString();
    std::cout << BackendText(GetParam()) << ": two operators, " << operations << " operations each in " << clock.elapsed() << " ms: "
              << edits.value("ok") << " edits, " << edits.value("stale") << " stale edits refused, " << edits.value("refused")
              << " edits of verified records refused; " << checks.value("ok") << " verifications and cancellations, " << checks.value("stale")
              << " stale ones refused, " << checks.value("unseen") << " on unseen data, "
              << edits.value("unexpected") + checks.value("unexpected") << " unexpected errors; " << checksWhileWriting
              << " checks of the history meanwhile" << std::endl;
}

// A deleter works from its list while an editor changes the same records: a delete removes
// only the version its list showed.
TEST_P(Workstations, ADeleterAndAnEditorAtOnceDeleteOnlyWhatTheDeleterSaw)
{
    const int operations = Setting("CWQQ_PROBE_OPERATIONS", 150);
    // Deletes use records up, so their number grows with the operations: 150 give 6, 1000 give 40,
    // and there are never fewer than 4.
    const int records = std::max(4, operations / 25);
    QStringList ids;
    for (int i = 0; i < records; ++i) {
        const int id = Call("CWQQ_GZLS_Add", Doc({{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-07-01")}, {"qqlx", QStringLiteral("1")},
                                                  {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("SHARED")}, {"drgzbd", QStringLiteral("1")},
                                                  {"ljgz", QStringLiteral("0")}, {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}}));
        ASSERT_GT(id, 0) << error_.toStdString();
        ids.append(QString::number(id));
    }
    QElapsedTimer clock;
    clock.start();
    const QString count = QString::number(operations);
    auto editor = Start({QStringLiteral("race"), url_, QStringLiteral("zhangsan"), count, ids.join(QLatin1Char(','))});
    auto deleter = Start({QStringLiteral("delete"), url_, QStringLiteral("zhangsan"), count, ids.join(QLatin1Char(','))});
    const int timeout = 60000 + operations * 100;
    const QMap<QString, int> edits = WorkerSummary(*editor, timeout);
    // The deleter prints a line for each delete besides its summary, which WorkerSummary would
    // misread as pairs, so its output is read here by hand.
    ASSERT_TRUE(deleter->waitForFinished(timeout));
    const QString err = QString::fromUtf8(deleter->readAllStandardError());
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    int deleted = 0;
    int unseen = 0;
    QMap<QString, int> deletes;
    // Multiline mode lets ^ and $ match at each line. Groups 2 and 3 hold the record and version
    // of a "deleted" line and stay empty for the summary, which is how the loop tells them apart.
    static const QRegularExpression line(QStringLiteral("^(deleted ([0-9]+) ([0-9]+)|ok .*)$"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(deleter->readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(2).isEmpty()) {
            const QStringList words = match.captured(1).split(QLatin1Char(' '));
            // The summary is word and number in turn: "ok 4 stale 2" gives ok = 4 and stale = 2.
            for (qsizetype i = 0; i + 1 < words.size(); i += 2)
                deletes.insert(words.at(i), words.at(i + 1).toInt());
            continue;
        }
        ++deleted;
        // The version a delete acted on is one more than the writes logged before it.
        const int writes = direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM operation_log WHERE vc_table = 'option_flow' AND l_record = ?"
                                                         " AND vc_action IN ('edit', 'verify', 'unverify')"),
                                          {match.captured(2).toLongLong()})
                               .toInt();
        // With two edits logged, the record was at version 3 when it was removed, so the deleter
        // must have printed 3. Had it printed 2, its list dated from before the second edit.
        if (writes + 1 != match.captured(3).toInt())
            ++unseen;
    }
    EXPECT_EQ(edits.value("unexpected", -1), 0);
    EXPECT_EQ(deletes.value("unexpected", -1), 0);
    // The worker's own total must agree with the lines it printed, or the check above would have
    // missed some deletes.
    EXPECT_EQ(deletes.value("ok", -1), deleted);
    EXPECT_EQ(unseen, 0) << "a delete removed values its operator's list never showed";
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow WHERE l_bh IN (%1)").arg(ids.join(QLatin1Char(',')))).toInt(),
              records - deleted)
        << "every accepted delete, and only those, took its record";
    std::cout << BackendText(GetParam()) << ": a deleter and an editor, " << operations << " operations each on " << records << " records in "
              << clock.elapsed() << " ms: " << deleted << " deletes, " << deletes.value("stale") << " stale deletes refused, " << unseen
              << " on unseen data; " << edits.value("ok") << " edits, " << edits.value("stale") << " stale edits refused, "
              << edits.value("unexpected") + deletes.value("unexpected") << " unexpected errors" << std::endl;
}

// A write whose COMMIT fails (a full disk) leaves its session at the version it loaded: the
// next write of others is not taken for its own, nor its own next try for a stale one.
TEST_P(Workstations, FailedCommitsAreNeitherSeenNorStale)
{
    // A tenth of the operations, but at least ten rounds: the default of 150 gives 15.
    const int rounds = std::max(10, Setting("CWQQ_PROBE_OPERATIONS", 150) / 10);
    // lisi gets a second session in this process beside services_, which acts as zhangsan. Each
    // session remembers the versions it loaded, and that memory is what the test examines.
    const auto lisi = OpenAs("lisi");
    const auto direct = Direct();
    ASSERT_TRUE(lisi && direct);
    // Both sessions write to the same data_ and error_, so error_ must be read before the next
    // call replaces it.
    const auto on = [this](TBusinessServices &books, const char *service, const QString &params) {
        return books.Call(QString::fromLatin1(service), params, data_, error_);
    };
    // An id of 0 leaves the id attribute out, as an add needs; a positive one names the record to
    // edit.
    const auto valuation = [](int id, int cents) {
        return QStringLiteral("<Param %1ztbh=\"1\" rq=\"2031-07-01\" qqlx=\"1\" jyds=\"A001\" hybh=\"COMMIT\" drgzbd=\"%2\" ljgz=\"0\" qqcb=\"0\" qqsz=\"0\"/>")
            .arg(id > 0 ? QStringLiteral("id=\"%1\" ").arg(id) : QString())
            .arg(cents);
    };
    const auto idDoc = [](int id) { return QStringLiteral("<Param id=\"%1\"/>").arg(id); };
    // unseen counts writes that passed although the record had changed, falseStale counts retries
    // wrongly refused as stale, and lost counts records gone after a failed commit.
    int failedCommits = 0, unseen = 0, falseStale = 0, lost = 0, unexpected = 0;
    QTemporaryFile errors;
    ASSERT_TRUE(errors.open());
    std::fflush(stderr);
    // Keeps a copy of the real standard error so that the guard below can put it back.
    const int standardError = ::dup(2);
    ::dup2(errors.handle(), 2); // what the database client says goes to standard error
    // A guard is used because a failed ASSERT returns from the middle of the test, and later tests
    // would otherwise go on writing to the temporary file.
    const auto restoreError = qScopeGuard([standardError] {
        std::fflush(stderr);
        ::dup2(standardError, 2);
        ::close(standardError);
    });
    for (int round = 0; round < rounds; ++round) {
        const int id = on(*services_, "CWQQ_GZLS_Add", valuation(0, 100));
        ASSERT_GT(id, 0) << error_.toStdString();
        // lisi's verify, then lisi's delete, fail at COMMIT; zhangsan then changes the record.
        for (const char *service : {"CWQQ_GZLS_Verify", "CWQQ_GZLS_Del"}) {
            // Loading the record sets the version that lisi's next write is checked against.
            on(*lisi, "CWQQ_GZLS_ITEM", idDoc(id));
            ArmCommitFault(*direct, true);
            // A negative answer is a failure, and the comparison adds 1 for it.
            failedCommits += on(*lisi, service, idDoc(id)) < 0;
            // Disarmed at once, because zhangsan's edit below has to commit.
            ArmCommitFault(*direct, false);
            // The failed delete in particular must have been rolled back, leaving the record in
            // place.
            if (direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow WHERE l_bh = ?"), {id}).toInt() != 1)
                ++lost;
            // zhangsan has to load the record again on each pass, or his own edit could be refused
            // as stale.
            on(*services_, "CWQQ_GZLS_ITEM", idDoc(id));
            unexpected += on(*services_, "CWQQ_GZLS_Edit", valuation(id, 99999900 + round)) < 0;
            // lisi has not loaded the record again, so this must be refused as stale. In the first
            // pass he loaded version 1 and his failed verify would have made it 2, which is also
            // what zhangsan's edit makes it. A session that kept the 2 would take that edit for
            // its own write.
            if (on(*lisi, service, idDoc(id)) >= 0)
                ++unseen;
            else if (error_ != QStringLiteral("记录已被他人修改，请刷新后重试"))
                ++unexpected;
        }
        // The maker's own edit fails at COMMIT; the next try goes through.
        on(*services_, "CWQQ_GZLS_ITEM", idDoc(id));
        // The opposite case: nobody else writes between the failure and the retry, so the retry
        // must pass without a new load. A session that had moved on to the version of its failed
        // write would be refused here.
        ArmCommitFault(*direct, true);
        failedCommits += on(*services_, "CWQQ_GZLS_Edit", valuation(id, 5)) < 0;
        ArmCommitFault(*direct, false);
        if (on(*services_, "CWQQ_GZLS_Edit", valuation(id, 5)) < 0) {
            // A stale refusal is the very fault looked for and is counted apart from other errors.
            if (error_ == QStringLiteral("记录已被他人修改，请刷新后重试"))
                ++falseStale;
            else
                ++unexpected;
        }
    }
    std::fflush(stderr);
    EXPECT_EQ(QString::fromUtf8(errors.readAll()), QString()) << "nothing on standard error";
    // Verify, delete and edit fail once in each round, so 15 rounds give 45. If the fault had not
    // struck, the zeros expected below would prove nothing.
    EXPECT_EQ(failedCommits, rounds * 3) << "each armed write failed at its COMMIT";
    EXPECT_EQ(unseen, 0) << "a write passed on the strength of a failed one";
    EXPECT_EQ(falseStale, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unexpected, 0) << error_.toStdString();
    std::cout << BackendText(GetParam()) << ": " << rounds << " rounds, " << failedCommits << " failed commits: " << unseen
              << " writes passed on unseen data, " << falseStale << " false stale refusals, " << lost << " records lost, " << unexpected
              << " unexpected errors" << std::endl;
}

// Kills a writing process again and again on the same book, then checks that the adds it had
// reported are stored, that records and log lines match, and that the history still holds
// together.
TEST_P(Workstations, AWriterKilledMidWayLosesNothing)
{
    const int kills = Setting("CWQQ_PROBE_KILLS", 3);
    QStringList acknowledged;
    for (int kill = 0; kill < kills; ++kill) {
        auto writer = Start({QStringLiteral("write"), url_, QStringLiteral("zhangsan")});
        // Waits for the first output, so that the kill strikes a worker already running rather
        // than one still starting.
        ASSERT_TRUE(writer->waitForReadyRead(30000)) << writer->readAllStandardError().toStdString();
        // The delay varies so that the kills fall at different points of a write: 20, 57 and 94 ms
        // for the first three, and never more than 219.
        QThread::msleep(20 + kill * 37 % 200);
        // On Unix this is SIGKILL, which the worker cannot catch, so it gets no chance to roll
        // back or close the book.
        writer->kill();
        ASSERT_TRUE(writer->waitForFinished(10000));
        const QString err = QString::fromUtf8(writer->readAllStandardError());
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        static const QRegularExpression added(QStringLiteral("^added ([0-9]+)$"), QRegularExpression::MultilineOption);
        for (auto it = added.globalMatch(QString::fromUtf8(writer->readAllStandardOutput())); it.hasNext();)
            acknowledged.append(it.next().captured(1));
    }
    // Without a single reported key the list in the next query would be empty and the test would
    // show nothing.
    ASSERT_FALSE(acknowledged.isEmpty());
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    // Only this direction can be checked: a kill between the commit and the printed line leaves a
    // stored record that was never reported.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow WHERE l_bh IN (%1)").arg(acknowledged.join(QLatin1Char(',')))).toInt(),
              acknowledged.size())
        << "an add that answered its key is in the books";
    // Covers the records whose add was not reported as well, since it selects by the KILL- prefix
    // and not by the collected keys.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow f WHERE f.vc_hybh LIKE 'KILL-%' AND 1 <>"
                                            " (SELECT COUNT(*) FROM operation_log o WHERE o.vc_table = 'option_flow' AND o.l_record = f.l_bh)"))
                  .toInt(),
              0)
        << "every record has its one log line, written in the same transaction";
    // The reverse check: an add in the log without its record would be half a transaction. It
    // holds because nothing in this test deletes records.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM operation_log o WHERE o.vc_table = 'option_flow' AND o.vc_action = 'add'"
                                            " AND NOT EXISTS (SELECT 1 FROM option_flow f WHERE f.l_bh = o.l_record)"))
                  .toInt(),
              0);
    if (GetParam() == TBackend::SQLite) {
        // SQLite answers the single word "ok" when it finds no damage in the file.
        EXPECT_EQ(direct->Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    QString report;
    QString error;
    EXPECT_TRUE(TBusinessServices::CheckHistory(url_, report, error)) << "a write killed half-way leaves no half link: " << report.toStdString()
                                                                        << error.toStdString();
    std::cout << BackendText(GetParam()) << ": " << kills << " kills of a writer, " << acknowledged.size() << " acknowledged adds, none lost" << std::endl;
}

// A book nobody may write opens to read; a write is refused saying so, not "try later".
TEST_P(Workstations, ABookThatCannotBeWrittenOpensToReadAndSaysWhyWritesAreRefused)
{
    // The test takes write permission away from a file, and a PostgreSQL book has no such file to
    // change.
    if (GetParam() == TBackend::PostgreSQL)
        GTEST_SKIP() << "file permissions are SQLite's";
    services_.reset(); // the journal folded into the book: it is copied alone
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString book = folder.filePath(QStringLiteral("books.db"));
    ASSERT_TRUE(QFile::copy(url_, book));
    ASSERT_TRUE(QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The folder loses its write permission too, because SQLite creates its journal files beside
    // the book.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                         | QFile::ReadOther | QFile::ExeOther));
    // QTemporaryDir cannot remove the file from a folder that is not writable. The guard is
    // declared after the folder, so it runs before the folder's destructor.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept to show later that neither opening the book nor the refused write changed
    // it.
    const QByteArray before = file.readAll();
    file.close();

    auto looker = Start({QStringLiteral("look"), book, QStringLiteral("zhangsan")});
    ASSERT_TRUE(looker->waitForFinished(60000));
    EXPECT_EQ(looker->exitCode(), 0) << looker->readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(looker->readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("reason 文件不允许写入"))) << out.toStdString();
    // A listing that answers -1 has failed, so reading must work even though writing does not.
    EXPECT_FALSE(out.contains(QStringLiteral("listed -1"))) << out.toStdString();
    // The refusal must name the book and the reason, so that the operator does not simply try
    // again.
    EXPECT_TRUE(out.contains(QStringLiteral("refused 账簿 SQLite %1 只能读取（文件不允许写入），不能保存修改。").arg(book))) << out.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The book must be the only file there; a journal or write-ahead log left by SQLite would
    // appear in this list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("books.db")})) << "no journal beside it";
}

// The TEST_P bodies above run only for the parameters instantiated here.
CWQQ_INSTANTIATE_BACKENDS(Workstations);

} // namespace
