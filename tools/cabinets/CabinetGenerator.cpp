// kelvorn-cabinets: synthesises the six built-in bass cabinet impulse responses.
//
// We have no recordings, so each response is built from the traits that make bass cabinets sound
// the way they do, measured close-miked on axis of one driver:
//
//   box      the low-frequency corner: a vented box falls at 24 dB/oct below its tuning frequency
//            (two 2nd-order high-passes), a sealed box at 12 dB/oct (one), with a resonance bump
//            just above the corner;
//   driver   the upper roll-off of the cone (a 2nd-order low-pass at the roll-off frequency and a
//            second one at 1.6 times it for the steep fall beyond), and its break-up: peaks and
//            dips between 1 and 4.5 kHz;
//   drivers  several spaced drivers reach the microphone at different times; summing the delayed
//            arrivals combs the top end (notches where the path differences are half waves);
//   room     one floor/wall reflection (delayed, attenuated, dulled by a one-pole low-pass) and a
//            diffuse tail of dulled noise decaying exponentially through the rest of the file,
//            which ends with a 10 ms fade to silence;
//   level    a low shelf at 300 Hz (Q 0.707) over the whole response, which sets the bass band's
//            gain against the response's peak so that the six play equally loud (below).
//
// Target curves (Hz, dB, Q; delays in ms at the microphone; level in dB):
//
//   cabinet       frames  box                 bump           roll-off  break-up (f/dB/Q)                  drivers  tail      T60     level
//   1x12          16894   vented 60, Q 0.80   75 +2.0 1.2    3400      1800 +3.5 2.5, 2900 -5 3, 3900 +2.5 3   1        -36 dB    0.12 s   +8.3
//   1x15          42515   vented 38, Q 0.75   48 +3.0 1.0    2200      1100 +3 2, 1700 -6 2.5, 2500 +2 3       1        -33 dB    0.30 s    0.0
//   2x15          16960   vented 42, Q 0.80   55 +3.5 1.1    2400      1300 +2.5 2, 2100 -5 2.5, 2900 +2 3     2        -35 dB    0.12 s   -3.8
//   4x10          24044   vented 52, Q 0.85   80 +2.0 1.3    4600      2400 +3 2.5, 3300 -4 3, 4200 +2.5 4     4        -34 dB    0.17 s   +1.8
//   8x10 Boogie   16960   vented 45, Q 0.80   62 +2.5 1.2    4900      2000 +2.5 2, 3000 -3.5 3, 4400 +3 4     8        -36 dB    0.12 s   -4.4
//   8x10 SVT      24961   sealed 55, Q 1.10   70 +3.0 1.4    4200      1600 +4 1.8, 2700 -4 3, 3800 +2 3.5     8        -33 dB    0.17 s  -10.4
//
// Level. Every file peaks at the same 0.99655, but what the engine plays is the response made
// minimum phase and cut to 2048 taps, and on a bass line its loudness follows the gain below a few
// hundred hertz relative to that peak. Without the shelf, the coherent bass of eight drivers put the
// 8x10 SVT 15 dB above the 1x12. The levels above bring the six within 0.2 dB of each other (the
// 1x15 keeps level 0) on the reference bass line, played through the plug-in at its defaults: a
// sawtooth of peak 0.25 (-12 dBFS), E1, G1, A1 and D2 (41.203, 48.999, 55 and 73.416 Hz) for 0.5 s
// each. BuiltInCabinets.EquallyLoudOnTheReferenceBassLine renders that line through each cabinet
// and holds them within 2 dB; a change to a design needs its level tuned again there.
//
// Everything is computed in double precision from fixed constants and a fixed-seed noise source,
// so the files are the same on every run. Each file is normalised to a peak magnitude of exactly
// 0.99655 and written as mono 32-bit float WAV at 48 kHz: "fmt " (16 bytes, format tag 3), then
// "data", then a "LIST"/"INFO" chunk and a "bext" chunk after the samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double pi = 3.141592653589793;
constexpr float peakMagnitude = 0.99655f;
constexpr double fadeOutSeconds = 0.010;
constexpr double reflectionCutoffHz = 1500.0;
constexpr double tailCutoffHz = 2000.0;
constexpr double tailFadeInSeconds = 0.003;
constexpr double levelShelfHz = 300.0;
constexpr double levelShelfQ = 0.707;

