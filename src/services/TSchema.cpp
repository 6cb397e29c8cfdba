#include "TSchema.h"

#include "EServiceError.h"
#include "TSqlSession.h"
#include "TWriteTransaction.h"

#include <QDateTime>
#include <QStringList>

namespace {

// Columns that every business record carries: who changed it last and when, who verified
// it, how it was made (1 manual, 2 automatic) and its state (0 not verified, 1 verified).
const char *const kRecordColumns =
    "vc_llr TEXT NOT NULL REFERENCES app_user(vc_code),"
    " d_xgsj TEXT NOT NULL,"
    " vc_fhr TEXT REFERENCES app_user(vc_code),"
    " d_fhsj TEXT,"
    " l_clbz INTEGER NOT NULL DEFAULT 1 CHECK (l_clbz IN (1, 2)),"
    " state INTEGER NOT NULL DEFAULT 0 CHECK (state IN (0, 1))";

// Amounts are whole cents in BIGINT columns: sums and balances stay exact.
QStringList Migration1()
{
    const QString record = QString::fromLatin1(kRecordColumns);
    return {
        QStringLiteral("CREATE TABLE account_set (l_ztbh INTEGER PRIMARY KEY, vc_name TEXT NOT NULL, vc_cpdm TEXT)"),
        QStringLiteral("CREATE TABLE app_user (vc_code TEXT PRIMARY KEY, vc_name TEXT NOT NULL,"
                       " vc_password TEXT NOT NULL, l_admin INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE user_grant (vc_user TEXT NOT NULL REFERENCES app_user(vc_code),"
                       " l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh),"
                       " l_grant INTEGER NOT NULL CHECK (l_grant BETWEEN 0 AND 15), PRIMARY KEY (vc_user, l_ztbh))"),
        QStringLiteral("CREATE TABLE sys_param (vc_name TEXT PRIMARY KEY, vc_value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE counterparty (vc_bh TEXT PRIMARY KEY, vc_mc TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE fund_account (l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh),"
                       " vc_zh TEXT NOT NULL, vc_mc TEXT NOT NULL, vc_kmdm TEXT NOT NULL, PRIMARY KEY (l_ztbh, vc_zh))"),
        QStringLiteral("CREATE TABLE option_contract (l_bh {ID}, l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh),"
                       " vc_hybh TEXT NOT NULL, vc_jydsf TEXT REFERENCES counterparty(vc_bh), vc_qqlx TEXT NOT NULL,"
                       " vc_xybh TEXT, d_jyqsr TEXT, d_jydqr TEXT, vc_jslx TEXT, en_hymybj BIGINT, vc_bz TEXT,"
                       " vc_bddm TEXT, vc_bdmc TEXT, en_jjqqcb BIGINT, UNIQUE (l_ztbh, vc_hybh))"),
        QStringLiteral("CREATE TABLE opening_flow (l_bh {ID}, l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh),"
                       " d_rq TEXT NOT NULL, vc_jydsf TEXT NOT NULL REFERENCES counterparty(vc_bh), vc_qqlx TEXT NOT NULL,"
                       " vc_hybh TEXT NOT NULL, en_bbqqcb BIGINT NOT NULL, vc_qljszzh TEXT NOT NULL, vc_zjzh TEXT, %1)").arg(record),
        QStringLiteral("CREATE TABLE option_flow (l_bh {ID}, vc_ywlx TEXT NOT NULL CHECK (vc_ywlx IN ('GZ', 'JS')),"
                       " l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh), d_rq TEXT NOT NULL,"
                       " vc_jydsf TEXT REFERENCES counterparty(vc_bh), vc_qqlx TEXT NOT NULL, vc_hybh TEXT NOT NULL,"
                       " en_qqcb BIGINT, en_ljgz BIGINT, en_gzzz BIGINT, en_qqsz BIGINT, en_jscb BIGINT, en_jsje BIGINT,"
                       " vc_jskjszh TEXT, vc_qljszzh TEXT, vc_zjzh TEXT, %1)").arg(record),
        QStringLiteral("CREATE TABLE fund_change (l_bh {ID}, l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh),"
                       " d_rq TEXT NOT NULL, vc_jydsf TEXT NOT NULL REFERENCES counterparty(vc_bh), vc_zjzh TEXT NOT NULL,"
                       " en_zjlx BIGINT NOT NULL, en_bzj BIGINT NOT NULL, en_bfj BIGINT NOT NULL, en_tgh BIGINT NOT NULL, %1)").arg(record),
        QStringLiteral("CREATE TABLE fund_interest (l_bh {ID}, l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh),"
                       " d_rq TEXT NOT NULL, vc_jydsf TEXT NOT NULL REFERENCES counterparty(vc_bh), vc_jskjszh TEXT NOT NULL,"
                       " vc_zjzh TEXT, en_jxje BIGINT NOT NULL, %1)").arg(record),
        QStringLiteral("CREATE TABLE operation_log (l_id {ID}, vc_table TEXT NOT NULL, l_record BIGINT NOT NULL,"
                       " vc_action TEXT NOT NULL, vc_user TEXT NOT NULL, d_time TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX option_flow_rq ON option_flow (vc_ywlx, l_ztbh, d_rq)"),
        QStringLiteral("CREATE INDEX opening_flow_rq ON opening_flow (l_ztbh, d_rq)"),
        QStringLiteral("CREATE INDEX fund_change_rq ON fund_change (l_ztbh, d_rq)"),
        QStringLiteral("CREATE INDEX fund_interest_rq ON fund_interest (l_ztbh, d_rq)"),
        // Verification by a second operator is on unless the administrator turns it off.
        QStringLiteral("INSERT INTO sys_param (vc_name, vc_value) VALUES ('JCSZ_CWQQSFFH', '1')"),
    };
}

// The contract details read one contract's flows of one set on every move through the summary.
QStringList Migration2()
{
    return {
        QStringLiteral("CREATE INDEX option_flow_contract ON option_flow (l_ztbh, vc_hybh, d_rq)"),
        QStringLiteral("CREATE INDEX opening_flow_contract ON opening_flow (l_ztbh, vc_hybh, d_rq)"),
    };
}

// Every write bumps a record's version, so a session can tell whether the record it loaded
// is still the one it edits or verifies.
QStringList Migration3()
{
    QStringList statements;
    for (const char *table : {"opening_flow", "option_flow", "fund_change", "fund_interest"})
        statements.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN l_version BIGINT NOT NULL DEFAULT 1").arg(QLatin1String(table)));
    return statements;
}

// The history of the records: one entry per write, and for an edit the fields it changed. The
// entry keeps the record's set, so a deleted record's history stays readable by its set.
QStringList Migration4()
{
    return {
        QStringLiteral("CREATE TABLE record_history (l_id {ID}, vc_ywlx TEXT NOT NULL, l_record BIGINT NOT NULL,"
                       " l_ztbh INTEGER NOT NULL REFERENCES account_set(l_ztbh), vc_czlx TEXT NOT NULL,"
                       " vc_czy TEXT NOT NULL REFERENCES app_user(vc_code), d_czsj TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE record_history_field (l_history BIGINT NOT NULL REFERENCES record_history(l_id),"
                       " l_order INTEGER NOT NULL, vc_zd TEXT NOT NULL, vc_jz TEXT, vc_xz TEXT, PRIMARY KEY (l_history, l_order))"),
        QStringLiteral("CREATE INDEX record_history_record ON record_history (vc_ywlx, l_record, l_id)"),
    };
}

// Operators are disabled, never deleted: their codes stay on the records they made.
QStringList Migration8()
{
    return {
        QStringLiteral("ALTER TABLE app_user ADD COLUMN l_disabled INTEGER NOT NULL DEFAULT 0 CHECK (l_disabled IN (0, 1))"),
    };
}

// The widths of the free text fields the services take in (codes read against their list
// need none): each within the dt:maxLength of 255 that the rowsets declare for text, so
// whatever is stored is delivered whole.
struct TTextWidth
{
    const char *Column;
    int Width;
    const char *Caption;
};

const TTextWidth kTextWidths[] = {
    {"vc_hybh", 50, "合约编号"},
    {"vc_jydsf", 20, "交易对手方"},
    {"vc_zjzh", 30, "资金账户"},
    {"sys_param.vc_name", 50, "系统参数名称"},
    {"sys_param.vc_value", 255, "系统参数值"},
    {"app_user.vc_code", 20, "操作员代码"},
    {"app_user.vc_name", 50, "操作员名称"},
};

const TTextWidth &WidthOf(const char *column)
{
    for (const TTextWidth &width : kTextWidths) {
        if (qstrcmp(width.Column, column) == 0)
            return width;
    }
    throw EServiceError(QStringLiteral("内部错误：字段%1没有宽度").arg(QLatin1String(column)));
}

QString Dialect(const TSqlSession &session, QString statement)
{
    return statement.replace(QLatin1String("{ID}"),
                             session.Postgres() ? QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                                : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
}

const QList<QStringList> &Migrations()
{
    static const QList<QStringList> migrations{Migration1(), Migration2(), Migration3(), Migration4(), Migration8()};
    return migrations;
}

bool VersionTableExists(const TSqlSession &session)
{
    const QString sql = session.Postgres()
        ? QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = 'schema_version'")
        : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
    return session.Scalar(sql).isValid();
}

int RequireSupported(int version)
{
    if (version > TSchema::LatestVersion())
        throw EServiceError(QStringLiteral("数据库版本%1比本程序支持的版本%2新，请升级程序").arg(version).arg(TSchema::LatestVersion()));
    return version;
}

// PostgreSQL: one opener of a schema at a time, held from making the schema to the last
// migration. SQLite needs none: each migration's BEGIN IMMEDIATE already takes the file.
class TSchemaLock
{
public:
    explicit TSchemaLock(const TSqlSession &session) : session_(session)
    {
        if (!session_.Postgres())
            return;
        session_.Exec(QStringLiteral("SELECT pg_advisory_lock(?, hashtext(?))"), {kLockClass, LockName()});
        locked_ = true;
        // The schema name passed TDatabaseLocation's identifier check.
        if (!session_.Location().Schema.isEmpty())
            session_.Exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(session_.Location().Schema));
    }
    ~TSchemaLock()
    {
        if (!locked_)
            return;
        try {
            session_.Exec(QStringLiteral("SELECT pg_advisory_unlock(?, hashtext(?))"), {kLockClass, LockName()});
        } catch (const EServiceError &) {
            // The connection is gone, and the lock with it.
        }
    }
    TSchemaLock(const TSchemaLock &) = delete;
    TSchemaLock &operator=(const TSchemaLock &) = delete;

private:
    QString LockName() const
    {
        const QString &schema = session_.Location().Schema;
        return schema.isEmpty() ? QStringLiteral("public") : schema;
    }

    static constexpr int kLockClass = 0x43575151; // "CWQQ"
    const TSqlSession &session_;
    bool locked_ = false;
};

} // namespace

