#pragma once

// Service name -> handler. A handler reads its parameter document, does its work and answers
// its result code (the new key for an add, 0 otherwise) with rowset XML in data for lists
// and items; it refuses by throwing EServiceError.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TServiceContext;

using TServiceHandler = std::function<int(TServiceContext &ctx, const QString &params, QString &data)>;

class TServiceRegistry
{
public:
    TServiceRegistry(); // every business service
    void Add(const QString &name, TServiceHandler handler);
    const TServiceHandler *Find(const QString &name) const;
    QStringList Names() const; // sorted
    // What the service does, in the words a user reads ("读取交易对手方列表"): messages name
    // the work, never the service's name.
    static QString Subject(const QString &name);

private:
    QHash<QString, TServiceHandler> handlers_;
};
