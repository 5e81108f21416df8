#pragma once

#include <cstdint>

/*  Zero-latency convolution with up to 65536 taps, any number of samples per call.

    Layout, from the first row of partitionTable with L >= the response length N:
      head          taps 0 .. a-1, direct form;
      first level   P1 = b/a - 1 partitions of a taps (taps a .. b-1), 2a-point spectra;
      second level  P2 = L/b - 1 partitions of b taps (taps b .. L-1), 2b-point spectra.
    A level with no partitions is absent. The engine's 2048-tap responses run {2048, 32, 256}.

    Each level is a uniformly partitioned overlap-save convolution. Slot 1 holds the previous and
    the current block of input; at a block end it is transformed, multiplied with partition 0 and
    added to the products of the older spectra (slots 2 .. P, partitions 1 .. P-1), and the inverse
    transform gives the next block's output. The older products are spread over the odd samples of
    the block (two bins per odd sample), so the per-sample cost stays even; only the two transforms
    and the product with partition 0 fall on the block end. The head covers the block's own delay,
    so the sum has no latency.

    Every array is a member with a fixed capacity; nothing is allocated. The slot tables point into
    the object, so it is neither copied nor moved. */
class PartitionedConvolver
{
public:
    static constexpr int maxTaps = 65536;
    static constexpr int maxHead = 64;
    static constexpr int maxPartitions = 31;
    static constexpr int numSlots = 32;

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
    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    /** Loads taps h[0 .. numTaps) (1..65536; more are cut, none loads silence) and restarts from
        silence: the tail of the previous response and of recent input is dropped. */
    void loadImpulse (const double* h, int numTaps) noexcept;

    /** Convolves n samples (nothing for n <= 0); in and out must not overlap. */
    void process (const double* in, double* out, int n) noexcept;

    int getHeadLength() const noexcept { return headLength; }
    int getFirstPartitionSize() const noexcept { return first.size; }
    int getFirstPartitionCount() const noexcept { return first.count; }
    int getSecondPartitionSize() const noexcept { return second.size; }
    int getSecondPartitionCount() const noexcept { return second.count; }

private:
    /** One uniformly partitioned level; sizes are the capacities for the largest row. */
    template <int maxSize, int tableSize, int workSize>
    struct Level
    {
        double spectra[maxPartitions][4 * maxSize]; // 2 * size used
        double slotStorage[numSlots][2 * maxSize];
        double* slots[numSlots];
        double accumulator[4 * maxSize];
        double fftTable[tableSize];
        int fftWork[workSize];

        std::int32_t size = 0;  // partition size: a or b
        std::int32_t count = 0; // partitions: P1 or P2
        std::int32_t position = 0;

        Level() noexcept;
        void load (const double* h, int numTaps, int firstTap) noexcept;
        void process (const double* in, double* out, int n) noexcept;

    private:
        void accumulateOlderPartitions (int firstOdd, int lastOdd) noexcept;
        void accumulateRange (int begin, int end) noexcept;
        void finishBlock() noexcept;
    };

    void processHead (const double* in, double* out, int n) noexcept;

    static constexpr int headChunk = 64;

    Level<64, 96, 16> first;
    Level<2048, 3072, 68> second;

    // The a - 1 previous inputs, then the chunk being convolved.
    double headLine[maxHead - 1 + headChunk] {};
    double headTaps[maxHead] {};
    std::int32_t headLength = 0;
};
