// The hash chains of the history and the operation log: whole after the services' own
// writes, broken by any edit, deletion or insertion made past them (here with the owner's
// rights, the append-only triggers set aside), and laid over the rows of older books.

#include "EServiceError.h"
#include "ServicesFixture.h"
#include "THistoryChain.h"

#include <QSqlQuery>

namespace {

// An id of 0 leaves the attribute out, as for an add; a positive id is put first, as for an edit
// of that record. The other fields are fixed, so an add and an edit built here differ only in the
// id and the amount.
QString GzDoc(int id, const QString &amount)
{
    TAttributes attributes{{"ztbh", QStringLiteral("1")}, {"rq", QStringLiteral("2031-04-01")}, {"qqlx", QStringLiteral("1")},
                           {"jyds", QStringLiteral("A001")}, {"hybh", QStringLiteral("H-1")}, {"drgzbd", amount},
                           {"ljgz", QStringLiteral("0")}, {"qqcb", QStringLiteral("0")}, {"qqsz", QStringLiteral("0")}};
    if (id > 0)
        attributes.insert(attributes.begin(), {"id", QString::number(id)});
    return Doc(attributes);
}

QString IdDoc(int id)
{
    return Doc({{"id", QString::number(id)}});
}

// A change past the services, as a database administrator would make it.
struct TTamper
{
    // Shown through SCOPED_TRACE, so that a failure tells which change it belongs to.
    const char *Name;
    const char *Sql; // {ROW}: the l_id of the history's second row
    // A part of the expected report, looked for anywhere in its text.
    const char *Report;
};

// Work leaves three history rows, so the cases reach the start, the middle and the end of the
// chain. A deleted last row leaves no gap between the remaining numbers and has a message of its
// own. Renumbering the last row from 3 to 4 leaves number 3 missing. The inserted row gives
// neither l_seq nor vc_hash and is expected to be reported as outside the chain.
const TTamper kTampers[] = {
    {"an entry's operator", "UPDATE record_history SET vc_czy = 'lisi' WHERE l_id = {ROW}", "内容与哈希不符"},
    {"an edit's new amount", "UPDATE record_history_field SET vc_xz = '1000000.00' WHERE l_history = {ROW}", "内容与哈希不符"},
    {"an edit's changed field", "DELETE FROM record_history_field WHERE l_history = {ROW}", "内容与哈希不符"},
    {"an entry", "DELETE FROM record_history WHERE l_id = (SELECT MIN(l_id) FROM record_history)", "序号1的一行缺失"},
    {"the last entry", "DELETE FROM record_history WHERE l_id = (SELECT MAX(l_id) FROM record_history)", "最后的1行缺失"},
    {"a logged operator", "UPDATE operation_log SET vc_user = 'admin' WHERE l_id = (SELECT MIN(l_id) FROM operation_log)", "operation_log"},
    {"an entry written past the services",
     "INSERT INTO record_history (vc_ywlx, l_record, l_ztbh, vc_czlx, vc_czy, d_czsj) VALUES ('GZ', 1, 1, '复核', 'lisi', '2031-04-01T00:00:00Z')",
     "不在链上"},
    {"a renumbered entry", "UPDATE record_history SET l_seq = l_seq + 1 WHERE l_id = (SELECT MAX(l_id) FROM record_history)", "缺失"},
};

class HistoryChain : public ServicesTest
{
protected:
    // An add, an edit that changes the amount and a verification by lisi: history entries
    // with and without fields, and their lines in the operation log.
    int Work()
    {
        // An add returns the new record's id, and the later calls address the record by it.
        const int id = Call("CWQQ_GZLS_Add", GzDoc(0, QStringLiteral("100")));
        EXPECT_GT(id, 0) << error_.toStdString();
        Rows("CWQQ_GZLS_ITEM", IdDoc(id));
        EXPECT_EQ(Call("CWQQ_GZLS_Edit", GzDoc(id, QStringLiteral("250.5"))), 0) << error_.toStdString();
        // The verification comes from a second user's session, which reads the record for itself
        // first; only the id is carried over.
        const auto lisi = OpenAs("lisi");
        QString data;
        QString error;
        EXPECT_EQ(lisi->Call(QStringLiteral("CWQQ_GZLS_ITEM"), IdDoc(id), data, error), 0) << error.toStdString();
        EXPECT_EQ(lisi->Call(QStringLiteral("CWQQ_GZLS_Verify"), IdDoc(id), data, error), 0) << error.toStdString();
        return id;
    }

