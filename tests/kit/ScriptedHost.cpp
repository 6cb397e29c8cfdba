/*
 * Plays the application host for a test: it registers itself on construction and answers service
 * calls from scripts kept per service name. CallService() logs the call, then takes a queued
 * answer, else the handler, else the standing answer. System parameters and dictionaries are plain
 * lookups that report whether the name was found.
 */
#include "ScriptedHost.h"

#include "Vypubutils.h"

#include <gtest/gtest.h>

namespace TestKit {

ScriptedHost::ScriptedHost()
    : skin_(DefaultSkinSchema())
{
    // The failure does not stop the constructor, so this host still replaces the registered one.
    if (HostApplication())
        ADD_FAILURE() << "a host is already registered; tests use one ScriptedHost at a time";
    RegisterHostApplication(this);
}

ScriptedHost::~ScriptedHost()
{
    // Leaves the registration alone if another host has taken over since.
    if (HostApplication() == this)
        RegisterHostApplication(nullptr);
}

void ScriptedHost::Queue(const QString &service, const ServiceAnswer &answer)
{
    scripts_[service].queued.push_back(answer);
}

void ScriptedHost::Handle(const QString &service, ServiceHandler handler)
{
    // A service has one handler, and a later call replaces it.
    scripts_[service].handler = std::move(handler);
}

void ScriptedHost::Always(const QString &service, const ServiceAnswer &answer)
{
    Script &script = scripts_[service];
    // The flag is needed because a default answer looks like a real one.
    script.hasStanding = true;
    script.standing = answer;
}

QVector<ServiceCall> ScriptedHost::CallsTo(const QString &service) const
{
    QVector<ServiceCall> result;
    for (const ServiceCall &call : calls_) {
        if (call.Name == service)
            result.append(call);
    }
    return result;
}

QStringList ScriptedHost::CallNames() const
{
    QStringList names;
    for (const ServiceCall &call : calls_)
        names.append(call.Name);
    return names;
}

int ScriptedHost::PendingAnswers(const QString &service) const
{
    // constFind adds no entry for an unknown service, as operator[] would.
    const auto it = scripts_.constFind(service);
    return it == scripts_.cend() ? 0 : int(it->queued.size());
}

void ScriptedHost::ClearCalls()
{
    // Scripts and queued answers stay; just the records are emptied.
    calls_.clear();
    unscripted_.clear();
}

void ScriptedHost::SetDictionary(const QString &name, const QStringList &codes, const QStringList &texts)
{
    EXPECT_EQ(codes.size(), texts.size()) << "dictionary " << name.toStdString() << " pairs codes with texts";
    dictionaries_[name] = {codes, texts};
}

int ScriptedHost::CallService(const QString &name, const QString &params, QString &data, QString &error)
{
    // Logged before answering, so a handler already sees its own call in the list.
    calls_.append({name, params});
    // Copy the answer out first: a handler may script further answers while it runs.
    ServiceAnswer answer;
    auto it = scripts_.find(name);
    if (it != scripts_.end() && !it->queued.empty()) {
        answer = it->queued.front();
        it->queued.pop_front();
    } else if (it != scripts_.end() && it->handler) {
        // Runs a copy, so the handler may replace itself through Handle() while it is running.
        const ServiceHandler handler = it->handler;
        answer = handler(params);
    } else if (it != scripts_.end() && it->hasStanding) {
        answer = it->standing;
    } else {
        // No test failure is raised here. The name goes into the unscripted list and the caller
        // gets -1 with an error text.
        unscripted_.append(name);
        answer = {-1, QString(), QStringLiteral("unscripted service %1").arg(name)};
    }
    data = answer.Data;
    error = answer.Error;
    return answer.Result;
}

QString ScriptedHost::SysParam(const QString &name, bool &found)
{
    const auto it = sysParams_.constFind(name);
    // Tells a missing parameter from one that is set to an empty text.
    found = it != sysParams_.cend();
    return found ? *it : QString();
}

bool ScriptedHost::Dictionary(const QString &name, QStringList &codes, QStringList &texts)
{
    const auto it = dictionaries_.constFind(name);
    // codes and texts keep their old contents when the name is unknown.
    if (it == dictionaries_.cend())
        return false;
    codes = it->first;
    texts = it->second;
    return true;
}

} // namespace TestKit
