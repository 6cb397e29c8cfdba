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

private:
    QHash<QString, TServiceHandler> handlers_;
};
