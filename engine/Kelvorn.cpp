#include "Kelvorn.h"

#include "Blend.h"
#include "CopySamples.h"
#include "IntegerConversion.h"
#include "ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
double clamp01 (double x) noexcept { return std::min (std::max (x, 0.0), 1.0); }

// The tone bands, blend and dynamics controls work beyond 0..1 (BASS 1.2 is +21 dB), but values
// from a damaged preset could overflow the filters into NaN that no later value clears. These
// bounds lie far outside anything the controls reach.
constexpr double toneInputBound = 3.0;
constexpr double blendBound = 100.0;
constexpr double dynamicsControlBound = 100.0;

/** Whether every |sample| <= bound; false for NaN too, as the comparison fails. One pass without
    branches, since it runs on every chunk twice. */
bool allWithin (const double* samples, int n, double bound) noexcept
{
    bool within = true;
    for (int i = 0; i < n; ++i)
        within &= std::abs (samples[i]) <= bound;
    return within;
}

double bounded (double x, double bound) noexcept { return std::min (std::max (x, -bound), bound); }

/** floor(v + 0.5) as the 32-bit selectors store it; values beyond 32 bits saturate. */
std::int32_t toSelector (double value) noexcept { return toInt32Saturated (std::floor (value + 0.5)); }

void selectOneOf (std::int32_t selector, SmoothedValue& type0, SmoothedValue& type1, SmoothedValue& type2) noexcept
{
    type0.target = selector == 0 ? 1.0 : 0.0;
    type2.target = selector == 2 ? 1.0 : 0.0;
    type1.target = (selector != 0 && selector != 2) ? 1.0 : 0.0;
}
} // namespace

KelvornInterface* createEngine()
{
    auto* engine = new Kelvorn();
    engine->setSampleRate (48000.0);
    engine->startFadeIn();
    return engine;
}

Kelvorn::Kelvorn() = default;

void Kelvorn::startFadeIn()
{
    fade.silence();
    taskCounter = 0;

    enableOn = true;
    gain = 0.5;
    dynamics1 = 0.5;
    dynamics2 = 0.5;
    level = 0.5;
    bass = 0.5;
    eq1 = 0.5;
    eq2 = 0.5;
    treble = 0.5;
    gainType = 2;
    dynamicsType = 2;
    eqType = 2;
    ampMode = 0;
    blendLevel = 1.0;
    cabinet.setEnabled (true);
    boostOn = false;
    boostLevel = 0.0;

    reset();
    updateParameters();
    fade.start();
}

void Kelvorn::setParameter (int index, double value)
{
    const bool flag = value >= 0.5;

    switch (index)
    {
        case EngineInput::enable:        enableOn = flag; break;
        case EngineInput::boostEnable:   boostOn = flag; break;
        case EngineInput::gainType:      gainType = toSelector (value); break;
        case EngineInput::dynamicsType:  dynamicsType = toSelector (value); break;
        case EngineInput::eqType:        eqType = toSelector (value); break;
        case EngineInput::gain:          gain = value; break;
        case EngineInput::dynamics1:     dynamics1 = value; break;
        case EngineInput::dynamics2:     dynamics2 = value; break;
        case EngineInput::level:         level = value; break;
        case EngineInput::bass:          bass = value; break;
        case EngineInput::eq1:           eq1 = value; break;
        case EngineInput::eq2:           eq2 = value; break;
        case EngineInput::treble:        treble = value; break;
        case EngineInput::boostLevel:    boostLevel = value; break;
        case EngineInput::blendLevel:    blendLevel = value; break;
        case EngineInput::ampMode:
            ampMode = toSelector (value);
            ampModeFilter.setMode (ampMode.load());
            break;
        case EngineInput::cabinetEnable: cabinet.setEnabled (flag); break;
        default: break; // AMPT, CAB and anything out of range are not engine inputs
    }
}

void Kelvorn::setRunEveryType (bool everyType) noexcept
{
    gainStage.setRunEveryType (everyType);
    dynamics.setRunEveryType (everyType);
    eqStage.setRunEveryType (everyType);
    ampModeFilter.setRunEveryType (everyType);
}

int Kelvorn::getStoredSelector (int index) const noexcept
{
    switch (index)
    {
        case EngineInput::gainType:     return gainType.load();
        case EngineInput::dynamicsType: return dynamicsType.load();
        case EngineInput::eqType:       return eqType.load();
        case EngineInput::ampMode:      return ampMode.load();
        default:                        return 0;
    }
}

void Kelvorn::setImpulseResponse (const float* left, const float* right, int numSamples, double responseRate)
{
    cabinet.setImpulseResponse (left, right, numSamples, responseRate);
}

int Kelvorn::getBoostState() { return boostOn.load() ? 2 : 0; }

int Kelvorn::getActivityState()
{
    if (! enableOn.load())
        return 0;

    const auto type = dynamicsType.load();
    if (type < 0 || type > 2)
        return 1;

    return dynamics.holdCounter (type) > 0 ? 2 : 1;
}

void Kelvorn::setSampleRate (double newRate)
{
    setSampleRateKeepingCabinet (newRate);
    cabinet.prepareImpulseResponse();
}

