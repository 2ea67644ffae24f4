/*
 * Drives the complete effect through its TPublicEffect wrapper and compares the output with a
 * delayed input, a second processor or a calculated curve. Signals are held per channel, cut into
 * host blocks and fed to a processor whose rows were set after prepare. A processor carries its
 * state from one feed to the next, which the bypass and overload tests rely on. Blocks of 512
 * samples come out 4 samples late and the other sizes tested 36 late; signal lengths are multiples
 * of 512, so the default feed has no short last block. Meters are read after the audio, and a read
 * can change what the next one returns.
 */
#include "dsp/effect/TPublicEffect.h"
#include "product/engine/EffectFactory.h"
#include "product/engine/QorPlixDSP.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace
{

constexpr float rate = 48000.0f;
using Setting = std::pair<int, float>;
using Channels = std::vector<std::vector<float>>;

// Values are in each row's own units, such as Hz or dB, not 0 to 1. Rows that are not listed keep
// what they hold after prepare, so an empty list gives the neutral processor that other tests use
// as a reference.
std::unique_ptr<TPublicEffect> makeProcessor(int channels, std::initializer_list<Setting> settings = {})
{
    auto wrapper = std::make_unique<TPublicEffect>(createEffectModel(QorPlixDSP::effectId));
    wrapper->prepare(channels, channels, rate);
    for (const auto& [row, value] : settings)
        wrapper->setParameter(row, false, value);
    return wrapper;
}

Channels stereoNoise(int length)
{
    return {qor::test::noise(length, 0.5, 1), qor::test::noise(length, 0.5, 2)};
}

// Cycles through the block sizes until the input is used up and cuts the last block to what
// remains: 81920 samples in blocks of 30000 run as 30000, 30000 and 21920. Sizes must be positive,
// or the position would not advance. The output is as long as the input, so the delayed tail of
// the input is not in it.
Channels run(TPublicEffect& processor, const Channels& in, const std::vector<int>& sizes = {512})
{
    const int length = static_cast<int>(in[0].size());
    Channels out(in.size(), std::vector<float>(in[0].size()));
    size_t which = 0;
    for (int pos = 0; pos < length;)
    {
        const int n = std::min(sizes[which++ % sizes.size()], length - pos);
        // With one channel the second pointer repeats the first, so both entries point at real
        // samples and in[1] is not touched.
        const float* inputs[2] = {in[0].data() + pos, in[in.size() > 1 ? 1 : 0].data() + pos};
        float* outputs[2] = {out[0].data() + pos, out[out.size() > 1 ? 1 : 0].data() + pos};
        processor.process(outputs, inputs, n);
        pos += n;
    }
    return out;
}

// Checks out[i] against in[i - delay] and leaves the first delay samples of each channel
// unchecked; a caller that cares about them has to test them itself. A failing ASSERT_NEAR returns
// from this helper only, and the calling test carries on.
void expectDelayedCopy(const Channels& out, const Channels& in, int delay, double tolerance, const char* what)
{
    for (size_t c = 0; c < out.size(); ++c)
        for (size_t i = static_cast<size_t>(delay); i < out[c].size(); ++i)
            ASSERT_NEAR(out[c][i], in[c][i - static_cast<size_t>(delay)], tolerance)
                << what << ", channel " << c << ", sample " << i;
}

// Every stage on, in mid/side: the most the processor can be asked to do.
const std::initializer_list<Setting> everyStageOn = {
    {QorPlixDSP::midSideMode, 1},
    {QorPlixDSP::midHighPass, 2},
    {QorPlixDSP::midDriveOn, 1},
    {QorPlixDSP::midDrive, 6},
    {QorPlixDSP::midEqOn, 1},
    {QorPlixDSP::midLowGain, 4},
    {QorPlixDSP::midHighGain, -3},
    {QorPlixDSP::midHfSmootherOn, 1},
    {QorPlixDSP::midThreshold, -6},
    {QorPlixDSP::sideHighPass, 1},
    {QorPlixDSP::sideDriveOn, 1},
    {QorPlixDSP::sideDrive, 4},
    {QorPlixDSP::sideEqOn, 1},
    {QorPlixDSP::sideHighGain, 3},
    {QorPlixDSP::sideHfSmootherOn, 1},
    {QorPlixDSP::stereoOn, 1},
    {QorPlixDSP::space, 6},
    {QorPlixDSP::width, 2},
    {QorPlixDSP::transformerOn, 1},
    {QorPlixDSP::transformerAmount, 150},
    {QorPlixDSP::lfExtend, 1},
};

TEST(MasteringProcessor, NeutralSettingsPassTheInputFourSamplesLate)
{
    for (int channels : {1, 2})
        for (float midSide : {0.0f, 1.0f})
        {
            auto processor = makeProcessor(channels, {{QorPlixDSP::midSideMode, midSide}});
            Channels in = stereoNoise(8192);
            // Drops the second channel for the mono pass. That pass also runs with mid/side
            // switched on, which must make no difference to a single channel.
            in.resize(static_cast<size_t>(channels));
            const Channels out = run(*processor, in);
            expectDelayedCopy(out, in, 4, 2e-6, midSide > 0 ? "mid/side" : "stereo");
            // The delayed comparison skips these four samples, so they are checked here: nothing
            // but silence may come out before the first input sample does.
            for (size_t c = 0; c < out.size(); ++c)
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(out[c][static_cast<size_t>(i)], 0.0f, 1e-8);
            EXPECT_EQ(processor->getLatency(512), 4);
        }
}

TEST(MasteringProcessor, HostBlockSizesChangeOnlyTheLatency)
{
    const Channels in = stereoNoise(512 * 160);
    auto reference = makeProcessor(2, everyStageOn);
    // The reference runs in blocks of 512 and is itself 4 samples late. The re-buffered runs are
    // 36 late, which leaves the 32 samples of delay used in the comparison below.
    const Channels expected = run(*reference, in);

    // The generator's sequence is fixed by its seed, but the standard leaves the distribution's
    // algorithm open, so the block sizes can differ between standard libraries.
    std::mt19937 random(11);
    std::vector<int> randomSizes;
    for (int i = 0; i < 300; ++i)
        randomSizes.push_back(std::uniform_int_distribution<int>(1, 1500)(random));
    for (const std::vector<int>& sizes : {std::vector<int>{1}, {100}, randomSizes, {30000}})
    {
        auto processor = makeProcessor(2, everyStageOn);
        const Channels out = run(*processor, in, sizes);
        // The buffered path first runs one block of the guard noise alone, which leaves a trace far below this.
        expectDelayedCopy(out, Channels{expected[0], expected[1]}, 32, 1e-5, "re-buffered");
        EXPECT_EQ(processor->getLatency(sizes[0]), 36);
        // A block size of -1 must report the longer, re-buffered latency too.
        EXPECT_EQ(processor->getLatency(-1), 36);
    }
}

TEST(MasteringProcessor, ProcessAndSetParameterDoNotAllocate)
{
    auto processor = makeProcessor(2, everyStageOn);
    const Channels in = stereoNoise(4096);
    Channels out = in;
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};

    // Counting starts here, after the processor, the signals and the pointer arrays exist.
    // Anything that allocates, such as a new vector or a call to run(), would spoil the count if
    // it were added below this line.
    qor::test::AllocationGuard guard;
    for (int row = 0; row < QorPlixDSP::rowCount; ++row)
    {
        // Each row goes to 70 % of its maximum with audio in between, so the changes pile up: by
        // the last row, all the earlier ones hold their new values as well.
        processor->setParameter(row, false, 0.7f * QorPlixDSP::rows[static_cast<size_t>(row)].max);
        processor->process(outputs, inputs, 512);
    }
    // A block of 100 takes the re-buffered path, and the bypassed block after it returns to 512,
    // so the changes between paths are covered by the count too.
    processor->process(outputs, inputs, 100);
    processor->setActive(0);
    processor->process(outputs, inputs, 512);
    for (int meter = 0; meter < 10; ++meter)
        (void)processor->getMeter(meter);
    EXPECT_EQ(guard.count(), 0);
}

