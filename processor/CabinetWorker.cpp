/*
 * Runs one process-wide thread that wakes on wake() or every pollMilliseconds, takes loaders with
 * work in turn and runs their jobs through one CabinetPreparations. That object keeps up to
 * remembered results, least recently used first. busy is set and cleared under loadersLock, which
 * lets remove wait for a running job.
 */
#include "CabinetWorker.h"

#include "CabinetLoader.h"

#include <algorithm>
#include <chrono>

CabinetPreparations::CabinetPreparations() : preparer (std::make_unique<CabinetPreparer>()) {}

void CabinetPreparations::prepare (PreparedCabinet& response, double engineRate)
{
    for (auto it = results.begin(); it != results.end(); ++it)
    {
        if ((*it)->engineRate == engineRate && (*it)->hasSameRaw (response))
        {
            response.takePreparation (**it); // equal samples, perhaps more zeros counted
            // A hit moves to the back, so the front holds the result used longest ago.
            std::rotate (it, it + 1, results.end());
            return;
        }
    }

    preparer->prepare (response, engineRate);
    if (results.size() < remembered)
        results.push_back (newCabinet());
    else
        std::rotate (results.begin(), results.begin() + 1, results.end());
    results.back()->copyFrom (response);
}

std::shared_ptr<CabinetWorker> CabinetWorker::get()
{
    static std::mutex creation;
    // Weak, so the worker ends with its last loader and the next get starts a new one.
    static std::weak_ptr<CabinetWorker> current;

    // A host may exit with instances alive: their worker must stop before the exit handlers free
    // what a job reads. Made after the two above, so it is destroyed before them.
    struct StopAtExit
    {
        ~StopAtExit()
        {
            std::shared_ptr<CabinetWorker> worker;
            {
                const std::lock_guard<std::mutex> lock (creation);
                worker = current.lock();
            }
            if (worker != nullptr)
                worker->stop();
        }
    };
    static StopAtExit stopAtExit;

    const std::lock_guard<std::mutex> lock (creation);
    auto worker = current.lock();
    if (worker == nullptr)
    {
        // new rather than make_shared, because the constructor is private.
        worker.reset (new CabinetWorker());
        current = worker;
    }
    return worker;
}

CabinetWorker::CabinetWorker()
    : thread ([this] { run(); })
{
}

CabinetWorker::~CabinetWorker() { stop(); }

void CabinetWorker::stop()
{
    {
        const std::lock_guard<std::mutex> lock (wakeLock);
        stopping = true;
    }
    wakeUp.notify_one();
    const std::lock_guard<std::mutex> lock (stopLock); // the exit's stop and the last owner's may meet
    // A thread cannot join itself, so a stop running on the worker thread skips the join.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    stopped = true;
}

void CabinetWorker::add (CabinetLoader& loader)
{
    const std::lock_guard<std::mutex> lock (loadersLock);
    loaders.push_back (&loader);
}

void CabinetWorker::remove (CabinetLoader& loader)
{
    std::unique_lock<std::mutex> lock (loadersLock);
    // Once busy differs, the loader is in no job, and it cannot be chosen again before the erase
    // because the lock is held throughout.
    jobFinished.wait (lock, [&] { return busy != &loader; });
    loaders.erase (std::remove (loaders.begin(), loaders.end(), &loader), loaders.end());
}

void CabinetWorker::wake()
{
    {
        const std::lock_guard<std::mutex> lock (wakeLock);
        woken = true;
    }
    wakeUp.notify_one();
}

// Round robin, so that one instance's stream of changes cannot starve the others.
CabinetLoader* CabinetWorker::takeLoaderWithWork()
{
    const std::lock_guard<std::mutex> lock (loadersLock);
    for (size_t i = 0; i < loaders.size(); ++i)
    {
        auto* loader = loaders[(nextLoader + i) % loaders.size()];
        if (loader->hasWork())
        {
            // With three loaders, nextLoader 1 and work at index 2, the next search starts at
            // index 0.
            nextLoader = (nextLoader + i + 1) % loaders.size();
            busy = loader;
            return loader;
        }
    }
    return nullptr;
}

void CabinetWorker::run()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (wakeLock);
            // Returns on wake, stop or timeout; the timeout finds requests from the audio thread,
            // which never wake it.
            wakeUp.wait_for (lock, std::chrono::milliseconds (pollMilliseconds), [this] { return woken || stopping; });
            woken = false;
            if (stopping)
                return;
        }

        // Every loader with work is served before the thread waits again.
        while (auto* loader = takeLoaderWithWork())
        {
            loader->runJob (preparations);
            {
                const std::lock_guard<std::mutex> lock (loadersLock);
                busy = nullptr;
            }
            jobFinished.notify_all();
        }
    }
}
