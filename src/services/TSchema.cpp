#include "TSchema.h"

#include "EServiceError.h"
#include "THistoryChain.h"
#include "TSchemaRoles.h"
#include "TSqlSession.h"
#include "TWriteTransaction.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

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

// The history and the operation log only grow, and each row is linked to the one before by
// a hash (THistoryChain), so an edit made past the services shows. Rows written before are
// linked here, oldest first, before the triggers close the tables.
const char *const kAppendOnlyTables[] = {"record_history", "record_history_field", "operation_log"};

QStringList AppendOnlyTriggers(const TSqlSession &session)
{
    const QString refusal = QStringLiteral("历史记录和操作日志只能追加，不能修改、删除或清空");
    QStringList statements;
    if (session.Postgres())
        statements.append(QStringLiteral("CREATE FUNCTION refuse_history_change() RETURNS trigger LANGUAGE plpgsql AS"
                                         " $$ BEGIN RAISE EXCEPTION '%1（表 %）', TG_TABLE_NAME; END $$").arg(refusal));
    for (const char *name : kAppendOnlyTables) {
        const QString table = QLatin1String(name);
        if (session.Postgres()) {
            statements.append(QStringLiteral("CREATE TRIGGER %1_append_only BEFORE UPDATE OR DELETE ON %1"
                                             " FOR EACH ROW EXECUTE FUNCTION refuse_history_change()").arg(table));
            statements.append(QStringLiteral("CREATE TRIGGER %1_no_truncate BEFORE TRUNCATE ON %1"
                                             " FOR EACH STATEMENT EXECUTE FUNCTION refuse_history_change()").arg(table));
        } else {
            for (const char *change : {"UPDATE", "DELETE"})
                statements.append(QStringLiteral("CREATE TRIGGER %1_no_%2 BEFORE %3 ON %1 BEGIN SELECT RAISE(ABORT, '%4（表 %1）'); END")
                                      .arg(table, QString::fromLatin1(change).toLower(), QLatin1String(change), refusal));
        }
    }
    return statements;
}

void Migration5(const TSqlSession &session)
{
    for (const char *table : {"record_history", "operation_log"}) {
        session.Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN l_seq BIGINT").arg(QLatin1String(table)));
        session.Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN vc_hash TEXT").arg(QLatin1String(table)));
    }
    session.Exec(QStringLiteral("CREATE TABLE history_chain (vc_table TEXT PRIMARY KEY, l_rows BIGINT NOT NULL, vc_hash TEXT NOT NULL)"));
    THistoryChain::LinkExisting(session);
    for (const char *table : {"record_history", "operation_log"})
        session.Exec(QStringLiteral("CREATE UNIQUE INDEX %1_seq ON %1 (l_seq)").arg(QLatin1String(table)));
    for (const QString &statement : AppendOnlyTriggers(session))
        session.Exec(statement);
}

// The login sessions of cwqq-server, where every server of one book finds them: a session
// is known by the hash of its token only, and keeps the record versions it has seen.
QStringList Migration6()
{
    return {
        QStringLiteral("CREATE TABLE server_session (vc_token_hash TEXT PRIMARY KEY,"
                       " vc_user TEXT NOT NULL REFERENCES app_user(vc_code), vc_address TEXT NOT NULL,"
                       " d_login TEXT NOT NULL, l_last_used BIGINT NOT NULL, d_account_date TEXT)"),
        QStringLiteral("CREATE TABLE server_session_version (vc_token_hash TEXT NOT NULL"
                       " REFERENCES server_session(vc_token_hash) ON DELETE CASCADE, vc_record TEXT NOT NULL,"
                       " l_version BIGINT NOT NULL, PRIMARY KEY (vc_token_hash, vc_record))"),
    };
}

// Operators are disabled, never deleted: their codes stay on the records they made.
QStringList Migration7()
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

using TMigration = std::function<void(const TSqlSession &)>;

TMigration Statements(const QStringList &statements)
{
    return [statements](const TSqlSession &session) {
        for (const QString &statement : statements)
            session.Exec(Dialect(session, statement));
    };
}

