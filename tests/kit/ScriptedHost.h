#pragma once

// A host for tests: records every service call with its exact parameter document and answers
// as the test scripted it. Registers itself for its lifetime.

#include "THostApplication.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <functional>

namespace TestKit {

struct ServiceCall
{
    QString Name;
    QString Params;
};

struct ServiceAnswer
{
    int Result = 0;
    QString Data;
    QString Error;
};

class ScriptedHost : public THostApplication
{
public:
    using ServiceHandler = std::function<ServiceAnswer(const QString &params)>;

    ScriptedHost();  // registers itself
    ~ScriptedHost() override; // unregisters
    ScriptedHost(const ScriptedHost &) = delete;
    ScriptedHost &operator=(const ScriptedHost &) = delete;

    // Answers of a service, first match wins: queued answers in order, then the handler,
    // then the standing answer. A service without any answers -1 with the error
    // "unscripted service <name>" and is listed in UnscriptedServices().
    void Queue(const QString &service, const ServiceAnswer &answer);
    void Handle(const QString &service, ServiceHandler handler);
    void Always(const QString &service, const ServiceAnswer &answer);

    const QVector<ServiceCall> &Calls() const { return calls_; }
    QVector<ServiceCall> CallsTo(const QString &service) const;
    QStringList CallNames() const;
    QStringList UnscriptedServices() const { return unscripted_; }
    int PendingAnswers(const QString &service) const; // queued, not yet used
    void ClearCalls();

    void SetSysParam(const QString &name, const QString &value) { sysParams_[name] = value; }
    void RemoveSysParam(const QString &name) { sysParams_.remove(name); }
    void SetDictionary(const QString &name, const QStringList &codes, const QStringList &texts);
    void SetCurrentUser(const QString &user) { user_ = user; }
    void SetBookGrant(int accountSet, int rights) { grants_[accountSet] = rights; } // default -1
    void SetAccountSets(int entryId, const QVector<TAccountSet> &sets) { accountSets_[entryId] = sets; }
    void SetAccountDate(const QDate &date) { accountDate_ = date; }
    void SetCurrentAccountBook(const QString &book) { currentBook_ = book; }
    void SetSkin(const TSkinSchema &skin) { skin_ = skin; }

    int CallService(const QString &name, const QString &params, QString &data, QString &error) override;
    QString SysParam(const QString &name, bool &found) override;
    bool Dictionary(const QString &name, QStringList &codes, QStringList &texts) override;
    QString CurrentUser() override { return user_; }
    int BookGrant(int accountSet) override
    {
        ++bookGrantReads_;
        return grants_.value(accountSet, -1);
    }
    int BookGrantReads() const { return bookGrantReads_; }
    QVector<TAccountSet> AccountSets(int entryId) override { return accountSets_.value(entryId); }
    QDate AccountDate() override { return accountDate_; }
    QString CurrentAccountBook() override { return currentBook_; }
    TSkinSchema SkinSchema() override { return skin_; }
    void ShowStatusText(const QString &text) override { statusText_ = text; }
    // What the plug-in last showed in the status area.
    QString StatusText() const { return statusText_; }

private:
    struct Script
    {
        std::deque<ServiceAnswer> queued;
        ServiceHandler handler;
        bool hasStanding = false;
        ServiceAnswer standing;
    };
    QMap<QString, Script> scripts_;
    QVector<ServiceCall> calls_;
    QStringList unscripted_;
    QMap<QString, QString> sysParams_;
    QMap<QString, QPair<QStringList, QStringList>> dictionaries_;
    QString user_ = QStringLiteral("tester");
    QMap<int, int> grants_;
    int bookGrantReads_ = 0;
    QMap<int, QVector<TAccountSet>> accountSets_;
    QDate accountDate_ = QDate(2024, 1, 31);
    QString currentBook_;
    TSkinSchema skin_;
    QString statusText_;
};

} // namespace TestKit
