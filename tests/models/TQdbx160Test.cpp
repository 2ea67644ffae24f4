/*
 * Checks a compressor stage from two sides: the static curve it draws and the meters it reports
 * after audio has run through it. The curve tests set parameters, ask for the whole curve and
 * compare single points in dB. The detector and meter tests push buffers through runModel first,
 * because those readings depend on the signal already processed. Each test builds its own stage,
 * so no envelope or setting carries over.
 */
#include "models/dynamics/TQdbx160.h"
#include "ModelHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using qor::test::runModel;

// y of the transfer curve at input level x dB (the curve is written in 1 dB steps from -96 dB).
float curveAt(TQdbx160& stage, int xDb)
{
    // Holds 120 interleaved x, y pairs, so xDb must stay within -96 to 23. For 13 dB the pair sits
    // at 218 and 219.
    std::vector<float> curve(240);
    stage.getTransferCurve(0, 0, curve.data());
    EXPECT_EQ(curve[static_cast<size_t>(2 * (xDb + 96))], static_cast<float>(xDb));
    return curve[static_cast<size_t>(2 * (xDb + 96) + 1)];
}

TEST(TQdbx160, TheTransferCurveFollowsThresholdRatioAndMakeup)
{
    TQdbx160 stage;
    stage.setParameter(TQdbx160::threshold, false, 1.0f); // -7 dB
    stage.setParameter(TQdbx160::compression, false, 4.0f);
    EXPECT_NEAR(curveAt(stage, -40), -40.0f, 1e-3f) << "below the threshold nothing changes";
    // Input 13 dB is 20 dB over the -7 dB threshold; ratio 4 leaves 5 dB of that, giving -2 dB.
    EXPECT_NEAR(curveAt(stage, 13), -7.0f + 20.0f / 4.0f, 2e-3f) << "20 dB above, a quarter of it";

    stage.setParameter(TQdbx160::makeup, false, 20.0f);
    EXPECT_NEAR(curveAt(stage, -40), -20.0f, 1e-3f);
    // Makeup of 20 dB is a factor of 10, whose log10 is 1.
    EXPECT_FLOAT_EQ(stage.getTransferCurve(0, 1, nullptr), 1.0f) << "the selector answers log10 of the makeup";

    stage.setParameter(TQdbx160::compression, false, 1.0f);
    EXPECT_NEAR(curveAt(stage, 13), 33.0f, 2e-3f) << "compression 1 leaves only the makeup";
}

TEST(TQdbx160, PastInfinityTheOutputFallsAsTheInputRises)
{
    for (int mode : {2, 3})
    {
        TQdbx160 stage;
        stage.setRevision(mode);
        stage.setParameter(TQdbx160::threshold, false, 0.1f);
        stage.setParameterNormalised(TQdbx160::compression, false, 0.9f);
        EXPECT_LT(curveAt(stage, 10), curveAt(stage, 0)) << mode;
    }
}

TEST(TQdbx160, OvereasySoftensTheKneeOnlyInTheLaterModes)
{
    auto atThreshold = [](int mode, bool overeasy)
    {
        TQdbx160 stage;
        stage.setParameter(TQdbx160::threshold, false, 1.0f);
        stage.setParameter(TQdbx160::compression, false, 10.0f);
        stage.setParameter(TQdbx160::overeasy, false, overeasy ? 1.0f : 0.0f);
        stage.setRevision(mode);
        return curveAt(stage, -7);
    };
    EXPECT_FLOAT_EQ(atThreshold(1, true), atThreshold(1, false));
    EXPECT_LT(atThreshold(2, true), atThreshold(2, false) - 0.5f);
}

TEST(TQdbx160, OppositeChannelsCancelInTheLinkedDetector)
{
    const std::vector<float> tone = qor::test::sine(1000.0, 44100.0, 44100, 0.9);
    std::vector<float> inverted(tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        inverted[i] = -tone[i];

    // A fresh stage per call keeps the first run's envelope out of the second reading.
    auto reduction = [&](const std::vector<float>& right)
    {
        TQdbx160 stage;
        stage.reset();
        stage.setParameter(TQdbx160::threshold, false, 0.1f);
        stage.setParameter(TQdbx160::compression, false, 10.0f);
        runModel(stage, {tone, right});
        return stage.getMeter(TQdbx160::gainReductionMeter);
    };
    EXPECT_LT(reduction(tone), -10.0f);
    EXPECT_NEAR(reduction(inverted), 0.0f, 0.01f);
}

TEST(TQdbx160, ThePeakReadOutWaitsForNewAudioAndOtherwiseShowsTheEnvelope)
{
    TQdbx160 stage;
    stage.reset();
    // The floor of 0.0002 keeps the logarithm finite on silence, at about -74 dB.
    EXPECT_NEAR(stage.getMeter(TQdbx160::peakLevelMeter), 20.0f * std::log10(0.0002f), 0.01f)
        << "silence: the envelope's floor";
    runModel(stage, {std::vector<float>(3200, 0.5f), std::vector<float>(3200, 0.5f)});
    // The order of these two reads matters: the first takes the new peak, so the second, with no
    // audio in between, falls back to the envelope.
    EXPECT_NEAR(stage.getMeter(TQdbx160::peakLevelMeter), -6.02f, 0.01f);
    EXPECT_NEAR(stage.getMeter(TQdbx160::peakLevelMeter), 20.0f * std::log10(0.5f + 0.0002f), 0.05f)
        << "no new peak: the envelope";
    EXPECT_EQ(stage.getMeter(TQdbx160::overThresholdMeter), -1.0f)
        << "0.5 lies below the constructor's threshold of 0 dB";
}

} // namespace