TEST(MasteringProcessor, MidInputTrimReachesTheMidStageOnly)
{
    const Channels in = stereoNoise(4096);
    auto neutral = makeProcessor(2);
    const Channels reference = run(*neutral, in);

    auto stereo = makeProcessor(2, {{QorPlixDSP::midInputTrim, 6}});
    EXPECT_EQ(run(*stereo, in), reference) << "no effect in stereo mode";

    auto midSide = makeProcessor(2, {{QorPlixDSP::midSideMode, 1}, {QorPlixDSP::midInputTrim, 6}});
    // Equal channels have no side part, so the whole output is the trimmed mid: 6 dB is a ratio of
    // 1.995. Comparing rms values needs no alignment for the delay; only the last four input
    // samples are missing from the output.
    const Channels louder = run(*midSide, Channels{in[0], in[0]}); // a mid signal alone
    EXPECT_NEAR(qor::test::rms(louder[0]) / qor::test::rms(in[0]), qor::test::dbToGain(6), 1e-3);

    auto master = makeProcessor(2, {{QorPlixDSP::masterInputTrim, -6}});
    EXPECT_NEAR(qor::test::rms(run(*master, in)[1]) / qor::test::rms(in[1]), qor::test::dbToGain(-6), 1e-3);
}

// The analogue shelves of the EQ, a boost of 9 dB, their corners moved away from the band edge by the gain.
double shelfDb(bool high, double bandHz, double hz)
{
    // The square of a is g: 1.679 squared is 2.818, the full 9 dB.
    const double a = std::pow(10.0, 9.0 / 40.0);
    const double g = std::pow(10.0, 9.0 / 20.0);
    // At this gain both factors come to almost exactly 1 (2.82 / 2.818 and 0.355 * 2.818), so the
    // corner sits practically at bandHz: 3300 Hz becomes 3302 Hz. Another gain would move it.
    const double w = 2.0 * std::numbers::pi * (high ? bandHz * 2.82 / g : bandHz * 0.355 * g);
    // The bilinear transform squeezes the analogue axis into the band below half the sample rate,
    // so the curve is read at the warped frequency: a 15000 Hz tone meets the analogue response at
    // about 22900 Hz.
    const double warped = 2.0 * rate * std::tan(std::numbers::pi * hz / rate);
    const std::complex<double> s(0.0, warped);
    // With a Q of 0.5 these are squares of first-order terms: (a*s + w)² for the high shelf and (s
    // + a*w)² for the low one, both over (s + w)². The high shelf runs from 0 dB at low s to 9 dB
    // at high s, the low shelf the other way round. At the corner both give (1 + 2.818) / 2 =
    // 1.909, or 5.6 dB.
    const std::complex<double> numerator =
        high ? a * a * s * s + a * w / 0.5 * s + w * w : s * s + a * w / 0.5 * s + a * a * w * w;
    return 20.0 * std::log10(std::abs(numerator / (s * s + w / 0.5 * s + w * w)));
}

