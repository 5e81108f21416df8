#pragma once

#include <cstdint>

struct DspVersion
{
    std::int32_t major;
    std::int32_t minor;
    std::int32_t revision;
};

/** One channel of the amp model. Inputs are indexed 0..18 (the processor's parameter
    indices, plus 18 for the cabinet switch); the engine owns all of its memory. */
class KelvornInterface
{
public:
    virtual ~KelvornInterface() = default;
    virtual DspVersion getDSPVersion() = 0;
    virtual void setParameter (int index, double value) = 0;
    /** Hands over a cabinet response at its own rate; right may be null. Not for the audio thread. */
    virtual void setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) = 0;
    virtual int getBoostState() = 0;
    virtual int getActivityState() = 0;
    /** Not for the audio thread: re-prepares the cabinet response. */
    virtual void setSampleRate (double sampleRate) = 0;
    virtual void reset() = 0;
    /** in must not overlap out. */
    virtual void processDouble (const double* in, double* out, int numSamples) = 0;
    /** in may equal out. */
    virtual void process (const float* in, float* out, int numSamples) = 0;
};

/** The only allocation the engine ever makes; the caller owns the result. */
KelvornInterface* createEngine();