    // An error text would mean that the check itself could not run. Expecting it empty keeps that
    // case apart from a broken chain, which shows in the false result and the report.
    bool Check(QString &report)
    {
        QString error;
        const bool whole = TBusinessServices::CheckHistory(url_, report, error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return whole;
    }

    // Runs sql on session with the owner's rights and the append-only triggers set aside.
    void Tamper(const TSqlSession &session, const QString &sql)
    {
        const char *const tables[] = {"record_history", "record_history_field", "operation_log"};
        for (const char *table : tables) {
            if (GetParam() == TBackend::PostgreSQL) {
                session.Exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(table)));
            } else {
                // SQLite cannot disable a trigger, so the update and delete triggers are dropped.
                // They come back only if the caller rolls its transaction back.
                for (const char *change : {"update", "delete"})
                    session.Exec(QStringLiteral("DROP TRIGGER %1_no_%2").arg(QLatin1String(table), QLatin1String(change)));
            }
        }
        session.Exec(sql);
        // PostgreSQL's triggers work again from here on, even when the caller commits the change.
        if (GetParam() == TBackend::PostgreSQL) {
            for (const char *table : tables)
                session.Exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(table)));
        }
    }
};

TEST_P(HistoryChain, AnUntouchedBookIsWholeAndEveryWriteLinksOneRow)
{
    QString report;
    // Checked before Work, while both chains are still empty: the three rows counted below are
    // Work's own.
    EXPECT_TRUE(Check(report)) << report.toStdString();
    const int id = Work();
    EXPECT_LT(Call("CWQQ_GZLS_Verify", IdDoc(id)), 0) << "verified already: a refusal adds nothing";
    EXPECT_TRUE(Check(report)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("record_history 共3行"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("operation_log 共3行"))) << report.toStdString();
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    for (const char *table : {"record_history", "operation_log"}) {
        QSqlQuery rows = direct->Exec(QStringLiteral("SELECT l_seq, vc_hash FROM %1 ORDER BY l_id").arg(QLatin1String(table)));
        QStringList hashes;
        // Read in l_id order, the rows must be numbered 1, 2, 3 without a gap. The size check
        // after the loop catches a missing or an extra row.
        for (qint64 seq = 1; rows.next(); ++seq) {
            EXPECT_EQ(rows.value(0).toLongLong(), seq) << table;
            hashes.append(rows.value(1).toString());
        }
        EXPECT_EQ(hashes.size(), 3) << table;
        // removeDuplicates returns how many entries it removed, so 0 means that the three hashes
        // differ.
        EXPECT_EQ(hashes.removeDuplicates(), 0) << table;
    }
}

