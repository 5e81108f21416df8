#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/*  Decodes a cabinet response file: the first channel of at most `maxFrames` frames, and nothing
    else.

    Files come from a folder every local user may write to, so the reader trusts no number in them.
    It ignores every metadata chunk (no marker, cue, label, broadcast, instrument or XML chunk is
    parsed); it walks at most `maxChunks` chunk headers; every length is checked against the file's
    size before anything is read; and it reads only the frames it keeps. Time and memory per file are
    therefore bounded by the frame limit, whatever the file claims.

    Formats, recognised by their content (the name's extension does not matter):
    - WAV (RIFF, RF64, BW64): integer PCM of 8, 16, 24 or 32 bits, IEEE float of 32 or 64 bits,
      also as WAVE_FORMAT_EXTENSIBLE;
    - AIFF and AIFC: integer PCM of 8, 16, 24 or 32 bits, big-endian ("NONE", "twos") or
      little-endian ("sowt"), and big-endian float of 32 ("fl32") or 64 bits ("fl64");
    - FLAC, through libFLAC, which skips every metadata block but the stream information.
    Integer samples come out exactly as JUCE's readers convert them (the sample moved to the top of
    32 bits, then scaled by 2^-31 in float), so responses sound as they always did.

    Plain C++ and libFLAC only, so the fuzz target builds it on its own. */
namespace ResponseDecoder
{
/** Where the file's bytes come from. */
class Source
{
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    /** Copies up to `bytes` bytes from `offset`; returns how many it copied. */
    virtual std::size_t read (std::uint64_t offset, void* destination, std::size_t bytes) = 0;
};

/** A file held in memory (the fuzz target's input, the built-in responses). */
class MemorySource final : public Source
{
public:
    MemorySource (const void* data, std::size_t size) : bytes (static_cast<const std::uint8_t*> (data)), length (size) {}
    std::uint64_t size() const override { return length; }
    std::size_t read (std::uint64_t offset, void* destination, std::size_t count) override;

private:
    const std::uint8_t* bytes;
    std::size_t length;
};

constexpr int maxFrames = 16384;   // the engine uses no more
constexpr int maxChunks = 1024;    // real files have a dozen
constexpr double minSampleRate = 1000.0;    // the rates the plug-in runs at
constexpr double maxSampleRate = 3072000.0;

/** A measured or synthesised cabinet response peaks near full scale (the built-in ones at 0.99655),
    an unnormalised export perhaps a few times above it. A peak beyond 64 (+36 dB) is no cabinet:
    through a 2048-tap convolution it would lift a full-scale signal past anything a mixer can take. */
constexpr float maxPeak = 64.0f;

/** The first channel of a file, or why there is none. */
struct Result
{
    std::vector<float> samples;
    double sampleRate = 0.0;
    std::string refusal; // empty when `samples` and `sampleRate` hold the response

    bool ok() const { return refusal.empty(); }
};

/** Decodes `source`; never throws for any content. */
Result decode (Source& source);
} // namespace ResponseDecoder