TEST(MasteringProcessor, EqFrequencyRowsPickTheBandPositions)
{
    struct Band
    {
        bool high;
        float rowValue;
        double bandHz;
        std::initializer_list<double> tones;
    };
    // Low band: 30, 50 and 90 Hz are positions 0, 1 and 3 (95, 158 and 410 Hz). High band: 8000, 14000 and
    // 20000 Hz are positions 0, 1.5 and 3 (3300, 5550 and 7800 Hz).
    const Band bands[] = {
        {false, 30, 95, {40, 200, 1000}},         {false, 50, 158, {40, 200, 1000}},
        {false, 90, 410, {40, 200, 1000}},        {true, 8000, 3300, {1000, 4000, 15000}},
        {true, 14000, 5550, {1000, 4000, 15000}}, {true, 20000, 7800, {1000, 4000, 15000}},
    };
    for (const Band& band : bands)
        for (double hz : band.tones)
        {
            auto processor =
                makeProcessor(2, {{QorPlixDSP::midEqOn, 1},
                                  {band.high ? QorPlixDSP::midHighGain : QorPlixDSP::midLowGain, 9},
                                  {band.high ? QorPlixDSP::midHighFreq : QorPlixDSP::midLowFreq, band.rowValue}});
            const std::vector<float> tone = qor::test::sine(hz, rate, 512 * 96, 0.1);
            const Channels out = run(*processor, Channels{tone, tone});
            // Leaves out the first 48 blocks, about half a second, in which the filters and the
            // new gain settle.
            const std::span<const float> settled(out[0].data() + 512 * 48, 512 * 48);
            EXPECT_NEAR(qor::test::levelDbAt(settled, hz, rate) - qor::test::gainToDb(0.1),
                        shelfDb(band.high, band.bandHz, hz), 0.05)
                << band.rowValue << " Hz row, " << hz << " Hz tone";
        }
}

