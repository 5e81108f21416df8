/*
 * Decodes an audio file into the first channel's samples as floats with their sample rate, or into
 * a Result that carries only a refusal reason. It reads WAV (RIFF, RF64, BW64), AIFF or AIFC, and
 * FLAC. decode tells the format from the first 12 bytes. The WAV and AIFF paths walk chunks to
 * fill a Layout, pass it through checkedLayout, and read samples with readFrames. FLAC goes
 * through libFLAC callbacks that share one FlacReader's fields. Every access is an offset read on
 * Source, so each reader compares byte counts and cuts stated sizes to the file.
 */
#include "ResponseDecoder.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ResponseDecoder
{
std::size_t MemorySource::read (std::uint64_t offset, void* destination, std::size_t count)
{
    // A read at or past the end returns 0, and one that straddles the end returns only the bytes
    // that exist; callers treat any count below what they asked for as failure.
    if (offset >= length)
        return 0;
    const auto available = static_cast<std::size_t> (length - offset);
    const auto n = std::min (count, available);
    std::memcpy (destination, bytes + offset, n);
    return n;
}

namespace
{
enum class Encoding
{
    integer,
    floating
};

/** Where the samples lie and how they are stored. */
struct Layout
{
    Encoding encoding = Encoding::integer;
    bool bigEndian = false;
    bool unsignedBytes = false; // WAV's 8-bit samples; AIFF's are signed
    int bytesPerSample = 0;
    std::uint32_t channels = 0;
    double sampleRate = 0.0;
    std::uint64_t dataStart = 0;
    std::uint64_t frames = 0; // as far as the header and the file's size both allow

    // The product is taken in 64 bits so that large header values cannot overflow. It is zero when
    // channels or bytesPerSample is zero, and checkedLayout and the format checks rule that out
    // before anything divides by it.
    std::uint64_t frameBytes() const { return static_cast<std::uint64_t> (channels) * static_cast<std::uint64_t> (bytesPerSample); }
};

// Bytes are assembled by shifts, so the results depend neither on the host's byte order nor on
// alignment.
std::uint32_t le16 (const std::uint8_t* p) { return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8); }
std::uint32_t le32 (const std::uint8_t* p) { return le16 (p) | (le16 (p + 2) << 16); }
std::uint64_t le64 (const std::uint8_t* p) { return le32 (p) | (static_cast<std::uint64_t> (le32 (p + 4)) << 32); }
std::uint32_t be16 (const std::uint8_t* p) { return (static_cast<std::uint32_t> (p[0]) << 8) | static_cast<std::uint32_t> (p[1]); }
std::uint32_t be32 (const std::uint8_t* p) { return (be16 (p) << 16) | be16 (p + 2); }

// Compares a four-character chunk or type id; p must have four readable bytes.
bool is (const std::uint8_t* p, const char* id) { return std::memcmp (p, id, 4) == 0; }

Result refuse (const char* why)
{
    Result result;
    result.refusal = why;
    return result;
}

// JUCE's readers move an integer sample to the top of 32 bits and scale by 1 / float (0x7fffffff),
// which is 2^-31 in float.
float fromTopAligned (std::uint32_t topAligned)
{
    // For example, a 16-bit sample 0x4000 arrives as 0x40000000, which is 2^30 * 2^-31 = 0.5, and
    // 0x80000000 gives -1.0.
    return static_cast<float> (static_cast<std::int32_t> (topAligned)) * (1.0f / static_cast<float> (0x7fffffff));
}

/** One stored sample, or NaN for a float that is not finite or far too loud (doubles are checked
    before they are narrowed, so none overflows the conversion). */
float sampleValue (const std::uint8_t* p, const Layout& layout)
{
    // Bytes are reversed here for big-endian files, so all decoding below is little-endian. The
    // eight-byte buffer covers the widest sample the format checks allow, a 64-bit float.
    std::array<std::uint8_t, 8> b {};
    const auto n = static_cast<size_t> (layout.bytesPerSample);
    for (size_t i = 0; i < n; ++i)
        b[i] = layout.bigEndian ? p[n - 1 - i] : p[i]; // little-endian from here on

    if (layout.encoding == Encoding::floating)
    {
        double value = 0.0;
        if (n == 4)
        {
            float f = 0.0f;
            const auto bits = le32 (b.data());
            std::memcpy (&f, &bits, sizeof (f));
            value = static_cast<double> (f);
        }
        else
        {
            const auto bits = le64 (b.data());
            std::memcpy (&value, &bits, sizeof (value));
        }
        // The test is a negated <=, so a NaN fails as well as an infinity or anything above
        // maxPeak; doubles are checked before narrowing.
        if (! (std::abs (value) <= static_cast<double> (maxPeak)))
            return std::nanf ("");
        return static_cast<float> (value);
    }

    switch (n)
    {
        // WAV's unsigned 8-bit samples are made signed by subtracting 128 in a byte. A byte of
        // 0x00 becomes 0x80, which at the top of 32 bits is -1.0, and 0x80 becomes 0, silence.
        case 1: return fromTopAligned (static_cast<std::uint32_t> (layout.unsignedBytes ? static_cast<std::uint8_t> (b[0] - 128) : b[0]) << 24);
        case 2: return fromTopAligned (le16 (b.data()) << 16);
        // Masks the three sample bytes before moving them to the top; the fourth buffer byte is
        // zero anyway.
        case 3: return fromTopAligned ((le32 (b.data()) & 0xffffffu) << 8);
        // Four-byte integers are already top-aligned.
        default: return fromTopAligned (le32 (b.data()));
    }
}

/** Reads the first channel of `layout.frames` frames, in blocks of bounded size. */
Result readFrames (Source& source, const Layout& layout)
{
    const auto frameBytes = layout.frameBytes();
    // Frames beyond maxFrames are never read, whatever the file holds.
    const auto frames = static_cast<size_t> (std::min<std::uint64_t> (layout.frames, maxFrames));

    Result result;
    result.samples.resize (frames);
    result.sampleRate = layout.sampleRate;

    // Whole frames while they are narrow; from wide frames only the first sample.
    constexpr std::uint64_t blockBytes = 65536;
    // For example, stereo 24-bit frames are 6 bytes, so 65536 / 6 = 10922 frames are read per
    // block. A frame wider than a block is read one first sample at a time.
    const bool wholeFrames = frameBytes <= blockBytes;
    const auto framesPerBlock = static_cast<size_t> (wholeFrames ? blockBytes / frameBytes : 1);
    const auto bytesPerRead = wholeFrames ? frameBytes : static_cast<std::uint64_t> (layout.bytesPerSample);
    std::vector<std::uint8_t> block (static_cast<size_t> (framesPerBlock * bytesPerRead));

    for (size_t first = 0; first < frames; first += framesPerBlock)
    {
        const auto count = std::min (framesPerBlock, frames - first);
        // The offset always steps by whole frames, so even single-sample reads land on each
        // frame's first channel.
        const auto offset = layout.dataStart + first * frameBytes;
        const auto wanted = static_cast<size_t> (count * bytesPerRead);
        // Frames were already cut to the file's size, so a short read here means the source
        // failed, and nothing is returned in part.
        if (source.read (offset, block.data(), wanted) != wanted)
            return refuse ("the file could not be read to its end");

        for (size_t i = 0; i < count; ++i)
        {
            // With single-sample reads the block holds just that sample, so the stride is 0.
            const float value = sampleValue (block.data() + i * (wholeFrames ? frameBytes : 0), layout);
            // Only floats can come out as NaN, and one bad sample refuses the whole file.
            if (std::isnan (value))
                return refuse ("its samples are not finite, or far louder than any cabinet response");
            result.samples[first + i] = value;
        }
    }
    return result;
}

Result checkedLayout (const Layout& layout)
{
    // Only channels and rate are checked here, since the callers check the sample format; the
    // default Result stands for acceptance.
    if (layout.channels == 0)
        return refuse ("it has no channel");
    if (! (layout.sampleRate >= minSampleRate && layout.sampleRate <= maxSampleRate))
        return refuse ("its sample rate is not one the plug-in runs at");
    return {};
}

/** Chunks of a RIFF or IFF file: `visit` sees each chunk's id, body start and body size (already
    cut to the file) and returns false to stop. */
template <typename Visit>
bool walkChunks (Source& source, std::uint64_t start, bool bigEndian, Visit&& visit)
{
    const auto fileSize = source.size();
    auto position = start;
    // maxChunks bounds a walk over a file of many tiny chunks; the walk also ends when fewer than
    // 8 header bytes remain.
    for (int chunk = 0; chunk < maxChunks && position + 8 <= fileSize; ++chunk)
    {
        std::uint8_t header[8];
        if (source.read (position, header, 8) != 8)
            return false;
        // visit gets both the stated size and the size cut to what lies after the body start, so a
        // lying size cannot send a reader past the file.
        const std::uint64_t stated = bigEndian ? be32 (header + 4) : le32 (header + 4);
        const auto body = position + 8;
        // A visit that returns false ends the walk, and that still counts as success.
        if (! visit (header, body, stated, std::min (stated, fileSize - body)))
            return true;
        // Bodies of odd length are padded to even. The stated size, not the cut one, finds the
        // next chunk, so a size past the file ends the loop at its condition.
        position = body + stated + (stated & 1);
    }
    return true;
}

// The sub-formats WAVE_FORMAT_EXTENSIBLE names: the format tag followed by the common GUID tail,
// and the ambisonic PCM one that JUCE also reads.
constexpr std::uint8_t guidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr std::uint8_t ambisonicPcm[16] = { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

Result decodeWav (Source& source, bool rf64)
{
    std::array<std::uint8_t, 40> fmt {};
    std::uint64_t fmtSize = 0;
    bool haveFmt = false, haveData = false;
    std::uint64_t ds64DataSize = 0;
    Layout layout;
    layout.unsignedBytes = true;
    std::uint64_t dataSize = 0;

    walkChunks (source, 12, false, [&] (const std::uint8_t* id, std::uint64_t body, std::uint64_t stated, std::uint64_t size)
    {
        // RF64's data size is the second 64-bit field of ds64. It is used only when ds64 precedes
        // the data chunk, since data takes ds64DataSize as it stands when met.
        if (is (id, "ds64") && size >= 16)
        {
            std::uint8_t sizes[16];
            if (source.read (body, sizes, 16) == 16)
                ds64DataSize = le64 (sizes + 8);
        }
        else if (is (id, "fmt ") && ! haveFmt)
        {
            // At most 40 bytes are kept, enough for WAVE_FORMAT_EXTENSIBLE. A fmt chunk read short
            // leaves haveFmt false, so a later fmt chunk is tried.
            fmtSize = std::min<std::uint64_t> (size, fmt.size());
            haveFmt = source.read (body, fmt.data(), static_cast<size_t> (fmtSize)) == fmtSize;
        }
        else if (is (id, "data") && ! haveData)
        {
            haveData = true;
            layout.dataStart = body;
            // In RF64 and BW64, a stated size of 0xffffffff defers to ds64.
            dataSize = rf64 && stated == 0xffffffffu ? ds64DataSize : stated;
            // When fmt has not been seen yet, the walk goes on past the data chunk to find it.
            return ! haveFmt; // the rest of the file (often far larger) is not needed
        }
        return true;
    });

    if (! haveFmt || fmtSize < 16)
        return refuse ("it has no format chunk");
    if (! haveData)
        return refuse ("it holds no sample data");

    // The common 16-byte header holds the format tag, the channel count, the rate and, at byte 14,
    // the bits per sample.
    auto tag = le16 (fmt.data());
    layout.channels = le16 (fmt.data() + 2);
    layout.sampleRate = static_cast<double> (le32 (fmt.data() + 4));
    const auto bits = le16 (fmt.data() + 14);

    // The extensible format keeps the real format in a GUID at byte 24. Its first two bytes are
    // the ordinary tag when the other 14 match the common tail.
    if (tag == 0xfffe)
    {
        if (fmtSize < 40)
            return refuse ("its format chunk is cut short");
        const auto* guid = fmt.data() + 24;
        if (std::memcmp (guid, ambisonicPcm, sizeof (ambisonicPcm)) == 0)
            tag = 1;
        else if (std::memcmp (guid + 2, guidTail, sizeof (guidTail)) == 0)
            tag = le16 (guid);
        else
            return refuse ("its sample format is not PCM or float");
    }

    // Only whole-byte depths pass, so bytesPerSample below is exact.
    if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        layout.encoding = Encoding::integer;
    else if (tag == 3 && (bits == 32 || bits == 64))
        layout.encoding = Encoding::floating;
    else
        return refuse ("its sample format is not PCM of 8 to 32 bits or float of 32 or 64 bits");
    layout.bytesPerSample = static_cast<int> (bits / 8);

    if (auto bad = checkedLayout (layout); ! bad.ok())
        return bad;

    // available is 0 when the data start lies past the end. For example, 1000 bytes of stereo
    // 16-bit give 250 frames, and a partial last frame is dropped.
    const auto available = source.size() - std::min (source.size(), layout.dataStart);
    layout.frames = std::min (dataSize, available) / layout.frameBytes();
    return readFrames (source, layout);
}

/** An 80-bit extended rate read the way JUCE's AIFF reader reads it: whole hertz, and only from
    2 Hz to below 2^29 Hz; 0 otherwise. */
double aiffRate (const std::uint8_t* extended)
{
    const int byte0 = extended[0];
    // Only sign-clear exponents whose high byte is 0x40 pass, so the shift below runs from 2 to 30
    // and fractional hertz are dropped. For example, 44100 Hz is stored with exponent 0x400e and
    // mantissa 0xac440000, and 0xac440000 >> (16414 - 16398) = 44100.
    if ((byte0 & 0x80) != 0 || byte0 <= 0x3f || byte0 > 0x40 || (byte0 == 0x40 && extended[1] > 0x1c))
        return 0.0;
    return static_cast<double> (be32 (extended + 2) >> (16414 - be16 (extended)));
}

Result decodeAiff (Source& source)
{
    // Eighteen bytes of the classic COMM layout plus AIFC's four-byte compression type.
    std::array<std::uint8_t, 22> comm {};
    std::uint64_t commSize = 0;
    bool haveComm = false, haveData = false;
    std::uint64_t ssndBody = 0, ssndSize = 0;
    std::uint8_t ssndHeader[8] {};

    walkChunks (source, 12, true, [&] (const std::uint8_t* id, std::uint64_t body, std::uint64_t, std::uint64_t size)
    {
        if (is (id, "COMM") && ! haveComm)
        {
            commSize = std::min<std::uint64_t> (size, comm.size());
            haveComm = source.read (body, comm.data(), static_cast<size_t> (commSize)) == commSize;
        }
        else if (is (id, "SSND") && ! haveData && size >= 8)
        {
            // SSND's body opens with an offset and a block size before the samples; size >= 8
            // guarantees both are there.
            haveData = source.read (body, ssndHeader, 8) == 8;
            ssndBody = body;
            ssndSize = size;
            return ! haveComm;
        }
        return true;
    });

    if (! haveComm || commSize < 18)
        return refuse ("it has no COMM chunk");
    if (! haveData)
        return refuse ("it holds no sample data");

    Layout layout;
    layout.bigEndian = true;
    layout.channels = be16 (comm.data());
    // The stated frame count is later cut to what the SSND body holds.
    const std::uint64_t statedFrames = be32 (comm.data() + 2);
    const auto bits = be16 (comm.data() + 6);
    layout.sampleRate = aiffRate (comm.data() + 8);

    bool floating = false;
    bool sixtyFour = false;
    if (commSize > 18)
    {
        // Too short a chunk for a compression type is plain big-endian PCM, as for JUCE.
        if (commSize < 22)
            return refuse ("its COMM chunk is cut short");
        // sowt is byte-swapped PCM, so only the byte order changes; NONE and twos are plain
        // big-endian PCM.
        const auto* type = comm.data() + 18;
        if (is (type, "sowt"))
            layout.bigEndian = false;
        else if (is (type, "fl32") || is (type, "FL32"))
            floating = true;
        else if (is (type, "fl64") || is (type, "FL64"))
            floating = sixtyFour = true;
        else if (! is (type, "NONE") && ! is (type, "twos"))
            return refuse ("it is compressed");
    }

    // A float type must match its depth exactly: fl32 with 32 bits, fl64 with 64.
    if (floating && bits == (sixtyFour ? 64u : 32u))
        layout.encoding = Encoding::floating;
    else if (! floating && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        layout.encoding = Encoding::integer;
    else
        return refuse ("its sample format is not PCM of 8 to 32 bits or float of 32 or 64 bits");
    layout.bytesPerSample = static_cast<int> (bits / 8);

    if (auto bad = checkedLayout (layout); ! bad.ok())
        return bad;

    const std::uint64_t offset = be32 (ssndHeader);
    const auto bodyBytes = ssndSize - 8;
    layout.dataStart = ssndBody + 8 + offset;
    // An offset past the body leaves no frames. For example, a 1008-byte SSND with offset 0 has
    // 1000 sample bytes, which is 250 stereo 16-bit frames, unless COMM states fewer.
    layout.frames = offset > bodyBytes ? 0 : std::min (statedFrames, (bodyBytes - offset) / layout.frameBytes());
    return readFrames (source, layout);
}

/** libFLAC over a Source, keeping the first channel of the first maxFrames frames. */
class FlacReader
{
public:
    explicit FlacReader (Source& in) : source (in) {}

    Result decode()
    {
        auto* decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr)
            return refuse ("the FLAC decoder could not be made");

        // Only the stream information is asked for: every other metadata block is skipped unread.
        if (FLAC__stream_decoder_init_stream (decoder, readBytes, seek, tell, length, atEnd, write, metadata, error, this)
            == FLAC__STREAM_DECODER_INIT_STATUS_OK)
            FLAC__stream_decoder_process_until_end_of_stream (decoder);
        // The decoder is deleted before the results are judged; the results live in the reader's
        // fields, set by the callbacks.
        FLAC__stream_decoder_delete (decoder);

        // Only write sets failed, and only for a frame that disagrees with STREAMINFO.
        if (! haveInfo)
            return refuse ("it has no FLAC stream information");
        if (failed)
            return refuse ("its FLAC frames do not match its stream information");

        Layout layout;
        layout.channels = channels;
        layout.sampleRate = sampleRate;
        if (auto bad = checkedLayout (layout); ! bad.ok())
            return bad;
        // Samples beyond STREAMINFO's total are dropped; a total of 0 keeps everything decoded.
        if (totalFrames > 0 && samples.size() > totalFrames)
            samples.resize (static_cast<size_t> (totalFrames));

        Result result;
        result.samples = std::move (samples);
        result.sampleRate = sampleRate;
        return result;
    }

private:
    static FlacReader& self (void* data) { return *static_cast<FlacReader*> (data); }

    static FLAC__StreamDecoderReadStatus readBytes (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
    {
        auto& r = self (data);
        // Junk with no frame in it is searched only this far: what 16384 frames of 8 channels
        // of 32 bits take, uncompressed, with room for metadata.
        constexpr std::uint64_t searchedBytes = 16 * 1024 * 1024;
        const auto end = std::min (r.source.size(), searchedBytes);
        // Reads stop at the searched limit even in a larger file, and a position at or past it
        // yields nothing.
        const auto wanted = std::min<std::uint64_t> (*bytes, end - std::min (end, r.position));
        *bytes = r.source.read (r.position, buffer, static_cast<size_t> (wanted));
        r.position += *bytes;
        // A zero-byte read reports end of stream, which lets libFLAC finish.
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        auto& r = self (data);
        // Seeks may reach the whole file, but reads beyond the searched limit return end of
        // stream.
        if (offset > r.source.size())
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        r.position = offset;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        *offset = self (data).position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* size, void* data)
    {
        *size = self (data).source.size();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd (const FLAC__StreamDecoder*, void* data)
    {
        auto& r = self (data);
        return r.position >= r.source.size();
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* data)
    {
        auto& r = self (data);
        const auto bits = frame->header.bits_per_sample;
        // A frame is refused unless STREAMINFO came first and the frame's depth and channel count
        // match it; the 4 to 32 bounds keep the shift below between 0 and 28.
        if (! r.haveInfo || bits != r.bitsPerSample || bits < 4 || bits > 32 || frame->header.channels != r.channels)
        {
            r.failed = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // take never exceeds the room left under maxFrames, and only channel 0 is kept.
        const auto take = std::min<size_t> (frame->header.blocksize, static_cast<size_t> (maxFrames) - r.samples.size());
        for (size_t i = 0; i < take; ++i)
            r.samples.push_back (fromTopAligned (static_cast<std::uint32_t> (buffer[0][i]) << (32 - bits)));

        // Aborting once full stops decoding with failed still false, so decode returns the
        // samples.
        return r.samples.size() < static_cast<size_t> (maxFrames) ? FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE
                                                                  : FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data)
    {
        auto& r = self (data);
        // Only the first STREAMINFO block counts.
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO || r.haveInfo)
            return;
        const auto& info = block->data.stream_info;
        r.haveInfo = true;
        r.sampleRate = static_cast<double> (info.sample_rate);
        r.channels = info.channels;
        r.bitsPerSample = info.bits_per_sample;
        r.totalFrames = info.total_samples;
        // Reserving maxFrames up front means the pushes in write never reallocate.
        r.samples.reserve (maxFrames);
    }

    // Decode errors are not counted; only what write kept is returned.
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    Source& source;
    std::uint64_t position = 0;
    bool haveInfo = false;
    bool failed = false;
    double sampleRate = 0.0;
    std::uint32_t channels = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint64_t totalFrames = 0;
    std::vector<float> samples;
};
} // namespace

Result decode (Source& source)
{
    // FLAC needs only its 4-byte marker, so a file shorter than 12 bytes is still tried as FLAC;
    // WAV and AIFF need the form type at byte 8.
    std::uint8_t head[12] {};
    const auto got = source.read (0, head, sizeof (head));

    if (got >= 4 && is (head, "fLaC"))
        return FlacReader (source).decode();
    if (got < 12)
        return refuse ("it is not a WAV, AIFF or FLAC file");
    // RF64 and BW64 are passed as rf64, so their data size may come from ds64.
    if ((is (head, "RIFF") || is (head, "RF64") || is (head, "BW64")) && is (head + 8, "WAVE"))
        return decodeWav (source, ! is (head, "RIFF"));
    // AIFC takes the same path, and its compression type is read from COMM.
    if (is (head, "FORM") && (is (head + 8, "AIFF") || is (head + 8, "AIFC")))
        return decodeAiff (source);
    return refuse ("it is not a WAV, AIFF or FLAC file");
}
} // namespace ResponseDecoder
