/*
 * Maintains the operators in app_user and their rights per account set in user_grant, for
 * administrators only. The services that write share one order: read and check the parameters,
 * open the transaction, check the caller's right inside it, check the operator concerned, write,
 * log and commit. A refusal at any of these steps is an EServiceError thrown before the Commit.
 * The answer is filled in only after the Commit, so a generated password is never given out for a
 * change that was not stored.
 */
#include "TOperatorServices.h"

#include "EServiceError.h"
#include "TParamReader.h"
#include "TPasswordHasher.h"
#include "TRecordTable.h"
#include "TRowsetBuilder.h"
#include "TSchema.h"
#include "TServiceContext.h"
#include "TServiceRegistry.h"
#include "TWriteTransaction.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// These names serve both as attributes of the requests and as column names in the answers; the SQL
// texts below spell the columns out themselves.
const QString kCode = QStringLiteral("vc_code");
const QString kName = QStringLiteral("vc_name");
const QString kAdmin = QStringLiteral("l_admin");
const QString kDisabled = QStringLiteral("l_disabled");
const QString kGrants = QStringLiteral("grants");
const QStringList kFlag{QStringLiteral("0"), QStringLiteral("1")};
// Differs from 0: a grant of 0 is a stored row without any rights bit, so the set is still
// visible, while -1 stands for having no row at all and is never stored.
constexpr int kNoAccess = -1;
// ReadGrants takes this as the highest number it accepts, so a further, higher right must be added
// here before it can be granted.
constexpr int kAllRights = kGrantEdit | kGrantDelete | kGrantVerify | kGrantUnVerify;

// An operator's stored state, without the password hash; Edit compares the request with it to find
// what changed.
struct TOperatorRow
{
    QString Name;
    bool Administrator = false;
    bool Disabled = false;
};

void RequireAdministrator(const TServiceContext &ctx)
{
    ctx.RequireAdministrator(QStringLiteral("只有系统管理员可以管理操作员"));
}

// ResetPassword, Grant and GrantList ignore the result and call this only for its refusal of an
// unknown code.
TOperatorRow RequireOperator(const TServiceContext &ctx, const QString &code)
{
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT vc_name, l_admin, l_disabled FROM app_user WHERE vc_code = ?"), {code});
    if (!query.next())
        throw EServiceError(QStringLiteral("操作员“%1”不存在").arg(code));
    return {query.value(0).toString(), query.value(1).toInt() != 0, query.value(2).toInt() != 0};
}

// Letters, digits and . _ -: a code is typed at every login and shown in every list.
QString NewCode(const TParamReader &reader)
{
    const QString code = reader.Field(kCode, "app_user.vc_code");
    // \z matches at the very end only, whereas $ would also let a final line feed through. The +
    // refuses an empty code.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+\\z"));
    if (!pattern.match(code).hasMatch())
        throw EServiceError(QStringLiteral("操作员代码“%1”只能由字母、数字和 . _ - 组成").arg(code));
    return code;
}

QString OperatorName(const TParamReader &reader)
{
    // Edit compares this trimmed text with the stored name, so blanks added at the ends alone are
    // not a change.
    const QString name = reader.Field(kName, "app_user.vc_name").trimmed();
    if (name.isEmpty())
        throw EServiceError(QStringLiteral("操作员名称不能为空"));
    return name;
}

bool Flag(const TParamReader &reader, const QString &name)
{
    // Code throws on anything but "0" or "1", so false means that "0" was really sent, not that
    // the value was missing or misspelt.
    return reader.Code(name, kFlag) == QLatin1String("1");
}

void AnswerPassword(const QString &password, QString &data)
{
    TRowsetBuilder rows({{QStringLiteral("vc_password"), TWireType::Text}});
    rows.Append({password});
    data = rows.Xml();
}

// "1:15,2:0,3:-1": account set and its rights bits, -1 for a set the operator may not see.
QMap<int, int> ReadGrants(const TParamReader &reader)
{
    const QString text = reader.Text(kGrants);
    // Nine digits at most keep the set number within an int, so toInt below cannot overflow.
    static const QRegularExpression item(QStringLiteral("^([0-9]{1,9}):(-1|[0-9]{1,2})\\z"));
    QMap<int, int> grants;
    // Empty parts are kept by split, so an empty text or a trailing comma yields a part that does
    // not match, and the whole request is refused.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = item.match(part);
        const int set = match.captured(1).toInt();
        const int bits = match.captured(2).toInt();
        // Without a match both captures convert to 0, which is why the match itself is tested
        // first. Sets are compared as numbers: in "1:0,01:3" the second part is a duplicate of set
        // 1 and is refused, where a map alone would let it replace the first. A value of -1 passes
        // the upper bound and reaches StoreGrant as kNoAccess.
        if (!match.hasMatch() || set <= 0 || bits > kAllRights || grants.contains(set))
            throw EServiceError(TParamReader::BadValue(kGrants, text, QStringLiteral("账套权限（账套:权限位,…）")));
        grants.insert(set, bits);
    }
    return grants;
}

