// A shared book behind two cwqq-server processes, started with scripts/start-server.sh, and
// workstations of their own processes (services_worker) working on it at once; one server is
// killed under them. The counts are small, so the run is bounded.

#include "../services/ServicesFixture.h"
#include "../services/WorkerSummary.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <iostream>

namespace {

// Runs whole processes against one PostgreSQL book and then compares what the workers printed with
// what the tables hold. SetUp has a script start two servers and takes their endpoints from its
// output; the tests start workers that log in with the same random password, and TearDown stops
// the servers. The first test sets editors and checkers on the same four records, the second kills
// one server under a writer. Both read the tables only after their workers have ended, since the
// counts must stand still to be compared.
QString Script(const char *name)
{
    return QStringLiteral(CWQQ_TEST_SOURCE_DIR "/scripts/") + QLatin1String(name);
}

QString ReadText(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

class SharedBookServers : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        FDir = FFolder.filePath(QStringLiteral("book"));
        // A fresh password for each run, handed to the start script and later to each worker
        // through the same environment variable; the two must agree or no worker can log in.
        FPassword = QStringLiteral("pw-%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CWQQ_SERVER_COUNT"), QStringLiteral("2"));
        environment.insert(QStringLiteral("CWQQ_DEMO_PASSWORD"), FPassword);
        environment.insert(QStringLiteral("CWQQ_BUILD_DIR"), QStringLiteral(CWQQ_TEST_BINARY_DIR));
        start.setProcessEnvironment(environment);
        start.start(QStringLiteral("bash"), {Script("start-server.sh"), FDir});
        ASSERT_TRUE(start.waitForFinished(120000));
        ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
        // Set before the address is checked: TearDown runs even when a later assertion ends SetUp,
        // and must then stop the servers that are already up.
        FStarted = true;
        const QStringList lines = QString::fromUtf8(start.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        const QString address = lines.last();
        ASSERT_TRUE(address.startsWith(QStringLiteral("grpcs://"))) << address.toStdString();
        FEndpoints = address.mid(8).split(QLatin1Char(','));
        ASSERT_EQ(FEndpoints.size(), 2);
        EXPECT_FALSE(ReadText(FDir + QStringLiteral("/server.url")).isEmpty());
    }

    void TearDown() override
    {
        if (!FStarted)
            return;
        QProcess stop;
        stop.start(QStringLiteral("bash"), {Script("stop-server.sh"), FDir});
        EXPECT_TRUE(stop.waitForFinished(60000));
    }

    // The address as a workstation names it, its preferred server first.
    QString Address(int first) const
    {
        return QStringLiteral("grpcs://%1,%2").arg(FEndpoints.at(first), FEndpoints.at(1 - first));
    }

    // Returns while the process is still running, so several can work at once; the caller owns it
    // and does the waiting. A worker that fails to start marks the test as failed but is still
    // returned.
    std::unique_ptr<QProcess> Worker(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CWQQ_WORKER_CA"), FDir + QStringLiteral("/ca.pem"));
        environment.insert(QStringLiteral("CWQQ_DEMO_PASSWORD"), FPassword);
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(CWQQ_TEST_BINARY_DIR "/bin/services_worker"), arguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << process->errorString().toStdString();
        return process;
    }

    // The book as its owner sees it, beside the servers.
    std::unique_ptr<TSqlSession> Direct()
    {
        TDatabaseLocation location;
        QString error;
        // The expectations here do not end the test, and a failed Open gives back an empty
        // session, so callers assert on the result before they use it.
        EXPECT_TRUE(TDatabaseLocation::Parse(ReadText(FDir + QStringLiteral("/owner.url")), location, error)) << error.toStdString();
        auto session = TSqlSession::Open(location, error);
        EXPECT_TRUE(session) << error.toStdString();
        return session;
    }

    // The folder is removed with the fixture, which is after TearDown, so the stop script still
    // finds the book's files in it.
    QTemporaryDir FFolder;
    QString FDir;
    QString FPassword;
    QStringList FEndpoints;
    bool FStarted = false;
};

