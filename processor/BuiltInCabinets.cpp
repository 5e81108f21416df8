/*
 * Tables the built-in cabinet impulse responses embedded as WAV bytes and opens or decodes them by
 * index. builtInCabinetIRs builds the name, data and size table once; createBuiltInCabinetReader
 * wraps one entry in a WAV reader over the embedded memory without copying it.
 * decodedBuiltInCabinet decodes every cabinet on its first call into float samples with their
 * sample rate, and later calls only index that result.
 */
#include "BuiltInCabinets.h"

#include "CabinetData.h"

const std::array<BuiltInCabinet, numBuiltInCabinets>& builtInCabinetIRs()
{
    static const std::array<BuiltInCabinet, numBuiltInCabinets> cabinets { {
        { "1x12", CabinetData::cabinet_1x12_wav, CabinetData::cabinet_1x12_wavSize },
        { "1x15", CabinetData::cabinet_1x15_wav, CabinetData::cabinet_1x15_wavSize },
        { "2x15", CabinetData::cabinet_2x15_wav, CabinetData::cabinet_2x15_wavSize },
        { "4x10", CabinetData::cabinet_4x10_wav, CabinetData::cabinet_4x10_wavSize },
        { "8x10 Boogie", CabinetData::cabinet_8x10_boogie_wav, CabinetData::cabinet_8x10_boogie_wavSize },
        { "8x10 SVT", CabinetData::cabinet_8x10_svt_wav, CabinetData::cabinet_8x10_svt_wavSize },
    } };
    return cabinets;
}

std::unique_ptr<juce::AudioFormatReader> createBuiltInCabinetReader (int choice)
{
    // An index outside the table yields no reader instead of reading past the array.
    if (choice < 0 || choice >= numBuiltInCabinets)
        return nullptr;

    const auto& cabinet = builtInCabinetIRs()[static_cast<size_t> (choice)];
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (cabinet.data, cabinet.size, false), true));
}

const DecodedCabinet& decodedBuiltInCabinet (int choice)
{
    // Never freed: the cabinet worker of an instance a host leaves alive at exit may still read it.
    static const auto* const decoded = []
    {
        auto* all = new std::array<DecodedCabinet, numBuiltInCabinets>();
        for (int c = 0; c < numBuiltInCabinets; ++c)
        {
            auto reader = createBuiltInCabinetReader (c);
            const auto length = static_cast<int> (reader->lengthInSamples);
            juce::AudioBuffer<float> buffer (1, length);
            buffer.clear();
            // Only the left channel is read into channel 0; the buffer was cleared first so
            // samples the reader does not fill stay zero.
            reader->read (&buffer, 0, length, 0, true, false);
            auto& cabinet = (*all)[static_cast<size_t> (c)];
            cabinet.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
            cabinet.sampleRate = reader->sampleRate;
        }
        return all;
    }();
    // Unlike createBuiltInCabinetReader, an out-of-range choice is clamped: -1 gives the first
    // cabinet and anything past the end gives the last.
    return (*decoded)[static_cast<size_t> (juce::jlimit (0, numBuiltInCabinets - 1, choice))];
}
