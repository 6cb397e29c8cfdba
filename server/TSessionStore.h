#pragma once

#include "TBusinessServices.h"

#include <QString>

#include <memory>
#include <optional>

class TSqlSession;

// The login sessions of every server of one book, in the book's own database: a server that
// takes over from another finds them there. A session is known by the SHA-256 of its token;
// the token itself is never stored. Throws EServiceError when the books do not answer.
class TSessionStore
{
public:
    explicit TSessionStore(std::unique_ptr<TSqlSession> sql);
    ~TSessionStore();

    // A new random token for the operator, and the session it opens.
    QString Create(const QString &userCode, const QString &address);
    // The live session of a token, its idle time renewed unless only looked at (in steps of a
    // hundredth of it); nothing when the token is unknown, ended or idle longer than
    // idleSeconds (an idle one is removed).
    enum class TUse { Renew, Look };
    std::optional<TSessionState> Resume(const QString &token, int idleSeconds, TUse use = TUse::Renew);
    // What a call changed of the session: the account date and the versions it has seen;
    // called after the call's commit, so only what was committed is remembered.
    void Keep(const QString &token, const TSessionState &before, const TSessionState &after);
    void Remove(const QString &token);

    static QString TokenHash(const QString &token);

private:
    std::unique_ptr<TSqlSession> FSql;
};
