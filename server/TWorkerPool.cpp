#include "TWorkerPool.h"

#include "TDatabaseLocation.h"
#include "TSqlSession.h"

#include <future>

TWorkerPool::TWorkerPool(const QString &db, int threads) : FDb(db)
{
    for (int i = 0; i < threads; ++i)
        FThreads.emplace_back([this] { Serve(); });
}

TWorkerPool::~TWorkerPool()
{
    {
        const std::lock_guard guard(FLock);
        FStopping = true;
    }
    FWake.notify_all();
    for (std::thread &thread : FThreads)
        thread.join();
}

void TWorkerPool::Run(const TJob &job)
{
    std::promise<void> done;
    {
        const std::lock_guard guard(FLock);
        FJobs.emplace_back([&](TWorker *worker, const QString &error) {
            job(worker, error);
            done.set_value();
        });
    }
    FWake.notify_one();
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

void TWorkerPool::Serve()
{
    std::unique_ptr<TWorker> worker;
    for (;;) {
        std::function<void(TWorker *, const QString &)> job;
        {
            std::unique_lock guard(FLock);
            FWake.wait(guard, [this] { return FStopping || !FJobs.empty(); });
            if (FJobs.empty())
                return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        // Opened at the first call, and again after a failed open.
        QString error;
        if (!worker)
            worker = Open(error);
        job(worker.get(), error);
    }
}