// Each change is made in a transaction that the check reads and that is then rolled back.
TEST_P(HistoryChain, AnyChangePastTheServicesBreaksTheChainAtItsRow)
{
    Work();
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    // Offset 1 picks the second row, the edit: the add wrote the first and the verification the
    // third. The edit owns the changed fields that two of the cases alter.
    const QString row = direct->Scalar(QStringLiteral("SELECT l_id FROM record_history ORDER BY l_id LIMIT 1 OFFSET 1")).toString();
    for (const TTamper &tamper : kTampers) {
        SCOPED_TRACE(tamper.Name);
        // The rollback at the end of the round also undoes what Tamper did to the triggers, since
        // both databases treat such schema changes as part of the transaction. Each case therefore
        // starts from the same whole chain.
        direct->Begin();
        Tamper(*direct, QString::fromLatin1(tamper.Sql).replace(QStringLiteral("{ROW}"), row));
        QString report;
        // The check runs on the session that made the change, because other connections do not see
        // it before a commit.
        EXPECT_FALSE(THistoryChain::Check(*direct, report));
        EXPECT_TRUE(report.startsWith(QStringLiteral("历史记录链断开"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QString::fromUtf8(tamper.Report))) << report.toStdString();
        direct->Rollback();
    }
    QString report;
    EXPECT_TRUE(Check(report)) << report.toStdString();
}

TEST_P(HistoryChain, TheReportNamesTheTableTheRecordAndTheRow)
{
    const int id = Work();
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    const QString edit = direct->Scalar(QStringLiteral("SELECT l_id FROM record_history WHERE vc_czlx = '修改'")).toString();
    // No transaction is open here, so the change is committed and Check finds it by url_. The
    // altered row is in record_history_field, yet the expected report names the record_history row
    // that owns it.
    Tamper(*direct, QStringLiteral("UPDATE record_history_field SET vc_jz = '99.00' WHERE l_history = %1").arg(edit));
    QString report;
    EXPECT_FALSE(Check(report));
    EXPECT_EQ(report, QStringLiteral("历史记录链断开：表 record_history，记录 GZ %1，行 l_id=%2：内容与哈希不符，这一行（或其前一行的哈希）已被改动")
                          .arg(id).arg(edit));
}

TEST_P(HistoryChain, HistoryRowsAreNeitherChangedNorDeletedWhoeverAsks)
{
    // The tables need rows first: SQLite's triggers fire per row, so a statement that touches none
    // would go through.
    Work();
    const auto direct = Direct();
    ASSERT_TRUE(direct);
    QStringList statements;
    for (const char *table : {"record_history", "record_history_field", "operation_log"}) {
        statements << QStringLiteral("UPDATE %1 SET vc_%2 = NULL").arg(QLatin1String(table), qstrcmp(table, "record_history_field") == 0 ? "jz" : "hash")
                   << QStringLiteral("DELETE FROM %1").arg(QLatin1String(table));
        // SQLite has no TRUNCATE. On PostgreSQL it does not fire delete triggers, so its refusal
        // has to be tried separately.
        if (GetParam() == TBackend::PostgreSQL)
            statements << QStringLiteral("TRUNCATE %1 CASCADE").arg(QLatin1String(table));
    }
    for (const QString &statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        try {
            direct->Exec(statement);
            // Reached only when the statement went through; a refusal jumps to the handler.
            ADD_FAILURE() << "the owner changed the history";
        } catch (const EServiceError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("只能追加"))) << e.Message().toStdString();
        }
    }
    QString report;
    EXPECT_TRUE(Check(report)) << report.toStdString();
}

TEST_P(HistoryChain, RowsOfABookFromBeforeTheChainAreLinkedWhenItIsOpened)
{
    Work();
    SetVerification(false); // a line of the operation log without a record
    // The services are closed before the chain is taken off, so that the Open below is the one
    // that has to link the rows.
    services_.reset();
    {
        const auto direct = Direct();
        ASSERT_TRUE(direct);
        UnchainHistory(*direct);
    }
    QString error;
    services_ = TBusinessServices::Open(url_, error);
    ASSERT_TRUE(services_) << error.toStdString();
    LoginAs("zhangsan");
    QString report;
    EXPECT_TRUE(Check(report)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("record_history 共3行"))) << report.toStdString();
    // Three lines come from Work and one from SetVerification, which adds nothing to the history.
    EXPECT_TRUE(report.contains(QStringLiteral("operation_log 共4行"))) << report.toStdString();
    // A write after the linking has to continue the chain, as the fourth history row.
    ASSERT_GT(Call("CWQQ_GZLS_Add", GzDoc(0, QStringLiteral("7"))), 0) << error_.toStdString();
    EXPECT_TRUE(Check(report)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("record_history 共4行"))) << report.toStdString();
}

CWQQ_INSTANTIATE_BACKENDS(HistoryChain);

} // namespace