struct Band
{
    double hz;
    double db;
    double q;
};

struct Arrival
{
    double delayMs;
    double gain;
};

struct CabinetDesign
{
    const char* fileName;
    const char* title;
    int frames;
    bool vented;
    double tuningHz;
    double tuningQ;
    Band bump;
    double rollOffHz;
    std::vector<Band> breakUp;
    std::vector<Arrival> arrivals;
    double reflectionMs;
    double reflectionDb;
    double tailDb;
    double tailT60;
    double levelDb;
};

// Driver positions: 2x15 stacked 0.38 m apart; 4x10 a 2x2 grid 0.28 m apart; the 8x10s a 2x4
// grid, miked on an upper driver. Delays are the extra path lengths at 343 m/s.
const std::vector<CabinetDesign>& designs()
{
    static const std::vector<CabinetDesign> table {
        { "cabinet_1x12.wav", "1x12", 16894, true, 60.0, 0.80, { 75.0, 2.0, 1.2 }, 3400.0,
          { { 1800.0, 3.5, 2.5 }, { 2900.0, -5.0, 3.0 }, { 3900.0, 2.5, 3.0 } },
          { { 0.0, 1.0 } }, 2.2, -9.0, -36.0, 0.12, 8.3 },
        { "cabinet_1x15.wav", "1x15", 42515, true, 38.0, 0.75, { 48.0, 3.0, 1.0 }, 2200.0,
          { { 1100.0, 3.0, 2.0 }, { 1700.0, -6.0, 2.5 }, { 2500.0, 2.0, 3.0 } },
          { { 0.0, 1.0 } }, 3.0, -8.0, -33.0, 0.30, 0.0 },
        { "cabinet_2x15.wav", "2x15", 16960, true, 42.0, 0.80, { 55.0, 3.5, 1.1 }, 2400.0,
          { { 1300.0, 2.5, 2.0 }, { 2100.0, -5.0, 2.5 }, { 2900.0, 2.0, 3.0 } },
          { { 0.0, 1.0 }, { 0.35, 0.6 } }, 2.6, -10.0, -35.0, 0.12, -3.8 },
        { "cabinet_4x10.wav", "4x10", 24044, true, 52.0, 0.85, { 80.0, 2.0, 1.3 }, 4600.0,
          { { 2400.0, 3.0, 2.5 }, { 3300.0, -4.0, 3.0 }, { 4200.0, 2.5, 4.0 } },
          { { 0.0, 1.0 }, { 0.12, 0.7 }, { 0.12, 0.7 }, { 0.30, 0.5 } }, 2.4, -9.0, -34.0, 0.17, 1.8 },
        { "cabinet_8x10_boogie.wav", "8x10 Boogie", 16960, true, 45.0, 0.80, { 62.0, 2.5, 1.2 }, 4900.0,
          { { 2000.0, 2.5, 2.0 }, { 3000.0, -3.5, 3.0 }, { 4400.0, 3.0, 4.0 } },
          { { 0.0, 1.0 }, { 0.12, 0.75 }, { 0.25, 0.6 }, { 0.30, 0.55 },
            { 0.45, 0.45 }, { 0.52, 0.4 }, { 0.70, 0.33 }, { 0.75, 0.3 } },
          2.8, -10.0, -36.0, 0.12, -4.4 },
        { "cabinet_8x10_svt.wav", "8x10 SVT", 24961, false, 55.0, 1.10, { 70.0, 3.0, 1.4 }, 4200.0,
          { { 1600.0, 4.0, 1.8 }, { 2700.0, -4.0, 3.0 }, { 3800.0, 2.0, 3.5 } },
          { { 0.0, 1.0 }, { 0.14, 0.8 }, { 0.27, 0.62 }, { 0.33, 0.58 },
            { 0.48, 0.47 }, { 0.55, 0.42 }, { 0.74, 0.35 }, { 0.79, 0.32 } },
          3.2, -8.0, -33.0, 0.17, -10.4 },
    };
    return table;
}

