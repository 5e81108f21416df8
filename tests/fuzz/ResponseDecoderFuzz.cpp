// libFuzzer target: any bytes given to the response decoder end in a response or a refusal, within
// the frame limit, with finite samples inside the peak bound and a rate the plug-in runs at.
#include "ResponseDecoder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    ResponseDecoder::MemorySource source (data, size);
    const auto result = ResponseDecoder::decode (source);
    if (! result.ok())
        return 0;

    if (result.samples.size() > static_cast<std::size_t> (ResponseDecoder::maxFrames))
        std::abort();
    if (! (result.sampleRate >= ResponseDecoder::minSampleRate && result.sampleRate <= ResponseDecoder::maxSampleRate))
        std::abort();
    for (float sample : result.samples)
        if (! (std::abs (sample) <= ResponseDecoder::maxPeak))
            std::abort();
    return 0;
}