int TSchema::LatestVersion()
{
    return int(Migrations().size());
}

int TSchema::CurrentVersion(const TSqlSession &session)
{
    if (!VersionTableExists(session))
        return 0;
    return session.Scalar(QStringLiteral("SELECT MAX(l_version) FROM schema_version")).toInt();
}

void TSchema::Migrate(const TSqlSession &session)
{
    // Many workstations open the books at once: a current SQLite file is only read; on
    // PostgreSQL one opener at a time checks and migrates, under an advisory lock.
    if (!session.Postgres() && RequireSupported(CurrentVersion(session)) == LatestVersion())
        return;
    const TSchemaLock lock(session);
    for (int version = RequireSupported(CurrentVersion(session)) + 1; version <= LatestVersion(); ++version) {
        TWriteTransaction transaction(session);
        session.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (l_version INTEGER PRIMARY KEY, d_time TEXT NOT NULL)"));
        // Another SQLite process may have migrated while this one waited for the write lock.
        if (session.Scalar(QStringLiteral("SELECT 1 FROM schema_version WHERE l_version = ?"), {version}).isValid())
            continue;
        for (const QString &statement : Migrations().at(version - 1))
            session.Exec(Dialect(session, statement));
        session.Exec(QStringLiteral("INSERT INTO schema_version (l_version, d_time) VALUES (?, ?)"),
                     {version, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        transaction.Commit();
    }
}

void TSchema::RequireWidth(const QString &parameter, const QString &value, const char *column)
{
    const TTextWidth &width = WidthOf(column);
    const qsizetype length = value.toUcs4().size();
    if (length > width.Width)
        throw EServiceError(QStringLiteral("%1（参数%2）过长：最多%3个字符，收到%4个")
                                .arg(QString::fromUtf8(width.Caption), parameter)
                                .arg(width.Width)
                                .arg(length));
}
