#include "AllocationCounter.h"
#include "Kelvorn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<Kelvorn> makeEngine()
{
    return std::unique_ptr<Kelvorn> (static_cast<Kelvorn*> (createEngine()));
}
} // namespace

TEST (EngineFrame, FreshEngineReportsVersionAndBoostOff)
{
    auto engine = makeEngine();
    const auto version = engine->getDSPVersion();
    EXPECT_EQ (version.major, 1);
    EXPECT_EQ (version.minor, 0);
    EXPECT_EQ (version.revision, 4);
    EXPECT_EQ (engine->getBoostState(), 0);
    EXPECT_EQ (engine->getSampleRate(), 48000.0);
    EXPECT_EQ (engine->getOversamplingFactor(), 8);
    EXPECT_EQ (engine->getFadeState(), Kelvorn::FadeState::FadingIn);
    EXPECT_EQ (engine->getTaskCounter(), 0);
}
