/*
 * Keeps login sessions in the database, one server_session row per login and one
 * server_session_version row per record version the session has seen, all keyed by the token's
 * hash. Create hands out the token, Resume turns it back into a TSessionState, and Keep writes
 * only what differs between two such states. Each method hashes the token before it reaches a
 * statement, so the plain token goes into none. No session is cached here: the methods share the
 * one FSql connection and nothing else.
 */
#include "TSessionStore.h"

#include "TSqlSession.h"
#include "TWriteTransaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

namespace {

// 256 random bits. Has to stay a multiple of 4, as Create fills the bytes as 32-bit words.
constexpr int kTokenBytes = 32;
// With an idle time of 1800 seconds a step is 1,800,000 / 100 = 18,000 ms, so calls within 18
// seconds of the last renewal write nothing.
constexpr qint64 kRenewSteps = 100;

qint64 NowMs()
{
    // Wall-clock time, not a steady clock, since the value is stored and compared by other
    // servers: their clocks have to agree closely.
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

TSessionStore::TSessionStore(std::unique_ptr<TSqlSession> sql) : FSql(std::move(sql)) {}

// Defined here, where TSqlSession is a complete type, as unique_ptr needs that to delete it.
TSessionStore::~TSessionStore() = default;

QString TSessionStore::TokenHash(const QString &token)
{
    // A token holds only Base64 letters, so toLatin1 loses nothing; the hash is 64 hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString TSessionStore::Create(const QString &userCode, const QString &address)
{
    QByteArray bytes(kTokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), kTokenBytes / 4);
    // 32 bytes give 43 characters, from an alphabet that can travel in call metadata unchanged.
    const QString token = QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    FSql->Exec(QStringLiteral("INSERT INTO server_session (vc_token_hash, vc_user, vc_address, d_login, l_last_used)"
                              " VALUES (?, ?, ?, ?, ?)"),
               {TokenHash(token), userCode, address, QDateTime::currentDateTimeUtc().toString(Qt::ISODate), NowMs()});
    return token;
}

// A call costs one statement here, kept prepared by its connection: one round trip. It reads
// the operator's l_disabled for the call too.
std::optional<TSessionState> TSessionStore::Resume(const QString &token, int idleSeconds, TUse use)
{
    const QString hash = TokenHash(token);
    const qint64 now = NowMs();
    const qint64 idleMs = qint64(idleSeconds) * 1000;
    const qint64 oldest = now - idleMs;
    // The LEFT JOIN keeps a session that has seen no versions, as one row with a null record.
    // Otherwise there is a row per record, with the session's columns repeated. A session whose
    // operator is not in app_user gives no row.
    QSqlQuery query = FSql->Exec(QStringLiteral("SELECT s.l_last_used, s.vc_user, u.vc_name, u.l_admin, s.d_account_date,"
                                                " v.vc_record, v.l_version, u.l_disabled"
                                                " FROM server_session s JOIN app_user u ON u.vc_code = s.vc_user"
                                                " LEFT JOIN server_session_version v ON v.vc_token_hash = s.vc_token_hash"
                                                " WHERE s.vc_token_hash = ? AND s.l_last_used >= ?"),
                                 {hash, oldest});
    if (!query.next()) {
        Remove(token);
        return std::nullopt;
    }
    const qint64 lastUsed = query.value(0).toLongLong();
    TSessionState state;
    state.UserCode = query.value(1).toString();
    state.UserName = query.value(2).toString();
    state.Administrator = query.value(3).toInt() != 0;
    state.AccountDate = QDate::fromString(query.value(4).toString(), Qt::ISODate);
    state.Disabled = query.value(7).toInt() != 0;
    // The check above already stands on the first row, so it is read before the next one is
    // fetched.
    do {
        if (!query.isNull(5))
            state.SeenVersions.insert(query.value(5).toString(), query.value(6).toLongLong());
    } while (query.next());
    // Renewed in steps of a hundredth of the idle time, so most calls write nothing: a session
    // then ends between 99 and 100 hundredths of the idle time after its last call. Renewed only
    // while still live, in one statement, so two servers agree on an expiry.
    if (use == TUse::Renew && now - lastUsed >= idleMs / kRenewSteps) {
        const bool live = FSql->Exec(QStringLiteral("UPDATE server_session SET l_last_used = ?"
                                                    " WHERE vc_token_hash = ? AND l_last_used >= ?"),
                                     {now, hash, oldest})
                              .numRowsAffected()
            == 1;
        // No row was updated: the session was removed after the SELECT.
        if (!live) {
            Remove(token);
            return std::nullopt;
        }
    }
    return state;
}

// One statement, atomic without a transaction of its own; nothing when nothing changed.
void TSessionStore::Keep(const QString &token, const TSessionState &before, const TSessionState &after)
{
    const QString hash = TokenHash(token);
    QStringList rows;
    QVariantList versions;
    for (auto it = after.SeenVersions.cbegin(); it != after.SeenVersions.cend(); ++it) {
        // -1 stands for a record not seen before. Records only in before are left as they are, not
        // deleted.
        if (before.SeenVersions.value(it.key(), -1) != it.value()) {
            rows.append(QStringLiteral("(?, ?, ?)"));
            versions << hash << it.key() << it.value();
        }
    }
    const bool dateChanged = before.AccountDate != after.AccountDate;
    if (rows.isEmpty() && !dateChanged)
        return;
    const QString date = QStringLiteral("UPDATE server_session SET d_account_date = ? WHERE vc_token_hash = ?");
    // An invalid date is stored as a null of string type.
    const QVariantList dateValues{after.AccountDate.isValid() ? QVariant(after.AccountDate.toString(Qt::ISODate))
                                                              : QVariant(QMetaType(QMetaType::QString)),
                                  hash};
    const QString upsert = QStringLiteral("INSERT INTO server_session_version (vc_token_hash, vc_record, l_version) VALUES %1"
                                          " ON CONFLICT (vc_token_hash, vc_record) DO UPDATE SET l_version = excluded.l_version")
                               .arg(rows.join(QLatin1Char(',')));
    // When both changed, the UPDATE goes into a WITH clause ahead of the upsert, so the date's
    // values must be bound before the versions.
    if (rows.isEmpty())
        FSql->Exec(date, dateValues);
    else if (!dateChanged)
        FSql->Exec(upsert, versions);
    else
        FSql->Exec(QStringLiteral("WITH d AS (%1) %2").arg(date, upsert), dateValues + versions);
}

void TSessionStore::Remove(const QString &token)
{
    const QString hash = TokenHash(token);
    // Both deletes commit together, so no other connection finds a session already stripped of its
    // versions.
    TWriteTransaction transaction(*FSql);
    FSql->Exec(QStringLiteral("DELETE FROM server_session_version WHERE vc_token_hash = ?"), {hash});
    FSql->Exec(QStringLiteral("DELETE FROM server_session WHERE vc_token_hash = ?"), {hash});
    transaction.Commit();
}
