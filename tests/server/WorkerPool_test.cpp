// The worker threads of a server: which one takes a call, and how many work at once.

#include "TWorkerPool.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

// Checks how TWorkerPool shares out its workers over a book in a temporary SQLite file. SetUp
// opens the book once before a pool is made on it; the tests then call Run, one after another from
// a single thread or from twelve threads together. The callbacks write to locals of the test, so
// each call must be over before those are read.
class WorkerPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QString error;
        ASSERT_TRUE(TBusinessServices::Open(Db(), error)) << error.toStdString();
    }

    QString Db() const { return FDir.filePath(QStringLiteral("book.sqlite")); }

    QTemporaryDir FDir;
};

TEST_F(WorkerPoolTest, CallsOneAfterAnotherFindTheLastIdleWorkerWarm)
{
    TWorkerPool pool(Db(), 4);
    std::set<TWorkerPool::TWorker *> used;
    for (int call = 0; call < 8; ++call)
        pool.Run([&](TWorkerPool::TWorker *worker, const QString &) { used.insert(worker); });
    // Four workers were free to serve, so handing the calls round would have left up to four
    // pointers in the set.
    EXPECT_EQ(used.size(), 1u) << "each call after the last went to the worker that had just served";
}

TEST_F(WorkerPoolTest, AsManyCallsAtOnceAsThreadsTheRestWait)
{
    constexpr int kThreads = 3;
    TWorkerPool pool(Db(), kThreads);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> served{0};
    std::vector<std::thread> callers;
    for (int call = 0; call < 12; ++call) {
        callers.emplace_back([&] {
            pool.Run([&](TWorkerPool::TWorker *worker, const QString &error) {
                EXPECT_TRUE(worker) << error.toStdString();
                const int now = ++running;
                most = std::max(most.load(), now);
                // Holds the worker long enough for the calls to overlap; 12 calls on 3 threads
                // need at least four rounds of 20 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                --running;
                ++served;
            });
        });
    }
    // The callers use the pool and the counters by reference, so they must end before the checks
    // and before these locals go.
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_EQ(served, 12);
    EXPECT_LE(most, kThreads);
}

} // namespace
