#include "VocalHarness.h"

#include "dsp/convolution/PackedImpulseResponses.h"
#include "dsp/filters/BiquadSection.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <numbers>

// The space plays its built-in response after the dry share, in stereo and at any rate; the limiter holds a
// full-scale tone to its steady peak.

namespace
{

using namespace qor::test;

struct Response
{
    std::vector<float> left;
    std::vector<float> right;
};

Response builtInResponse(int index)
{
    const std::uint32_t* stream = packedImpulseResponses + impulseResponseIndex[static_cast<size_t>(index)].offset;
    Response r{std::vector<float>(stream[1]), std::vector<float>(stream[1])};
    unpackSamples(r.left.data(), r.right.data(), stream);
    return r;
}

// When the energy of x from the given sample on has reached the share of its total, in seconds.
double energyTime(const std::vector<float>& x, size_t from, double share, double sampleRate)
{
    double total = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        total += static_cast<double>(x[i]) * x[i];
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        sum += static_cast<double>(x[i]) * x[i];
        if (sum >= share * total)
            return static_cast<double>(i - from) / sampleRate;
    }
    return static_cast<double>(x.size() - from) / sampleRate;
}

// The share of the reference in x from sample from on, by projection.
double shareOf(const std::vector<float>& x, size_t from, const std::vector<float>& reference)
{
    double dot = 0.0, norm = 0.0;
    for (size_t i = 0; i < reference.size() && from + i < x.size(); ++i)
    {
        dot += static_cast<double>(x[from + i]) * reference[i];
        norm += static_cast<double>(reference[i]) * reference[i];
    }
    return dot / norm;
}

// The response through the flat tone control (a -0.1 dB low shelf), in whole blocks, as the space plays it.
std::vector<float> throughFlatTone(std::vector<float> x)
{
    BiquadSection tone;
    tone.sampleRate = 44100.0f;
    tone.setDoubleShelf(500.0f, std::pow(10.0f, -0.1f / 20.0f), 2000.0f, 1.0f);
    x.resize((x.size() + 31) / 32 * 32, 0.0f);
    for (size_t i = 0; i < x.size(); i += 32)
        tone.processInPlace(x.data() + i);
    return x;
}

TEST(VocalSpace, AnImpulseGivesTheDryShareThenTheResponse)
{
    Vocal chain;
    soloOnly(chain, Vocal::spaceModule);
    const std::vector<float> out = runChain(chain, {impulse(0.5, 44100.0)}, 1)[0];

    // Amount 0.3, width 1: dry 1 and the reverb at 0.11 · 2 · 0.3, 32 samples late, through the flat tone (a
    // -0.1 dB low shelf at 500 Hz and the highs as they are).
    const std::vector<float> expected = throughFlatTone(builtInResponse(0).left);

    EXPECT_FLOAT_EQ(out[0], 1.0f);
    double error = 0.0, energy = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const double want = 0.066 * expected[i];
        const double got = out[32 + i];
        error += (got - want) * (got - want);
        energy += want * want;
    }
    for (size_t i = 1; i < 32; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_LT(std::sqrt(error / energy), 1e-3);
}

TEST(VocalSpace, TheDepthDelaysTheReverbByAtLeastABlock)
{
    const std::vector<float> expected = throughFlatTone(builtInResponse(0).left);
    // int(depth · rate) samples, never under 32.
    for (const auto& [depth, samples] : {std::pair{0.0f, 32}, {0.0005f, 32}, {0.01f, 441}, {0.03f, 1323}})
    {
        SCOPED_TRACE(testing::Message() << depth << " s");
        Vocal chain;
        soloOnly(chain, Vocal::spaceModule);
        set(chain, Vocal::spaceDepth, depth);
        const std::vector<float> out = runChain(chain, {impulse(0.5, 44100.0)}, 1)[0];
        EXPECT_NEAR(shareOf(out, static_cast<size_t>(samples), expected), 0.066, 1e-4);
        for (size_t i = 1; i < static_cast<size_t>(samples); ++i)
            ASSERT_EQ(out[i], 0.0f) << i;
    }
}