int StoredGrant(const TServiceContext &ctx, const QString &code, int accountSet)
{
    const QVariant grant = ctx.Sql().Scalar(QStringLiteral("SELECT l_grant FROM user_grant WHERE vc_user = ? AND l_ztbh = ?"), {code, accountSet});
    // An invalid variant means that no row was found, which is how a set the operator may not see
    // is stored.
    return grant.isValid() ? grant.toInt() : kNoAccess;
}

// Deleting first makes this work whether or not a row exists and leaves at most one; for kNoAccess
// the delete is all there is to do. It relies on the caller's transaction, since a failure between
// the two statements would otherwise lose the old grant.
void StoreGrant(const TServiceContext &ctx, const QString &code, int accountSet, int bits)
{
    ctx.Sql().Exec(QStringLiteral("DELETE FROM user_grant WHERE vc_user = ? AND l_ztbh = ?"), {code, accountSet});
    if (bits != kNoAccess)
        ctx.Sql().Exec(QStringLiteral("INSERT INTO user_grant (vc_user, l_ztbh, l_grant) VALUES (?, ?, ?)"), {code, accountSet, bits});
}

} // namespace

void TOperatorServices::Register(TServiceRegistry &registry)
{
    registry.Add(QStringLiteral("CWQQ_CZY_List"), &TOperatorServices::List);
    registry.Add(QStringLiteral("CWQQ_CZY_GrantList"), &TOperatorServices::GrantList);
    registry.Add(QStringLiteral("CWQQ_CZY_Add"), &TOperatorServices::Add);
    registry.Add(QStringLiteral("CWQQ_CZY_Edit"), &TOperatorServices::Edit);
    registry.Add(QStringLiteral("CWQQ_CZY_ResetPassword"), &TOperatorServices::ResetPassword);
    registry.Add(QStringLiteral("CWQQ_CZY_Grant"), &TOperatorServices::Grant);
}

int TOperatorServices::List(TServiceContext &ctx, const QString &params, QString &data)
{
    RequireAdministrator(ctx);
    TParamReader::RequireNoInputs(params);
    // The columns are declared in the order of the SELECT below; keep the two in step.
    TRowsetBuilder rows({{kCode, TWireType::Text}, {kName, TWireType::Text}, {kAdmin, TWireType::Integer}, {kDisabled, TWireType::Integer}});
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT vc_code, vc_name, l_admin, l_disabled FROM app_user ORDER BY vc_code"));
    rows.AppendAll(query);
    data = rows.Xml();
    return 0;
}

// Every account set, with the operator's rights bits on it or Null where he may not see it.
int TOperatorServices::GrantList(TServiceContext &ctx, const QString &params, QString &data)
{
    RequireAdministrator(ctx);
    const TParamReader reader(params, {kCode});
    const QString code = reader.Text(kCode);
    // Without this an unknown code would be answered with every set and no rights, just like an
    // operator who has been granted nothing.
    RequireOperator(ctx, code);
    TRowsetBuilder rows({{QStringLiteral("l_ztbh"), TWireType::Integer}, {QStringLiteral("vc_name"), TWireType::Text},
                         {QStringLiteral("l_grant"), TWireType::Integer}});
    // The operator is matched in the join's ON and not in a WHERE, which would drop the sets he
    // has no row for. Those sets come out with l_grant NULL.
    QSqlQuery query = ctx.Sql().Exec(QStringLiteral("SELECT a.l_ztbh, a.vc_name, g.l_grant FROM account_set a"
                                                    " LEFT JOIN user_grant g ON g.l_ztbh = a.l_ztbh AND g.vc_user = ? ORDER BY a.l_ztbh"),
                                     {code});
    rows.AppendAll(query);
    data = rows.Xml();
    return 0;
}

// The new operator sees no account set until he is granted one.
int TOperatorServices::Add(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {kCode, kName, kAdmin});
    const QString code = NewCode(reader);
    const QString name = OperatorName(reader);
    const bool administrator = Flag(reader, kAdmin);
    // Generated and hashed before the transaction opens, so that the work does not lengthen it.
    const QString password = TPasswordHasher::Generate();
    const QString hash = TPasswordHasher::Hash(password);
    TWriteTransaction transaction(ctx.Sql());
    // Checked inside the transaction, so that the right and the change made under it belong
    // together; the other writing services do the same.
    RequireAdministrator(ctx);
    // Codes differing only in case would be told apart by nobody at the login.
    const QVariant taken = ctx.Sql().Scalar(QStringLiteral("SELECT vc_code FROM app_user WHERE LOWER(vc_code) = LOWER(?)"), {code});
    // The stored spelling is shown beside the requested one: adding "OP1" when "op1" exists names
    // both.
    if (taken.isValid())
        throw EServiceError(QStringLiteral("操作员代码“%1”已被操作员“%2”使用").arg(code, taken.toString()));
    ctx.Sql().Exec(QStringLiteral("INSERT INTO app_user (vc_code, vc_name, vc_password, l_admin, l_disabled) VALUES (?, ?, ?, ?, 0)"),
                   {code, name, hash, administrator ? 1 : 0});
    // The id logged is 0 because operators are known by their code, which goes into the text
    // instead.
    TRecordTable::LogChange(ctx, QStringLiteral("app_user"), 0, QStringLiteral("add operator %1 admin=%2").arg(code).arg(administrator ? 1 : 0));
    transaction.Commit();
    AnswerPassword(password, data);
    return 0;
}

