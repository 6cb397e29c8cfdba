#pragma once

// The host's business services over SQL: one database (SQLite file or PostgreSQL), the
// logged-in operator, and every service the plug-in calls. The host application wraps this.

#include "TRowsetText.h"
#include "TServicesBackend.h"

#include <QHash>

#include <memory>
#include <optional>

class TServiceContext;

// What a services server keeps of one login session between its calls: the operator, the
// workstation's accounting date and the record versions the session has seen.
struct TSessionState
{
    QString UserCode;
    QString UserName;
    bool Administrator = false;
    QDate AccountDate;
    QHash<QString, qint64> SeenVersions; // "table:id" -> version
    // The operator's l_disabled as read with the session for the call at hand; none: the
    // call reads it.
    std::optional<bool> Disabled;
};

class TBusinessServices : public TServicesBackend
{
public:
    ~TBusinessServices() override;
    TBusinessServices(const TBusinessServices &) = delete;
    TBusinessServices &operator=(const TBusinessServices &) = delete;

    // Opens the database, creating and migrating it when new: a SQLite file path, or a
    // postgresql://user:password@host:port/db URL (an optional ?schema=NAME picks a schema).
    // nullptr and an error text on failure. Safe when many workstations open one book at
    // once; lockWaitMs bounds every wait for another workstation's lock.
    static std::unique_ptr<TBusinessServices> Open(const QString &db, QString &error, int lockWaitMs = 10000);
    // Opens books whose schema is already this program's, changing nothing in it: for a login
    // that may not make or alter tables. Older books are refused with what to run.
    static std::unique_ptr<TBusinessServices> OpenCurrent(const QString &db, QString &error);

    // cwqq-server --migrate: connects with the owner's login (a member of cwqq_owner), runs
    // the migrations as cwqq_owner and grants cwqq_server what it needs in the URL's schema.
    static bool MigrateAsOwner(const QString &ownerDb, QString &error);
    // cwqq-server --check-history: walks the hash chains of the history and the operation
    // log, only reading. True when every chain is whole (report: rows and last hash of each);
    // false with report naming the first broken link (table, record, row), or with error when
    // the books cannot be read.
    static bool CheckHistory(const QString &db, QString &report, QString &error);

    // First start: demo account sets, operators, rights, counterparties, fund accounts,
    // contracts and a few months of every record kind. The operators' passwords come from
    // the caller (keys: DemoUserCodes()); refuses when the database already has users.
    bool SeedDemoData(const QMap<QString, QString> &passwordsByUserCode, QString &error);
    static QStringList DemoUserCodes();
    static QString DemoUserRole(const QString &code); // name and what he does in the demo
    // Whether the books hold operators and whether their schema is this program's (Open
    // migrates an older one in place), looked at without writing anything into them (a
    // database that is then refused stays exactly as it was). False and a text when they
    // cannot be read.
    static bool HoldsOperators(const QString &db, bool &holds, bool &current, QString &error);
    // A consistent copy of a SQLite book into target, a file that must not exist yet, while
    // the book is in use; false and a text when it was not made (nothing is left behind).
    static bool Backup(const QString &db, const QString &target, QString &error);
    bool IsEmpty() const; // no users yet

    // A new login session. A password hash of an older form is replaced at the login. After
    // a few failed logins in a row each attempt first waits, longer and longer, until one
    // succeeds: guessing passwords in the process is slowed as it is at a server.
    static int LoginDelayMs(int failedInARow);
    bool Login(const QString &userCode, const QString &password, QString &error) override;
    void Logout() override;
    QString CurrentUser() const override;
    QString CurrentUserName() const override;
    bool IsAdministrator() const override;

    // A server runs each call of a session on whichever services object is free: it takes up
    // the session where its last call left it, and keeps what the call added.
    void Resume(const TSessionState &state);
    TSessionState State() const;

    int Call(const QString &service, const QString &params, QString &data, QString &error) override;
    int CallUtf8(const QString &service, const QString &params, QByteArray &data, QString &error) override;
    // The same call with the UTF-8 not yet written: a server writes and sends its pieces side
    // by side.
    int CallText(const QString &service, const QString &params, TRowsetText &data, QString &error);
    QString SysParam(const QString &name, bool &found) const override;
    bool SetSysParam(const QString &name, const QString &value, QString &error) override;
    QMap<QString, QString> SysParams() const override;
    bool Dictionary(const QString &name, QStringList &codes, QStringList &texts) const override;
    int BookGrant(int accountSet) const override;
    QVector<TAccountSetRow> AccountSets(int entryId) const override;
    QDate AccountDate() const override;
    void SetAccountDate(const QDate &date) override;
    QString DatabaseDescription() const override;
    QString ReadOnlyReason() const override;
    bool CheckConnection(QString &error) const override;

private:
    explicit TBusinessServices(std::unique_ptr<TServiceContext> context);
    void Rehash(const QString &userCode, const QString &stored, const QString &password);
    template <typename TData>
    int call(const QString &service, const QString &params, TData &data, QString &error);
    std::unique_ptr<TServiceContext> ctx_;
    QDate accountDate_;
    int failedLogins_ = 0; // in a row, of any operator code
};
