#pragma once

#include <QString>

#include <cstdio>
#include <mutex>

// One line per login, logout, refusal and call: when, what, operator, address, service,
// result and duration. Never a token, a password or a parameter document.
class TServerLog
{
public:
    explicit TServerLog(std::FILE *out);

    void Write(const char *event, const QString &user, const QString &address, const QString &service,
               const QString &result, qint64 elapsedMs);

private:
    std::FILE *FOut;
    std::mutex FLock;
};