/** A second-order section from the usual bilinear-transform designs, run in direct form I. */
class Biquad
{
public:
    static Biquad highPass (double hz, double q) { return design (hz, q, 0.0, Kind::highPass); }
    static Biquad lowPass (double hz, double q) { return design (hz, q, 0.0, Kind::lowPass); }
    static Biquad peak (double hz, double q, double db) { return design (hz, q, db, Kind::peak); }
    static Biquad lowShelf (double hz, double q, double db) { return design (hz, q, db, Kind::lowShelf); }

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    enum class Kind { highPass, lowPass, peak, lowShelf };

    static Biquad design (double hz, double q, double db, Kind kind)
    {
        const double w0 = 2.0 * pi * hz / sampleRate;
        const double cosW = std::cos (w0);
        const double alpha = std::sin (w0) / (2.0 * q);
        const double a = std::pow (10.0, db / 40.0);
        double b[3] {};
        double d[3] {};

        switch (kind)
        {
            case Kind::highPass:
                b[0] = (1.0 + cosW) / 2.0; b[1] = -(1.0 + cosW); b[2] = (1.0 + cosW) / 2.0;
                d[0] = 1.0 + alpha; d[1] = -2.0 * cosW; d[2] = 1.0 - alpha;
                break;
            case Kind::lowPass:
                b[0] = (1.0 - cosW) / 2.0; b[1] = 1.0 - cosW; b[2] = (1.0 - cosW) / 2.0;
                d[0] = 1.0 + alpha; d[1] = -2.0 * cosW; d[2] = 1.0 - alpha;
                break;
            case Kind::peak:
                b[0] = 1.0 + alpha * a; b[1] = -2.0 * cosW; b[2] = 1.0 - alpha * a;
                d[0] = 1.0 + alpha / a; d[1] = -2.0 * cosW; d[2] = 1.0 - alpha / a;
                break;
            case Kind::lowShelf:
            {
                const double s = 2.0 * std::sqrt (a) * alpha;
                b[0] = a * ((a + 1.0) - (a - 1.0) * cosW + s);
                b[1] = 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW);
                b[2] = a * ((a + 1.0) - (a - 1.0) * cosW - s);
                d[0] = (a + 1.0) + (a - 1.0) * cosW + s;
                d[1] = -2.0 * ((a - 1.0) + (a + 1.0) * cosW);
                d[2] = (a + 1.0) + (a - 1.0) * cosW - s;
                break;
            }
        }

