// What the server keeps of long answers until their parts are fetched.

#include "TLongAnswers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Checks when a kept answer can still be fetched: the id from Keep works in Take until its parts
// are handed out, its session keeps another answer, its time runs out or Drop ends the session.
// Two tokens play two sessions, so one changes while the other must stay untouched. Times are
// passed in, so expiry is reached without waiting.
const QString kToken = QStringLiteral("token-of-zhangsan");
const QString kOther = QStringLiteral("token-of-lisi");

TEST(LongAnswers, AnAnswerLastsAMinuteAndOneCallOfTheSession)
{
    TLongAnswers answers;
    const auto start = TLongAnswers::TClock::now();
    const TRowsetText text(QByteArrayLiteral("<xml/>"));
    const std::string first = answers.Keep(kToken, text, start);
    const std::string others = answers.Keep(kOther, text, start);
    EXPECT_NE(first, others);
    EXPECT_EQ(first.size(), 32u) << "128 random bits";

    const std::string second = answers.Keep(kToken, text, start + 1s);
    // Only two seconds have passed, so expiry cannot be the reason for this refusal.
    EXPECT_FALSE(answers.Take(first, kToken, 0, start + 2s)) << "the session's next call took its place";
    const std::optional<TRowsetText> taken = answers.Take(second, kToken, 0, start + 2s);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Whole(), QByteArrayLiteral("<xml/>"));
    EXPECT_FALSE(answers.Take(second, kToken, 0, start + 2s)) << "its one part was handed out";

    EXPECT_FALSE(answers.Take(others, kOther, 0, start + TLongAnswers::kKeepTime + 1s)) << "kept a minute";
}

TEST(LongAnswers, ASessionThatEndsLeavesNothing)
{
    TLongAnswers answers;
    const auto now = TLongAnswers::TClock::now();
    const std::string mine = answers.Keep(kToken, TRowsetText(QByteArrayLiteral("a")), now);
    const std::string others = answers.Keep(kOther, TRowsetText(QByteArrayLiteral("b")), now);
    answers.Drop(kToken);
    EXPECT_FALSE(answers.Take(mine, kToken, 0, now));
    // Drop goes by token, so the other session's answer is still there.
    EXPECT_TRUE(answers.Take(others, kOther, 0, now));
}

} // namespace
