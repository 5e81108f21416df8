#include "ImpulseResponseFile.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// JUCE's WAV and AIFF readers copy through a buffer of this many bytes and make no progress on a
// frame that does not fit.
constexpr juce::int64 widestFrameBytes = 480 * 3 * 4;

#if ! JUCE_WINDOWS
/** Reads a file through a descriptor opened without blocking and checked to be a regular file. */
class RegularFileInputStream final : public juce::InputStream
{
public:
    static std::unique_ptr<juce::InputStream> open (const juce::File& file)
    {
        const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
            return nullptr;

        struct stat status {};
        if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        {
            ::close (descriptor);
            return nullptr;
        }
        return std::unique_ptr<juce::InputStream> (new RegularFileInputStream (descriptor, status.st_size));
    }

    ~RegularFileInputStream() override { ::close (descriptor); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;
        const auto got = ::pread (descriptor, destination, static_cast<size_t> (maxBytes), static_cast<off_t> (position));
        if (got <= 0)
            return 0;
        position += got;
        return static_cast<int> (got);
    }

private:
    RegularFileInputStream (int fileDescriptor, juce::int64 size) : descriptor (fileDescriptor), length (size) {}

    const int descriptor;
    const juce::int64 length;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegularFileInputStream)
};
#endif

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    if (! file.existsAsFile())
        return nullptr;
    return file.createInputStream();
#else
    return RegularFileInputStream::open (file);
#endif
}

// The depth a reader reports can be rounded down from what the header gives the frame size, by
// less than one bit per channel; the bound allows for that whole bit.
bool framesFit (const juce::AudioFormatReader& reader)
{
    const auto channels = static_cast<juce::int64> (reader.numChannels);
    const auto bits = static_cast<juce::int64> (reader.bitsPerSample);
    return channels > 0 && channels * bits / 8 > 0 && channels * (bits + 1) <= 8 * widestFrameBytes;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openImpulseResponseFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto stream = openRegularFile (file);
        if (stream == nullptr)
            return nullptr; // not there, not a regular file, or not ours to read

        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
        if (reader != nullptr)
            return framesFit (*reader) ? std::move (reader) : nullptr;
    }
    return nullptr;
}