void Kelvorn::installCabinet (const PreparedCabinet& response) { cabinet.install (response); }

void Kelvorn::setSampleRateKeepingCabinet (double newRate)
{
    sampleRate = newRate;
    oversampling = newRate < 68100.0 ? 8 : newRate < 136200.0 ? 4 : newRate < 272400.0 ? 2 : 1;

    gainStage.setRate (sampleRate, oversampling);
    gainStage.updateRcClipper();
    gainStage.updateShaper();

    dynamics.setSampleRate (sampleRate);
    dynamics.updateFeedbackLimiter();
    dynamics.updateClipLimiter();
    dynamics.updateKneeCompressor();

    eqStage.setSampleRate (sampleRate);
    eqStage.updateFourBandEq();
    eqStage.updateSweepEq();
    eqStage.updateBandSplitFilter();

    ampModeFilter.setSampleRate (sampleRate);
    ampModeFilter.updateAmpModeFilters();

    cabinet.setEngineRate (sampleRate);
}

void Kelvorn::reset()
{
    for (auto* value : { &enable, &drive, &gainStageLevel, &outputLevel, &blend,
                         &gainWeights.bypass, &gainWeights.type0, &gainWeights.type1, &gainWeights.type2,
                         &dynamicsWeights.type0, &dynamicsWeights.type1, &dynamicsWeights.type2,
                         &toneWeights.type0, &toneWeights.type1, &toneWeights.type2 })
        value->current = 0.0;

    dcBlocker.reset();
    gainStage.reset();
    dynamics.reset();
    eqStage.reset();
    ampModeFilter.reset();

    for (auto* buffer : { gainBuffer, dynamicsBuffer, toneInBuffer, toneOutBuffer, blendBuffer, ampBuffer, cabinetBuffer })
        std::fill (buffer, buffer + stageBufferSize, 0.0);
}

void Kelvorn::updateParameters() noexcept
{
    enable.target = enableOn.load() ? 1.0 : 0.0;
    drive.target = std::pow (clamp01 (gain.load()), 3.3481861612220527) * 4.99 + 0.01;
    gainStageLevel.target = std::pow (10.0, (std::pow (clamp01 (boostLevel.load()), 0.4150374992788438) * 24.0 - 18.0) / 20.0);
    outputLevel.target = std::pow (10.0, (std::pow (clamp01 (level.load()), 1.3219280948873622) * 30.0 - 24.0) / 20.0);
    blend.target = bounded (blendLevel.load(), blendBound);

    dynamics.setControls (bounded (dynamics1.load(), dynamicsControlBound), bounded (dynamics2.load(), dynamicsControlBound));
    eqStage.setBands (bounded (bass.load(), toneInputBound), bounded (eq1.load(), toneInputBound),
                      bounded (eq2.load(), toneInputBound), bounded (treble.load(), toneInputBound));
    ampModeFilter.setMode (ampMode.load());
    gainStage.enableCircuits();
    dynamics.enableTypes();

    if (boostOn.load())
    {
        gainWeights.bypass.target = 0.0;
        selectOneOf (gainType.load(), gainWeights.type0, gainWeights.type1, gainWeights.type2);
    }
    else
    {
        gainWeights.bypass.target = 1.0;
        gainWeights.type0.target = gainWeights.type1.target = gainWeights.type2.target = 0.0;
    }

    selectOneOf (dynamicsType.load(), dynamicsWeights.type0, dynamicsWeights.type1, dynamicsWeights.type2);
    selectOneOf (eqType.load(), toneWeights.type0, toneWeights.type1, toneWeights.type2);
}

void Kelvorn::runTask (int task) noexcept
{
    switch (task)
    {
        case 0:  updateParameters(); break;
        case 1:  gainStage.updateShaper(); break;
        case 3:  gainStage.updateRcClipper(); break;
        case 4:  eqStage.updateFourBandEq(); break;
        case 5:  eqStage.updateSweepEq(); break;
        case 6:  eqStage.updateBandSplitFilter(); break;
        case 7:  dynamics.updateClipLimiter(); break;
        case 8:  dynamics.updateFeedbackLimiter(); break;
        case 9:  dynamics.updateKneeCompressor(); break;
        case 11: ampModeFilter.updateAmpModeFilters(); break;
        default: break; // 2 and 10 are idle slots
    }
}

void Kelvorn::clearState() noexcept
{
    const double enableNow = enable.current;
    reset();
    enable.current = std::isfinite (enableNow) ? enableNow : enable.target;

    // Reloading the taps restarts both convolvers from silence.
    cabinet.loadTaps (cabinet.getPreparedResponse (0), cabinet.getPreparedResponse (1));
}

/*  The chunk's whole chain, every stage's processing inlined into it, is built twice: once for any
    x86-64 processor and once for those with AVX2 and FMA (x86-64-v3), which runs where the processor
    has them. Only the functions below carry the target; what they inline is compiled for it inside
    them, while every out-of-line copy stays portable. Fused multiply-adds change the last bits. */
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KELVORN_WIDE_CHUNKS 1
#define KELVORN_WIDE_TARGET __attribute__ ((flatten, target ("avx2,fma")))
#endif

