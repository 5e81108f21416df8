/*
 * Builds WAV, RF64 and AIFF files as byte vectors in memory. Builder appends integers of fixed
 * width and order, and whole chunks whose size field may be set to lie. Helpers such as pcm16Fmt,
 * pcm16Data, wav, wavAround, floatWav and aiff wrap a valid file around the chunk under test.
 * all() returns named cases, each with a file name and whether a reader should load
 * expectedSamples() at 48000 Hz or refuse the file.
 */
#pragma once

// Response files made to hurt a reader: lying lengths, metadata that claims gigabytes or millions
// of entries, endless nesting, samples no response holds. Small generators, shared by the
// processor tests and the fuzz target's seed corpus.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace HostileResponses
{
struct Builder
{
    void text (const std::string& s) { data.insert (data.end(), s.begin(), s.end()); }
    // Little-endian, low byte first: le16 (0x1234) pushes 0x34 then 0x12. Any bits above 16 are
    // dropped.
    void le16 (std::uint32_t v) { for (int i = 0; i < 2; ++i) data.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    void le32 (std::uint32_t v) { for (int i = 0; i < 4; ++i) data.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    void le64 (std::uint64_t v) { for (int i = 0; i < 8; ++i) data.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    // Big-endian, high byte first. be32 writes the upper half and then the lower one, so be32
    // (0x00010002) gives 00 01 00 02.
    void be16 (std::uint32_t v) { data.push_back (static_cast<std::uint8_t> (v >> 8)); data.push_back (static_cast<std::uint8_t> (v)); }
    void be32 (std::uint32_t v) { be16 (v >> 16); be16 (v & 0xffffu); }
    void append (const std::vector<std::uint8_t>& more) { data.insert (data.end(), more.begin(), more.end()); }

    /** A RIFF chunk: id, little-endian size (the body's own unless `stated` is given), body, pad. */
    void riffChunk (const char* id, const Builder& body, std::int64_t stated = -1)
    {
        text (id);
        // A stated size is written as given and never checked against the body, so a chunk can
        // claim far more bytes than follow it; it is cut to 32 bits.
        le32 (static_cast<std::uint32_t> (stated < 0 ? static_cast<std::int64_t> (body.data.size()) : stated));
        append (body.data);
        // The pad byte keeps the next chunk at an even offset, and it is not counted in the size
        // field.
        if (body.data.size() % 2 != 0)
            data.push_back (0);
    }

    /** An IFF chunk, big-endian size. */
    void iffChunk (const char* id, const Builder& body, std::int64_t stated = -1)
    {
        text (id);
        // Same as riffChunk, but the size field is big-endian, as AIFF needs.
        be32 (static_cast<std::uint32_t> (stated < 0 ? static_cast<std::int64_t> (body.data.size()) : stated));
        append (body.data);
        if (body.data.size() % 2 != 0)
            data.push_back (0);
    }

    std::vector<std::uint8_t> data;
};

/** The samples every file here that should load holds (as 16-bit PCM, or float). */
inline const std::vector<float>& expectedSamples()
{
    // Each value is exact in 16 bits: 0.5 becomes 16384 and -1.0 becomes -32768, so a reader's
    // result can be compared for equality.
    static const std::vector<float> samples { 0.5f, -0.25f, 0.125f, -1.0f };
    return samples;
}

inline Builder pcm16Fmt (std::uint32_t channels = 1, std::uint32_t rate = 48000)
{
    Builder fmt;
    // PCM format tag, channels, rate, bytes per second (96000 for mono at 48000 Hz), block align
    // and bits per sample.
    fmt.le16 (1);
    fmt.le16 (channels);
    fmt.le32 (rate);
    fmt.le32 (rate * 2 * channels);
    fmt.le16 (2 * channels);
    fmt.le16 (16);
    return fmt;
}

inline Builder pcm16Data (std::uint32_t channels = 1)
{
    Builder data;
    for (float s : expectedSamples())
        for (std::uint32_t c = 0; c < channels; ++c)
            data.le16 (static_cast<std::uint32_t> (static_cast<std::int32_t> (s * 32768.0f)) & 0xffffu);
    return data;
}

/** RIFF/WAVE around `chunks`. */
inline std::vector<std::uint8_t> wav (const Builder& chunks, const char* magic = "RIFF")
{
    Builder file;
    file.text (magic);
    // The RIFF size counts "WAVE" and the chunks but not the 8-byte header itself.
    file.le32 (static_cast<std::uint32_t> (4 + chunks.data.size()));
    file.text ("WAVE");
    file.append (chunks.data);
    return file.data;
}

/** fmt, data, then `after`; or `before` first. */
inline std::vector<std::uint8_t> wavAround (const Builder& before, const Builder& after)
{
    // The order is `before`, fmt, data, `after`, so a case can test a chunk either ahead of the
    // format or behind the samples.
    Builder chunks;
    chunks.append (before.data);
    chunks.riffChunk ("fmt ", pcm16Fmt());
    chunks.riffChunk ("data", pcm16Data());
    chunks.append (after.data);
    return wav (chunks);
}

inline Builder metadataChunk (const char* id, const Builder& body, std::int64_t stated = -1)
{
    Builder chunk;
    // The single chunk is wrapped in its own Builder so it can be passed as `before` or `after`.
    chunk.riffChunk (id, body, stated);
    return chunk;
}

inline Builder nestedXml (int depth)
{
    Builder xml;
    // Tags are opened and never closed: a depth of 40000 gives 120000 bytes of nesting.
    for (int i = 0; i < depth; ++i)
        xml.text ("<a>");
    return xml;
}

/** Float WAV of `values` (format 3), 32 or 64 bits. */
inline std::vector<std::uint8_t> floatWav (const std::vector<double>& values, int bits)
{
    Builder fmt;
    // Format tag 3 is IEEE float, with one channel at 48000 Hz. A 32-bit file states 192000 bytes
    // per second and a block align of 4.
    fmt.le16 (3);
    fmt.le16 (1);
    fmt.le32 (48000);
    fmt.le32 (48000 * static_cast<std::uint32_t> (bits / 8));
    fmt.le16 (static_cast<std::uint32_t> (bits / 8));
    fmt.le16 (static_cast<std::uint32_t> (bits));
    Builder data;
    for (double v : values)
    {
        if (bits == 32)
        {
            const auto f = static_cast<float> (v);
            std::uint32_t u = 0;
            // memcpy copies the float's bit pattern, which le32 then writes low byte first.
            std::memcpy (&u, &f, 4);
            data.le32 (u);
        }
        else
        {
            std::uint64_t u = 0;
            std::memcpy (&u, &v, 8);
            data.le64 (u);
        }
    }
    Builder chunks;
    chunks.riffChunk ("fmt ", fmt);
    chunks.riffChunk ("data", data);
    return wav (chunks);
}

/** AIFF, 16-bit mono at 48000 Hz, with `before` ahead of the SSND chunk and `after` behind it. */
inline std::vector<std::uint8_t> aiff (const Builder& before, const Builder& after)
{
    Builder comm;
    comm.be16 (1);
    // Mono, with four frames to match expectedSamples(), 16 bits, then the 80-bit rate.
    comm.be32 (static_cast<std::uint32_t> (expectedSamples().size()));
    comm.be16 (16);
    for (int byte : { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }) // 48000 as an 80-bit float
        comm.data.push_back (static_cast<std::uint8_t> (byte));
    Builder ssnd;
    // The SSND offset and block size are both zero, so the samples start right after these two
    // fields.
    ssnd.be32 (0);
    ssnd.be32 (0);
    for (float s : expectedSamples())
        ssnd.be16 (static_cast<std::uint32_t> (static_cast<std::int32_t> (s * 32768.0f)) & 0xffffu);

    Builder chunks;
    chunks.iffChunk ("COMM", comm);
    chunks.append (before.data);
    chunks.iffChunk ("SSND", ssnd);
    chunks.append (after.data);

    Builder file;
    file.text ("FORM");
    // As in wav(), the FORM size counts the form type and the chunks but not the 8-byte header.
    file.be32 (static_cast<std::uint32_t> (4 + chunks.data.size()));
    file.text ("AIFF");
    file.append (chunks.data);
    return file.data;
}

struct Case
{
    std::string name;
    std::string fileName;
    std::vector<std::uint8_t> bytes;
    bool loads; // holds expectedSamples() at 48000 Hz; else refused
};

inline std::vector<Case> all()
{
    std::vector<Case> cases;
    // An empty Builder, used wherever a case needs no extra chunk on one side.
    const Builder nothing;

    {
        // An adtl list whose label claims to run far past the end of the file.
        Builder list;
        list.text ("adtl");
        list.text ("labl");
        // The label's own size field holds the lie, followed by a one-word body.
        list.le32 (0xffffff00u);
        list.le32 (1);
        cases.push_back ({ "adtl label past the end", "adtl.wav", wavAround (nothing, metadataChunk ("LIST", list)), true });
        // The same list, but now the LIST chunk's own size overstates and it comes before fmt, so
        // a reader that trusts it skips past the format; this case is expected to be refused.
        cases.push_back ({ "LIST chunk past the end, before the format", "adtl-first.wav", wavAround (metadataChunk ("LIST", list, 0xfffffff0), nothing), false });
    }
    cases.push_back ({ "iXML nested 40000 deep", "ixml.wav", wavAround (metadataChunk ("iXML", nestedXml (40000)), nothing), true });
    cases.push_back ({ "axml nested 40000 deep", "axml.wav", wavAround (nothing, metadataChunk ("axml", nestedXml (40000))), true });
    {
        Builder smpl;
        // Seven zero words, so the loop count sits 28 bytes into the body; no loop records follow
        // it.
        for (int i = 0; i < 7; ++i)
            smpl.le32 (0);
        smpl.le32 (0x7fffffffu); // loops
        smpl.le32 (0);
        cases.push_back ({ "smpl claiming 2^31-1 loops", "smpl.wav", wavAround (metadataChunk ("smpl", smpl), nothing), true });
        Builder cue;
        // Only the count is written, with no point records after it.
        cue.le32 (0x7fffffffu); // points
        cases.push_back ({ "cue claiming 2^31-1 points", "cue.wav", wavAround (nothing, metadataChunk ("cue ", cue)), true });
    }
    {
        // A 4-byte body whose stated size, in the cases below, claims far more.
        Builder small;
        small.le32 (0);
        cases.push_back ({ "bext claiming 4 GB, before the format", "bext.wav", wavAround (metadataChunk ("bext", small, 0xfffffff0), nothing), false });
        cases.push_back ({ "bext claiming 4 GB, after the data", "bext-after.wav", wavAround (nothing, metadataChunk ("bext", small, 0xfffffff0)), true });
        cases.push_back ({ "inst claiming 4 GB", "inst.wav", wavAround (nothing, metadataChunk ("inst", small, 0xfffffff0)), true });
        cases.push_back ({ "INST claiming 4 GB", "INST.wav", wavAround (nothing, metadataChunk ("INST", small, 0xfffffff0)), true });
        Builder aiffInst;
        aiffInst.iffChunk ("INST", small, 0xfffffff0);
        cases.push_back ({ "AIFF INST claiming 4 GB", "inst.aif", aiff (nothing, aiffInst), true });
    }
    {
        Builder marks;
        marks.be16 (65535);
        // A count followed by 65535 markers of 8 bytes each (id i+1, position i, a zero name),
        // which gives a 524282-byte body.
        for (std::uint32_t i = 0; i < 65535; ++i)
        {
            marks.be16 (i + 1);
            marks.be32 (i);
            marks.be16 (0); // empty name and its pad byte
        }
        Builder markChunk;
        markChunk.iffChunk ("MARK", marks);
        cases.push_back ({ "AIFF with 65535 markers", "marks.aif", aiff (markChunk, nothing), true });

        Builder comments;
        comments.be16 (65535);
        // A count followed by 65535 entries of 8 bytes each: the word i and two zero 16-bit
        // fields.
        for (std::uint32_t i = 0; i < 65535; ++i)
        {
            comments.be32 (i);
            comments.be16 (0);
            comments.be16 (0);
        }
        Builder commentChunk;
        commentChunk.iffChunk ("COMT", comments);
        cases.push_back ({ "AIFF with 65535 comments", "comments.aif", aiff (commentChunk, nothing), true });
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Every float case but the last is expected to be refused: each holds a value no response may
    // carry.
    cases.push_back ({ "float samples of 1e6", "million.wav", floatWav ({ 0.5, 1e6, 0.0, 0.0 }, 32), false });
    cases.push_back ({ "float samples of FLT_MAX", "fltmax.wav", floatWav ({ 0.5, -static_cast<double> (FLT_MAX), 0.0, 0.0 }, 32), false });
    cases.push_back ({ "a NaN sample", "nan.wav", floatWav ({ 0.5, nan, 0.0, 0.0 }, 32), false });
    cases.push_back ({ "an infinite sample", "inf.wav", floatWav ({ 0.5, -0.25, inf, 0.0 }, 32), false });
    cases.push_back ({ "a 64-bit sample of 1e300", "huge64.wav", floatWav ({ 0.5, 1e300, 0.0, 0.0 }, 64), false });
    cases.push_back ({ "a sample just over the peak bound", "over.wav", floatWav ({ 0.5, 64.5, 0.0, 0.0 }, 32), false });
    cases.push_back ({ "64-bit float", "double.wav", floatWav ({ 0.5, -0.25, 0.125, -1.0 }, 64), true });

    {
        Builder chunks;
        chunks.riffChunk ("fmt ", pcm16Fmt());
        // Only 8 sample bytes follow a data size stated as all ones; this is expected to load.
        chunks.riffChunk ("data", pcm16Data(), 0xffffffff);
        cases.push_back ({ "data claiming 4 GB", "longdata.wav", wav (chunks), true });

        Builder rf64;
        Builder ds64;
        // The ds64 sizes are all at the top of the signed 64-bit range, and the file opens with
        // "RF64" in place of "RIFF".
        ds64.le64 (0x7fffffffffffffffull); // RIFF size
        ds64.le64 (0x7fffffffffffffffull); // data size
        ds64.le64 (0x7fffffffffffffffull); // frames
        ds64.le32 (0);
        rf64.riffChunk ("ds64", ds64);
        rf64.riffChunk ("fmt ", pcm16Fmt());
        rf64.riffChunk ("data", pcm16Data(), 0xffffffff);
        cases.push_back ({ "RF64 claiming 2^63 bytes", "rf64.wav", wav (rf64, "RF64"), true });

        Builder wide;
        wide.riffChunk ("fmt ", pcm16Fmt (65535));
        // The data chunk holds 4 frames × 65535 channels × 2 bytes, which is 524280 bytes.
        wide.riffChunk ("data", pcm16Data (65535));
        cases.push_back ({ "65535 channels", "wide.wav", wav (wide), true });

        // A rate of zero and the largest 32-bit rate are each expected to be refused.
        for (std::uint32_t rate : { 0u, 0xffffffffu })
        {
            Builder odd;
            odd.riffChunk ("fmt ", pcm16Fmt (1, rate));
            odd.riffChunk ("data", pcm16Data());
            cases.push_back ({ "a rate of " + std::to_string (rate), "rate" + std::to_string (rate) + ".wav", wav (odd), false });
        }

        Builder chunkStorm;
        // 100000 empty chunks of 8 bytes each put 800000 bytes ahead of fmt; this case is expected
        // to be refused.
        for (int i = 0; i < 100000; ++i)
            chunkStorm.riffChunk ("junk", nothing);
        chunkStorm.riffChunk ("fmt ", pcm16Fmt());
        chunkStorm.riffChunk ("data", pcm16Data());
        cases.push_back ({ "100000 empty chunks before the format", "storm.wav", wav (chunkStorm), false });
    }
    cases.push_back ({ "an empty file", "empty.wav", {}, false });
    // The 12-byte header alone, with "RIFF", a size of 4 and "WAVE" but no chunks.
    cases.push_back ({ "a RIFF header alone", "header.wav", wav (nothing), false });
    return cases;
}
} // namespace HostileResponses