TEST_F(SharedBookServers, EightWorkstationsOnTwoServersLoseNoWriteAndDecideOnlyOnWhatTheySaw)
{
    auto setup = Worker({QStringLiteral("write-some"), Address(0), QStringLiteral("zhangsan"), QStringLiteral("4")});
    // The setup worker must be done before the others start, as its printed keys are the records
    // they are to fight over.
    ASSERT_TRUE(setup->waitForFinished(60000));
    ASSERT_EQ(setup->exitCode(), 0) << setup->readAllStandardError().toStdString();
    QStringList ids;
    // The multiline option lets ^ and $ match at each line, so "added 17" among other output
    // yields the key 17.
    static const QRegularExpression added(QStringLiteral("^added ([0-9]+)$"), QRegularExpression::MultilineOption);
    for (auto it = added.globalMatch(QString::fromUtf8(setup->readAllStandardOutput())); it.hasNext();)
        ids.append(it.next().captured(1));
    ASSERT_EQ(ids.size(), 4);

    const QString count = QStringLiteral("40");
    std::vector<std::unique_ptr<QProcess>> editors;
    std::vector<std::unique_ptr<QProcess>> checkers;
    for (int i = 0; i < 4; ++i) {
        // i % 2 spreads the editors over both servers: 0 and 2 prefer the first, 1 and 3 the
        // second. Each editor gets all four records, so edits of one record meet across servers.
        editors.push_back(Worker({QStringLiteral("edit"), Address(i % 2), QStringLiteral("zhangsan"), count, ids.join(QLatin1Char(','))}));
        // Each checker has a record of its own, so what it finds after its verification tells
        // whether it verified what it had loaded; the editors conflict with all of them.
        checkers.push_back(Worker({QStringLiteral("verify"), Address(i % 2), i < 2 ? QStringLiteral("lisi") : QStringLiteral("admin"), count,
                                   ids.at(i)}));
    }
    // Sums over the four workers of a kind, by outcome: editors reporting 12, 9, 10 and 11 under
    // "ok" give 42. All eight are running before the first summary is awaited, so reading them in
    // turn does not make them work in turn.
    QMap<QString, int> edits;
    QMap<QString, int> checks;
    for (auto &editor : editors) {
        const QMap<QString, int> summary = WorkerSummary(*editor, 240000);
        for (auto it = summary.cbegin(); it != summary.cend(); ++it)
            edits[it.key()] += it.value();
    }
    for (auto &checker : checkers) {
        const QMap<QString, int> summary = WorkerSummary(*checker, 240000);
        for (auto it = summary.cbegin(); it != summary.cend(); ++it)
            checks[it.key()] += it.value();
    }
    EXPECT_EQ(edits.value("unexpected", -1) + checks.value("unexpected", -1), 0);
    // The default of -1 makes a missing "unseen" entry fail as well, instead of passing for a
    // zero.
    EXPECT_EQ(checks.value("unseen", -1), 0) << "a verification confirmed values its operator never loaded";

    const auto direct = Direct();
    ASSERT_TRUE(direct);
    const QString records = QStringLiteral("l_record IN (%1)").arg(ids.join(QLatin1Char(',')));
    // The keys are already filled into records, so the only placeholder left is the list of
    // actions, which each query below puts in for itself.
    const QString logged = QStringLiteral("SELECT COUNT(*) FROM operation_log WHERE vc_table = 'option_flow' AND vc_action IN (%1) AND ") + records;
    EXPECT_EQ(direct->Scalar(logged.arg(QStringLiteral("'edit'"))).toInt(), edits.value("ok")) << "every accepted edit is in the books";
    EXPECT_EQ(direct->Scalar(logged.arg(QStringLiteral("'verify', 'unverify'"))).toInt(), checks.value("ok"));
    // Counts the records that break the rule, so 0 is the good result. A record starts at version
    // 1 and its add is left out of the count: after 3 edits and 2 verifications it must stand at
    // version 6. A lost update would leave the version behind the log.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow f WHERE f.l_bh IN (%1) AND f.l_version - 1 <>"
                                            " (SELECT COUNT(*) FROM operation_log o WHERE o.vc_table = 'option_flow' AND o.l_record = f.l_bh"
                                            " AND o.vc_action IN ('edit', 'verify', 'unverify'))")
                                 .arg(ids.join(QLatin1Char(','))))
                  .toInt(),
              0)
        << "each write bumped its record's version once";
    // Here the adds count too: 4 adds, 42 edits and 20 verifications or cancellations need 66
    // history entries.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM record_history WHERE vc_ywlx = 'GZ' AND ") + records).toInt(),
              direct->Scalar(logged.arg(QStringLiteral("'add', 'edit', 'verify', 'unverify'"))).toInt())
        << "every write has its history entry";
    std::cout << "eight workstations on two servers: " << edits.value("ok") << " edits, " << edits.value("stale") << " stale edits refused, "
              << edits.value("refused") << " edits of verified records refused; " << checks.value("ok") << " verifications and cancellations, "
              << checks.value("stale") << " stale ones refused" << std::endl;
}

