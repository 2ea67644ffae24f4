#include "ModelHarness.h"
#include "models/saturation/TQCultureVulture.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

// The valve distortion on the bench: small-signal gain per type worked out from the drive law and the measured
// tables, the fade of a type change, the parallel and damping paths, and channel layouts.

namespace
{

using qor::test::levelDbAt;
using qor::test::runModel;
using qor::test::setRow;
using Signal = std::vector<float>;

constexpr double rate = 44100.0;

// Small signals stay inside the curve's linear window, so the gain is drive / headroom · headroom^0.7 · output
// factor · 0.08. The drive is (gain / first gain)^0.7 · first gain · 8.8 · 10^(-13/20) · 0.4, with the gain and
// headroom read from the type's tables at the bias, the first gain at the first bias mark.
double smallSignalGainDb(double tableGain, double firstGain, double tableHeadroom, double outputFactor)
{
    const double drive = std::pow(tableGain / firstGain, 0.7) * firstGain * 8.8 * std::pow(10.0, -13.0 / 20.0) * 0.4;
    return 20.0 * std::log10(drive / tableHeadroom * std::pow(tableHeadroom, 0.7) * outputFactor * 0.08);
}

double smallSignalGainDb(double tableGain, double tableHeadroom, double outputFactor)
{
    return smallSignalGainDb(tableGain, tableGain, tableHeadroom, outputFactor);
}

// Between two marks of a table, phi of the way to the next.
double between(double mark, double next, double phi)
{
    return mark * (1.0 - phi) + next * phi;
}

double settledGainDb(TEffect& model, double inputDb = -40.0, double hz = 1000.0)
{
    const Signal in = qor::test::sine(hz, rate, static_cast<int>(rate), std::pow(10.0, inputDb / 20.0));
    const Signal out = runModel(model, {in, in})[0];
    const std::span<const float> tail(out.data() + out.size() / 2, out.size() / 2);
    return levelDbAt(tail, hz, rate) - inputDb;
}

TEST(TubeDistortion, SmallSignalGainOfEachTypeFollowsItsTables)
{
    struct Case
    {
        int type;
        double gain, headroom, outputFactor;
    };
    // Types 0 and 1 work out at -6.3 and +1.4 dB.
    for (const Case& c : {Case{0, 22.3, 65.0, 1.2}, Case{1, 72.8, 94.0, 1.0}, Case{9, 51.6, 65.0, 1.0}})
    {
        TQCultureVulture model;
        setRow(model, "Level", 0.0f);
        setRow(model, "Dist Type", static_cast<float>(c.type));
        EXPECT_NEAR(settledGainDb(model), smallSignalGainDb(c.gain, c.headroom, c.outputFactor), 0.15)
            << "type " << c.type;
    }
}

TEST(TubeDistortion, BiasReadsBetweenTheMarksOfTheTables)
{
    // The pot's range 1..11 covers 9.9 marks: at 11 the reading is 0.9 of the way from mark 9 to mark 10, at 6
    // 0.95 of the way from mark 4 to 5. A raised bias narrows the curve's linear window: the tone goes in at -60 dB.
    struct Case
    {
        int type;
        float bias;
        double gain, firstGain, headroom, outputFactor;
    };
    for (const Case& c : {
             Case{0, 11.0f, between(1.57, 0.9, 0.9), 22.3, between(46.5, 44.5, 0.9), 1.2},
             Case{1, 6.0f, between(11.4, 9.5, 0.95), 72.8, between(86.0, 85.0, 0.95), 1.0},
             Case{2, 1.0f, 3.612, 3.612, 9.1, 5.841},
             Case{9, 11.0f, between(0.65, 0.25, 0.9), 51.6, between(1.0, 0.5, 0.9), 1.0},
         })
    {
        TQCultureVulture model;
        setRow(model, "Level", 0.0f);
        setRow(model, "Dist Type", static_cast<float>(c.type));
        setRow(model, "Bias", c.bias);
        EXPECT_NEAR(settledGainDb(model, -60.0), smallSignalGainDb(c.gain, c.firstGain, c.headroom, c.outputFactor),
                    0.15)
            << "type " << c.type << ", bias " << c.bias;
    }
}

TEST(TubeDistortion, OutputFiltersAgainstTheirFirstPositions)
{
    // Measured against the same model with the row at 0: "Filter" 0 is flat, "Filter HPF" 0 a first-order
    // high-pass at 30 Hz. The others: bells of -9 dB at 9 kHz and -15 dB at 6.5 kHz; second-order high-passes
    // (1/damping at the corner) lifted by 6 and 9 dB.
    const auto firstOrderAt30Db = [](double hz) { return 20.0 * std::log10(hz / std::hypot(hz, 30.0)); };
    struct Case
    {
        const char* row;
        float value;
        double hz, expectedDb;
    };
    for (const Case& c : {
             Case{"Filter", 1.0f, 9000.0, -9.0},
             Case{"Filter", 2.0f, 6500.0, -15.0},
             Case{"Filter HPF", 1.0f, 1000.0, 20.0 * std::log10(1.0 / 1.8) + 6.0 - firstOrderAt30Db(1000.0)},
             Case{"Filter HPF", 2.0f, 4000.0, 20.0 * std::log10(1.0 / 2.0) + 9.0 - firstOrderAt30Db(4000.0)},
         })
    {
        TQCultureVulture flat, filtered;
        for (TQCultureVulture* m : {&flat, &filtered})
            setRow(*m, "Level", 0.0f);
        setRow(filtered, c.row, c.value);
        EXPECT_NEAR(settledGainDb(filtered, -40.0, c.hz) - settledGainDb(flat, -40.0, c.hz), c.expectedDb, 0.15)
            << c.row << " " << c.value;
    }
}

TEST(TubeDistortion, IsSilentUntilLevelIsSet)
{
    TQCultureVulture model;
    const Signal in = qor::test::sine(1000.0, rate, 4096, 0.5);
    EXPECT_EQ(qor::test::peak(runModel(model, {in, in})[0]), 0.0);
}

TEST(TubeDistortion, TypeChangeFadesOutThenInWithoutAClick)
{
    TQCultureVulture model;
    setRow(model, "Level", 0.0f);
    // Whole blocks of whole cycles, so that the tone runs on unbroken from one call to the next.
    const int n = 3 * 441 * blockSize;
    const Signal in = qor::test::sine(1000.0, rate, n, 0.01);
    runModel(model, {in, in});
    setRow(model, "Dist Type", 1.0f);
    const Signal out = runModel(model, {in, in})[0];

    // 20 ms out, then 300 ms in: near the turn the wet path (the whole output at "Parallel" 100 %) is almost gone.
    const auto window = [&](double atSeconds)
    {
        const auto start = static_cast<size_t>(atSeconds * rate);
        return levelDbAt(std::span<const float>(out.data() + start, 441), 1000.0, rate);
    };
    EXPECT_LT(window(0.015), window(0.6) - 30.0);
    EXPECT_LT(window(0.1), window(0.6) - 3.0);

    // No step larger than the steepest slope of the settled tone.
    const double settledSlope = 2.0 * std::sin(M_PI * 1000.0 / rate) * qor::test::peak(std::span(out).subspan(n / 2));
    float largest = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        largest = std::max(largest, std::fabs(out[i] - out[i - 1]));
    EXPECT_LE(largest, settledSlope * 1.05);
}

TEST(TubeDistortion, ResetDuringTheFadeKeepsTheNewType)
{
    TQCultureVulture model;
    setRow(model, "Level", 0.0f);
    setRow(model, "Dist Type", 1.0f);
    const Signal shortBurst(64, 0.0f);
    runModel(model, {shortBurst, shortBurst}); // still fading out
    model.reset();
    EXPECT_NEAR(settledGainDb(model), smallSignalGainDb(72.8, 94.0, 1.0), 0.15);
}

TEST(TubeDistortion, ParallelZeroIsTheDrySignalFourSamplesLate)
{
    TQCultureVulture model;
    setRow(model, "Level", 0.0f);
    setRow(model, "Parallel", 0.0f);
    Signal click(4096, 0.0f);
    click[1000] = 1.0f;
    const Signal out = runModel(model, {click, click})[0];
    // The resampling filters spread the click, but its centre stays 4 samples late.
    const auto centre =
        std::max_element(out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(centre - out.begin(), 1004);

    const Signal in = qor::test::sine(1000.0, rate, 8192, 0.5);
    const Signal tone = runModel(model, {in, in})[0];
    EXPECT_NEAR(levelDbAt(std::span(tone).subspan(4096), 1000.0, rate), levelDbAt(in, 1000.0, rate), 0.05);
}

TEST(TubeDistortion, OutputDampingLowersOnlyTheWetPathBy20Db)
{
    TQCultureVulture loud, damped;
    for (TQCultureVulture* m : {&loud, &damped})
        setRow(*m, "Level", 0.0f);
    setRow(damped, "Output Damping", 1.0f);
    EXPECT_NEAR(settledGainDb(damped), settledGainDb(loud) - 20.0, 0.05);
}

TEST(TubeDistortion, OverdriveSaturatesALoudTone)
{
    TQCultureVulture model;
    setRow(model, "Level", 0.0f);
    setRow(model, "Overdrive", 1.0f);
    const Signal in = qor::test::sine(441.0, rate, 32768, 0.5);
    const Signal out = runModel(model, {in, in})[0];
    const std::span<const float> tail(out.data() + 16384, 16384);
    EXPECT_GT(qor::test::harmonicDbc(tail, 441.0, 2, rate), -30.0);
    EXPECT_GT(qor::test::harmonicDbc(tail, 441.0, 3, rate), -30.0);
}

TEST(TubeDistortion, MonoInputFeedsBothOutputsAndOneOutputLeavesTheSecondAlone)
{
    TQCultureVulture model;
    setRow(model, "Level", 0.0f);
    model.prepare(1, 2, 44100.0f);
    BlockBuffer in[2], out[2];
    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            in[0].data[i] = std::sin(0.1f * static_cast<float>(b * blockSize + i));
        model.process(out, in, 0);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ(out[1].data[i], out[0].data[i]);
    }

    model.prepare(2, 1, 44100.0f);
    out[1].data[5] = 123.0f;
    for (int b = 0; b < 8; ++b)
        model.process(out, in, 0);
    EXPECT_EQ(out[1].data[5], 123.0f);
}

TEST(TubeDistortion, MeterReadsTheDriveAndOnlyIndexZero)
{
    TQCultureVulture model;
    setRow(model, "Level", 0.0f);
    EXPECT_EQ(model.getMeter(TQCultureVulture::levelMeter), -10000.0f);
    settledGainDb(model, -6.0);
    EXPECT_GT(model.getMeter(TQCultureVulture::levelMeter), -40.0f);
    EXPECT_EQ(model.getMeter(TQCultureVulture::levelMeter + 1), 0.0f) << "no second meter";
}

} // namespace
