#pragma once

#include "Kelvorn.h"
#include "KelvornAudioProcessor.h"

#include <vector>

/** A real engine's cabinet part. */
inline CabinetModule& cabinetOf (KelvornInterface& engine) { return dynamic_cast<Kelvorn&> (engine).cabinet; }

/** The raw response an engine holds, as floats, cut to its kept length. */
inline std::vector<float> heldSamples (KelvornInterface& engine)
{
    const auto& response = cabinetOf (engine).getResponse();
    return { response.rawLeft, response.rawLeft + response.rawLength };
}

/** Sets a parameter as a host does. */
inline void setParameter (KelvornAudioProcessor& processor, int index, float value)
{
    processor.parameters[static_cast<size_t> (index)]->setValueNotifyingHost (value);
}
