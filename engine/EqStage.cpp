/*
 * Forwards rate changes, band settings and resets to the three tone types, and clears the
 * band-split filter's input history.
 */
#include "EqStage.h"

void EqStage::setSampleRate (double sampleRate) noexcept
{
    // A stopped filter is first replayed over the input stored at the old rate; only then is the
    // history marked as restarted.
    bandSplit.catchUp (history.now(), [this] { bringBackBandSplit(); });
    history.restart();

    bandSplitFilter.setSampleRate (sampleRate);
    sweepEq.setSampleRate (sampleRate);
    fourBandEq.setSampleRate (sampleRate);
}

void EqStage::setBands (double bass, double eq1, double eq2, double treble) noexcept
{
    bandSplitFilter.setBands (bass, eq1, eq2, treble);
    sweepEq.setBands (bass, eq1, eq2, treble);
    fourBandEq.setBands (bass, eq1, eq2, treble);
}

void EqStage::reset() noexcept
{
    bandSplitFilter.reset();
    sweepEq.reset();
    fourBandEq.reset();
    history.clear();
    bandSplit.reset (true);
}

