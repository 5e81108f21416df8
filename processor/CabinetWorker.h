#pragma once

#include "CabinetPreparer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CabinetLoader;

/** The one thread per process that prepares cabinet responses for every instance, with one
    preparer's scratch (about 4 MB). It exists while some loader holds it.

    Requests made on the audio thread cannot wake it (that would take a lock or make a system
    call), so it also looks for work every few milliseconds; waiters wake it at once. Jobs of
    different instances run one after the other. */
class CabinetWorker
{
public:
    /** The process's worker, started by the first caller. */
    static std::shared_ptr<CabinetWorker> get();

    ~CabinetWorker();

    void add (CabinetLoader& loader);
    /** Waits for a job of this loader that is running, then forgets the loader. */
    void remove (CabinetLoader& loader);
    /** Looks for work now. */
    void wake();

    static constexpr int pollMilliseconds = 4;

private:
    CabinetWorker();
    void run();
    CabinetLoader* takeLoaderWithWork();

    std::unique_ptr<CabinetPreparer> preparer;

    std::mutex loadersLock;
    std::condition_variable jobFinished;
    std::vector<CabinetLoader*> loaders;
    CabinetLoader* busy = nullptr;
    size_t nextLoader = 0;

    std::mutex wakeLock;
    std::condition_variable wakeUp;
    bool woken = false;
    bool stopping = false;

    std::thread thread;
};
