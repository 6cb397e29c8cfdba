#pragma once

// Service name -> handler. A handler reads its parameter document, does its work and answers
// its result code (the new key for an add, 0 otherwise) with rowset XML in data for lists
// and items; it refuses by throwing EServiceError.

#include "TRowsetText.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TServiceContext;

using TServiceHandler = std::function<int(TServiceContext &ctx, const QString &params, QString &data)>;
// The long lists answer their rowset in UTF-8, laid out in pieces to be written: the plug-in
// reads the bytes as they come, with no UTF-16 copy on the way, and a server sends the pieces
// side by side as it writes them.
using TUtf8ServiceHandler = std::function<int(TServiceContext &ctx, const QString &params, TRowsetText &data)>;

// A service's handler: one of the two is set.
struct TServiceEntry
{
    TServiceHandler Text;
    TUtf8ServiceHandler Utf8;
};

class TServiceRegistry
{
public:
    TServiceRegistry(); // every business service
    void Add(const QString &name, TServiceHandler handler);
    void AddUtf8(const QString &name, TUtf8ServiceHandler handler);
    const TServiceEntry *Find(const QString &name) const;
    // Runs a handler with data in the form the caller takes: a text answer in UTF-8, a UTF-8
    // answer as text (both forms of one answer are the same text).
    static int Run(const TServiceEntry &handler, TServiceContext &ctx, const QString &params, QString &data);
    static int Run(const TServiceEntry &handler, TServiceContext &ctx, const QString &params, TRowsetText &data);
    QStringList Names() const; // sorted
    // What the service does, in the words a user reads ("读取交易对手方列表"): messages name
    // the work, never the service's name.
    static QString Subject(const QString &name);

private:
    QHash<QString, TServiceEntry> handlers_;
};
