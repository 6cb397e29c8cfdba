#pragma once

// What every service works with: the open books, the operator who is logged in and the
// rules that hold whatever the client asked (rights per account set, verification).

#include "TSqlSession.h"

#include <QString>
#include <QVector>

#include <memory>

enum TGrantBit { kGrantEdit = 1, kGrantDelete = 2, kGrantVerify = 4, kGrantUnVerify = 8 };

class TServiceContext
{
public:
    explicit TServiceContext(std::unique_ptr<TSqlSession> session);

    const TSqlSession &Sql() const { return *session_; }

    void SetUser(const QString &code, const QString &name, bool administrator);
    QString UserCode() const { return userCode_; }
    QString UserName() const { return userName_; }
    bool Administrator() const { return administrator_; }
    void RequireLogin() const; // throws EServiceError

    // The user's rights on a set; -1 when the user may not see it.
    int Grant(int accountSet) const;
    // The sets among these that the user may see, in the given order.
    QVector<int> Visible(const QVector<int> &accountSets) const;
    void RequireVisible(int accountSet) const;
    // Throws with a text naming the set and the missing right.
    void RequireGrant(int accountSet, int bit) const;

    QString SysParam(const QString &name, bool &found) const;
    // Records need a second operator's verification while JCSZ_CWQQSFFH is "1".
    bool VerificationOn() const;

    static QString Now();

private:
    std::unique_ptr<TSqlSession> session_;
    QString userCode_;
    QString userName_;
    bool administrator_ = false;
};
