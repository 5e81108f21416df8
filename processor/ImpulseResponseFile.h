#pragma once

#include "ResponseDecoder.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

/** Reads a user's response file as safely as a file from a shared folder needs, and only when it
    changed.

    Only a regular file is opened, and without blocking (a named pipe or a device planted under the
    name would hold the caller for ever); ResponseDecoder reads it with every length checked. The
    result, a response or the reason there is none, is kept for the file's path and content (device,
    inode, size and modification time, taken from the open descriptor): CAB, AMPT, preset and rate
    changes that read the same file again cost an open and a stat. Safe to call from several
    threads; calls wait for one another. */
class ImpulseResponseFile
{
public:
    using Result = ResponseDecoder::Result;

    /** The file's first channel (at most ResponseDecoder::maxFrames frames), or why there is none. */
    std::shared_ptr<const Result> read (const juce::File& file);

private:
    struct Identity
    {
        juce::String path;
        std::int64_t device = 0, inode = 0, size = -1, modifiedSeconds = 0, modifiedNanoseconds = 0;

        bool operator== (const Identity& other) const
        {
            return path == other.path && device == other.device && inode == other.inode && size == other.size
                   && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
        }
    };

    std::mutex lock;
    Identity lastIdentity;
    std::shared_ptr<const Result> lastResult;
};
