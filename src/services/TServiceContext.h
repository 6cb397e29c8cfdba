#pragma once

// What every service works with: the open books, the operator who is logged in and the
// rules that hold whatever the client asked (rights per account set, verification).

#include "TSqlSession.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

enum TGrantBit { kGrantEdit = 1, kGrantDelete = 2, kGrantVerify = 4, kGrantUnVerify = 8 };

class TServiceContext
{
public:
    explicit TServiceContext(std::unique_ptr<TSqlSession> session);

    const TSqlSession &Sql() const { return *session_; }

    // A new login session: what the previous one loaded is forgotten.
    void SetUser(const QString &code, const QString &name, bool administrator);
    QString UserCode() const { return userCode_; }
    QString UserName() const { return userName_; }
    bool Administrator() const { return administrator_; }
    void RequireLogin() const; // throws EServiceError
    // An operator disabled while logged in is refused from his next call on.
    void RequireEnabled() const;
    // Read again from the books at every call: an administrator whom another one disabled or
    // demoted since his login administers nothing more. Throws EServiceError with refusal.
    void RequireAdministrator(const QString &refusal) const;
    // A session taken up again on another connection, with the versions it had seen.
    // disabled: the operator's l_disabled as read with the session just now, which the call
    // that follows then need not read again; none reads it.
    void Resume(const QString &code, const QString &name, bool administrator, const QHash<QString, qint64> &seenVersions,
                std::optional<bool> disabled = std::nullopt);

    // The user's rights on a set; -1 when the user may not see it.
    int Grant(int accountSet) const;
    // The sets among these that the user may see, in the given order.
    QVector<int> Visible(const QVector<int> &accountSets) const;
    void RequireVisible(int accountSet) const;
    // Throws with a text naming the set and the missing right.
    void RequireGrant(int accountSet, int bit) const;
    // The same for rights already read (grant as Grant gives it).
    static void RequireRight(int accountSet, int grant, int bit);

    QString SysParam(const QString &name, bool &found) const;
    // Records need a second operator's verification while JCSZ_CWQQSFFH is "1": stored is
    // its value as the books hold it, read with other values (null when there is none).
    static bool VerificationOn(const QVariant &stored);
    static QString VerificationParam() { return QStringLiteral("JCSZ_CWQQSFFH"); }

    // The version of a record that this session's item service answered or that its own
    // write made: edits, verifications and deletes act on that version only. table is a
    // constant. A version is kept only once the call that saw it has ended well: a write
    // whose COMMIT failed made no version, and its record stays as loaded before.
    void RememberVersion(const char *table, qint64 id, qint64 version) const;
    std::optional<qint64> SeenVersion(const char *table, qint64 id) const;
    // The end of a service call: what it remembered is kept, or, when it failed, dropped.
    void EndCall(bool succeeded);
    const QHash<QString, qint64> &SeenVersions() const { return seenVersions_; }

    static QString Now();

    // A note for the operator beside a successful answer (rows left out, and why); the call
    // hands it back as its error text.
    void Warn(const QString &text) const;
    QString TakeWarnings() const;

private:
    // The user's rights on every set the user may see, from one query.
    QHash<int, int> Grants() const;

    std::unique_ptr<TSqlSession> session_;
    QString userCode_;
    QString userName_;
    bool administrator_ = false;
    mutable QHash<QString, qint64> seenVersions_; // "table:id" -> version
    mutable QStringList warnings_;
    mutable QHash<QString, qint64> callVersions_; // remembered by the call under way
    mutable std::optional<bool> disabledAtResume_;
};
