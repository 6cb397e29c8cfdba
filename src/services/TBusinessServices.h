#pragma once

// The host's business services over SQL: one database (SQLite file or PostgreSQL), the
// logged-in operator, and every service the plug-in calls. The host application wraps this.

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// An account set as offered to the current user.
struct TAccountSetRow
{
    int Number = 0;
    QString Name;
};

class TServiceContext;

class TBusinessServices
{
public:
    ~TBusinessServices();
    TBusinessServices(const TBusinessServices &) = delete;
    TBusinessServices &operator=(const TBusinessServices &) = delete;

    // Opens the database, creating and migrating it when new: a SQLite file path, or a
    // postgresql://user:password@host:port/db URL (an optional ?schema=NAME picks a schema).
    // nullptr and an error text on failure. Safe when many workstations open one book at
    // once; lockWaitMs bounds every wait for another workstation's lock.
    static std::unique_ptr<TBusinessServices> Open(const QString &db, QString &error, int lockWaitMs = 10000);

    // First start: demo account sets, operators, rights, counterparties, fund accounts,
    // contracts and a few months of every record kind. The operators' passwords come from
    // the caller (keys: DemoUserCodes()); refuses when the database already has users.
    bool SeedDemoData(const QMap<QString, QString> &passwordsByUserCode, QString &error);
    static QStringList DemoUserCodes();
    static QString DemoUserRole(const QString &code); // name and what he does in the demo
    // Whether the books hold operators, looked at without writing anything into them (a
    // database that is then refused stays exactly as it was). False and a text when they
    // cannot be read.
    static bool HoldsOperators(const QString &db, bool &holds, QString &error);
    bool IsEmpty() const; // no users yet

    // A new login session. A password hash of an older form is replaced at the login.
    bool Login(const QString &userCode, const QString &password, QString &error);
    QString CurrentUser() const;     // code; empty before login
    QString CurrentUserName() const; // display name
    bool IsAdministrator() const;

    // A business service: < 0 with an error text on refusal; lists and items answer rowset
    // XML in data.
    int Call(const QString &service, const QString &params, QString &data, QString &error);

    // Before a login nothing but Login answers: no parameter, no operator list.
    QString SysParam(const QString &name, bool &found) const;
    bool SetSysParam(const QString &name, const QString &value, QString &error); // administrators only
    QMap<QString, QString> SysParams() const;

    // "用户账套" (account sets of the user) and "用户列表" (operators).
    bool Dictionary(const QString &name, QStringList &codes, QStringList &texts) const;

    // Rights bits of the current user on a set (1 edit, 2 delete, 4 verify, 8 cancel
    // verification); -1 when the user may not see it.
    int BookGrant(int accountSet) const;
    // EntryID 0: every set the user may see; 1: the sets the user may edit.
    QVector<TAccountSetRow> AccountSets(int entryId) const;

    QDate AccountDate() const; // today unless set
    void SetAccountDate(const QDate &date);

    QString DatabaseDescription() const; // for the status bar, never with a password

    // Whether the books answer; after a lost connection each check first connects again.
    bool CheckConnection(QString &error) const;

private:
    explicit TBusinessServices(std::unique_ptr<TServiceContext> context);
    void Rehash(const QString &userCode, const QString &stored, const QString &password);
    std::unique_ptr<TServiceContext> ctx_;
    QDate accountDate_;
};
