// Writes the fuzz target's seed corpus into the folder given: every hostile response file of the
// processor tests, plain WAV and AIFF files, and a short FLAC file.
#include "HostileResponses.h"

#include <FLAC/stream_encoder.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Returns true only if every byte was written and the file closed without error; fclose runs even
// after a short write.
bool write (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose (file) == 0 && written;
}

std::vector<std::uint8_t> flac()
{
    std::vector<std::uint8_t> bytes;
    // Stereo, 16-bit, 48 kHz, in 192-sample blocks; collect appends each encoded chunk to bytes
    // through the client data pointer.
    auto* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels (encoder, 2);
    FLAC__stream_encoder_set_bits_per_sample (encoder, 16);
    FLAC__stream_encoder_set_sample_rate (encoder, 48000);
    FLAC__stream_encoder_set_blocksize (encoder, 192);
    const auto collect = [] (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t n, uint32_t, uint32_t, void* out)
    {
        auto& v = *static_cast<std::vector<std::uint8_t>*> (out);
        v.insert (v.end(), buffer, buffer + n);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    // If initialisation fails, nothing is encoded.
    if (FLAC__stream_encoder_init_stream (encoder, collect, nullptr, nullptr, nullptr, &bytes) == FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        std::vector<FLAC__int32> frames;
        for (int i = 0; i < 600; ++i)
            for (int c = 0; c < 2; ++c)
                frames.push_back (static_cast<FLAC__int32> ((i * 977 + c * 131) % 65536) - 32768);
        // 600 frames is a little over three blocks of 192.
        FLAC__stream_encoder_process_interleaved (encoder, frames.data(), 600);
        FLAC__stream_encoder_finish (encoder);
    }
    FLAC__stream_encoder_delete (encoder);
    return bytes;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        // Exit status 2 signals wrong usage.
        std::fprintf (stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = write (folder + "/plain.flac", flac());
    // ok sits on the right of &&, so every write still runs after a failure; main returns 1 if any
    // write failed.
    ok = write (folder + "/plain.wav", HostileResponses::wavAround ({}, {})) && ok;
    ok = write (folder + "/plain.aif", HostileResponses::aiff ({}, {})) && ok;
    for (const auto& c : HostileResponses::all())
        ok = write (folder + "/" + c.fileName, c.bytes) && ok;
    return ok ? 0 : 1;
}