TEST(MasteringProcessor, MetersFollowTheCalibration)
{
    // A full-scale tone with this calibration must read 4 on all four level meters.
    auto processor = makeProcessor(2, {{QorPlixDSP::meterCalibration, -18}});
    const std::vector<float> tone = qor::test::sine(1000, rate, 512 * 20, 1.0);
    (void)run(*processor, Channels{tone, tone});
    for (int meter : {0, 1, 6, 7})
        EXPECT_NEAR(processor->getMeter(meter), 4.0f, 0.05f) << meter;
    EXPECT_EQ(processor->getMeter(8), 0.0f) << "no drive";
    EXPECT_EQ(processor->getMeter(2), 0.0f) << "no gain reduction";
    // Index 10 is one past the ten meters that the allocation test reads, and must give zero.
    EXPECT_EQ(processor->getMeter(10), 0.0f);
}

TEST(MasteringProcessor, BypassKeepsTheLatencyAndLetsMetersFall)
{
    for (float midSide : {0.0f, 1.0f})
    {
        auto processor = makeProcessor(2, {{QorPlixDSP::midSideMode, midSide},
                                           {QorPlixDSP::midDriveOn, 1},
                                           {QorPlixDSP::midDrive, 11},
                                           {QorPlixDSP::transformerOn, 1}});
        const std::vector<float> loud = qor::test::sine(100, rate, 512 * 20, 1.0);
        (void)run(*processor, Channels{loud, loud});
        // Taken before the switch, as the fall is judged against this reading.
        const float before = processor->getMeter(6);
        EXPECT_GT(processor->getMeter(8), 0.0f) << "the drive works hard";

        processor->setActive(0);
        const Channels in = stereoNoise(4096);
        // The comparison below cuts four samples off both signals and then applies the delay of 4,
        // so it begins with out[8] against in[4].
        const Channels out = run(*processor, in);
        // The first four samples come from before the switch.
        expectDelayedCopy(Channels{{out[0].begin() + 4, out[0].end()}, {out[1].begin() + 4, out[1].end()}},
                          Channels{{in[0].begin() + 4, in[0].end()}, {in[1].begin() + 4, in[1].end()}}, 4, 1e-7,
                          "bypassed");
        // The level meter has to drop by more than 1 although noise is still passing through,
        // while the two drive meters must be at zero.
        EXPECT_LT(processor->getMeter(6), before - 1.0f);
        EXPECT_EQ(processor->getMeter(8), 0.0f);
        EXPECT_EQ(processor->getMeter(9), 0.0f);
    }
}

TEST(MasteringProcessor, TransformerAtZeroMixIsTheDrySignal)
{
    const Channels in = stereoNoise(4096);
    auto neutral = makeProcessor(2);
    // Amount is at 0 as well as mix, so the sample-exact match is shown for that pair of values
    // only.
    auto dry = makeProcessor(
        2, {{QorPlixDSP::transformerOn, 1}, {QorPlixDSP::transformerMix, 0}, {QorPlixDSP::transformerAmount, 0}});
    EXPECT_EQ(run(*dry, in), run(*neutral, in));
}

TEST(MasteringProcessor, OneChannelIgnoresTheStereoControls)
{
    Channels in = stereoNoise(4096);
    in.resize(1);
    auto neutral = makeProcessor(1);
    const Channels reference = run(*neutral, in);
    // Stereo width and mid/side need a second channel; with one, the output must equal the neutral
    // run sample for sample.
    auto imaged = makeProcessor(1, {{QorPlixDSP::stereoOn, 1}, {QorPlixDSP::width, 6}, {QorPlixDSP::midSideMode, 1}});
    EXPECT_EQ(run(*imaged, in), reference);
}

TEST(MasteringProcessor, HfSmootherReportsItsReduction)
{
    auto processor = makeProcessor(2, {{QorPlixDSP::midHfSmootherOn, 1}, {QorPlixDSP::midThreshold, -10}});
    const std::vector<float> tone = qor::test::sine(8000, rate, 512 * 40, 0.5);
    (void)run(*processor, Channels{tone, tone});
    // Reading has a side effect, so the value is kept in a variable: the second read, with no
    // audio in between, already returns less reduction. Reduction is negative, hence the GT for
    // the weaker one.
    const float first = processor->getMeter(2);
    EXPECT_LT(first, -3.0f);
    EXPECT_GT(processor->getMeter(2), first) << "each read relaxes the held value";
}

