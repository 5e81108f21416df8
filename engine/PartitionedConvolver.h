#pragma once

#include <cstdint>

/*  Zero-latency convolution with up to 65536 taps, any number of samples per call.

    Layout, from the first row of partitionTable with L >= the response length N:
      head          taps 0 .. a-1, direct form;
      first level   P1 = b/a - 1 partitions of a taps (taps a .. b-1), 2a-point spectra;
      second level  P2 = L/b - 1 partitions of b taps (taps b .. L-1), 2b-point spectra.
    A level with no partitions is absent. The engine's 2048-tap responses run {2048, 32, 256}.

    Each level is a uniformly partitioned overlap-save convolution. Its window holds the previous
    and the current block of input; at a block end it is transformed, multiplied with partition 0
    and added to the products of the older input spectra with partitions 1 .. P-1, and the inverse
    transform gives the next block's output. The older products are spread over the samples of the
    block, a few bins at a time, so the per-sample cost stays even; only the two transforms and the
    product with partition 0 fall on the block end. The head covers the block's own delay, so the
    sum has no latency.

    Spectra are kept bin-major for the multiply-adds: bins in groups of four, each group one cache
    line of four real parts then four imaginary parts, and a group's partitions (or recent input
    spectra) side by side. The 0 Hz and half-rate terms are bins 0 and size with zero imaginary
    parts, so every bin is an ordinary complex product. Everything a loaded response uses lies
    packed at the start of one pool, 83 kB for the engine's 2048-tap responses, so many
    convolvers share the caches well; nothing is allocated. The partitions' spectra of a 2048-tap
    response are moreover shared by every convolver loaded with the same taps (SharedSpectra),
    which leaves 50 kB of its own per convolver. The level pointers point into the object, so it
    is neither copied nor moved. */
class PartitionedConvolver
{
public:
    static constexpr int maxTaps = 65536;
    static constexpr int maxHead = 64;

    struct Row
    {
        std::int32_t longest; // L: the largest response the row serves
        std::int32_t head;    // a: head taps and first-level partition size
        std::int32_t second;  // b: second-level partition size
    };

    static constexpr int numRows = 17;
    static constexpr Row partitionTable[numRows] = {
        { 1, 1, 1 },          { 2, 2, 2 },          { 4, 4, 4 },          { 8, 8, 8 },
        { 16, 16, 16 },       { 32, 8, 32 },        { 64, 16, 64 },       { 128, 16, 128 },
        { 256, 16, 64 },      { 512, 16, 64 },      { 1024, 16, 128 },    { 2048, 32, 256 },
        { 4096, 32, 512 },    { 8192, 32, 512 },    { 16384, 64, 1024 },  { 32768, 64, 1024 },
        { 65536, 64, 2048 },
    };

    /** Starts with a unit impulse of 8 taps: the input passes unchanged. */
    PartitionedConvolver() noexcept;
    ~PartitionedConvolver();
    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    /** Loads taps h[0 .. numTaps) (1..65536; more are cut, none loads silence) and restarts from
        silence: the tail of the previous response and of recent input is dropped. */
    void loadImpulse (const double* h, int numTaps) noexcept;

    /** Convolves n samples (nothing for n <= 0); in and out must not overlap. */
    void process (const double* in, double* out, int n) noexcept;
    /** Asks for the cache lines the next n samples will use, without waiting for them. Where many
        convolvers take turns, a host block's worth asked for at its start arrives while the rest
        of the engine runs, instead of a line at a time as the convolution reaches it. */
    void prefetchBlock (int n) const noexcept;

    /** Whether the loaded spectra are the process's shared copy (SharedSpectra) rather than its own. */
    bool sharesSpectra() const noexcept { return sharedSlot >= 0; }
    int getHeadLength() const noexcept { return headLength; }
    int getFirstPartitionSize() const noexcept { return first.size; }
    int getFirstPartitionCount() const noexcept { return first.count; }
    int getSecondPartitionSize() const noexcept { return second.size; }
    int getSecondPartitionCount() const noexcept { return second.count; }

    /** Doubles of the pool a level and a row occupy. */
    static constexpr int levelDoubles (int size, int count) noexcept
    {
        return count <= 0 ? 0 : 2 * lineRounded (2 * size) + lineRounded (size) + 8 * groupsFor (size) * (2 * count + 1);
    }
    static constexpr int rowDoubles (const Row& row) noexcept
    {
        return levelDoubles (row.head, row.second / row.head - 1) + levelDoubles (row.second, row.longest / row.second - 1);
    }
    /** The largest row's, {65536, 64, 2048}: about 2.2 MB; the engine's 2048-tap row uses 83 kB of it. */
    static constexpr int poolDoubles = 277680;

    static constexpr int lineRounded (int doubles) noexcept { return (doubles + 7) / 8 * 8; }
    /** Groups of four bins for bins 0 .. size. */
    static constexpr int groupsFor (int size) noexcept { return (size + 4) / 4; }

private:
    /** One uniformly partitioned level; its arrays lie in the convolver's pool. */
    struct Level
    {
        double* window = nullptr;  // 2 size: previous block | this block
        double* output = nullptr;  // 2 size: the transforms; the first size values are this block's output
        double* sums = nullptr;    // groups lines: the older partitions' products for the next block
        double* spectra = nullptr; // groups x count lines: the partitions' spectra
        double* history = nullptr; // groups x count lines: the recent blocks' input spectra, a ring
        double* fftTable = nullptr;
        int fftWork[68] {};

        std::int32_t size = 0;       // partition size: a or b
        std::int32_t count = 0;      // partitions: P1 or P2
        std::int32_t groups = 0;     // groups of four bins
        std::int32_t position = 0;   // samples of this block so far
        std::int32_t groupsDone = 0; // groups of sums made for the next block
        std::int32_t newest = 0;     // ring entry of the last block's input spectrum

        /** Places the arrays from the cursor on and clears the running state. */
        void layOut (double*& cursor) noexcept;
        /** Transforms the partitions of h into `spectra`, or with `known` only builds the transform
            tables, the spectra being there already. */
        void prepare (const double* h, int numTaps, int firstTap, bool known) noexcept;
        int spectraDoubles() const noexcept { return 8 * groups * count; }
        void prefetch (int n) const noexcept;
        void prefetchBlock (int n) const noexcept;
        template <class Arithmetic>
        void process (const double* in, double* out, int n) noexcept;

    private:
        template <class Arithmetic>
        void accumulateOlderPartitions (int beginGroup, int endGroup) noexcept;
        template <class Arithmetic>
        void finishBlock() noexcept;
    };

    template <class Arithmetic>
    void processWith (const double* in, double* out, int n) noexcept;
    void processWide (const double* in, double* out, int n) noexcept;
    template <class Arithmetic>
    void processHead (const double* in, double* out, int n) noexcept;

    static constexpr int headChunk = 64;

    // The a - 1 previous inputs, then the chunk being convolved.
    double headLine[maxHead - 1 + headChunk] {};
    double headTaps[maxHead] {};
    std::int32_t headLength = 0;
    std::int32_t sharedSlot = -1; // held in SharedSpectra, or -1
    Level first;
    Level second;
    alignas (64) double pool[poolDoubles];
};
