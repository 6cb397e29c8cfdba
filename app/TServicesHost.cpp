/*
 * Passes the plug-in's host calls on to one TServicesBackend and hands its answers back. The
 * backend is held by reference, so it must outlive this object. The chosen account book number and
 * the status text callback are kept here, not in the backend.
 */
#include "TServicesHost.h"

#include "TServicesBackend.h"

TServicesHost::TServicesHost(TServicesBackend &services) : FServices(services) {}

int TServicesHost::CallService(const QString &name, const QString &params, QString &data, QString &error)
{
    return FServices.Call(name, params, data, error);
}

int TServicesHost::CallServiceData(const QString &name, const QString &params, QVariant &data, QString &error)
{
    // The variant ends up holding a QByteArray, not a QString, and it is assigned whatever the
    // result code is.
    QByteArray utf8;
    const int result = FServices.CallUtf8(name, params, utf8, error);
    data = utf8;
    return result;
}

QString TServicesHost::SysParam(const QString &name, bool &found)
{
    return FServices.SysParam(name, found);
}

bool TServicesHost::Dictionary(const QString &name, QStringList &codes, QStringList &texts)
{
    return FServices.Dictionary(name, codes, texts);
}

QString TServicesHost::CurrentUser()
{
    return FServices.CurrentUser();
}

int TServicesHost::BookGrant(int accountSet)
{
    return FServices.BookGrant(accountSet);
}

QVector<TAccountSet> TServicesHost::AccountSets(int entryId)
{
    // Rows keep the backend's order; just number and name cross to the plug-in's type.
    QVector<TAccountSet> sets;
    for (const TAccountSetRow &row : FServices.AccountSets(entryId))
        sets.append(TAccountSet{row.Number, row.Name});
    return sets;
}

QDate TServicesHost::AccountDate()
{
    return FServices.AccountDate();
}

QString TServicesHost::CurrentAccountBook()
{
    // Book 12 gives "12"; 0 or a negative number gives a null string.
    return FCurrentAccountBook > 0 ? QString::number(FCurrentAccountBook) : QString();
}

TSkinSchema TServicesHost::SkinSchema()
{
    // Quiet office colours: white grid, pale blue banding and selection, red for unverified.
    return TSkinSchema{QColor(0xFF, 0xFF, 0xFF), QColor(0xF2, 0xF6, 0xFB), QColor(0xC8, 0xDD, 0xF2),
                       QColor(0xD0, 0x00, 0x00)};
}

void TServicesHost::ShowStatusText(const QString &text)
{
    // Calling an empty std::function throws, so this test lets the callback stay unset.
    if (OnStatusText)
        OnStatusText(text);
}

void TServicesHost::SetCurrentAccountBook(int accountSet)
{
    FCurrentAccountBook = accountSet;
}

int TServicesHost::CurrentAccountBookNumber() const
{
    return FCurrentAccountBook;
}
