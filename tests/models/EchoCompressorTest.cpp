#include "ModelHarness.h"
#include "models/echo/AltecCompr.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

// The compressor in front of the echo media, on its own: its gains below the threshold and how hard it pulls a
// loud signal down at each end of "Ratio".

namespace
{

using qor::test::setRow;

// The settled level at 1 kHz of a tone through the stage, in dB.
double settledDb(float sustainDb, float levelDb, float ratio, double amplitude)
{
    constexpr double rate = 44100.0;
    AltecCompr stage;
    stage.prepare(1, 1, static_cast<float>(rate));
    stage.reset();
    setRow(stage, "Sustain", sustainDb);
    setRow(stage, "Release", 1.0f);
    setRow(stage, "Ratio", ratio);
    setRow(stage, "Level", levelDb);
    const std::vector<float> in = qor::test::sine(1000.0, rate, static_cast<int>(2.0 * rate), amplitude);
    const std::vector<float> out = qor::test::runModel(stage, {in})[0];
    return qor::test::levelDbAt(std::span(out).subspan(out.size() / 2), 1000.0, rate);
}

TEST(EchoCompressor, BelowTheThresholdItIsSustainThenLevel)
{
    // 0.05 × 10^(9/20) ≈ 0.14 stays under the -9 dB threshold (0.355): no reduction, and the voicing cancels out.
    EXPECT_NEAR(settledDb(9.0f, -4.0f, 3.0f, 0.05) - settledDb(0.0f, 0.0f, 3.0f, 0.05), 5.0, 0.05);
}

TEST(EchoCompressor, RatioSetsHowFarTheGainStateClimbsAboveTheThreshold)
{
    // Sustain 30 dB puts the tone's high-passed peak at p = 0.05 × 10^1.5 × 0.98 ≈ 1.55. The gain state can climb
    // no higher than the b with b = K × (p·exp(−b) − θ): 0.545 (4.7 dB) for K = 1 at "Ratio" 0 and 1.01 (8.8 dB)
    // for K = 5 at "Ratio" 10. Between the peaks it barely falls, with a release of 1 s.
    const double unity = settledDb(0.0f, 0.0f, 0.0f, 0.05);
    const double gentle = 30.0 - (settledDb(30.0f, 0.0f, 0.0f, 0.05) - unity);
    const double hard = 30.0 - (settledDb(30.0f, 0.0f, 10.0f, 0.05) - unity);
    EXPECT_GT(gentle, 3.0);
    EXPECT_LT(gentle, 4.8);
    EXPECT_GT(hard, 6.5);
    EXPECT_LT(hard, 8.9);
}

} // namespace
