#pragma once

#include "TBusinessServices.h"
#include "TSessionStore.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A fixed number of threads, each with its own connections to the book (a database connection
// serves only the thread that made it). The gRPC threads hand each call to them and wait, so
// at most that many calls use the book at once and the rest queue instead of being refused.
// A call goes to the thread that was idle last, one with its connections open before one
// without: the fewest connections are opened, and a call finds them warm, their statements
// prepared.
class TWorkerPool
{
public:
    struct TWorker
    {
        std::unique_ptr<TBusinessServices> Services;
        std::unique_ptr<TSessionStore> Sessions;
    };
    // The worker of the thread, or nullptr and why the book could not be opened.
    using TJob = std::function<void(TWorker *worker, const QString &error)>;

    TWorkerPool(const QString &db, int threads);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    // Runs job on a worker thread and returns when it is done.
    void Run(const TJob &job);

private:
    struct TTask
    {
        const TJob *Job = nullptr;
        std::promise<void> *Done = nullptr;
    };
    struct TThread
    {
        std::condition_variable Wake;
        TTask Task; // handed to this thread while it waits
    };
    void Serve(TThread &own);
    std::unique_ptr<TWorker> Open(QString &error) const;

    const QString FDb;
    std::mutex FLock;
    std::vector<TThread *> FIdle; // the next to take a call at the back
    std::deque<TTask> FTasks;     // while no thread is idle
    bool FStopping = false;
    std::vector<std::unique_ptr<TThread>> FOwn;
    std::vector<std::thread> FThreads;
};
