#include "ModelHarness.h"
#include "models/echo/BinsonEchorec.h"
#include "models/echo/EchoNoiseLoop.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <vector>

// The drum echo with an impulse and a scope: where the heads are, what the selector feeds back, the tempo sync,
// the reset, and the background loop.

namespace
{

using qor::test::runModel;
using qor::test::setRow;
using Signal = std::vector<float>;

// The strongest sample at or after from, as seconds from the start.
double strongestAfter(const Signal& s, size_t from, double rate)
{
    const auto it = std::max_element(s.begin() + static_cast<long>(from), s.end(),
                                     [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<double>(it - s.begin()) / rate;
}

double peakBetween(const Signal& s, double fromSeconds, double toSeconds, double rate)
{
    const auto a = static_cast<size_t>(fromSeconds * rate), b = static_cast<size_t>(toSeconds * rate);
    return qor::test::peak(std::span(s).subspan(a, b - a));
}

Signal impulseAt(size_t at, double seconds, double rate)
{
    Signal s(static_cast<size_t>(seconds * rate), 0.0f);
    s[at] = 0.5f;
    return s;
}

constexpr size_t clickAt = 128; // the drum records nothing before

TEST(DrumEcho, AsConstructedOneEchoFromHeadFourAtTheMix)
{
    constexpr double rate = 44100.0;
    BinsonEchorec model;
    const Signal in = impulseAt(clickAt, 1.0, rate);
    const Signal out = runModel(model, {in, in})[0];
    EXPECT_FLOAT_EQ(out[clickAt], 0.5f * 0.8f); // the dry share, 1 - 2/10
    const double echo = strongestAfter(out, clickAt + 1, rate) - static_cast<double>(clickAt) / rate;
    EXPECT_NEAR(echo, 0.301, 0.001); // head 4 at 1.0 × the default time of 0.301 s
    // Selector 0 never feeds back: nothing at the second revolution.
    EXPECT_LT(peakBetween(out, 0.58, 0.66, rate), 1e-4 * qor::test::peak(std::span(out).subspan(clickAt + 1)));
}

TEST(DrumEcho, SwellPlaysAllFourHeadsAtTheirFractionsAndGains)
{
    // Heads at 0.261, 0.503, 0.745 and 1.0 of a revolution of 0.301 s, read at 0.95, 0.97, 1.02 and 1.0. A short
    // 1 kHz burst, heard through the heads alone; the first repeat comes only after head 4.
    constexpr double rate = 44100.0;
    constexpr double fractions[] = {0.261, 0.503, 0.745, 1.0};
    constexpr double readGains[] = {0.95, 0.97, 1.02, 1.0};
    BinsonEchorec model;
    setRow(model, "Selector Top", 2.0f);
    setRow(model, "Mix", 10.0f);
    Signal in(static_cast<size_t>(0.4 * rate), 0.0f);
    constexpr int burstLength = 441;
    for (int i = 0; i < burstLength; ++i)
        in[clickAt + static_cast<size_t>(i)] = static_cast<float>(0.05 * std::sin(2.0 * M_PI * 1000.0 * i / rate) *
                                                                  std::pow(std::sin(M_PI * i / burstLength), 2.0));
    const Signal out = runModel(model, {in, in})[0];

    const double start = static_cast<double>(clickAt) / rate;
    double peaks[4] = {};
    for (int k = 0; k < 4; ++k)
    {
        // Each head's window holds its own echo only: the heads are more than 70 ms apart.
        const double at = start + fractions[k] * 0.301;
        const Signal window(out.begin() + static_cast<long>((at - 0.005) * rate),
                            out.begin() + static_cast<long>((at + 0.02) * rate));
        peaks[k] = qor::test::peak(window);
        EXPECT_NEAR(strongestAfter(window, 0, rate) - 0.005, 0.5 * burstLength / rate, 0.001) << "head " << k + 1;
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(peaks[k] / peaks[3], readGains[k] / readGains[3], 0.01) << "head " << k + 1;
}

TEST(DrumEcho, NothingIsRecordedInTheFirst128Samples)
{
    constexpr double rate = 44100.0;
    BinsonEchorec early, recorded;
    const Signal out = runModel(early, {impulseAt(64, 0.5, rate), impulseAt(64, 0.5, rate)})[0];
    const Signal reference = runModel(recorded, {impulseAt(clickAt, 0.5, rate), impulseAt(clickAt, 0.5, rate)})[0];
    // Only the compressor's output filter still rings into the first recorded block.
    EXPECT_LT(peakBetween(out, 0.2, 0.4, rate), 1e-2 * peakBetween(reference, 0.2, 0.4, rate));
}

TEST(DrumEcho, InLevelSetDuringTheStartUpMuteTakesEffectAtOnce)
{
    // The record level does not glide before the drum first records, so a level set in the mute acts as one set
    // before the first block: both echoes of the click come out equal.
    constexpr double rate = 44100.0;
    const Signal in = impulseAt(clickAt, 1.0, rate);
    const Signal head(in.begin(), in.begin() + blockSize), tail(in.begin() + blockSize, in.end());
    auto echoPeak = [&](const Signal& out) { return peakBetween(out, 0.28, 0.32, rate); };

    BinsonEchorec before;
    setRow(before, "In Level", -15.0f);
    const double early = echoPeak(runModel(before, {in, in})[0]);

    BinsonEchorec during;
    Signal out = runModel(during, {head, head})[0];
    setRow(during, "In Level", -15.0f);
    const Signal rest = runModel(during, {tail, tail})[0];
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_NEAR(echoPeak(out) / early, 1.0, 1e-3);
}

TEST(DrumEcho, RepeatFeedsTheRecHeadBackEvenAtFeedbackZero)
{
    constexpr double rate = 44100.0;
    BinsonEchorec model;
    setRow(model, "Selector Top", 1.0f);
    const Signal out = runModel(model, {impulseAt(clickAt, 1.0, rate), impulseAt(clickAt, 1.0, rate)})[0];
    const double first = peakBetween(out, 0.29, 0.32, rate);
    const double second = peakBetween(out, 0.59, 0.62, rate);
    EXPECT_GT(second, 0.02 * first);
    EXPECT_LT(second, first);
}

TEST(DrumEcho, SyncedTimesFollowTheTempo)
{
    constexpr double rate = 44100.0;
    struct Case
    {
        float bpm;
        float division;
        double seconds;
    };
    // A quarter note (division 6) and an eighth (division 3), as 240 / bpm of a whole note.
    for (const Case& c : {Case{120.0f, 6.0f, 0.5}, Case{100.0f, 6.0f, 0.6}, Case{150.0f, 3.0f, 0.2}})
    {
        BinsonEchorec model;
        setRow(model, "sync_onoff", 1.0f);
        setRow(model, "sync_speed", c.division);
        model.setTempo(c.bpm);
        // A host without a tempo changes nothing.
        model.setTempo(0.0f);
        model.setTempo(std::numeric_limits<float>::quiet_NaN());
        const Signal out = runModel(model, {impulseAt(clickAt, 1.0, rate), impulseAt(clickAt, 1.0, rate)})[0];
        EXPECT_NEAR(strongestAfter(out, clickAt + 1, rate) - static_cast<double>(clickAt) / rate, c.seconds, 0.001)
            << c.bpm << " bpm";
    }
}

TEST(DrumEcho, ResetInMidEchoLeavesSilence)
{
    constexpr double rate = 44100.0;
    BinsonEchorec model;
    setRow(model, "Selector Top", 2.0f);
    setRow(model, "Feedback Top", 8.0f);
    // Stopped while the rec head reads the click back, so that it is on its way into the next recording.
    const double midEcho = static_cast<double>(clickAt) / rate + 0.3025;
    runModel(model, {impulseAt(clickAt, midEcho, rate), impulseAt(clickAt, midEcho, rate)});
    model.reset();
    const Signal quiet(static_cast<size_t>(2.0 * rate), 0.0f);
    const auto out = runModel(model, {quiet, quiet});
    EXPECT_LT(qor::test::peak(out[0]), 1e-7);
    EXPECT_LT(qor::test::peak(out[1]), 1e-7);
}

TEST(DrumEcho, LongSyncedEchoWithWowStaysInsideTheDrumAt192kHz)
{
    constexpr double rate = 192000.0;
    BinsonEchorec model;
    model.prepare(2, 2, static_cast<float>(rate));
    setRow(model, "sync_onoff", 1.0f);
    setRow(model, "sync_speed", 10.0f); // a dotted half: 3 s at 60 bpm, held at 1.36 s
    setRow(model, "Wow", 10.0f);
    model.setTempo(60.0f);
    setRow(model, "Mix", 10.0f); // the heads alone
    // Clicks every 0.25 s while the wow sweeps: a read past the drum's end would play each click again a few
    // milliseconds later, where the real echoes (1.36 s on, a tenth of a second after some later click) never fall.
    Signal in(static_cast<size_t>(5.0 * rate), 0.0f);
    for (size_t at = clickAt; at < in.size(); at += static_cast<size_t>(0.25 * rate))
        in[at] = 0.5f;
    const Signal out = runModel(model, {in, in})[0];
    EXPECT_GT(peakBetween(out, 1.3, 1.5, rate), 1e-3);
    for (double t = 0.0; t + 0.25 < 5.0; t += 0.25)
        EXPECT_LT(peakBetween(out, t + 0.002, t + 0.05, rate), 1e-5) << "after the click at " << t << " s";
}

TEST(DrumEcho, BackgroundLoopIsSeamlessHissAtItsLevel)
{
    const std::span<const std::int16_t> loop = echoNoiseLoop();
    ASSERT_EQ(loop.size(), 76709u);
    double sum = 0.0, steps = 0.0;
    for (size_t i = 0; i < loop.size(); ++i)
    {
        sum += double(loop[i]) * loop[i];
        const double step = double(loop[(i + 1) % loop.size()]) - loop[i];
        steps += step * step;
    }
    EXPECT_NEAR(std::sqrt(sum / double(loop.size())), 10000.0, 500.0);
    // Low-passed: neighbours are closer than independent samples (a step RMS of sqrt 2 times the level) would be;
    // the seam is an ordinary step.
    const double stepRms = std::sqrt(steps / double(loop.size()));
    EXPECT_LT(stepRms, 0.9 * std::sqrt(2.0) * 10000.0);
    EXPECT_LT(std::fabs(double(loop.front()) - loop.back()), 4.0 * stepRms);
    EXPECT_EQ(echoNoiseLoop().data(), loop.data()); // made once
}

TEST(DrumEcho, NoiseAddsTheLoopOnlyWhenAsked)
{
    constexpr double rate = 44100.0;
    const Signal quiet(static_cast<size_t>(rate), 0.0f);
    for (float noise : {0.0f, 10.0f})
    {
        BinsonEchorec model;
        setRow(model, "Mix", 10.0f);
        setRow(model, "Noise", noise);
        const double level = qor::test::rms(std::span(runModel(model, {quiet, quiet})[0]).subspan(22050));
        if (noise == 0.0f)
            EXPECT_EQ(level, 0.0);
        else
            EXPECT_GT(level, 1e-4);
    }
}

} // namespace