TEST(VocalSpace, AmountWidthAndLevelSetTheDryAndReverbShares)
{
    struct Case
    {
        float amount, wide, levelDb;
    };
    const Case cases[] = {{3, 0, 0}, {10, 0, 0}, {10, -10, 0}, {10, 10, 0}, {8, 5, -6}, {0, 0, -3}};
    const Response response = builtInResponse(0);
    const std::vector<float> left = throughFlatTone(response.left);
    const std::vector<float> right = throughFlatTone(response.right);
    for (const Case& c : cases)
    {
        // Dry, same-side and opposite-side shares from the mixing rule.
        const double a = c.amount / 10.0, w = c.wide / 10.0 + 1.0, level = std::pow(10.0, c.levelDb / 20.0);
        const double dry = level * (a > 0.6 ? 1.6 - a : 1.0);
        const double same = 0.11 * (w + 1.0) * a * level;
        const double cross = 0.11 * (1.0 - w) * a * level;
        for (size_t side = 0; side < 2; ++side)
        {
            SCOPED_TRACE(testing::Message() << "amount " << c.amount << ", wide " << c.wide << ", level " << c.levelDb
                                            << " dB, impulse on channel " << side);
            Vocal chain;
            chain.prepare(2, 2, 44100.0f);
            soloOnly(chain, Vocal::spaceModule);
            set(chain, Vocal::spaceAmount, c.amount);
            set(chain, Vocal::spaceWide, c.wide);
            set(chain, Vocal::spaceLevel, c.levelDb);
            Channels in(2, std::vector<float>(16384, 0.0f));
            in[side] = impulse(16384.0 / 44100.0, 44100.0);
            const Channels out = runChain(chain, in, 2);

            const std::vector<float>& played = side == 0 ? left : right;
            const size_t other = 1 - side;
            EXPECT_NEAR(out[side][0], dry, 1e-6);
            EXPECT_EQ(out[other][0], 0.0f);
            EXPECT_NEAR(shareOf(out[side], 32, played), same, 1e-4);
            EXPECT_NEAR(shareOf(out[other], 32, played), cross, 1e-4);
        }
    }
}

// The tone control's two first-order shelves (500 Hz and 2 kHz) as the bilinear transform at 2 fs gives them.
double toneShelvesDb(double lowDb, double highDb, double hz, double fs)
{
    const std::complex<double> s(0.0, 2.0 * fs * std::tan(std::numbers::pi * hz / fs));
    const double w1 = 2.0 * std::numbers::pi * 500.0, w2 = 2.0 * std::numbers::pi * 2000.0;
    const double low = std::pow(10.0, lowDb / 20.0), high = std::pow(10.0, highDb / 20.0);
    const std::complex<double> lowShelf = low >= 1.0 ? (s + w1 * low) / (s + w1) : (s + w1) / (s + w1 / low);
    const std::complex<double> highShelf = high >= 1.0 ? (high * s + w2) / (s + w2) : high * (s + w2) / (s + high * w2);
    return gainToDb(std::abs(lowShelf * highShelf));
}

std::complex<double> spectrumAt(std::span<const float> x, double hz, double fs)
{
    std::complex<double> sum;
    for (size_t i = 0; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(i) / fs);
    return sum;
}

TEST(VocalSpace, TheToneTiltsTheReverbBetweenItsShelves)
{
    constexpr double fs = 44100.0;
    // "Space Tone" and the shelf gains its law gives: flat with a lift of the highs in the middle third, then
    // both ends moving apart.
    struct Case
    {
        float tone;
        double lowDb, highDb;
    };
    const Case cases[] = {
        {-10, 6.0, -6.0}, {-5, 1.384615, -3.692308}, {0, -0.1, 0.0}, {2, -0.1, 1.714286}, {10, -3.0, 10.0},
    };
    const Response response = builtInResponse(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tone " << c.tone);
        Vocal chain;
        soloOnly(chain, Vocal::spaceModule);
        set(chain, Vocal::spaceTone, c.tone);
        const std::vector<float> out = runChain(chain, {impulse(16384.0 / fs, fs)}, 1)[0];
        // The reverb alone, from the end of the pre-delay, against the response it plays (at 0.066 of it).
        const std::span<const float> wet = std::span<const float>(out).subspan(32);
        for (double hz : {40.0, 1000.0, 12000.0})
        {
            const double measuredDb =
                gainToDb(std::abs(spectrumAt(wet, hz, fs) / spectrumAt(response.left, hz, fs)) / 0.066);
            EXPECT_NEAR(measuredDb, toneShelvesDb(c.lowDb, c.highDb, hz, fs), 0.02) << hz << " Hz";
        }
    }
}

