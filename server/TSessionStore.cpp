#include "TSessionStore.h"

#include "TSqlSession.h"
#include "TWriteTransaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>

namespace {

constexpr int kTokenBytes = 32;

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

TSessionStore::TSessionStore(std::unique_ptr<TSqlSession> sql) : FSql(std::move(sql)) {}

TSessionStore::~TSessionStore() = default;

QString TSessionStore::TokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString TSessionStore::Create(const QString &userCode, const QString &address)
{
    QByteArray bytes(kTokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), kTokenBytes / 4);
    const QString token = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    FSql->Exec(QStringLiteral("INSERT INTO server_session (vc_token_hash, vc_user, vc_address, d_login, l_last_used)"
                              " VALUES (?, ?, ?, ?, ?)"),
               {TokenHash(token), userCode, address, QDateTime::currentDateTimeUtc().toString(Qt::ISODate), NowMs()});
    return token;
}

std::optional<TSessionState> TSessionStore::Resume(const QString &token, int idleSeconds, TUse use)
{
    const QString hash = TokenHash(token);
    const qint64 now = NowMs();
    const qint64 oldest = now - qint64(idleSeconds) * 1000;
    // Renewed only while still live, in one statement, so two servers agree on an expiry.
    const bool live = use == TUse::Renew
        ? FSql->Exec(QStringLiteral("UPDATE server_session SET l_last_used = ? WHERE vc_token_hash = ? AND l_last_used >= ?"),
                     {now, hash, oldest})
                  .numRowsAffected() == 1
        : FSql->Scalar(QStringLiteral("SELECT 1 FROM server_session WHERE vc_token_hash = ? AND l_last_used >= ?"), {hash, oldest})
              .isValid();
    if (!live) {
        Remove(token);
        return std::nullopt;
    }
    TSessionState state;
    {
        QSqlQuery query = FSql->Exec(QStringLiteral("SELECT s.vc_user, u.vc_name, u.l_admin, s.d_account_date"
                                                    " FROM server_session s JOIN app_user u ON u.vc_code = s.vc_user"
                                                    " WHERE s.vc_token_hash = ?"),
                                     {hash});
        if (!query.next())
            return std::nullopt;
        state.UserCode = query.value(0).toString();
        state.UserName = query.value(1).toString();
        state.Administrator = query.value(2).toInt() != 0;
        state.AccountDate = QDate::fromString(query.value(3).toString(), Qt::ISODate);
    }
    QSqlQuery versions = FSql->Exec(QStringLiteral("SELECT vc_record, l_version FROM server_session_version WHERE vc_token_hash = ?"),
                                    {hash});
    while (versions.next())
        state.SeenVersions.insert(versions.value(0).toString(), versions.value(1).toLongLong());
    return state;
}

void TSessionStore::Keep(const QString &token, const TSessionState &before, const TSessionState &after)
{
    const QString hash = TokenHash(token);
    QList<QString> changed;
    for (auto it = after.SeenVersions.cbegin(); it != after.SeenVersions.cend(); ++it) {
        if (before.SeenVersions.value(it.key(), -1) != it.value())
            changed.append(it.key());
    }
    if (changed.isEmpty() && before.AccountDate == after.AccountDate)
        return;
    TWriteTransaction transaction(*FSql);
    if (before.AccountDate != after.AccountDate)
        FSql->Exec(QStringLiteral("UPDATE server_session SET d_account_date = ? WHERE vc_token_hash = ?"),
                   {after.AccountDate.isValid() ? QVariant(after.AccountDate.toString(Qt::ISODate)) : QVariant(), hash});
    for (const QString &record : std::as_const(changed))
        FSql->Exec(QStringLiteral("INSERT INTO server_session_version (vc_token_hash, vc_record, l_version)"
                                  " VALUES (?, ?, ?) ON CONFLICT (vc_token_hash, vc_record)"
                                  " DO UPDATE SET l_version = excluded.l_version"),
                   {hash, record, after.SeenVersions.value(record)});
    transaction.Commit();
}

void TSessionStore::Remove(const QString &token)
{
    const QString hash = TokenHash(token);
    TWriteTransaction transaction(*FSql);
    FSql->Exec(QStringLiteral("DELETE FROM server_session_version WHERE vc_token_hash = ?"), {hash});
    FSql->Exec(QStringLiteral("DELETE FROM server_session WHERE vc_token_hash = ?"), {hash});
    transaction.Commit();
}