bool Kelvorn::processorHasWideInstructions() noexcept
{
#if KELVORN_WIDE_CHUNKS
    return processorHasAvx2AndFma();
#else
    return false;
#endif
}

void Kelvorn::setWideInstructions (bool on) noexcept { wideInstructions = on && processorHasWideInstructions(); }

void Kelvorn::processChunk (const double* input, double* out, int m) noexcept
{
#if KELVORN_WIDE_CHUNKS
    if (wideInstructions)
        return processChunkWide (input, out, m);
#endif
    processChunkPortable (input, out, m);
}

__attribute__ ((flatten)) void Kelvorn::processChunkPortable (const double* input, double* out, int m) noexcept
{
    processChunkStages (input, out, m);
}

#if KELVORN_WIDE_CHUNKS
KELVORN_WIDE_TARGET void Kelvorn::processChunkWide (const double* input, double* out, int m) noexcept
{
    processChunkStages (input, out, m);
}
#endif

inline void Kelvorn::processChunkStages (const double* input, double* out, int m) noexcept
{
    // A sample that is no number would stay in every filter and delay line for good: it counts as
    // silence, here and in the enable crossfade below. Finite samples beyond the limit are held at it.
    double limitedInput[maxChunk];
    const double* in = input;
    if (! allWithin (input, m, inputLimit))
    {
        for (int i = 0; i < m; ++i)
            limitedInput[i] = std::isfinite (input[i]) ? bounded (input[i], inputLimit) : 0.0;
        in = limitedInput;
    }

    const double a10 = levelGlide.get (m, levelGlideSeconds, sampleRate);

    for (auto* weight : { &gainWeights.bypass, &gainWeights.type0, &gainWeights.type1, &gainWeights.type2,
                          &dynamicsWeights.type0, &dynamicsWeights.type1, &dynamicsWeights.type2,
                          &toneWeights.type0, &toneWeights.type1, &toneWeights.type2, &drive })
        weight->glideGuarded (a10);

    dcBlocker.updateCoefficients (sampleRate);

    if (fade.getState() == FadeState::Silent)
    {
        std::fill (out, out + m, 0.0);
    }
    else
    {
        // From here until the cabinet, `out` holds the clean signal that the bypass and the blend read.
        dcBlocker.process (in, out, m);
        gainStage.process (out, gainBuffer, m, drive.current, gainWeights, gainStageLevel, a10);

        copySamples (dynamicsBuffer, gainBuffer, m);
        dynamics.process (dynamicsBuffer, m, dynamicsWeights);

        copySamples (toneInBuffer, dynamicsBuffer, m);
        eqStage.process (toneInBuffer, toneOutBuffer, m, toneWeights);

        applyBlend (toneOutBuffer, out, blendBuffer, m, blend, a10);
        ampModeFilter.process (blendBuffer, ampBuffer, m);
        cabinet.process (ampBuffer, cabinetBuffer, m);
        copySamples (out, cabinetBuffer, m);

        outputLevel.glideGuarded (a10);
        for (int i = 0; i < m; ++i)
        {
            out[i] *= outputLevel.current;
            out[i] *= outputTrim;
        }

        fade.apply (out, m, sampleRate);

        runTask (taskCounter);
        taskCounter = taskCounter <= 10 ? taskCounter + 1 : 0;
    }

    enable.glideGuarded (a10);
    const double e = enable.current;
    for (int i = 0; i < m; ++i)
        out[i] = out[i] * e + in[i] * (1.0 - e);

    // Nothing should get here, but a state gone non-finite never recovers by itself; a sample
    // beyond the float range would leave process() as infinity.
    if (! allWithin (out, m, std::numeric_limits<float>::max()))
    {
        clearState();
        std::fill (out, out + m, 0.0);
    }
}

void Kelvorn::prefetchBlock (int numSamples) const noexcept
{
    // Past a few hundred samples, lines asked for now would be gone again before they are used.
    const int n = std::min (numSamples, prefetchSpan);
    // In the order the chain reaches them; the cabinet, last in every chunk, last.
    gainStage.prefetchBlock (n);
    eqStage.prefetchBlock (n);
    ampModeFilter.prefetchBlock (n);
    cabinet.prefetchBlock (n);
}

void Kelvorn::processDouble (const double* in, double* out, int numSamples)
{
    prefetchBlock (numSamples);
    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int m = std::min (maxChunk, numSamples - start);
        processChunk (in + start, out + start, m);
    }
}

void Kelvorn::process (const float* in, float* out, int numSamples)
{
    double chunkIn[maxChunk];
    double chunkOut[maxChunk];
    prefetchBlock (numSamples);

    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int m = std::min (maxChunk, numSamples - start);
        for (int i = 0; i < m; ++i)
            chunkIn[i] = static_cast<double> (in[start + i]);

        processChunk (chunkIn, chunkOut, m);

        for (int i = 0; i < m; ++i)
            out[start + i] = static_cast<float> (chunkOut[i]);
    }
}