TEST(VocalSpace, AStereoHostAtAnotherRateHearsBothSidesForAsLong)
{
    auto stereoTail = [](float sampleRate)
    {
        Vocal chain;
        chain.prepare(2, 2, sampleRate);
        soloOnly(chain, Vocal::spaceModule);
        set(chain, Vocal::spaceAmount, 10.0f);
        const std::vector<float> in = impulse(1.0, sampleRate);
        return runChain(chain, {in, in}, 2);
    };
    const Channels at44 = stereoTail(44100.0f);
    const Channels at96 = stereoTail(96000.0f);

    const double seconds44 = energyTime(at44[0], 32, 0.99, 44100.0);
    const double seconds96 = energyTime(at96[0], 64, 0.99, 96000.0);
    EXPECT_NEAR(seconds96 / seconds44, 1.0, 0.05) << seconds44 << " s at 44.1 kHz, " << seconds96 << " s at 96 kHz";
    for (const Channels* out : {&at44, &at96})
    {
        double difference = 0.0;
        for (size_t i = 0; i < (*out)[0].size(); ++i)
            difference = std::max(difference, std::fabs(static_cast<double>((*out)[0][i]) - (*out)[1][i]));
        EXPECT_GT(difference, 1e-3) << "left and right have their own responses";
    }
}

TEST(VocalSpace, TheLengthFactorShortensOnlyTheLongResponses)
{
    auto tailSeconds = [](int response, float percent)
    {
        Vocal chain;
        soloOnly(chain, Vocal::spaceModule);
        set(chain, Vocal::spaceModel, static_cast<float>(response));
        set(chain, Vocal::reverbTimeMult, percent);
        const std::vector<float> out = runChain(chain, {impulse(8.0, 44100.0)}, 1)[0];
        return energyTime(out, 32, 0.999, 44100.0);
    };
    EXPECT_NEAR(tailSeconds(0, 10.0f), tailSeconds(0, 200.0f), 1e-3);
    // Response 19 lasts 6 s: 10 % keeps 5 % of it, 200 % all of it.
    EXPECT_LT(tailSeconds(19, 10.0f), 0.3);
    EXPECT_GT(tailSeconds(19, 200.0f), 2.0);
}

TEST(VocalSpace, ALongResponseIsCutToItsLengthFactorAndFadedOut)
{
    // Response 15, 176401 samples. With a = factor/2 it keeps int(a · length) samples, of which those from
    // int(a²/2 · length) on fade as ((count - i)/(count - start))^p, p = min(2, 0.5 + 3(1 - a)).
    struct Case
    {
        float percent;
        int count, fadeStart;
        double power;
    };
    const Case cases[] = {{50, 44100, 5512, 2.0}, {130, 114660, 37264, 1.55}, {200, 176401, 88200, 0.5}};
    const std::vector<float> response = builtInResponse(15).left;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.percent << " %");
        Vocal chain;
        soloOnly(chain, Vocal::spaceModule);
        set(chain, Vocal::spaceModel, 15.0f);
        set(chain, Vocal::reverbTimeMult, c.percent);
        const std::vector<float> out = runChain(chain, {impulse(4.2, 44100.0)}, 1)[0];

        std::vector<float> cut(response.begin(), response.begin() + c.count);
        for (int i = c.fadeStart; i < c.count; ++i)
            cut[static_cast<size_t>(i)] *= static_cast<float>(
                std::pow(static_cast<double>(c.count - i) / static_cast<double>(c.count - c.fadeStart), c.power));
        const std::vector<float> expected = throughFlatTone(cut);
        double error = 0.0, energy = 0.0;
        for (size_t i = 0; i + 32 < out.size(); ++i)
        {
            const double want = i < expected.size() ? 0.066 * expected[i] : 0.0;
            error += (out[32 + i] - want) * (out[32 + i] - want);
            energy += want * want;
        }
        EXPECT_LT(std::sqrt(error / energy), 1e-4);
    }
}

