#pragma once

#include "AmpModeFilter.h"
#include "CabinetModule.h"
#include "DcBlocker.h"
#include "DynamicsSection.h"
#include "EngineInputs.h"
#include "EqStage.h"
#include "FadeRamp.h"
#include "GainStage.h"
#include "KelvornInterface.h"
#include "Smoothing.h"

#include <atomic>
#include <cstdint>

/** The amp-model engine. Processing runs in chunks of at most 16 samples; every array it
    uses lives inside this object, so createEngine's allocation is the only one. Preparing a
    cabinet response for itself (setImpulseResponse, setSampleRate) borrows the process's
    preparer; an engine handed prepared responses never needs it. */
class Kelvorn final : public KelvornInterface
{
public:
    static constexpr int maxChunk = 16;
    static constexpr int stageBufferSize = 256;
    /** The most samples prefetchBlock asks ahead for. */
    static constexpr int prefetchSpan = 256;
    static constexpr int numTasks = 12;
    static constexpr double outputTrim = 0.361;
    static constexpr double levelGlideSeconds = 0.01;
    /** Input samples are held within +-inputLimit, 60 dB over full scale: far beyond any signal,
        yet small enough that every stage stays finite and forgets a spike within a second. */
    static constexpr double inputLimit = 1000.0;

    using FadeState = FadeRamp::State;

    Kelvorn();
    ~Kelvorn() override = default;

    DspVersion getDSPVersion() override { return { 1, 0, 4 }; }
    void setParameter (int index, double value) override;
    void setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) override;
    int getBoostState() override;
    int getActivityState() override;
    void setSampleRate (double sampleRate) override;
    void setSampleRateKeepingCabinet (double sampleRate) override;
    void installCabinet (const PreparedCabinet& response) override;
    void reset() override;
    void processDouble (const double* in, double* out, int numSamples) override;
    void process (const float* in, float* out, int numSamples) override;

    /** One chunk through the chain, 1 <= numSamples <= 16; in must not overlap out. Input samples
        that are not finite count as 0 and finite ones are held within +-inputLimit; should the
        chunk still come out not finite (or beyond the float range), the state is cleared
        (clearState) and the chunk is silence. */
    void processChunk (const double* in, double* out, int numSamples) noexcept;
    /** Clears what reset() clears but the enable crossfade, and restarts the convolvers from
        silence with their taps: whatever non-finite value a state held is gone, and the output
        fades back in. Allocates nothing. */
    void clearState() noexcept;
    /** Asks for the cache lines that the next numSamples will reach that are likely far from the
        core when many engines take turns: the histories' next lines and the convolvers' data. It
        waits for none of them, so they arrive while the chain runs. process() calls it. */
    void prefetchBlock (int numSamples) const noexcept;
    /** Stored inputs to targets and selector weights (task 0 and the factory). */
    void updateParameters() noexcept;

    /** The factory's steps 3 to 6, after construction and setSampleRate(48000). */
    void startFadeIn();

    /** Whether this processor runs the chain built for AVX2 and FMA. */
    static bool processorHasWideInstructions() noexcept;
    /** On where the processor has them (the default): chunks run the chain built for AVX2 and FMA;
        off, the portable one. Tests render both. */
    void setWideInstructions (bool on) noexcept;
    bool usesWideInstructions() const noexcept { return wideInstructions; }

    /** Sections normally stop running a type whose weight has faded out and bring it back when it
        is wanted; on, every type runs on every chunk. For tests that check the two agree. */
    void setRunEveryType (bool everyType) noexcept;

    // Read-only views for tests and tools.
    double getSampleRate() const noexcept { return sampleRate; }
    int getOversamplingFactor() const noexcept { return oversampling; }
    FadeState getFadeState() const noexcept { return fade.getState(); }
    double getFadeGain() const noexcept { return fade.getGain(); }
    int getTaskCounter() const noexcept { return taskCounter; }
    const SmoothedValue& getDrive() const noexcept { return drive; }
    const SmoothedValue& getGainStageLevel() const noexcept { return gainStageLevel; }
    const SmoothedValue& getOutputLevel() const noexcept { return outputLevel; }
    const SmoothedValue& getBlend() const noexcept { return blend; }
    const SmoothedValue& getEnable() const noexcept { return enable; }
    const GainStageWeights& getGainStageWeights() const noexcept { return gainWeights; }
    const DynamicsWeights& getDynamicsWeights() const noexcept { return dynamicsWeights; }
    const ToneWeights& getToneWeights() const noexcept { return toneWeights; }
    int getStoredSelector (int index) const noexcept;

    DcBlocker dcBlocker;
    GainStage gainStage;
    DynamicsSection dynamics;
    EqStage eqStage;
    AmpModeFilter ampModeFilter;
    CabinetModule cabinet;

private:
    void runTask (int task) noexcept;
    void processChunkPortable (const double* in, double* out, int numSamples) noexcept;
    void processChunkWide (const double* in, double* out, int numSamples) noexcept;
    void processChunkStages (const double* in, double* out, int numSamples) noexcept;

    bool wideInstructions = processorHasWideInstructions();

    // Stored inputs: written by setParameter from any thread, read by the parameter task.
    std::atomic<bool> enableOn { true };
    std::atomic<bool> boostOn { false };
    std::atomic<std::int32_t> gainType { 2 };
    std::atomic<std::int32_t> dynamicsType { 2 };
    std::atomic<std::int32_t> eqType { 2 };
    std::atomic<std::int32_t> ampMode { 0 };
    std::atomic<double> gain { 0.5 };
    std::atomic<double> dynamics1 { 0.5 };
    std::atomic<double> dynamics2 { 0.5 };
    std::atomic<double> level { 0.5 };
    std::atomic<double> bass { 0.5 };
    std::atomic<double> eq1 { 0.5 };
    std::atomic<double> eq2 { 0.5 };
    std::atomic<double> treble { 0.5 };
    std::atomic<double> boostLevel { 0.0 };
    std::atomic<double> blendLevel { 1.0 };

    double sampleRate = 48000.0;
    std::int32_t oversampling = 8;
    FadeRamp fade;
    std::int32_t taskCounter = 0;
    ChunkGlide levelGlide;

    SmoothedValue enable, drive, gainStageLevel, outputLevel, blend;
    GainStageWeights gainWeights;
    DynamicsWeights dynamicsWeights;
    ToneWeights toneWeights;

    double gainBuffer[stageBufferSize] {};
    double dynamicsBuffer[stageBufferSize] {};
    double toneInBuffer[stageBufferSize] {};
    double toneOutBuffer[stageBufferSize] {};
    double blendBuffer[stageBufferSize] {};
    double ampBuffer[stageBufferSize] {};
    double cabinetBuffer[stageBufferSize] {};
};
