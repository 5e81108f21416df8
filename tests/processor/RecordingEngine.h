#pragma once

#include "KelvornInterface.h"
#include "PreparedCabinet.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

/** What a processor asked of its engines, in order, for both engines together. */
struct EngineCall
{
    enum class Kind { parameter, impulseResponse, sampleRate };

    EngineCall (int engineNumber, Kind callKind) : engine (engineNumber), kind (callKind) {}

    int engine;      // 0 = the first engine made (leftEngine), 1 = the second (rightEngine)
    Kind kind;
    int index = 0;   // parameter
    double value = 0.0;
    int numSamples = 0;        // impulse response
    double rate = 0.0;         // impulse response or sample rate
    bool sameChannel = false;  // impulse response: right == left
    std::vector<float> samples;
    double preparedFor = 0.0;  // installed response: the engine rate it was prepared for
    bool lockHeld = false;     // the watched lock was held by the caller
};

struct EngineLog
{
    std::vector<EngineCall> calls;
    const juce::CriticalSection* watchedLock = nullptr; // probed on every response and rate change

    std::vector<EngineCall> ofKind (EngineCall::Kind kind) const
    {
        std::vector<EngineCall> result;
        for (const auto& call : calls)
            if (call.kind == kind)
                result.push_back (call);
        return result;
    }

    bool lockIsHeldByCaller() const
    {
        if (watchedLock == nullptr)
            return false;
        bool heldElsewhere = false;
        std::thread probe ([this, &heldElsewhere]
        {
            heldElsewhere = ! watchedLock->tryEnter();
            if (! heldElsewhere)
                watchedLock->exit();
        });
        probe.join();
        return heldElsewhere;
    }
};

/** Records every call; with a real engine behind it, passes each one on, so the audio is real.
    process() records without allocating. */
class RecordingEngine final : public KelvornInterface
{
public:
    RecordingEngine (EngineLog& logToUse, int engineNumber, KelvornInterface* realEngine, DspVersion versionToReport)
        : log (logToUse), number (engineNumber), real (realEngine), version (versionToReport) {}

    DspVersion getDSPVersion() override { return version; }

    void setParameter (int index, double value) override
    {
        EngineCall call { number, EngineCall::Kind::parameter };
        call.index = index;
        call.value = value;
        log.calls.push_back (call);
        if (real != nullptr)
            real->setParameter (index, value);
    }

    void setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) override
    {
        EngineCall call { number, EngineCall::Kind::impulseResponse };
        call.numSamples = numSamples;
        call.rate = sampleRate;
        call.sameChannel = left == right;
        if (numSamples > 0)
            call.samples.assign (left, left + numSamples);
        call.lockHeld = log.lockIsHeldByCaller();
        log.calls.push_back (std::move (call));
        if (real != nullptr)
            real->setImpulseResponse (left, right, numSamples, sampleRate);
    }

    int getBoostState() override { return real != nullptr ? real->getBoostState() : 0; }
    int getActivityState() override { return real != nullptr ? real->getActivityState() : 0; }

    /** Recorded as a hand-over of the raw response it carries, as many samples as the engine keeps. */
    void installCabinet (const PreparedCabinet& response) override
    {
        EngineCall call { number, EngineCall::Kind::impulseResponse };
        call.numSamples = response.rawLength;
        call.rate = response.responseRate;
        call.preparedFor = response.engineRate;
        call.sameChannel = response.rawChannelsEqual;
        call.samples.assign (response.rawLeft, response.rawLeft + response.rawLength);
        call.lockHeld = log.lockIsHeldByCaller();
        log.calls.push_back (std::move (call));
        if (real != nullptr)
            real->installCabinet (response);
    }

    /** Both rate changes are recorded alike: the processor's hands the cabinet over afterwards. */
    void setSampleRateKeepingCabinet (double sampleRate) override
    {
        recordRate (sampleRate);
        if (real != nullptr)
            real->setSampleRateKeepingCabinet (sampleRate);
    }

    void setSampleRate (double sampleRate) override
    {
        recordRate (sampleRate);
        if (real != nullptr)
            real->setSampleRate (sampleRate);
    }

    void reset() override
    {
        ++resetCalls;
        if (real != nullptr)
            real->reset();
    }

    void processDouble (const double* in, double* out, int numSamples) override
    {
        if (real != nullptr)
            real->processDouble (in, out, numSamples);
    }

    void process (const float* in, float* out, int numSamples) override
    {
        ++processCalls;
        samplesProcessed += numSamples;
        lastIn = in;
        lastOut = out;
        denormalsWereOff = juce::FloatVectorOperations::areDenormalsDisabled();
        if (real != nullptr)
            real->process (in, out, numSamples);
    }

    int processCalls = 0;
    long long samplesProcessed = 0;
    int resetCalls = 0;
    const float* lastIn = nullptr;
    float* lastOut = nullptr;
    bool denormalsWereOff = false;

private:
    void recordRate (double sampleRate)
    {
        EngineCall call { number, EngineCall::Kind::sampleRate };
        call.rate = sampleRate;
        call.lockHeld = log.lockIsHeldByCaller();
        log.calls.push_back (call);
    }

    EngineLog& log;
    const int number;
    std::unique_ptr<KelvornInterface> real;
    const DspVersion version;
};