TEST_F(SharedBookServers, AServerKilledMidCallLosesNoCommittedWriteAndTheWorkstationGoesOnWithTheOther)
{
    auto writer = Worker({QStringLiteral("write"), Address(0), QStringLiteral("zhangsan")});
    QString output;
    // Gathers output across calls, so times is a total since the writer started and not a number
    // of new lines. It gives up after about 60 seconds or once the writer has ended; the
    // one-second wait lets both be checked while nothing arrives.
    const auto readUntil = [&](const QRegularExpression &pattern, int times) {
        QElapsedTimer clock;
        clock.start();
        while (output.count(pattern) < times && clock.elapsed() < 60000 && writer->state() == QProcess::Running) {
            writer->waitForReadyRead(1000);
            output += QString::fromUtf8(writer->readAllStandardOutput());
        }
        return output.count(pattern) >= times;
    };
    static const QRegularExpression added(QStringLiteral("^added ([0-9]+)$"), QRegularExpression::MultilineOption);
    ASSERT_TRUE(readUntil(added, 20)) << writer->readAllStandardError().toStdString();
    const qint64 pid = ReadText(FDir + QStringLiteral("/server-1.pid")).toLongLong();
    // Unreadable text converts to 0, and kill with pid 0 would signal the test's own process
    // group.
    ASSERT_GT(pid, 0);
    // SIGKILL cannot be caught, so the server gets no chance to finish its calls or to say goodbye
    // to the workstation.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    const int beforeKill = int(output.count(added));
    // The total must grow by 40 over what had been read: with 23 lines read, it waits for 63.
    ASSERT_TRUE(readUntil(added, beforeKill + 40)) << "the workstation went on with the other server: "
                                                   << writer->readAllStandardError().toStdString();
    // The writer is ended from here, and what it printed up to then is read afterwards, so that
    // its last acknowledged adds are checked as well.
    writer->kill();
    ASSERT_TRUE(writer->waitForFinished(10000));
    output += QString::fromUtf8(writer->readAllStandardOutput());
    // The messages of the assertions above read this stream only when they fail, so on the good
    // path everything the writer complained of is still here.
    const QString err = QString::fromUtf8(writer->readAllStandardError());
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();

    static const QRegularExpression lost(QStringLiteral("^lost (.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch said = lost.match(output);
    ASSERT_TRUE(said.hasMatch()) << "the workstation says that a call was under way when its server went";
    // The message must name both endpoints, the one that went and the one that took over.
    EXPECT_TRUE(said.captured(1).contains(FEndpoints.at(0)) && said.captured(1).contains(FEndpoints.at(1))) << said.captured(1).toStdString();
    QStringList acknowledged;
    for (auto it = added.globalMatch(output); it.hasNext();)
        acknowledged.append(it.next().captured(1));
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    // IN counts a row once however often its key is listed, so a key acknowledged twice would also
    // make the numbers differ. Adds in doubt are not in the list: they may have been committed or
    // not.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow WHERE l_bh IN (%1)").arg(acknowledged.join(QLatin1Char(',')))).toInt(),
              acknowledged.size())
        << "an add that answered its key is in the books";
    // Goes by the record's own text and not by the acknowledged keys, so it also covers an add
    // that was committed but never answered. A record with no entry or with two is counted, and
    // either fails the test.
    EXPECT_EQ(direct->Scalar(QStringLiteral("SELECT COUNT(*) FROM option_flow f WHERE f.vc_hybh LIKE 'KILL-%' AND 1 <>"
                                            " (SELECT COUNT(*) FROM record_history h WHERE h.vc_ywlx = 'GZ' AND h.l_record = f.l_bh)"))
                  .toInt(),
              0)
        << "every record has its one history entry, written in the same transaction";
    std::cout << acknowledged.size() << " acknowledged adds, " << output.count(lost) << " in doubt when the server was killed" << std::endl;
}

} // namespace
