#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

// Wrong passwords for one key (an operator, or an address) slow its next attempts down and
// then lock it for a while. The first FreeFailures wrong passwords cost nothing; each one
// after them doubles the wait before the next attempt, starting at BaseDelay; at
// LockFailures in a row the key is locked for LockTime. A right password clears the key;
// failures are forgotten LockTime after the last one.
class TLoginThrottle
{
public:
    using TClock = std::chrono::steady_clock;

    struct TFigures
    {
        int FreeFailures = 3;
        int LockFailures = 10;
        std::chrono::milliseconds BaseDelay{1000};
        std::chrono::milliseconds LockTime{15 * 60 * 1000};
    };

    explicit TLoginThrottle(const TFigures &figures);

    // Empty when an attempt may be made now, else the refusal to give.
    QString Refusal(const QString &key, TClock::time_point now);
    void Failed(const QString &key, TClock::time_point now);
    void Succeeded(const QString &key);

private:
    struct TFailures
    {
        int Count = 0;
        TClock::time_point Last;
    };

    TClock::time_point NextAttempt(const TFailures &failures) const;
    void Forget(TClock::time_point now);

    TFigures FFigures;
    std::mutex FLock;
    QHash<QString, TFailures> FFailures;
};
