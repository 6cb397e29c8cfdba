#pragma once

#include "TRowsetText.h"

#include <QString>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Long answers whose parts a workstation fetches side by side, each on a connection of its
// own: kept in memory for the session that made them, one per session (a new call's answer
// takes the place of one left unfetched), at most KeepTime, and dropped once every part was
// handed out. Parts are written only when fetched, so nothing of the text is held here.
class TLongAnswers
{
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kKeepTime{60};

    // The answer's name, a random one no other session can guess.
    std::string Keep(const QString &token, TRowsetText text, TClock::time_point now);
    // The text of a part not yet handed out, for the session that made the answer; none when
    // the name, the session or the part is not one of a kept answer.
    std::optional<TRowsetText> Take(const std::string &answer, const QString &token, int part, TClock::time_point now);
    // A session that ends leaves nothing behind.
    void Drop(const QString &token);

private:
    struct TAnswer
    {
        QString TokenHash;
        TRowsetText Text;
        std::vector<bool> Taken;
        int Left = 0;
        TClock::time_point Kept;
    };
    void dropExpired(TClock::time_point now);

    std::mutex lock_;
    std::unordered_map<std::string, TAnswer> answers_;
};
