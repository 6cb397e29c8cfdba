#pragma once

#include "THostApplication.h"

#include <functional>

class TServicesBackend;

// The host as the plug-in sees it, answered by the business services of the logged-in user,
// in this process or through a services server.
class TServicesHost : public THostApplication
{
public:
    explicit TServicesHost(TServicesBackend &services);

    int CallService(const QString &name, const QString &params, QString &data, QString &error) override;
    // A long list's rowset reaches the plug-in in the UTF-8 its services wrote.
    int CallServiceData(const QString &name, const QString &params, QVariant &data, QString &error) override;
    QString SysParam(const QString &name, bool &found) override;
    bool Dictionary(const QString &name, QStringList &codes, QStringList &texts) override;
    QString CurrentUser() override;
    int BookGrant(int accountSet) override;
    QVector<TAccountSet> AccountSets(int entryId) override;
    QDate AccountDate() override;
    QString CurrentAccountBook() override;
    TSkinSchema SkinSchema() override;
    void ShowStatusText(const QString &text) override;

    // Where the window's status texts go; none drops them (the batch export has no status bar).
    std::function<void(const QString &)> OnStatusText;

    // 0 = none chosen.
    void SetCurrentAccountBook(int accountSet);
    int CurrentAccountBookNumber() const;

private:
    TServicesBackend &FServices;
    int FCurrentAccountBook = 0;
};
