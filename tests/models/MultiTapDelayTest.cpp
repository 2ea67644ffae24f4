#include "ModelHarness.h"
#include "models/echo/TwAdaStd1.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

// The multi-tap delay: tap times from the delay scale in its three modes, the halving that keeps a tap inside
// the line, the fade that hides a jump, and the regeneration.

namespace
{

using qor::test::runModel;
using qor::test::setRow;
using Signal = std::vector<float>;

constexpr int settleBlocks = 300;

void settle(TEffect& model, int blocks = settleBlocks)
{
    BlockBuffer in[2], out[2];
    for (int b = 0; b < blocks; ++b)
        model.process(out, in, 0);
}

// The time of tap k (1 to 6) in seconds, as the model's meter reads it.
double tapSeconds(TwAdaStd1& model, int tap)
{
    return model.getMeter(TwAdaStd1::firstTapTimeMeter + tap - 1);
}

double echoSeconds(TEffect& model, double rate)
{
    Signal in(static_cast<size_t>(2.0 * rate), 0.0f);
    in[0] = 0.5f;
    const Signal out = runModel(model, {in, in})[0];
    const auto it =
        std::max_element(out.begin() + 16, out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<double>(it - out.begin()) / rate;
}

TEST(MultiTapDelay, SyncedQuarterAt120BpmIsHalfASecondAlsoAfterARateChange)
{
    TwAdaStd1 model;
    setRow(model, "Delay CV Mix", 0.0f);
    setRow(model, "Delay Mode", 2.0f);
    setRow(model, "Delay Sync Division", 6.0f); // a quarter note
    setRow(model, "DryL", 0.0f);
    model.prepare(2, 2, 44100.0f);
    model.setTempo(120.0f);
    settle(model);
    // A quarter note lasts 0.25 × 240 / 120 s.
    EXPECT_NEAR(tapSeconds(model, 6), 0.5, 1e-4);
    EXPECT_NEAR(echoSeconds(model, 44100.0), 0.5, 0.001);

    model.prepare(2, 2, 96000.0f);
    settle(model);
    EXPECT_NEAR(tapSeconds(model, 6), 0.5, 1e-4);
    EXPECT_NEAR(echoSeconds(model, 96000.0), 0.5, 0.001);
}

TEST(MultiTapDelay, QuantizeMorphsTheTapsFromIrregularToEven)
{
    const float even[] = {555, 1110, 1665, 2220, 2775, 3330};
    const float free[] = {397, 663, 1195, 1727, 2791, 3330};
    for (float q : {0.0f, 100.0f})
    {
        TwAdaStd1 model;
        setRow(model, "Delay Mode", 1.0f);
        setRow(model, "Quantize", q);
        settle(model, 600);
        for (int k = 1; k <= 6; ++k)
            EXPECT_NEAR(tapSeconds(model, k) / tapSeconds(model, 6), (q > 0 ? even : free)[k - 1] / 3330.0f, 1e-5)
                << "quantize " << q << ", tap " << k;
    }
}

TEST(MultiTapDelay, FixedRangeTimesAndTheHalvingThatKeepsThemInTheLine)
{
    struct Case
    {
        float rate;
        double seconds;
    };
    // Delay Fixed 1: a scale of 150 units of 3330 / 300000 s; at 192 kHz that passes the line and is halved.
    for (const Case& c : {Case{44100.0f, 150.0 * 3330.0 / 300000.0}, Case{192000.0f, 150.0 * 3330.0 / 300000.0 / 2}})
    {
        TwAdaStd1 model;
        model.prepare(2, 2, c.rate);
        setRow(model, "Delay Mode", 1.0f);
        setRow(model, "Delay Fixed", 1.0f); // after the mode, in the rows' order
        setRow(model, "Delay CV Mix", 0.0f);
        settle(model);
        EXPECT_NEAR(tapSeconds(model, 6), c.seconds, 1e-4) << c.rate << " Hz";
    }
}

TEST(MultiTapDelay, TheMeterHalvesATapThatTheSweptShareTakesPastTheLine)
{
    // A synced dotted half at 132 bpm is 180 / 132 s, 261818 samples at 192 kHz, just inside the line; the swept
    // share at CV Mix 50 adds at least 0.5 × 2131.2 samples, so tap 6 is heard halved: between
    // (261818 + 1065.6) / 2 and (261818 + 5328) / 2 samples. The meter shows the note's share of that.
    constexpr double rate = 192000.0;
    TwAdaStd1 model;
    model.prepare(2, 2, static_cast<float>(rate));
    setRow(model, "Delay Mode", 2.0f);
    setRow(model, "Delay Sync Division", 10.0f);
    model.setTempo(132.0f);
    settle(model, 600);
    EXPECT_NEAR(tapSeconds(model, 6), 180.0 / 132.0 / 2.0, 1e-4);
    const double heard = echoSeconds(model, rate);
    EXPECT_GT(heard, (261818.0 + 1065.6) / 2.0 / rate - 0.001);
    EXPECT_LT(heard, (261818.0 + 5328.0) / 2.0 / rate + 0.001);
}

TEST(MultiTapDelay, EveryTapOnScalesTheTapMixBySixToTheMinusZeroPointFour)
{
    // Half the sum of the twelve tap gains is 6, and the mix is scaled by 6^-0.4 (0.488). Tap 6L is alone at its
    // time on the left; the click is small enough to stay under the compressor's threshold.
    constexpr double rate = 44100.0;
    const auto tapSixPeak = [](bool everyTap)
    {
        TwAdaStd1 model;
        setRow(model, "Delay Mode", 1.0f);
        setRow(model, "Delay CV Mix", 0.0f);
        setRow(model, "Delay Fixed", 5.0f);
        setRow(model, "DryL", 0.0f);
        if (everyTap)
            for (const char* side : {"L", "R"})
                for (int k = 1; k <= 6; ++k)
                    setRow(model, "Tap" + std::to_string(k) + side + " on/off", 1.0f);
        settle(model, 600);
        const double tap = tapSeconds(model, 6);
        Signal in(static_cast<size_t>(0.5 * rate), 0.0f);
        in[0] = 0.01f;
        const Signal out = runModel(model, {in, in})[0];
        return qor::test::peak(std::span(out).subspan(static_cast<size_t>((tap - 0.01) * rate), 882));
    };
    EXPECT_NEAR(tapSixPeak(true) / tapSixPeak(false), std::pow(6.0, -0.4), 0.005);
}

TEST(MultiTapDelay, AJumpFadesTheWetPathOutAndBackWhileTheDryStays)
{
    constexpr double rate = 44100.0;
    TwAdaStd1 model;
    setRow(model, "Delay Mode", 1.0f);
    setRow(model, "Delay CV Mix", 0.0f);
    setRow(model, "Delay Fixed", 5.0f); // 30 units: about 0.33 s on tap 6
    setRow(model, "DryR", 0.0f);
    const int n = 441 * blockSize * 2;
    const Signal tone = qor::test::sine(1000.0, rate, n, 0.1);
    runModel(model, {tone, tone});
    setRow(model, "Delay Fixed", 4.0f);
    const auto out = runModel(model, {tone, tone});
    const auto levelAt = [&](int block, int channel)
    {
        return qor::test::rms(
            std::span(out[static_cast<size_t>(channel)]).subspan(static_cast<size_t>(block * blockSize), 256));
    };
    EXPECT_GT(levelAt(10, 1), 0.01);
    EXPECT_LT(levelAt(246, 1), 0.02 * levelAt(10, 1));         // right: the wet path alone, faded out
    EXPECT_GT(levelAt(540, 1), 0.5 * levelAt(10, 1));          // and back
    EXPECT_NEAR(levelAt(246, 0), 0.1 / std::sqrt(2.0), 0.002); // left keeps its dry signal, at full level
}

TEST(MultiTapDelay, RegenerationRepeatsTheRegenerationTap)
{
    constexpr double rate = 44100.0;
    for (bool on : {false, true})
    {
        TwAdaStd1 model;
        setRow(model, "Delay Mode", 1.0f);
        setRow(model, "Delay CV Mix", 0.0f);
        setRow(model, "Delay Fixed", 5.0f);
        setRow(model, "DryL", 0.0f);
        setRow(model, "Regeneration on/off", on ? 1.0f : 0.0f);
        setRow(model, "Regen Level", 100.0f);
        settle(model);
        const double tap = tapSeconds(model, 6);
        Signal in(static_cast<size_t>(rate), 0.0f);
        in[0] = 0.5f;
        const Signal out = runModel(model, {in, in})[0];
        const auto window = [&](double t)
        { return qor::test::peak(std::span(out).subspan(static_cast<size_t>((t - 0.01) * rate), 882)); };
        EXPECT_GT(window(tap), 0.01);
        if (on)
            EXPECT_GT(window(2.0 * tap), 0.1 * window(tap));
        else
            EXPECT_LT(window(2.0 * tap), 1e-4);
    }
}

TEST(MultiTapDelay, AsBuiltTheSweepStartsAtItsCentreAndRises)
{
    // A new delay has not been reset: its sweep oscillator starts at phase 0, where the sine is 0 and rising. With
    // CV Mix 100 % the scale is u = 2.5 sin(2π · 0.04 Hz · s) + 3, through a 3 Hz smoother that lags it. At the
    // click after one second tap 6 (3330 / 300000 s per unit) is therefore further than at the centre, u = 3,
    // and not as far as the unsmoothed scale. Started half a cycle on, it would sweep the other way.
    constexpr double rate = 44100.0;
    constexpr double clickSeconds = 1.0;
    constexpr double tapSecondsPerUnit = 3330.0 / 300000.0;
    const double centre = 3.0 * tapSecondsPerUnit;
    const double unsmoothed = (2.5 * std::sin(2.0 * M_PI * 0.04 * clickSeconds) + 3.0) * tapSecondsPerUnit;

    TwAdaStd1 model;
    setRow(model, "Delay CV Mix", 100.0f);
    setRow(model, "DryL", 0.0f);
    Signal in(static_cast<size_t>((clickSeconds + 0.2) * rate), 0.0f);
    const auto clickAt = static_cast<size_t>(clickSeconds * rate);
    in[clickAt] = 0.5f;
    const Signal out = runModel(model, {in, in})[0];
    const auto it = std::max_element(out.begin() + static_cast<long>(clickAt), out.end(),
                                     [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    const double echo = static_cast<double>(it - out.begin() - static_cast<long>(clickAt)) / rate;
    EXPECT_GT(echo, centre + 0.5 * (unsmoothed - centre));
    EXPECT_LT(echo, unsmoothed + 0.0003);
}

TEST(MultiTapDelay, AfterAResetTheTapsStartAtTheirTimes)
{
    // The wet path alone: a click right after a reset is first heard from tap 6, at 3330 / 300000 of the delay
    // scale in seconds, and never at the few samples of a scale that would still be rising from 0.
    constexpr double rate = 44100.0;
    TwAdaStd1 model;
    model.prepare(2, 2, static_cast<float>(rate));
    model.reset();
    setRow(model, "DryL", 0.0f);
    setRow(model, "DryR", 0.0f);
    settle(model, 600); // past the fade of the first jump
    model.reset();
    Signal in(static_cast<size_t>(0.5 * rate), 0.0f);
    in[0] = 0.5f;
    const Signal out = runModel(model, {in, in})[0];
    const double whole = qor::test::peak(std::span(out));
    ASSERT_GT(whole, 1e-3);
    // The scale is 0.5 × (2.5l + 3) + 0.5 × 2 with |l| <= 0.8, at least 1.5: tap 6 no sooner than 16.7 ms.
    EXPECT_LT(qor::test::peak(std::span(out).subspan(0, static_cast<size_t>(0.015 * rate))), 1e-3 * whole);
}

} // namespace
