#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

/** Opening files that lie in a folder other local users may write to.

    Opening a named pipe for reading waits until something writes to it, and a device can be
    endless; either planted under the name of a file the plug-in reads would hold the instance for
    ever. The file is opened without waiting and then checked on the open descriptor, so nothing
    can swap it between the check and the read. */
namespace RegularFile
{
/** A buffered stream on `file` when it is a regular file (or a link to one); null for anything
    else (pipe, device, socket, folder), for a missing file and for one that cannot be read. */
std::unique_ptr<juce::InputStream> openForReading (const juce::File& file);

#if ! JUCE_WINDOWS
enum class Failure
{
    notOpened,
    notRegular
};

/** A descriptor open for reading on `file` when it is a regular file (or a link to one), with its
    status in `status`; else -1, nothing left open, and why in `failure`. The descriptor still has
    O_NONBLOCK set. */
int openDescriptor (const juce::File& file, struct stat& status, Failure& failure);
#endif
} // namespace RegularFile
