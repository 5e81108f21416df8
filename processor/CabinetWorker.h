#pragma once

#include "CabinetMemory.h"
#include "CabinetPreparer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CabinetLoader;

/** Prepares responses, remembering the last few results: instances of a session mostly start with
    the same cabinet at the same rate, and every one after the first then costs a copy. */
class CabinetPreparations
{
public:
    CabinetPreparations();

    /** What CabinetPreparer::prepare gives, from the memory when the same raw response was
        prepared for the same rate before. */
    void prepare (PreparedCabinet& response, double engineRate);

    static constexpr size_t remembered = 8;

private:
    std::unique_ptr<CabinetPreparer> preparer;
    std::vector<CabinetPointer> results; // most recent last
};

/** The one thread per process that prepares cabinet responses for every instance, with one
    preparer's scratch (about 4 MB) and a few results. It exists while some loader holds it.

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
    /** Waits for a job that is running and ends the thread; jobs asked for later never run. */
    void stop();
    /** True once stop() has ended the thread. */
    bool hasStopped() const noexcept { return stopped.load(); }

    static constexpr int pollMilliseconds = 4;

private:
    CabinetWorker();
    void run();
    CabinetLoader* takeLoaderWithWork();

    CabinetPreparations preparations;

    std::mutex loadersLock;
    std::condition_variable jobFinished;
    std::vector<CabinetLoader*> loaders;
    CabinetLoader* busy = nullptr;
    size_t nextLoader = 0;

    std::mutex wakeLock;
    std::condition_variable wakeUp;
    bool woken = false;
    bool stopping = false;
    std::atomic<bool> stopped { false };
    std::mutex stopLock;

    std::thread thread;
};
