/*
 * Keeps a failure count and the time of the last failure for each key, and derives from them the
 * earliest moment of the next attempt. Refusal only reads; Failed and Succeeded change the map.
 * One mutex guards all three, and NextAttempt and Forget rely on the caller holding it.
 */
#include "TLoginThrottle.h"

#include <algorithm>

namespace {

// Beyond this many keys, the forgotten ones are swept out at the next failure.
constexpr qsizetype kSweepAbove = 10000;

// Rounds up, so 1001 ms is told as 2 seconds and a refusal never names 0.
int Seconds(std::chrono::milliseconds wait)
{
    return int(std::max<qint64>(1, (wait.count() + 999) / 1000));
}

} // namespace

TLoginThrottle::TLoginThrottle(const TFigures &figures) : FFigures(figures) {}

TLoginThrottle::TClock::time_point TLoginThrottle::NextAttempt(const TFailures &failures) const
{
    if (failures.Count >= FFigures.LockFailures)
        return failures.Last + FFigures.LockTime;
    if (failures.Count < FFigures.FreeFailures)
        return failures.Last;
    // The cap keeps the shift in range. With the default figures the third failure costs 1 second,
    // the fourth 2 and the ninth 64.
    const int doublings = std::min(failures.Count - FFigures.FreeFailures, 20);
    const std::chrono::milliseconds delay = FFigures.BaseDelay * (qint64(1) << doublings);
    return failures.Last + std::min<std::chrono::milliseconds>(delay, FFigures.LockTime);
}

QString TLoginThrottle::Refusal(const QString &key, TClock::time_point now)
{
    const std::lock_guard guard(FLock);
    const auto it = FFailures.constFind(key);
    if (it == FFailures.constEnd())
        return QString();
    const TClock::time_point next = NextAttempt(it.value());
    if (now >= next)
        return QString();
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
    if (it->Count >= FFigures.LockFailures)
        return QStringLiteral("密码错误次数过多，登录已锁定，请%1分钟后再试。").arg((Seconds(wait) + 59) / 60);
    return QStringLiteral("密码错误次数过多，请%1秒后再试。").arg(Seconds(wait));
}

void TLoginThrottle::Failed(const QString &key, TClock::time_point now)
{
    const std::lock_guard guard(FLock);
    if (FFailures.size() > kSweepAbove)
        Forget(now);
    TFailures &failures = FFailures[key];
    // A failure after a long enough quiet time starts a new count at 1, even if no sweep has
    // removed the entry.
    if (failures.Count > 0 && now - failures.Last > FFigures.LockTime)
        failures.Count = 0;
    ++failures.Count;
    failures.Last = now;
}

void TLoginThrottle::Succeeded(const QString &key)
{
    const std::lock_guard guard(FLock);
    FFailures.remove(key);
}

void TLoginThrottle::Forget(TClock::time_point now)
{
    for (auto it = FFailures.begin(); it != FFailures.end();) {
        if (now - it->Last > FFigures.LockTime)
            it = FFailures.erase(it);
        else
            ++it;
    }
}
