// The convolver once more without its AVX2 build, under its own name.
#define KELVORN_CONVOLVER_NO_WIDE 1
// Renaming the class before the include lets the engine's convolver source compile a second time,
// here without its wide path, and link beside the engine's own build without a name clash.
#define PartitionedConvolver PlainLanesPartitionedConvolver
#include "../../engine/PartitionedConvolver.cpp"
#undef PartitionedConvolver

#include "PlainLanesConvolver.h"

PlainLanesConvolver::PlainLanesConvolver() : convolver (std::make_unique<PlainLanesPartitionedConvolver>()) {}
PlainLanesConvolver::~PlainLanesConvolver() = default;

void PlainLanesConvolver::loadImpulse (const double* h, int numTaps) noexcept { convolver->loadImpulse (h, numTaps); }
void PlainLanesConvolver::process (const double* in, double* out, int n) noexcept { convolver->process (in, out, n); }
