/*
 * Hands jobs from calling threads to a fixed set of worker threads and blocks each caller until
 * its job has run. A job goes straight into an idle thread's Task, or into FTasks when none is
 * idle, and a thread empties FTasks before it goes idle. FLock guards FIdle, FTasks, FStopping and
 * each Task. Serve opens the connections on the thread that will use them.
 */
#include "TWorkerPool.h"

#include "TDatabaseLocation.h"
#include "TSqlSession.h"

#include <utility>

TWorkerPool::TWorkerPool(const QString &db, int threads) : FDb(db)
{
    for (int i = 0; i < threads; ++i)
        FOwn.push_back(std::make_unique<TThread>());
    for (const std::unique_ptr<TThread> &own : FOwn)
        FThreads.emplace_back([this, thread = own.get()] { Serve(*thread); });
}

TWorkerPool::~TWorkerPool()
{
    {
        const std::lock_guard guard(FLock);
        FStopping = true;
    }
    // Jobs still queued are run first, as Serve looks at FTasks before FStopping.
    for (const std::unique_ptr<TThread> &own : FOwn)
        own->Wake.notify_one();
    for (std::thread &thread : FThreads)
        thread.join();
}

void TWorkerPool::Run(const TJob &job)
{
    std::promise<void> done;
    // Points at the caller's job and the local promise, which stay alive because Run waits below.
    const TTask task{&job, &done};
    {
        const std::lock_guard guard(FLock);
        if (FIdle.empty()) {
            FTasks.push_back(task);
        } else {
            TThread *thread = FIdle.back();
            // Taken off under the lock, so no second caller gets the same thread.
            FIdle.pop_back();
            thread->Task = task;
            thread->Wake.notify_one();
        }
    }
    done.get_future().wait();
}

std::unique_ptr<TWorkerPool::TWorker> TWorkerPool::Open(QString &error) const
{
    auto worker = std::make_unique<TWorker>();
    worker->Services = TBusinessServices::OpenCurrent(FDb, error);
    TDatabaseLocation location;
    if (!worker->Services || !TDatabaseLocation::Parse(FDb, location, error))
        return nullptr;
    std::unique_ptr<TSqlSession> sql = TSqlSession::Open(location, error);
    if (!sql)
        return nullptr;
    worker->Sessions = std::make_unique<TSessionStore>(std::move(sql));
    return worker;
}

void TWorkerPool::Serve(TThread &own)
{
    std::unique_ptr<TWorker> worker;
    // The call just served is told it is done once this thread is idle again, so that the
    // caller's next call finds it.
    std::promise<void> *served = nullptr;
    const auto tell = [&served] {
        if (served)
            std::exchange(served, nullptr)->set_value();
    };
    for (;;) {
        TTask task;
        {
            std::unique_lock guard(FLock);
            if (!FTasks.empty()) {
                task = FTasks.front();
                FTasks.pop_front();
            } else if (!FStopping) {
                // One that never opened its connections is taken only when no other is idle.
                FIdle.insert(worker ? FIdle.end() : FIdle.begin(), &own);
                tell();
                // The condition also covers false wake-ups and a notify that came before the wait.
                own.Wake.wait(guard, [&] { return FStopping || own.Task.Job; });
            }
            if (!task.Job)
                task = std::exchange(own.Task, TTask{});
        }
        // Reached with served still set when another queued job was taken without going idle.
        tell();
        if (!task.Job)
            return;
        // Opened at the first call, and again after a failed open.
        QString error;
        if (!worker)
            worker = Open(error);
        (*task.Job)(worker.get(), error);
        served = task.Done;
    }
}
