#pragma once

#include "KelvornAudioProcessor.h"
#include "TestFiles.h"

#include <array>
#include <cstring>
#include <string>

/** A host-state block made by hand: a 4-byte magic, a little-endian 32-bit length and the text
    followed by a zero byte, as the framework lays it out. The length is the text's own unless
    `statedLength` is given. */
inline juce::MemoryBlock makeStateBlock (const std::string& text, long long statedLength = -1, const char* magic = "VC2!")
{
    juce::MemoryBlock block;
    block.append (magic, 4);
    const auto length = static_cast<std::uint32_t> (statedLength < 0 ? static_cast<long long> (text.size()) : statedLength);
    const std::uint8_t lengthBytes[] = { static_cast<std::uint8_t> (length), static_cast<std::uint8_t> (length >> 8),
                                         static_cast<std::uint8_t> (length >> 16), static_cast<std::uint8_t> (length >> 24) };
    block.append (lengthBytes, 4);
    block.append (text.data(), text.size());
    block.append ("", 1);
    return block;
}

inline std::string asString (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

/** Everything applying a record may change. Values compare bit for bit. */
struct ProcessorSnapshot
{
    static ProcessorSnapshot of (const KelvornAudioProcessor& processor)
    {
        ProcessorSnapshot s;
        for (size_t i = 0; i < s.values.size(); ++i)
            s.values[i] = processor.parameters[i]->getValue();
        s.memory = processor.getAmpCabMemory();
        s.presetName = processor.presetName;
        s.stateLoadedBeforePrepare = processor.stateLoadedBeforePrepare;
        s.irLoaded = processor.irLoaded;
        s.userIrPath = processor.userIrPath;
        return s;
    }

    bool operator== (const ProcessorSnapshot& other) const
    {
        return std::memcmp (values.data(), other.values.data(), sizeof (values)) == 0
               && std::memcmp (memory.data(), other.memory.data(), sizeof (memory)) == 0
               && presetName == other.presetName && stateLoadedBeforePrepare == other.stateLoadedBeforePrepare
               && irLoaded == other.irLoaded && userIrPath == other.userIrPath;
    }

    std::array<float, numParameters> values {};
    std::array<KelvornAudioProcessor::AmpCab, 3> memory {};
    juce::String presetName;
    bool stateLoadedBeforePrepare = false;
    bool irLoaded = false;
    juce::String userIrPath;
};

/** The folder tree under a temporary documents folder, created only as far as a test asks. */
struct DocumentsTree
{
    juce::File orvanel() const { return root.get().getChildFile ("Orvanel"); }
    juce::File settings() const { return orvanel().getChildFile ("Settings"); }
    juce::File presets() const { return orvanel().getChildFile ("Presets").getChildFile ("Kelvorn"); }
    juce::File irFiles() const { return orvanel().getChildFile ("IRs").getChildFile ("Kelvorn"); }

    /** Writes `text` as a file at `relativePath` below the documents folder, making its folders. */
    juce::File write (const juce::String& relativePath, const std::string& text) const
    {
        const auto file = root.get().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (text.data(), text.size());
        return file;
    }

    TemporaryFolder root;
};
