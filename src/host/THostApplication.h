#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Colours of the host's skin that the lists read.
struct TSkinSchema
{
    QColor GridBackground;
    QColor AlternateRow;
    QColor SelectedRow;
    QColor UnverifiedText;
};

// An account set (a fund's book of accounts) as the host offers it to the current user.
struct TAccountSet
{
    int Number = 0;
    QString Name;
};

// The one interface through which the host packages reach the running host. The host
// registers its implementation before it loads the plug-in; tests register a scripted one.
class THostApplication
{
public:
    virtual ~THostApplication() = default;

    // A business service: name and parameter document in, result code, data and error text
    // out. Negative = failure; list and item services answer rowset XML in data.
    virtual int CallService(const QString &name, const QString &params, QString &data, QString &error) = 0;
    // The call as the plug-in makes it: data takes the answer in the host's own form, UTF-8
    // bytes (a QByteArray) from a host whose services write them, which the rowset reader takes
    // as they are; else the text of CallService.
    virtual int CallServiceData(const QString &name, const QString &params, QVariant &data, QString &error);

    // A system parameter's value; found is false when it is not set.
    virtual QString SysParam(const QString &name, bool &found) = 0;

    // Codes and texts of a dictionary ("用户账套", "用户列表"), index by index; false when the
    // host has no dictionary of that name.
    virtual bool Dictionary(const QString &name, QStringList &codes, QStringList &texts) = 0;

    // Code of the user who is logged in.
    virtual QString CurrentUser() = 0;

    // The user's rights on an account set as bits (1 edit, 2 delete, 4 verify, 8 cancel
    // verification); -1 when the user may not see the set.
    virtual int BookGrant(int accountSet) = 0;

    // The account sets offered to the user for an EntryID: 0 browsing (every set the user may
    // see), 1 creating or editing records (the sets the user may edit).
    virtual QVector<TAccountSet> AccountSets(int entryId) = 0;

    virtual QDate AccountDate() = 0;

    // The host's current account set, as text the account-set box accepts as its value
    // (empty when none is chosen).
    virtual QString CurrentAccountBook() = 0;

    virtual TSkinSchema SkinSchema() = 0;

    // A short word on the work in the window for the host's status area ("已选 3 条"); an
    // empty text takes it away. A host without a status area ignores it.
    virtual void ShowStatusText(const QString &) {}
};

// The registered host; nullptr until the host (or a test) registers one. The host keeps
// ownership and unregisters (nullptr) before it goes.
void RegisterHostApplication(THostApplication *host);
THostApplication *HostApplication();
