#pragma once

#include "CabinetMemory.h"
#include "KelvornInterface.h"
#include "PreparedCabinet.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CabinetPreparations;
class CabinetWorker;

/*  One processor's cabinet responses on their way to its engines.

    A request only notes that something changed; the process's CabinetWorker reads the response
    and prepares it for the engine rate while audio goes on with the old one, and the result waits
    in a slot until the audio thread installs it into both engines between two blocks. The newest
    request wins: requests that arrive while one is prepared collapse into one job, and a response
    is prepared again only when its samples or the engine rate changed.

    What a request reads is decided when its job runs, from the processor (the cabinet choice CAB
    holds then, the user's file as it is then), so that concurrent changes end on what CAB shows.
    A cabinet request that loads nothing (the user's file is missing) falls back to the newest
    request that certainly loads, if that one was never prepared: the outcome of a sequence of
    changes does not depend on how many the worker saw.

    Threads: requests from any thread (cabinet requests allocate nothing and take no lock, for the
    audio thread; requestSamples locks and copies, so not there); installReady on the audio thread
    or under the callback lock; waitUntilPrepared anywhere but in a job. Results are handed over in
    a triple buffer: the worker never waits for the audio thread and the audio thread never waits
    for the worker. */
class CabinetLoader
{
public:
    /** Reads what cabinet choice 0..6 loads into `response` (setRaw); false when it loads nothing. */
    using ChoiceReader = std::function<bool (int choice, PreparedCabinet& response)>;
    /** The cabinet choice the processor holds now. */
    using CurrentChoice = std::function<int()>;

    CabinetLoader (CurrentChoice currentChoice, ChoiceReader readChoice, double engineRate);
    ~CabinetLoader();

    /** CAB changed to a choice that may load: 0..5 always do, 6 (the user's file) may not. */
    void requestCabinetChoice (int choice) noexcept;
    /** A response read by the caller: right == left, as the processor hands it over. */
    void requestSamples (const float* samples, int numSamples, double sampleRate);
    /** The engines' new rate: the response they hold is prepared again for it. */
    void setEngineRate (double sampleRate) noexcept;

    /** Installs a result that is ready into both engines; the caller holds the callback lock or is
        the audio thread inside processBlock. False when nothing new was ready. */
    bool installReady (KelvornInterface& left, KelvornInterface& right) noexcept;
    /** True while a request or rate change has not been prepared yet. */
    bool isPending() const noexcept;
    /** Blocks until everything requested before the call is prepared and in the slot. The first
        call also lets the worker start: until then requests only collect (a new instance's
        pushes are prepared once, for the rate of its first preparation). */
    void waitUntilPrepared();

    // For the worker.
    bool hasWork() const noexcept;
    void runJob (CabinetPreparations& preparations);

private:
    enum Kind : std::uint64_t { cabinetChoice = 0, readSamples = 1 };
    static constexpr int kindBits = 8;

    static std::uint64_t word (std::uint64_t serial, Kind kind, int choice) noexcept;
    static std::uint64_t serialOf (std::uint64_t w) noexcept { return w >> (2 * kindBits); }
    static void raiseTo (std::atomic<std::uint64_t>& target, std::uint64_t w) noexcept;

    bool readRequest (std::uint64_t request, bool asRecorded, PreparedCabinet& destination);
    void publish (const PreparedCabinet& result) noexcept;

    const CurrentChoice currentChoice;
    const ChoiceReader readChoice;

    std::atomic<std::uint64_t> nextSerial { 1 };
    std::atomic<std::uint64_t> newestRequest { 0 };
    std::atomic<std::uint64_t> newestCertainRequest { 0 };
    std::atomic<double> engineRate;
    std::atomic<bool> active { false }; // nothing is prepared before the first wait

    std::mutex incomingLock;
    std::vector<float> incoming;
    double incomingRate = 0.0;
    int incomingLength = 0;

    // The worker's own: what it prepared last (the response the engines hold, or soon will) and
    // a response being read.
    CabinetPointer current;
    CabinetPointer next;
    bool currentIsPrepared = false;
    std::uint64_t handledSerial = 0;
    std::uint64_t handledCertainSerial = 0;

    // Finished work, for waiters.
    std::mutex doneLock;
    std::condition_variable doneChanged;
    std::atomic<std::uint64_t> doneSerial { 0 };
    std::atomic<double> doneRate { 0.0 };

    // Triple buffer: the worker fills slots[back], the audio thread installs slots[front].
    static constexpr int freshBit = 4;
    std::array<CabinetPointer, 3> slots;
    int back = 0;
    std::atomic<int> middle { 1 };
    int front = 2;

    std::shared_ptr<CabinetWorker> worker;
};