        Biquad f;
        f.b0 = b[0] / d[0];
        f.b1 = b[1] / d[0];
        f.b2 = b[2] / d[0];
        f.a1 = d[1] / d[0];
        f.a2 = d[2] / d[0];
        return f;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

/** One-pole low-pass: the dulling of reflected and diffuse sound. */
class OnePole
{
public:
    explicit OnePole (double hz) : coefficient (1.0 - std::exp (-2.0 * pi * hz / sampleRate)) {}
    double process (double x) { return state += coefficient * (x - state); }

private:
    double coefficient;
    double state = 0.0;
};

/** Fixed-seed uniform noise in -1..1 (a 32-bit LCG), identical on every platform. */
class Noise
{
public:
    explicit Noise (std::uint32_t seed) : state (seed) {}

    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double> (state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state;
};

/** The box and one driver: what a single cone sends to a microphone on its axis. */
std::vector<double> driverResponse (const CabinetDesign& design)
{
    std::vector<Biquad> chain;
    chain.push_back (Biquad::highPass (design.tuningHz, design.tuningQ));
    if (design.vented)
        chain.push_back (Biquad::highPass (design.tuningHz, 0.54)); // the port's extra 12 dB/oct
    chain.push_back (Biquad::peak (design.bump.hz, design.bump.q, design.bump.db));
    chain.push_back (Biquad::lowPass (design.rollOffHz, 0.707));
    chain.push_back (Biquad::lowPass (design.rollOffHz * 1.6, 0.6));
    for (const auto& band : design.breakUp)
        chain.push_back (Biquad::peak (band.hz, band.q, band.db));

    std::vector<double> h (static_cast<size_t> (design.frames), 0.0);
    for (size_t n = 0; n < h.size(); ++n)
    {
        double x = n == 0 ? 1.0 : 0.0;
        for (auto& section : chain)
            x = section.process (x);
        h[n] = x;
    }
    return h;
}

/** Adds gain × signal delayed by a fractional number of samples (linear interpolation). */
void addDelayed (std::vector<double>& out, const std::vector<double>& signal, double delaySamples, double gain)
{
    const auto whole = static_cast<size_t> (std::floor (delaySamples));
    const double fraction = delaySamples - static_cast<double> (whole);
    for (size_t n = whole; n < out.size(); ++n)
    {
        const double current = signal[n - whole];
        const double earlier = n > whole ? signal[n - whole - 1] : 0.0;
        out[n] += gain * ((1.0 - fraction) * current + fraction * earlier);
    }
}

std::vector<double> synthesise (const CabinetDesign& design, std::uint32_t seed)
{
    const auto driver = driverResponse (design);
    const size_t length = driver.size();

    std::vector<double> direct (length, 0.0);
    for (const auto& arrival : design.arrivals)
        addDelayed (direct, driver, arrival.delayMs * 0.001 * sampleRate, arrival.gain);

    double directPeak = 0.0;
    for (double x : direct)
        directPeak = std::max (directPeak, std::abs (x));

    std::vector<double> out = direct;

    OnePole dull (reflectionCutoffHz);
    std::vector<double> reflected (length);
    for (size_t n = 0; n < length; ++n)
        reflected[n] = dull.process (direct[n]);
    addDelayed (out, reflected, design.reflectionMs * 0.001 * sampleRate, std::pow (10.0, design.reflectionDb / 20.0));

    // The diffuse tail starts with the reflection, filtered by the box like everything else.
    Noise noise (seed);
    OnePole tailDull (tailCutoffHz);
    Biquad tailBox = Biquad::highPass (design.tuningHz, design.tuningQ);
    const double tailStart = design.reflectionMs * 0.001 * sampleRate;
    const double tailLevel = directPeak * std::pow (10.0, design.tailDb / 20.0);
    const double decayPerSample = std::log (1000.0) / (design.tailT60 * sampleRate); // 60 dB over T60
    for (size_t n = 0; n < length; ++n)
    {
        const double shaped = tailBox.process (tailDull.process (noise.next()));
        const double t = static_cast<double> (n) - tailStart;
        if (t < 0.0)
            continue;
        const double fadeIn = std::min (1.0, t / (tailFadeInSeconds * sampleRate));
        out[n] += tailLevel * fadeIn * std::exp (-decayPerSample * t) * shaped;
    }

    Biquad level = Biquad::lowShelf (levelShelfHz, levelShelfQ, design.levelDb);
    for (auto& x : out)
        x = level.process (x);

    const auto fadeLength = static_cast<size_t> (fadeOutSeconds * sampleRate);
    for (size_t i = 0; i < fadeLength; ++i)
    {
        const double position = static_cast<double> (i + 1) / static_cast<double> (fadeLength);
        out[length - fadeLength + i] *= 0.5 * (1.0 + std::cos (pi * position));
    }
    return out;
}

/** Scales to the peak magnitude; the loudest sample is then set to exactly that float. */
std::vector<float> normalise (const std::vector<double>& x)
{
    size_t loudest = 0;
    for (size_t n = 1; n < x.size(); ++n)
        if (std::abs (x[n]) > std::abs (x[loudest]))
            loudest = n;

    const double scale = static_cast<double> (peakMagnitude) / std::abs (x[loudest]);
    std::vector<float> out (x.size());
    for (size_t n = 0; n < x.size(); ++n)
        out[n] = static_cast<float> (x[n] * scale);
    out[loudest] = x[loudest] < 0.0 ? -peakMagnitude : peakMagnitude;
    return out;
}

class ByteWriter
{
public:
    void text (const std::string& s) { bytes.insert (bytes.end(), s.begin(), s.end()); }
    void u16 (std::uint32_t v) { for (int i = 0; i < 2; ++i) bytes.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    void u32 (std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back (static_cast<std::uint8_t> (v >> (8 * i))); }
    void zeros (size_t n) { bytes.insert (bytes.end(), n, 0); }

    /** A fixed-size text field, zero padded. */
    void field (const std::string& s, size_t size)
    {
        const auto used = std::min (s.size(), size);
        bytes.insert (bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t> (used));
        zeros (size - used);
    }

    void chunk (const std::string& id, const ByteWriter& body)
    {
        text (id);
        u32 (static_cast<std::uint32_t> (body.bytes.size()));
        bytes.insert (bytes.end(), body.bytes.begin(), body.bytes.end());
        if (body.bytes.size() % 2 != 0)
            bytes.push_back (0);
    }

    std::vector<std::uint8_t> bytes;
};

ByteWriter infoEntry (const std::string& id, const std::string& value)
{
    ByteWriter body;
    body.text (value);
    body.bytes.push_back (0);
    ByteWriter entry;
    entry.chunk (id, body);
    return entry;
}

std::vector<std::uint8_t> wavFile (const CabinetDesign& design, const std::vector<float>& samples)
{
    ByteWriter fmt;
    fmt.u16 (3); // IEEE float
    fmt.u16 (1);
    fmt.u32 (48000);
    fmt.u32 (48000 * 4);
    fmt.u16 (4);
    fmt.u16 (32);

    ByteWriter data;
    for (float s : samples)
    {
        std::uint32_t bits = 0;
        static_assert (sizeof (bits) == sizeof (s));
        std::copy_n (reinterpret_cast<const char*> (&s), sizeof (s), reinterpret_cast<char*> (&bits));
        data.u32 (bits);
    }

    const std::string name = std::string ("Kelvorn ") + design.title;
    ByteWriter info;
    info.text ("INFO");
    for (const auto& entry : { infoEntry ("INAM", name),
                               infoEntry ("ICMT", "Synthesised bass cabinet response, close mic on axis"),
                               infoEntry ("ISFT", "kelvorn-cabinets") })
        info.bytes.insert (info.bytes.end(), entry.bytes.begin(), entry.bytes.end());

    // Broadcast wave extension, version 1: fixed fields (602 bytes), then the coding history.
    ByteWriter bext;
    bext.field (name, 256);
    bext.field ("Orvanel", 32);
    bext.field ("KELVORN-CAB", 32);
    bext.field ("2024-01-01", 10);
    bext.field ("00:00:00", 8);
    bext.u32 (0);
    bext.u32 (0);
    bext.u16 (1);
    bext.zeros (64 + 190);
    bext.text ("A=PCM_FLOAT,F=48000,W=32,M=mono,T=kelvorn-cabinets\r\n");

    ByteWriter wave;
    wave.text ("WAVE");
    wave.chunk ("fmt ", fmt);
    wave.chunk ("data", data);
    wave.chunk ("LIST", info);
    wave.chunk ("bext", bext);

    ByteWriter file;
    file.chunk ("RIFF", wave);
    return file.bytes;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kelvorn-cabinets OUTDIR\n";
        return 2;
    }

    const std::string folder = argv[1];
    std::uint32_t seed = 0x4b43u;
    for (const auto& design : designs())
    {
        const auto bytes = wavFile (design, normalise (synthesise (design, seed++)));
        const auto path = folder + "/" + design.fileName;
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
        out.close();
        if (! out)
        {
            std::cerr << "kelvorn-cabinets: cannot write '" << path << "'\n";
            return 2;
        }
    }
    return 0;
}
