// Compiled into the baseline engine module together with an older revision's engine sources. Only
// these plain functions are visible, and they call the engine through that revision's own
// interface, so the module works whatever the current interface has become.
#include "KelvornInterface.h"

#define KELVORN_BASELINE_EXPORT extern "C" __attribute__ ((visibility ("default")))

KELVORN_BASELINE_EXPORT void* kelvornBaselineCreate() { return createEngine(); }
KELVORN_BASELINE_EXPORT void kelvornBaselineDestroy (void* engine) { delete static_cast<KelvornInterface*> (engine); }

KELVORN_BASELINE_EXPORT void kelvornBaselineSetSampleRate (void* engine, double rate)
{
    static_cast<KelvornInterface*> (engine)->setSampleRate (rate);
}

KELVORN_BASELINE_EXPORT void kelvornBaselineSetParameter (void* engine, int index, double value)
{
    static_cast<KelvornInterface*> (engine)->setParameter (index, value);
}

KELVORN_BASELINE_EXPORT void kelvornBaselineProcess (void* engine, const float* in, float* out, int numSamples)
{
    static_cast<KelvornInterface*> (engine)->process (in, out, numSamples);
}

// The cabinet's convolver alone, for BM_ConvolverSpeed.
#include "PartitionedConvolver.h"

KELVORN_BASELINE_EXPORT void* kelvornBaselineConvolverCreate() { return new PartitionedConvolver(); }
KELVORN_BASELINE_EXPORT void kelvornBaselineConvolverDestroy (void* convolver) { delete static_cast<PartitionedConvolver*> (convolver); }

KELVORN_BASELINE_EXPORT void kelvornBaselineConvolverLoad (void* convolver, const double* h, int numTaps)
{
    static_cast<PartitionedConvolver*> (convolver)->loadImpulse (h, numTaps);
}

KELVORN_BASELINE_EXPORT void kelvornBaselineConvolverProcess (void* convolver, const double* in, double* out, int n)
{
    static_cast<PartitionedConvolver*> (convolver)->process (in, out, n);
}
