#include "TBusinessServices.h"

#include "EServiceError.h"
#include "TDatabaseLocation.h"
#include "TDemoData.h"
#include "THistoryChain.h"
#include "TPasswordHasher.h"
#include "TRecordTable.h"
#include "TSchema.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TWriteTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

namespace {

const TServiceRegistry &Registry()
{
    static const TServiceRegistry registry;
    return registry;
}

// The books named by db, for a look or a task of their own; nullptr and a text on failure.
std::unique_ptr<TSqlSession> OpenBooks(const QString &db, TSqlSession::TAccess access, TDatabaseLocation &location, QString &error)
{
    if (!TDatabaseLocation::Parse(db, location, error))
        return nullptr;
    return TSqlSession::Open(location, error, access);
}

} // namespace

TBusinessServices::TBusinessServices(std::unique_ptr<TServiceContext> context) : ctx_(std::move(context)) {}

TBusinessServices::~TBusinessServices() = default;

std::unique_ptr<TBusinessServices> TBusinessServices::Open(const QString &db, QString &error, int lockWaitMs)
{
    TDatabaseLocation location;
    if (!TDatabaseLocation::Parse(db, location, error))
        return nullptr;
    std::unique_ptr<TSqlSession> session = TSqlSession::Open(location, error, TSqlSession::TAccess::ReadWrite, lockWaitMs);
    if (!session)
        return nullptr;
    try {
        if (session->ReadOnlyReason().isEmpty())
            TSchema::Migrate(*session);
        else if (TSchema::CurrentVersion(*session) != TSchema::LatestVersion())
            throw EServiceError(QStringLiteral("它只能读取（%1），而它不是本程序这一版的账簿，需要升级后才能使用。"
                                               "请把它复制到可以写入的位置再打开。")
                                    .arg(session->ReadOnlyReason()));
    } catch (const EServiceError &e) {
        error = QStringLiteral("数据库 %1 初始化失败：%2").arg(location.Description(), e.Message());
        return nullptr;
    }
    return std::unique_ptr<TBusinessServices>(new TBusinessServices(std::make_unique<TServiceContext>(std::move(session))));
}

std::unique_ptr<TBusinessServices> TBusinessServices::OpenCurrent(const QString &db, QString &error)
{
    TDatabaseLocation location;
    if (!TDatabaseLocation::Parse(db, location, error))
        return nullptr;
    std::unique_ptr<TSqlSession> session = TSqlSession::Open(location, error);
    if (!session)
        return nullptr;
    try {
        const int version = TSchema::CurrentVersion(*session);
        if (version != TSchema::LatestVersion()) {
            error = QStringLiteral("数据库 %1 的结构版本是%2，本程序需要版本%3：请先用 cwqq-server --migrate 升级。")
                        .arg(location.Description()).arg(version).arg(TSchema::LatestVersion());
            return nullptr;
        }
    } catch (const EServiceError &e) {
        error = QStringLiteral("无法读取数据库 %1：%2").arg(location.Description(), e.Message());
        return nullptr;
    }
    return std::unique_ptr<TBusinessServices>(new TBusinessServices(std::make_unique<TServiceContext>(std::move(session))));
}

bool TBusinessServices::MigrateAsOwner(const QString &ownerDb, QString &error)
{
    TDatabaseLocation location;
    const std::unique_ptr<TSqlSession> session = OpenBooks(ownerDb, TSqlSession::TAccess::ReadWrite, location, error);
    if (!session)
        return false;
    try {
        TSchema::MigrateAsOwner(*session);
        return true;
    } catch (const EServiceError &e) {
        error = QStringLiteral("数据库 %1 升级失败：%2").arg(location.Description(), e.Message());
        return false;
    }
}

bool TBusinessServices::CheckHistory(const QString &db, QString &report, QString &error)
{
    report.clear();
    TDatabaseLocation location;
    const std::unique_ptr<TSqlSession> session = OpenBooks(db, TSqlSession::TAccess::ReadOnly, location, error);
    if (!session)
        return false;
    try {
        // The heads and the rows as of one moment, while the server goes on writing.
        session->BeginRead();
        const int version = TSchema::CurrentVersion(*session);
        if (version != TSchema::LatestVersion()) {
            error = QStringLiteral("数据库 %1 的结构是第%2版，本程序需要第%3版：请先运行 cwqq-server --migrate")
                        .arg(location.Description()).arg(version).arg(TSchema::LatestVersion());
            return false;
        }
        const bool whole = THistoryChain::Check(*session, report);
        session->Rollback();
        return whole;
    } catch (const EServiceError &e) {
        error = QStringLiteral("无法读取数据库 %1 的历史记录：%2").arg(location.Description(), e.Message());
        return false;
    }
}

