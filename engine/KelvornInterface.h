#pragma once

#include <cstdint>

struct PreparedCabinet;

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
    /** Hands over a cabinet response at its own rate; right may be null. Prepares it with the
        process's preparer (engines preparing at once take turns). Not for the audio thread. */
    virtual void setImpulseResponse (const float* left, const float* right, int numSamples, double sampleRate) = 0;
    virtual int getBoostState() = 0;
    virtual int getActivityState() = 0;
    /** Not for the audio thread: re-prepares the cabinet response. */
    virtual void setSampleRate (double sampleRate) = 0;
    /** setSampleRate for a caller that prepares cabinet responses itself: the cabinet keeps the
        response it runs until installCabinet brings one prepared for the new rate. */
    virtual void setSampleRateKeepingCabinet (double sampleRate) = 0;
    /** A response prepared elsewhere (CabinetPreparer), for this engine's rate: copied in, the
        convolvers loaded. No allocation and no preparation, so it may run between two blocks on
        the audio thread. */
    virtual void installCabinet (const PreparedCabinet& response) = 0;
    virtual void reset() = 0;
    /** in must not overlap out. */
    virtual void processDouble (const double* in, double* out, int numSamples) = 0;
    /** in may equal out. */
    virtual void process (const float* in, float* out, int numSamples) = 0;
};

/** The only allocation the engine ever makes; the caller owns the result. */
KelvornInterface* createEngine();
