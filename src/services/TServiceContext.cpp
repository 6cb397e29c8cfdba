/*
 * Holds one operator's session over one SQL connection: the login, the record versions seen and
 * the warnings waiting to be handed over. Rights on account sets are not kept here; they are read
 * from user_grant at each check, so a change there counts from the next one. Versions pass through
 * two stages: RememberVersion collects them for the call under way, EndCall merges them into the
 * session's or drops them, and SeenVersion reads the merged ones only. Several const methods
 * change mutable members, so a const reference does not mean unchanging state.
 */
#include "TServiceContext.h"

#include "EServiceError.h"
#include "TBusinessCodes.h"

#include <QDateTime>
#include <QSqlQuery>

#include <utility>

namespace {

// Expects a single bit: a mask such as 3 matches no case and would be named as kGrantUnVerify.
QString RightName(int bit)
{
    switch (bit) {
    case kGrantEdit:
        return QStringLiteral("修改");
    case kGrantDelete:
        return QStringLiteral("删除");
    case kGrantVerify:
        return QStringLiteral("复核");
    default:
        return QStringLiteral("取消复核");
    }
}

} // namespace

TServiceContext::TServiceContext(std::unique_ptr<TSqlSession> session) : session_(std::move(session)) {}

void TServiceContext::SetUser(const QString &code, const QString &name, bool administrator)
{
    userCode_ = code;
    userName_ = name;
    administrator_ = administrator;
    seenVersions_.clear();
    callVersions_.clear();
    disabledAtResume_.reset();
}

void TServiceContext::Resume(const QString &code, const QString &name, bool administrator,
                             const QHash<QString, qint64> &seenVersions, std::optional<bool> disabled)
{
    // Must come first: SetUser clears the versions and the disabled flag that the next two lines
    // fill.
    SetUser(code, name, administrator);
    seenVersions_ = seenVersions;
    disabledAtResume_ = disabled;
}

void TServiceContext::RequireLogin() const
{
    if (userCode_.isEmpty())
        throw EServiceError(QStringLiteral("尚未登录，请先登录"));
}

void TServiceContext::RequireEnabled() const
{
    // What Resume read holds for the one call that follows it.
    const std::optional<bool> known = std::exchange(disabledAtResume_, std::nullopt);
    // The resumed flag is used up by the exchange, so a second check queries again. An operator
    // whose row is gone gives an invalid value and is refused like a disabled one.
    const QVariant disabled = known
        ? QVariant(int(*known))
        : session_->Scalar(QStringLiteral("SELECT l_disabled FROM app_user WHERE vc_code = ?"), {userCode_});
    if (!disabled.isValid() || disabled.toInt() != 0)
        throw EServiceError(QStringLiteral("您的操作员账号已被停用，不能继续操作。请与系统管理员联系。"));
}

void TServiceContext::RequireAdministrator(const QString &refusal) const
{
    // Checked first so that someone not logged in is told so instead of getting the caller's
    // refusal. The administrator_ flag from login is not consulted.
    RequireLogin();
    QSqlQuery query = session_->Exec(QStringLiteral("SELECT l_admin, l_disabled FROM app_user WHERE vc_code = ?"), {userCode_});
    if (!query.next() || query.value(0).toInt() == 0 || query.value(1).toInt() != 0)
        throw EServiceError(refusal);
}

int TServiceContext::Grant(int accountSet) const
{
    if (userCode_.isEmpty())
        return -1;
    const QVariant grant = session_->Scalar(QStringLiteral("SELECT l_grant FROM user_grant WHERE vc_user = ? AND l_ztbh = ?"),
                                            {userCode_, accountSet});
    // A row holding 0 differs from no row: 0 lets the user see the set without any further right,
    // -1 hides it.
    return grant.isValid() ? grant.toInt() : -1;
}

QHash<int, int> TServiceContext::Grants() const
{
    QHash<int, int> grants;
    if (userCode_.isEmpty())
        return grants;
    QSqlQuery query = session_->Exec(QStringLiteral("SELECT l_ztbh, l_grant FROM user_grant WHERE vc_user = ?"), {userCode_});
    while (query.next())
        grants.insert(query.value(0).toInt(), query.value(1).toInt());
    return grants;
}

QVector<int> TServiceContext::Visible(const QVector<int> &accountSets) const
{
    if (accountSets.isEmpty())
        return {};
    const QHash<int, int> grants = Grants();
    QVector<int> visible;
    for (int set : accountSets) {
        // Tests for the key, not the value, so a set granted with 0 stays visible.
        if (grants.contains(set))
            visible.append(set);
    }
    return visible;
}

void TServiceContext::RequireVisible(int accountSet) const
{
    RequireLogin();
    if (Grant(accountSet) < 0)
        throw EServiceError(QStringLiteral("当前操作员无权查看账套%1的数据").arg(accountSet));
}

void TServiceContext::RequireGrant(int accountSet, int bit) const
{
    RequireLogin();
    RequireRight(accountSet, Grant(accountSet), bit);
}

void TServiceContext::RequireRight(int accountSet, int grant, int bit)
{
    // The sign test is needed because -1 has every bit set and would pass any mask. With grant 5,
    // bit 4 passes and bit 2 is refused.
    if (grant < 0 || (grant & bit) == 0)
        throw EServiceError(QStringLiteral("当前操作员没有账套%1的%2权限").arg(accountSet).arg(RightName(bit)));
}

QString TServiceContext::SysParam(const QString &name, bool &found) const
{
    const QVariant value = session_->Scalar(QStringLiteral("SELECT vc_value FROM sys_param WHERE vc_name = ?"), {name});
    found = value.isValid();
    return found ? value.toString() : QString();
}

bool TServiceContext::VerificationOn(const QVariant &stored)
{
    // Only "1", with surrounding blanks ignored, turns verification on; the default stands in for
    // null, not for an empty text.
    return (stored.isNull() ? TBusinessCodes::VerifyParamDefault() : stored.toString()).trimmed() == QLatin1String("1");
}

namespace {

QString VersionKey(const char *table, qint64 id)
{
    return QLatin1String(table) + QLatin1Char(':') + QString::number(id);
}

} // namespace

void TServiceContext::RememberVersion(const char *table, qint64 id, qint64 version) const
{
    callVersions_.insert(VersionKey(table, id), version);
}

void TServiceContext::EndCall(bool succeeded)
{
    // Merging overwrites older entries: with 3 kept and 4 remembered, success leaves 4 and failure
    // leaves 3.
    if (succeeded)
        seenVersions_.insert(callVersions_);
    callVersions_.clear();
}

std::optional<qint64> TServiceContext::SeenVersion(const char *table, qint64 id) const
{
    const auto it = seenVersions_.constFind(VersionKey(table, id));
    if (it == seenVersions_.constEnd())
        return std::nullopt;
    return it.value();
}

QString TServiceContext::Now()
{
    // UTC in one fixed form to the second, so these texts sort in time order.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

void TServiceContext::Warn(const QString &text) const
{
    warnings_.append(text);
}

QString TServiceContext::TakeWarnings() const
{
    // Taking empties the list, so no warning is handed over twice.
    return std::exchange(warnings_, {}).join(QLatin1Char('\n'));
}