bool TBusinessServices::HoldsOperators(const QString &db, bool &holds, bool &current, QString &error)
{
    TDatabaseLocation location;
    const std::unique_ptr<TSqlSession> session = OpenBooks(db, TSqlSession::TAccess::ReadOnly, location, error);
    if (!session)
        return false;
    try {
        const int version = TSchema::CurrentVersion(*session);
        holds = version > 0 && session->Scalar(QStringLiteral("SELECT COUNT(*) FROM app_user")).toInt() > 0;
        current = version >= TSchema::LatestVersion(); // a newer one is refused by Open
    } catch (const EServiceError &e) {
        error = QStringLiteral("无法读取数据库 %1：%2").arg(location.Description(), e.Message());
        return false;
    }
    return true;
}

bool TBusinessServices::Backup(const QString &db, const QString &target, QString &error)
{
    TDatabaseLocation location;
    if (!TDatabaseLocation::Parse(db, location, error))
        return false;
    const QFileInfo into(target);
    if (into.exists() || into.isSymLink()) {
        error = QStringLiteral("备份文件 %1 已经存在；请指定一个新文件，已有的文件不会被覆盖。").arg(target);
        return false;
    }
    if (!location.Postgres && !QFileInfo::exists(location.SqlitePath)) {
        error = QStringLiteral("数据库文件 %1 不存在。").arg(location.SqlitePath);
        return false;
    }
    const std::unique_ptr<TSqlSession> session = TSqlSession::Open(location, error);
    if (!session)
        return false;
    // Written aside and renamed when whole: a target that exists is a finished backup.
    const QString part = into.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(part);
    if (!session->BackupTo(part, error) || !QFile::rename(part, target)) {
        if (error.isEmpty())
            error = QStringLiteral("无法把备份写成 %1。").arg(target);
        QFile::remove(part);
        return false;
    }
    return true;
}

bool TBusinessServices::SeedDemoData(const QMap<QString, QString> &passwordsByUserCode, QString &error)
{
    try {
        TDemoData::Seed(ctx_->Sql(), passwordsByUserCode, QDate::currentDate());
        return true;
    } catch (const EServiceError &e) {
        error = e.Message();
        return false;
    }
}

QStringList TBusinessServices::DemoUserCodes()
{
    return TDemoData::UserCodes();
}

QString TBusinessServices::DemoUserRole(const QString &code)
{
    return TDemoData::UserRole(code);
}

// A failed read answers false, so an unreadable database is not taken for a new one.
bool TBusinessServices::IsEmpty() const
{
    try {
        return ctx_->Sql().Scalar(QStringLiteral("SELECT COUNT(*) FROM app_user")).toInt() == 0;
    } catch (const EServiceError &) {
        return false;
    }
}

int TBusinessServices::LoginDelayMs(int failedInARow)
{
    constexpr int kFreeAttempts = 3;
    constexpr int kLongestDelayMs = 8000;
    if (failedInARow < kFreeAttempts)
        return 0;
    return std::min(kLongestDelayMs, 250 << std::min(failedInARow - kFreeAttempts, 5));
}

bool TBusinessServices::Login(const QString &userCode, const QString &password, QString &error)
{
    QThread::msleep(LoginDelayMs(failedLogins_));
    ++failedLogins_; // until it is known to have succeeded
    try {
        QSqlQuery query = ctx_->Sql().Exec(QStringLiteral("SELECT vc_name, vc_password, l_admin, l_disabled FROM app_user WHERE vc_code = ?"), {userCode});
        // One text and one time for an unknown user, a disabled one and a wrong password:
        // none tells which codes exist.
        const bool known = query.next();
        if (!known)
            TPasswordHasher::VerifyDummy(password);
        const QString stored = known ? query.value(1).toString() : QString();
        const bool verified = known && TPasswordHasher::Verify(password, stored);
        if (!verified || query.value(3).toInt() != 0) {
            error = QStringLiteral("用户名或密码错误");
            return false;
        }
        const QString name = query.value(0).toString();
        const bool administrator = query.value(2).toInt() != 0;
        query = QSqlQuery();
        if (TPasswordHasher::NeedsRehash(stored))
            Rehash(userCode, stored, password);
        ctx_->SetUser(userCode, name, administrator);
        failedLogins_ = 0;
        return true;
    } catch (const EServiceError &e) {
        error = e.Message();
        return false;
    }
}