int TOperatorServices::Edit(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {kCode, kName, kAdmin, kDisabled});
    const QString code = reader.Text(kCode);
    const QString name = OperatorName(reader);
    const bool administrator = Flag(reader, kAdmin);
    const bool disabled = Flag(reader, kDisabled);
    // Whoever administers keeps the right to: the last administrator cannot lock everyone out.
    if (code == ctx.UserCode() && disabled)
        throw EServiceError(QStringLiteral("不能停用自己的操作员账号"));
    // Refusing these two changes on the caller's own row is enough: he must be an administrator to
    // get further, and editing another operator leaves his own row as it was.
    if (code == ctx.UserCode() && !administrator)
        throw EServiceError(QStringLiteral("不能取消自己的系统管理员权限"));
    TWriteTransaction transaction(ctx.Sql());
    RequireAdministrator(ctx);
    // Read inside the transaction, so the differences logged are against the very row that is
    // overwritten.
    const TOperatorRow before = RequireOperator(ctx, code);
    QStringList changes;
    if (name != before.Name)
        changes.append(QStringLiteral("name"));
    if (administrator != before.Administrator)
        changes.append(QStringLiteral("admin=%1").arg(administrator ? 1 : 0));
    if (disabled != before.Disabled)
        changes.append(QStringLiteral("disabled=%1").arg(disabled ? 1 : 0));
    // A request that changes nothing succeeds without an UPDATE or a log entry.
    if (!changes.isEmpty()) {
        ctx.Sql().Exec(QStringLiteral("UPDATE app_user SET vc_name = ?, l_admin = ?, l_disabled = ? WHERE vc_code = ?"),
                       {name, administrator ? 1 : 0, disabled ? 1 : 0, code});
        // A new name together with disabling op1 is logged as "edit operator op1 name disabled=1":
        // that the name changed is noted, not its text.
        TRecordTable::LogChange(ctx, QStringLiteral("app_user"), 0, QStringLiteral("edit operator %1 %2").arg(code, changes.join(QLatin1Char(' '))));
    }
    transaction.Commit();
    data.clear();
    return 0;
}

int TOperatorServices::ResetPassword(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {kCode});
    const QString code = reader.Text(kCode);
    const QString password = TPasswordHasher::Generate();
    const QString hash = TPasswordHasher::Hash(password);
    TWriteTransaction transaction(ctx.Sql());
    RequireAdministrator(ctx);
    // Needed because an UPDATE for an unknown code would change no row and raise no error, and a
    // useless password would be answered.
    RequireOperator(ctx, code);
    ctx.Sql().Exec(QStringLiteral("UPDATE app_user SET vc_password = ? WHERE vc_code = ?"), {hash, code});
    TRecordTable::LogChange(ctx, QStringLiteral("app_user"), 0, QStringLiteral("reset password of %1").arg(code));
    transaction.Commit();
    AnswerPassword(password, data);
    return 0;
}

// All the sets named, or none: each change is logged with the rights before and after.
int TOperatorServices::Grant(TServiceContext &ctx, const QString &params, QString &data)
{
    const TParamReader reader(params, {kCode, kGrants});
    const QString code = reader.Text(kCode);
    const QMap<int, int> grants = ReadGrants(reader);
    TWriteTransaction transaction(ctx.Sql());
    RequireAdministrator(ctx);
    RequireOperator(ctx, code);
    // QMap runs in ascending order of set number, so the changes are made and logged in that order
    // whatever the order in the request.
    for (auto it = grants.cbegin(); it != grants.cend(); ++it) {
        // An unknown set found here throws before the Commit, and so gives up the sets already
        // changed in this loop as well.
        if (!ctx.Sql().Scalar(QStringLiteral("SELECT 1 FROM account_set WHERE l_ztbh = ?"), {it.key()}).isValid())
            throw EServiceError(QStringLiteral("账套%1不存在").arg(it.key()));
        const int before = StoredGrant(ctx, code, it.key());
        if (before == it.value())
            continue;
        StoreGrant(ctx, code, it.key(), it.value());
        // Making set 7 visible to op1 without any right is logged under id 7 as "grant op1 -1->0".
        TRecordTable::LogChange(ctx, QStringLiteral("user_grant"), it.key(),
                                QStringLiteral("grant %1 %2->%3").arg(code).arg(before).arg(it.value()));
    }
    transaction.Commit();
    data.clear();
    return 0;
}
