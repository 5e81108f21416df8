/*
 * Turns a user's file into a shared decoded result or a refusal. The name is checked first. Then,
 * under the mutex, the file is opened, only as a regular file outside Windows, and an identity of
 * path, size and modification time is built. ResponseDecoder runs only when that identity differs
 * from the kept one. The two Source classes let the decoder read at offsets from a descriptor or a
 * JUCE stream. A refusal is returned fresh and leaves the kept result in place.
 */
#include "ImpulseResponseFile.h"

#include "RegularFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <unistd.h>
#endif

namespace
{
std::shared_ptr<const ImpulseResponseFile::Result> refusal (const char* why)
{
    auto result = std::make_shared<ImpulseResponseFile::Result>();
    result->refusal = why;
    return result;
}

#if ! JUCE_WINDOWS
/** An open descriptor read at given offsets. */
class DescriptorSource final : public ResponseDecoder::Source
{
public:
    DescriptorSource (int openDescriptor, std::uint64_t sizeInBytes) : descriptor (openDescriptor), length (sizeInBytes) {}

    std::uint64_t size() const override { return length; }

    std::size_t read (std::uint64_t offset, void* destination, std::size_t bytes) override
    {
        std::size_t total = 0;
        // Stops at the size taken at opening: with length 100, offset 90 and 20 bytes asked, at
        // most 10 are read.
        while (total < bytes && offset + total < length)
        {
            const auto got = ::pread (descriptor, static_cast<char*> (destination) + total, bytes - total, static_cast<off_t> (offset + total));
            // An interrupted read is retried; an error or end of file ends the loop with what was
            // read so far.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += static_cast<std::size_t> (got);
        }
        return total;
    }

private:
    const int descriptor;
    const std::uint64_t length;
};
#else
class StreamSource final : public ResponseDecoder::Source
{
public:
    explicit StreamSource (juce::FileInputStream& in) : stream (in) {}
    std::uint64_t size() const override { return static_cast<std::uint64_t> (stream.getTotalLength()); }
    std::size_t read (std::uint64_t offset, void* destination, std::size_t bytes) override
    {
        if (! stream.setPosition (static_cast<juce::int64> (offset)))
            return 0;
        // A failed read counts as zero bytes.
        return static_cast<std::size_t> (juce::jmax (0, stream.read (destination, static_cast<int> (bytes))));
    }

private:
    juce::FileInputStream& stream;
};
#endif
} // namespace

std::shared_ptr<const ImpulseResponseFile::Result> ImpulseResponseFile::read (const juce::File& file)
{
    // The names the plug-in has always taken; the content then decides the format. Ogg Vorbis
    // is no longer read: JUCE's reader copies as many channels from every chained stream as the
    // first one declares, past the end of a later stream that has fewer.
    if (file.hasFileExtension (".ogg"))
        return refusal ("Ogg Vorbis files are not read, only WAV, AIFF and FLAC");
    if (! file.hasFileExtension (".wav;.bwf;.aif;.aiff;.flac"))
        return refusal ("its name does not end in .wav, .aif, .aiff or .flac");

    const std::lock_guard<std::mutex> guard (lock);

    Identity identity;
    identity.path = file.getFullPathName();

#if ! JUCE_WINDOWS
    struct stat status {};
    RegularFile::Failure failure {};
    const int descriptor = RegularFile::openDescriptor (file, status, failure);
    // The failure tells an open that failed apart from a path that is not a regular file.
    if (descriptor < 0)
        return refusal (failure == RegularFile::Failure::notOpened ? "it could not be opened" : "it is not a regular file");

    identity.device = static_cast<std::int64_t> (status.st_dev);
    identity.inode = static_cast<std::int64_t> (status.st_ino);
    identity.size = static_cast<std::int64_t> (status.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t> (status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t> (status.st_mtim.tv_nsec);

    // Path and every stat field must match for the kept result to be reused; the descriptor is
    // closed afterwards in both cases.
    if (lastResult == nullptr || ! (identity == lastIdentity))
    {
        DescriptorSource source (descriptor, static_cast<std::uint64_t> (status.st_size));
        lastResult = std::make_shared<Result> (ResponseDecoder::decode (source));
        lastIdentity = identity;
    }
    ::close (descriptor);
#else
    if (! file.existsAsFile())
        return refusal ("it is not a regular file");
    identity.size = file.getSize();
    // Here modifiedSeconds holds milliseconds and device and inode stay 0, so only path, size and
    // time tell files apart.
    identity.modifiedSeconds = file.getLastModificationTime().toMilliseconds();
    if (lastResult == nullptr || ! (identity == lastIdentity))
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return refusal ("it could not be opened");
        StreamSource source (stream);
        lastResult = std::make_shared<Result> (ResponseDecoder::decode (source));
        lastIdentity = identity;
    }
#endif
    return lastResult;
}