TEST(VocalDelay, EveryVoicingWritesEveryRowItSets)
{
    // A voicing chosen after another sounds as if it had been chosen alone.
    auto echoes = [](std::initializer_list<float> voicings)
    {
        Vocal chain;
        soloOnly(chain, Vocal::delayModule);
        for (float v : voicings)
            set(chain, Vocal::delayModel, v);
        set(chain, Vocal::delayAmount, 8.0f);
        return runChain(chain, {noise(2 * 44100, 0.3)}, 1)[0];
    };
    for (float last : {0.0f, 3.0f, 6.0f})
        for (float first : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        {
            if (first == last)
                continue;
            EXPECT_EQ(echoes({first, last}), echoes({last})) << "voicing " << first << " then " << last;
        }
}

TEST(VocalLimiter, BelowItsThresholdTheLimiterIsAGainAndOffItIsNothing)
{
    // Quiet enough that the detector never charges: the input gain times the output gain, 10^(-T/20), and no
    // clipping. A loud tone through the limiter powered off passes as it is, the clipper included.
    struct Case
    {
        float thresholdDb;
        double amplitude;
        bool powered;
        double expectedPeak;
    };
    const Case cases[] = {
        {0, 0.5, true, 0.5},
        {-12, 0.1, true, 0.1 * 3.981072},
        {-27, 0.02, true, 0.02 * 22.387211},
        {-27, 0.99, false, 0.99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.thresholdDb << " dB, amplitude " << c.amplitude);
        Vocal chain;
        for (int m = 0; m < Vocal::limiterModule; ++m)
            set(chain, powerRow(static_cast<Vocal::Module>(m)), 0.0f);
        set(chain, Vocal::limiterPower, c.powered ? 1.0f : 0.0f);
        set(chain, Vocal::limiterThreshold, c.thresholdDb);
        const std::vector<float> in = sine(1000.0, 44100.0, 8192, c.amplitude);
        const std::vector<float> out = runChain(chain, {in}, 1)[0];
        EXPECT_NEAR(peak(out), c.expectedPeak, 1e-5);
        EXPECT_NEAR(chain.getMeter(Vocal::limiterGainMeter), 0.1, 1e-6) << "no gain reduction";
    }
}

TEST(VocalMaster, EachSideHasItsGainAndTheMonoSumHalvesBoth)
{
    struct Case
    {
        const char* what;
        float mode;
        float leftDb, rightDb;
        bool sameInputs;
    };
    const Case cases[] = {
        {"stereo", 1, -6, 3, false},
        {"mono", 0, -6, 3, false},
        {"mono, the same on both sides", 0, -6, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vocal chain;
        chain.prepare(2, 2, 44100.0f);
        for (int m = 0; m < Vocal::moduleCount; ++m)
            set(chain, powerRow(static_cast<Vocal::Module>(m)), 0.0f);
        set(chain, Vocal::masterStereoMode, c.mode);
        set(chain, Vocal::masterLeft, c.leftDb);
        set(chain, Vocal::masterRight, c.rightDb);
        const Channels in = {noise(4096, 0.5, 7), c.sameInputs ? noise(4096, 0.5, 7) : noise(4096, 0.5, 8)};
        const Channels out = runChain(chain, in, 2);
        const double left = std::pow(10.0, c.leftDb / 20.0), right = std::pow(10.0, c.rightDb / 20.0);
        for (size_t i = 0; i < in[0].size(); ++i)
        {
            const double l = in[0][i], r = in[1][i];
            const double expectedLeft = c.mode < 0.5f ? 0.5 * (l + r) * left : l * left;
            const double expectedRight = c.mode < 0.5f ? 0.5 * (l + r) * right : r * right;
            ASSERT_NEAR(out[0][i], expectedLeft, 1e-6) << i;
            ASSERT_NEAR(out[1][i], expectedRight, 1e-6) << i;
        }
    }

    // The bottom of a master control is off.
    Vocal chain;
    chain.setParameterNormalised(Vocal::masterLeft, false, 0.0f);
    EXPECT_EQ(peak(runChain(chain, {noise(4096, 0.5)}, 1)[0]), 0.0);
    EXPECT_EQ(chain.getMeter(Vocal::masterLeftMeter), -10000.0f);
}

TEST(VocalLimiter, AFullScaleToneSettlesToItsSteadyPeakAndNeverPassesTheClipper)
{
    constexpr double rate = 44100.0;
    Vocal chain;
    soloOnly(chain, Vocal::limiterModule);
    set(chain, Vocal::limiterThreshold, -12.0f);
    const std::vector<float> out = runChain(chain, {sine(1000.0, rate, static_cast<int>(10.0 * rate))}, 1)[0];

    EXPECT_LE(peak(out), 0.995);
    // In the steady state the detector node charges at each peak as much as it leaks: the gain-reduced peak
    // stands about 0.017 above threshold + D with D = 0.282, so the output stage (0.8833) gives 0.971, which the
    // clipper's knee (0.85 to 0.995) takes to 0.946.
    EXPECT_NEAR(peak(std::span<const float>(out).last(4410)), 0.946, 0.002);
}

} // namespace
