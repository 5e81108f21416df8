#pragma once

#include <memory>

class PlainLanesPartitionedConvolver;

/** The convolver as machines without AVX2 and FMA run it, built under its own name
    (PlainLanesConvolver.cpp), so that the tests can set it beside the engine's build. */
class PlainLanesConvolver
{
public:
    PlainLanesConvolver();
    ~PlainLanesConvolver();

    void loadImpulse (const double* h, int numTaps) noexcept;
    void process (const double* in, double* out, int n) noexcept;

private:
    std::unique_ptr<PlainLanesPartitionedConvolver> convolver;
};