void TBusinessServices::Rehash(const QString &userCode, const QString &stored, const QString &password)
{
    try {
        TWriteTransaction transaction(ctx_->Sql());
        // Unless another workstation changed it meanwhile.
        ctx_->Sql().Exec(QStringLiteral("UPDATE app_user SET vc_password = ? WHERE vc_code = ? AND vc_password = ?"),
                         {TPasswordHasher::Hash(password), userCode, stored});
        transaction.Commit();
    } catch (const EServiceError &) {
        // A book busy elsewhere keeps the older hash until the next login; the login stands.
    }
}

void TBusinessServices::Logout()
{
    ctx_->SetUser(QString(), QString(), false);
    accountDate_ = QDate();
}

void TBusinessServices::Resume(const TSessionState &state)
{
    ctx_->Resume(state.UserCode, state.UserName, state.Administrator, state.SeenVersions, state.Disabled);
    accountDate_ = state.AccountDate;
}

TSessionState TBusinessServices::State() const
{
    return TSessionState{ctx_->UserCode(), ctx_->UserName(), ctx_->Administrator(), accountDate_, ctx_->SeenVersions(), std::nullopt};
}

QString TBusinessServices::CurrentUser() const
{
    return ctx_->UserCode();
}

QString TBusinessServices::CurrentUserName() const
{
    return ctx_->UserName();
}

bool TBusinessServices::IsAdministrator() const
{
    return ctx_->Administrator();
}

int TBusinessServices::Call(const QString &service, const QString &params, QString &data, QString &error)
{
    return call(service, params, data, error);
}

int TBusinessServices::CallUtf8(const QString &service, const QString &params, QByteArray &data, QString &error)
{
    TRowsetText text;
    const int result = CallText(service, params, text, error);
    data = text.Whole();
    return result;
}

int TBusinessServices::CallText(const QString &service, const QString &params, TRowsetText &data, QString &error)
{
    return call(service, params, data, error);
}

template <typename TData>
int TBusinessServices::call(const QString &service, const QString &params, TData &data, QString &error)
{
    data = TData();
    error.clear();
    const TServiceEntry *handler = Registry().Find(service);
    if (!handler) {
        error = QStringLiteral("程序请求了未知的业务服务，请与系统管理员联系。");
        return -1;
    }
    ctx_->TakeWarnings();
    try {
        ctx_->RequireLogin();
        ctx_->RequireEnabled();
        const int result = TServiceRegistry::Run(*handler, *ctx_, params, data);
        error = ctx_->TakeWarnings();
        ctx_->EndCall(true);
        return result;
    } catch (const EServiceError &e) {
        error = e.Message();
    } catch (const std::exception &e) {
        error = QStringLiteral("%1时出错：%2").arg(TServiceRegistry::Subject(service), QString::fromLocal8Bit(e.what()));
    }
    ctx_->EndCall(false);
    data = TData();
    return -1;
}

QString TBusinessServices::SysParam(const QString &name, bool &found) const
{
    found = false;
    if (ctx_->UserCode().isEmpty())
        return QString();
    try {
        return ctx_->SysParam(name, found);
    } catch (const EServiceError &) {
        return QString();
    }
}

bool TBusinessServices::SetSysParam(const QString &name, const QString &value, QString &error)
{
    try {
        ctx_->RequireAdministrator(QStringLiteral("只有系统管理员可以修改系统参数"));
    } catch (const EServiceError &e) {
        error = e.Message();
        return false;
    }
    if (name.trimmed().isEmpty()) {
        error = QStringLiteral("系统参数名称不能为空");
        return false;
    }
    if (name == TServiceContext::VerificationParam() && value != QLatin1String("1") && value != QLatin1String("2")) {
        error = QStringLiteral("系统参数%1只能是1（复核）或2（不复核）").arg(name);
        return false;
    }
    try {
        TSchema::RequireWidth(QStringLiteral("name"), name, "sys_param.vc_name");
        TSchema::RequireWidth(QStringLiteral("value"), value, "sys_param.vc_value");
        TWriteTransaction transaction(ctx_->Sql());
        ctx_->Sql().Exec(QStringLiteral("DELETE FROM sys_param WHERE vc_name = ?"), {name});
        ctx_->Sql().Exec(QStringLiteral("INSERT INTO sys_param (vc_name, vc_value) VALUES (?, ?)"), {name, value});
        // Switching verification off unlocks verified records: the change is kept with who made it.
        TRecordTable::LogChange(*ctx_, QStringLiteral("sys_param"), 0, QStringLiteral("set %1=%2").arg(name, value));
        transaction.Commit();
        return true;
    } catch (const EServiceError &e) {
        error = e.Message();
        return false;
    }
}

