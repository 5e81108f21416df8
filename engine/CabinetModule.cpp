#include "CabinetModule.h"

CabinetModule::CabinetModule() = default;
void CabinetModule::setEngineRate (double) noexcept {}
void CabinetModule::setImpulseResponse (const float*, const float*, int, double) noexcept {}
void CabinetModule::prepareImpulseResponse() noexcept {}

void CabinetModule::process (const double* in, double* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = in[i];
}
