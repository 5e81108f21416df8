/*
 * Moves cabinet responses from requests to the engines. Each request packs a serial, a kind and a
 * choice into one word, which is raised atomically. The shared worker calls hasWork and runJob to
 * read and prepare the newest request, and publish passes the result through three slots that
 * installReady takes. runJob records the finished serial and rate under doneLock, so
 * waitUntilPrepared can block on them.
 */
#include "CabinetLoader.h"

#include "CabinetWorker.h"

#include <algorithm>
#include <chrono>

CabinetLoader::CabinetLoader (CurrentChoice currentChoiceToUse, ChoiceReader readChoiceToUse, double initialEngineRate)
    : currentChoice (std::move (currentChoiceToUse)),
      readChoice (std::move (readChoiceToUse)),
      engineRate (initialEngineRate),
      current (newCabinet()),
      next (newCabinet()),
      doneRate (initialEngineRate)
{
    // What a new engine holds; prepared again only should the rate change before any response.
    current->setStartupImpulse();
    incoming.reserve (PreparedCabinet::maxResponseSamples);
    for (auto& slot : slots)
        slot = newCabinet();

    worker = CabinetWorker::get();
    worker->add (*this);
}

CabinetLoader::~CabinetLoader()
{
    worker->remove (*this);
}

std::uint64_t CabinetLoader::word (std::uint64_t serial, Kind kind, int choice) noexcept
{
    // The serial sits above two 8-bit fields, kind then choice: serial 3 with readSamples gives 3
    // << 16 | 1 << 8 = 196864, and serial 2 with choice 6 gives 131078. serialOf shifts both
    // fields away, so words compare by serial alone.
    return (serial << (2 * kindBits)) | (static_cast<std::uint64_t> (kind) << kindBits) | static_cast<std::uint64_t> (choice & 0xff);
}

// Requests on different threads may publish out of order; the newest serial stays.
void CabinetLoader::raiseTo (std::atomic<std::uint64_t>& target, std::uint64_t w) noexcept
{
    auto seen = target.load();
    // On failure compare_exchange_weak reloads seen, so the loop retries only while the stored
    // word is still older; a word that is not newer leaves the target as it is.
    while (serialOf (seen) < serialOf (w) && ! target.compare_exchange_weak (seen, w))
    {
    }
}

void CabinetLoader::requestCabinetChoice (int choice) noexcept
{
    const auto w = word (nextSerial.fetch_add (1), cabinetChoice, choice);
    raiseTo (newestRequest, w);
    // Only choices 0..5 become the fallback; 6 may load nothing.
    if (choice >= 0 && choice < 6)
        raiseTo (newestCertainRequest, w);
}

void CabinetLoader::requestSamples (const float* samples, int numSamples, double sampleRate)
{
    const std::lock_guard<std::mutex> lock (incomingLock);
    incomingLength = std::max (0, std::min (numSamples, PreparedCabinet::maxResponseSamples));
    incoming.assign (samples, samples + incomingLength);
    incomingRate = sampleRate;

    // The serial is taken under the lock that guards the copy, so the samples in incoming always
    // belong to the newest readSamples serial.
    const auto w = word (nextSerial.fetch_add (1), Kind::readSamples, 0);
    raiseTo (newestRequest, w);
    raiseTo (newestCertainRequest, w);
}

void CabinetLoader::setEngineRate (double sampleRate) noexcept { engineRate = sampleRate; }

bool CabinetLoader::isPending() const noexcept
{
    return serialOf (newestRequest.load()) > doneSerial.load() || engineRate.load() != doneRate.load();
}

bool CabinetLoader::hasWork() const noexcept
{
    return active.load() && (serialOf (newestRequest.load()) != handledSerial || engineRate.load() != doneRate.load());
}

bool CabinetLoader::readRequest (std::uint64_t request, bool asRecorded, PreparedCabinet& destination)
{
    if (((request >> kindBits) & 0xff) == Kind::readSamples)
    {
        const std::lock_guard<std::mutex> lock (incomingLock);
        destination.setRaw (incoming.data(), nullptr, incomingLength, incomingRate);
        return true;
    }

    // The newest request reads the choice the processor holds when the job runs; the fallback
    // reads the choice recorded in its word.
    const int choice = asRecorded ? static_cast<int> (request & 0xff) : currentChoice();
    return choice >= 0 && choice <= 6 && readChoice (choice, destination);
}

void CabinetLoader::runJob (CabinetPreparations& preparations)
{
    // The certain request first: the newest request read after it is at least as new.
    const auto certain = newestCertainRequest.load();
    const auto request = newestRequest.load();
    const double rate = engineRate.load();

    bool loaded = false;
    if (serialOf (request) != handledSerial)
    {
        loaded = readRequest (request, false, *next);
        if (! loaded && serialOf (certain) > handledCertainSerial)
            loaded = readRequest (certain, true, *next);
        // Marked handled even when nothing loaded, so a failing request is not read again at every
        // poll.
        handledSerial = serialOf (request);
        if (loaded)
            handledCertainSerial = std::max (handledCertainSerial, serialOf (certain));
    }

    if (loaded)
    {
        // The same samples at the same rate: the preparation is in place already.
        if (currentIsPrepared && next->hasSameRaw (*current) && current->engineRate == rate)
            next->takePreparation (*current);
        else
            preparations.prepare (*next, rate);
        std::swap (current, next);
        currentIsPrepared = true;
        publish (*current);
        releasePages (next); // the response before, read again by nothing
    }
    else if (rate != doneRate.load())
    {
        // Nothing new loaded but the rate moved, so the response already held is prepared again
        // for the new rate.
        preparations.prepare (*current, rate);
        currentIsPrepared = true;
        publish (*current);
    }

    {
        const std::lock_guard<std::mutex> lock (doneLock);
        doneSerial = serialOf (request);
        doneRate = rate;
    }
    doneChanged.notify_all();
}

void CabinetLoader::publish (const PreparedCabinet& result) noexcept
{
    slots[static_cast<size_t> (back)]->copyFrom (result);
    // With back 0, middle 1 and front 2, slot 0 is filled, middle becomes 0 | freshBit = 4 and
    // back takes slot 1; masking with freshBit - 1 keeps an index in 0..2.
    back = middle.exchange (back | freshBit) & (freshBit - 1);
    releasePages (slots[static_cast<size_t> (back)]); // installed or passed over: only rewritten from here
}

bool CabinetLoader::installReady (KelvornInterface& left, KelvornInterface& right) noexcept
{
    if ((middle.load() & freshBit) == 0)
        return false;

    // Continuing the example, middle 4 gives front slot 0, and middle becomes 2 without the fresh
    // bit, which hands the old front back to the worker.
    front = middle.exchange (front) & (freshBit - 1);
    const auto& ready = *slots[static_cast<size_t> (front)];
    left.installCabinet (ready);
    right.installCabinet (ready);
    return true;
}

void CabinetLoader::waitUntilPrepared()
{
    active = true;
    const auto target = serialOf (newestRequest.load());
    const auto preparedFor = [this, target] { return doneSerial.load() >= target && doneRate.load() == engineRate.load(); };
    if (preparedFor())
        return;

    // After the worker stopped for the process's exit nothing more gets prepared.
    worker->wake();
    std::unique_lock<std::mutex> lock (doneLock);
    // The timed wait also ends the loop once the worker has stopped, when no notification would
    // come.
    while (! preparedFor() && ! worker->hasStopped())
        doneChanged.wait_for (lock, std::chrono::milliseconds (CabinetWorker::pollMilliseconds));
}