// Empty without a signed-in user. A read that fails midway also gives an empty map, not a partial
// one.
QMap<QString, QString> TBusinessServices::SysParams() const
{
    QMap<QString, QString> params;
    if (ctx_->UserCode().isEmpty())
        return params;
    try {
        QSqlQuery query = ctx_->Sql().Exec(QStringLiteral("SELECT vc_name, vc_value FROM sys_param ORDER BY vc_name"));
        while (query.next())
            params.insert(query.value(0).toString(), query.value(1).toString());
    } catch (const EServiceError &) {
        params.clear();
    }
    return params;
}

// False means only that the name is unknown. With no user or a failed read, a known name returns
// true with both lists empty; otherwise codes and texts pair up by index.
bool TBusinessServices::Dictionary(const QString &name, QStringList &codes, QStringList &texts) const
{
    codes.clear();
    texts.clear();
    if (name == QStringLiteral("用户账套")) {
        for (const TAccountSetRow &set : AccountSets(0)) {
            codes.append(QString::number(set.Number));
            texts.append(set.Name);
        }
        return true;
    }
    if (name != QStringLiteral("用户列表"))
        return false;
    if (ctx_->UserCode().isEmpty())
        return true;
    try {
        QSqlQuery query = ctx_->Sql().Exec(QStringLiteral("SELECT vc_code, vc_name FROM app_user ORDER BY vc_code"));
        while (query.next()) {
            codes.append(query.value(0).toString());
            texts.append(query.value(1).toString());
        }
    } catch (const EServiceError &) {
        codes.clear();
        texts.clear();
    }
    return true;
}

// -1 stands for a failed read; test for it before testing grant bits, because -1 has every bit
// set.
int TBusinessServices::BookGrant(int accountSet) const
{
    try {
        return ctx_->Grant(accountSet);
    } catch (const EServiceError &) {
        return -1;
    }
}

// The join limits the list to account sets for which the user has a grant row, in number order.
QVector<TAccountSetRow> TBusinessServices::AccountSets(int entryId) const
{
    QVector<TAccountSetRow> sets;
    if (ctx_->UserCode().isEmpty())
        return sets;
    try {
        QSqlQuery query = ctx_->Sql().Exec(QStringLiteral("SELECT a.l_ztbh, a.vc_name, g.l_grant FROM account_set a"
                                                          " JOIN user_grant g ON g.l_ztbh = a.l_ztbh AND g.vc_user = ? ORDER BY a.l_ztbh"),
                                           {ctx_->UserCode()});
        while (query.next()) {
            // Entry 1 needs the edit right: a grant without the kGrantEdit bit is left out there
            // but listed for other entries.
            if (entryId == 1 && (query.value(2).toInt() & kGrantEdit) == 0)
                continue;
            sets.append({query.value(0).toInt(), query.value(1).toString()});
        }
    } catch (const EServiceError &) {
        sets.clear();
    }
    return sets;
}

// While no valid date is set this follows the system clock, so the result changes at midnight;
// setting an invalid date returns to that.
QDate TBusinessServices::AccountDate() const
{
    return accountDate_.isValid() ? accountDate_ : QDate::currentDate();
}

void TBusinessServices::SetAccountDate(const QDate &date)
{
    accountDate_ = date;
}

QString TBusinessServices::ReadOnlyReason() const
{
    return ctx_->Sql().ReadOnlyReason();
}

QString TBusinessServices::DatabaseDescription() const
{
    return ctx_->Sql().Location().Description();
}

// Makes a round trip with a query that needs no table, so it tests the session and not the schema.
bool TBusinessServices::CheckConnection(QString &error) const
{
    try {
        ctx_->Sql().Scalar(QStringLiteral("SELECT 1"));
        return true;
    } catch (const EServiceError &e) {
        error = e.Message();
        return false;
    }
}
