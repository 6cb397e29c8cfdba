/*
 * Keeps each long answer under a random name, bound to the hash of its session's token. No timer
 * runs: Keep and Take drop expired answers first, so an old one stays in memory until the next
 * such call, or until its session ends.
 */
#include "TLongAnswers.h"

#include "TSessionStore.h"

#include <QRandomGenerator>

namespace {

std::string RandomName()
{
    // 16 bytes from the system's generator make a name of 32 hex digits.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex().toStdString();
}

} // namespace

std::string TLongAnswers::Keep(const QString &token, TRowsetText text, TClock::time_point now)
{
    const QString hash = TSessionStore::TokenHash(token);
    std::string name = RandomName();
    // Read before text is moved into the answer below.
    const int parts = text.Pieces();
    const std::lock_guard guard(lock_);
    dropExpired(now);
    std::erase_if(answers_, [&](const auto &entry) { return entry.second.TokenHash == hash; });
    answers_.emplace(name, TAnswer{hash, std::move(text), std::vector<bool>(std::size_t(parts)), parts, now});
    return name;
}

std::optional<TRowsetText> TLongAnswers::Take(const std::string &answer, const QString &token, int part, TClock::time_point now)
{
    const QString hash = TSessionStore::TokenHash(token);
    const std::lock_guard guard(lock_);
    dropExpired(now);
    const auto it = answers_.find(answer);
    if (it == answers_.end() || it->second.TokenHash != hash || part < 0 || part >= int(it->second.Taken.size())
        || it->second.Taken[std::size_t(part)])
        return std::nullopt;
    it->second.Taken[std::size_t(part)] = true;
    // Copied before the erase, which destroys the entry once its last part is taken. The caller
    // then writes the part without holding the lock.
    TRowsetText text = it->second.Text;
    if (--it->second.Left == 0)
        answers_.erase(it);
    return text;
}

void TLongAnswers::Drop(const QString &token)
{
    const QString hash = TSessionStore::TokenHash(token);
    const std::lock_guard guard(lock_);
    std::erase_if(answers_, [&](const auto &entry) { return entry.second.TokenHash == hash; });
}

void TLongAnswers::dropExpired(TClock::time_point now)
{
    std::erase_if(answers_, [&](const auto &entry) { return now - entry.second.Kept > kKeepTime; });
}
