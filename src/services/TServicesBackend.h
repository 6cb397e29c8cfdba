#pragma once

// What the host application asks of the books, whether the business services run in its own
// process (one person, one SQLite file) or behind cwqq-server (a shared book): login, the host
// calls of the plug-in and the business services.

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// An account set as offered to the current user.
struct TAccountSetRow
{
    int Number = 0;
    QString Name;
};

class TServicesBackend
{
public:
    virtual ~TServicesBackend() = default;

    // A new login session; the previous one of this backend ends.
    virtual bool Login(const QString &userCode, const QString &password, QString &error) = 0;
    virtual void Logout() = 0;
    virtual QString CurrentUser() const = 0;     // code; empty before login
    virtual QString CurrentUserName() const = 0; // display name
    virtual bool IsAdministrator() const = 0;

    // A business service: < 0 with an error text on refusal; lists and items answer rowset
    // XML in data.
    virtual int Call(const QString &service, const QString &params, QString &data, QString &error) = 0;
    // The same call with data in UTF-8: a long list's rowset comes as it was written, and the
    // plug-in reads those bytes with no UTF-16 copy on the way.
    virtual int CallUtf8(const QString &service, const QString &params, QByteArray &data, QString &error) = 0;

    // Before a login nothing but Login answers: no parameter, no operator list.
    virtual QString SysParam(const QString &name, bool &found) const = 0;
    virtual bool SetSysParam(const QString &name, const QString &value, QString &error) = 0; // administrators only
    virtual QMap<QString, QString> SysParams() const = 0;

    // "用户账套" (account sets of the user) and "用户列表" (operators).
    virtual bool Dictionary(const QString &name, QStringList &codes, QStringList &texts) const = 0;

    // Rights bits of the current user on a set (1 edit, 2 delete, 4 verify, 8 cancel
    // verification); -1 when the user may not see it.
    virtual int BookGrant(int accountSet) const = 0;
    // EntryID 0: every set the user may see; 1: the sets the user may edit.
    virtual QVector<TAccountSetRow> AccountSets(int entryId) const = 0;

    virtual QDate AccountDate() const = 0; // today unless set
    virtual void SetAccountDate(const QDate &date) = 0;

    virtual QString DatabaseDescription() const = 0; // for the status bar, never with a password
    // Why books that cannot be written were opened for reading only; empty when writable.
    virtual QString ReadOnlyReason() const = 0;

    // Whether the books answer; after a lost connection each check first connects again.
    virtual bool CheckConnection(QString &error) const = 0;
};
