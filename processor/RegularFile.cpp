/*
 * Opens a file for buffered reading only when it is a regular file. On Windows this rests on
 * JUCE's existence check and file stream. Elsewhere openDescriptor opens without waiting and
 * checks the type with fstat on that descriptor. openForReading then owns the descriptor and reads
 * it through a DescriptorStream wrapped in a buffer.
 */
#include "RegularFile.h"

#if JUCE_WINDOWS
std::unique_ptr<juce::InputStream> RegularFile::openForReading (const juce::File& file)
{
    // existsAsFile is false for folders and missing names, so both yield null before any stream is
    // made.
    if (! file.existsAsFile())
        return {};
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return {};
    return stream;
}
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
/** Reads an open descriptor of a regular file; closes it when destroyed. */
class DescriptorStream final : public juce::InputStream
{
public:
    // Takes ownership of the descriptor. The size is the one fstat gave at opening, so
    // getTotalLength and isExhausted do not follow a file that grows or shrinks later.
    DescriptorStream (int openDescriptor, juce::int64 sizeInBytes) : descriptor (openDescriptor), size (sizeInBytes) {}
    ~DescriptorStream() override { ::close (descriptor); }

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }

    int read (void* destination, int maxBytes) override
    {
        int total = 0;
        // Reads until maxBytes are in, retrying reads a signal interrupted. End of file or any
        // other error stops the loop with the bytes read so far, which the caller sees as a short
        // read.
        while (total < maxBytes)
        {
            const auto got = ::read (descriptor, static_cast<char*> (destination) + total, static_cast<size_t> (maxBytes - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += static_cast<int> (got);
        }
        // The position is tracked here rather than asked of the kernel, and it moves only by the
        // bytes actually read.
        position += total;
        return total;
    }

    bool setPosition (juce::int64 newPosition) override
    {
        // Seeking past the end succeeds, so the position may exceed size, and isExhausted then
        // reports true.
        const auto result = ::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET);
        if (result < 0)
            return false;
        position = static_cast<juce::int64> (result);
        return true;
    }

private:
    const int descriptor;
    const juce::int64 size;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (DescriptorStream)
};
} // namespace

int RegularFile::openDescriptor (const juce::File& file, struct stat& status, Failure& failure)
{
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
    {
        failure = Failure::notOpened;
        return -1;
    }

    // A failed fstat and a type other than regular both report notRegular; the descriptor is
    // closed first, so the caller never owns one on failure.
    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (descriptor);
        failure = Failure::notRegular;
        return -1;
    }
    return descriptor;
}

std::unique_ptr<juce::InputStream> RegularFile::openForReading (const juce::File& file)
{
    struct stat status {};
    Failure failure {};
    const int descriptor = openDescriptor (file, status, failure);
    if (descriptor < 0)
        return {};

    // Reads of a regular file never wait; the flag is cleared all the same.
    const int flags = ::fcntl (descriptor, F_GETFL);
    // If F_GETFL fails, the stream is still returned with O_NONBLOCK left set.
    if (flags != -1)
        ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK);

    constexpr int bufferBytes = 8192;
    // The true argument makes the BufferedInputStream delete the DescriptorStream, whose
    // destructor closes the descriptor.
    return std::make_unique<juce::BufferedInputStream> (new DescriptorStream (descriptor, static_cast<juce::int64> (status.st_size)),
                                                        bufferBytes, true);
}
#endif