const QList<TMigration> &Migrations()
{
    static const QList<TMigration> migrations{Statements(Migration1()), Statements(Migration2()), Statements(Migration3()),
                                              Statements(Migration4()), Migration5,
                                              Statements(Migration6()), Statements(Migration7())};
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

// PostgreSQL: one opener of a schema at a time, held from the version check to the last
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

// Each migration that is missing, in its own transaction; on PostgreSQL the schema is made
// first. The caller holds the schema lock.
void TSchema::RunMigrations(const TSqlSession &session)
{
    // The schema name passed TDatabaseLocation's identifier check.
    if (session.Postgres() && !session.Location().Schema.isEmpty())
        session.Exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(session.Location().Schema));
    for (int version = RequireSupported(CurrentVersion(session)) + 1; version <= LatestVersion(); ++version) {
        TWriteTransaction transaction(session);
        session.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (l_version INTEGER PRIMARY KEY, d_time TEXT NOT NULL)"));
        // Another SQLite process may have migrated while this one waited for the write lock.
        if (session.Scalar(QStringLiteral("SELECT 1 FROM schema_version WHERE l_version = ?"), {version}).isValid())
            continue;
        Migrations().at(version - 1)(session);
        session.Exec(QStringLiteral("INSERT INTO schema_version (l_version, d_time) VALUES (?, ?)"),
                     {version, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        transaction.Commit();
    }
}

void TSchema::Migrate(const TSqlSession &session)
{
    // Many workstations open the books at once: current books are only read, with no
    // statement that makes anything (the server's role may make nothing); on PostgreSQL one
    // opener at a time checks and migrates, under an advisory lock.
    if (!session.Postgres() && RequireSupported(CurrentVersion(session)) == LatestVersion())
        return;
    const TSchemaLock lock(session);
    const int version = RequireSupported(CurrentVersion(session));
    if (version == LatestVersion())
        return;
    if (!session.Postgres()) {
        RunMigrations(session);
        return;
    }
    switch (TSchemaRoles::OwnerAccess(session)) {
    case TSchemaRoles::TOwnerAccess::NoRoles: // a server without the roles of a shared book
        RunMigrations(session);
        return;
    case TSchemaRoles::TOwnerAccess::Member: {
        const TSchemaRoles::TOwnerScope owner(session);
        RunMigrations(session);
        if (TSchemaRoles::ServerRoleExists(session))
            TSchemaRoles::GrantServer(session);
        return;
    }
    case TSchemaRoles::TOwnerAccess::Other:
        break;
    }
    throw EServiceError(QStringLiteral("%1，本程序需要第%2版；当前登录不能升级数据库结构。请由管理员运行"
                                       " cwqq-server --migrate 升级后再连接。")
                            .arg(version == 0 ? QStringLiteral("数据库中还没有账簿的表") : QStringLiteral("数据库结构是第%1版").arg(version))
                            .arg(LatestVersion()));
}

void TSchema::MigrateAsOwner(const TSqlSession &session)
{
    if (!session.Postgres())
        throw EServiceError(QStringLiteral("所有者角色只用于 PostgreSQL 数据库，%1 不是").arg(session.Location().Description()));
    if (TSchemaRoles::OwnerAccess(session) != TSchemaRoles::TOwnerAccess::Member)
        throw EServiceError(QStringLiteral("登录 %1 不能以角色 %2 升级数据库：该角色不存在，或这个登录不是它的成员。")
                                .arg(session.Location().User, QLatin1String(TSchemaRoles::OwnerRole())));
    if (!TSchemaRoles::ServerRoleExists(session))
        throw EServiceError(QStringLiteral("角色 %1 不存在，无法给服务器授权。请先按说明建立角色。").arg(QLatin1String(TSchemaRoles::ServerRole())));
    const TSchemaLock lock(session);
    const TSchemaRoles::TOwnerScope owner(session);
    RunMigrations(session);
    TSchemaRoles::GrantServer(session);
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

namespace {

// Such characters show nothing or turn the text around: two codes that look alike would differ.
bool IsHiddenCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

void TSchema::RequirePlainText(const QString &parameter, const QString &value, const char *column)
{
    for (const char32_t c : value.toUcs4()) {
        if (IsHiddenCharacter(c))
            throw EServiceError(QStringLiteral("%1（参数%2）含有控制字符或不可见的格式字符（U+%3），请删去后再保存")
                                    .arg(QString::fromUtf8(WidthOf(column).Caption), parameter)
                                    .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
}