TEST(MasteringProcessor, HfSmootherReductionRelaxesAfterAnOverload)
{
    // Hot settings drive the attenuation beyond where e^-g underflows (about 87 nepers, -756 dB). The held
    // reduction must stay a number, so that it relaxes once the music is quiet again.
    auto processor = makeProcessor(2, {{QorPlixDSP::midSideMode, 1},
                                       {QorPlixDSP::masterInputTrim, 12},
                                       {QorPlixDSP::midInputTrim, 12},
                                       {QorPlixDSP::midEqOn, 1},
                                       {QorPlixDSP::midHighGain, 9},
                                       {QorPlixDSP::midHighFreq, 8000},
                                       {QorPlixDSP::midHfSmootherOn, 1},
                                       {QorPlixDSP::midThreshold, -10}});
    // An amplitude of 2 is 6 dB over full scale; the two trims ask for 24 dB more and the shelf
    // for about 8 dB at this frequency, some 38 dB in all.
    const std::vector<float> treble = qor::test::sine(8000, rate, 512 * 20, 2.0);
    (void)run(*processor, Channels{treble, treble});
    const float deepest = processor->getMeter(2);
    // Needed beside the next check, because minus infinity would pass as less than -756.
    EXPECT_TRUE(std::isfinite(deepest)) << deepest;
    EXPECT_LT(deepest, -756.0f);

    const std::vector<float> quiet(512 * 16, 0.0f);
    float reading = deepest;
    // Each round feeds 8192 samples of silence and reads once. The last reading must be exactly
    // zero; a NaN would fail, since it equals nothing.
    for (int read = 0; read < 200; ++read)
    {
        (void)run(*processor, Channels{quiet, quiet});
        reading = processor->getMeter(2);
    }
    EXPECT_EQ(reading, 0.0f);
}

} // namespace

namespace
{

// Two channels run side by side in vector lanes; each must give exactly the samples it gives alone.
TEST(MasteringProcessor, ChannelsSideBySideMatchOneAlone)
{
    const std::initializer_list<Setting> busy = {
        {QorPlixDSP::midHighPass, 3},  {QorPlixDSP::midDriveOn, 1},    {QorPlixDSP::midDrive, 9},
        {QorPlixDSP::midDriveMix, 60}, {QorPlixDSP::midEqOn, 1},       {QorPlixDSP::midLowGain, 5},
        {QorPlixDSP::midHighGain, -4}, {QorPlixDSP::transformerOn, 1}, {QorPlixDSP::transformerAmount, 180},
    };
    const std::vector<float> signal = qor::test::noise(512 * 40, 0.7, 5);

    for (float lfExtendOn : {0.0f, 1.0f})
    {
        auto mono = makeProcessor(1, busy);
        auto stereo = makeProcessor(2, busy);
        mono->setParameter(QorPlixDSP::lfExtend, false, lfExtendOn);
        stereo->setParameter(QorPlixDSP::lfExtend, false, lfExtendOn);
        const Channels alone = run(*mono, Channels{signal});
        // Both lanes get the same signal, so each can be held against the mono run without any
        // tolerance.
        const Channels paired = run(*stereo, Channels{signal, signal});
        EXPECT_EQ(paired[0], alone[0]) << "LF extend " << lfExtendOn;
        EXPECT_EQ(paired[1], alone[0]) << "LF extend " << lfExtendOn;

        std::vector<Setting> midSide(busy);
        midSide.push_back({QorPlixDSP::midSideMode, 1});
        midSide.push_back({QorPlixDSP::lfExtend, lfExtendOn});
        midSide.push_back({QorPlixDSP::midHfSmootherOn, 1});
        midSide.push_back({QorPlixDSP::midThreshold, -8});
        // A silent side strip with every channel stage on runs beside the mid strip; off, the mid runs alone.
        auto sideDriveOff = makeProcessor(2, {});
        auto sideDriveOn = makeProcessor(2, {{QorPlixDSP::sideHighPass, 2},
                                             {QorPlixDSP::sideDriveOn, 1},
                                             {QorPlixDSP::sideDrive, 4},
                                             {QorPlixDSP::sideEqOn, 1},
                                             {QorPlixDSP::sideLowGain, 3},
                                             {QorPlixDSP::sideHfSmootherOn, 1}});
        // These rows come after the side rows but share none with them, so the side settings
        // survive and the two processors differ in the side strip alone.
        for (const auto& [row, value] : midSide)
        {
            sideDriveOff->setParameter(row, false, value);
            sideDriveOn->setParameter(row, false, value);
        }
        EXPECT_EQ(run(*sideDriveOn, Channels{signal, signal}), run(*sideDriveOff, Channels{signal, signal}))
            << "the mid strip beside the side strip, LF extend " << lfExtendOn;
    }
}

} // namespace
