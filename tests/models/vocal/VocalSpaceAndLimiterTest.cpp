#include "VocalHarness.h"

#include "dsp/convolution/PackedImpulseResponses.h"
#include "dsp/filters/BiquadSection.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

TEST(VocalSpace, AnImpulseGivesTheDryShareThenTheResponse)
{
    Vocal chain;
    soloOnly(chain, Vocal::spaceModule);
    const std::vector<float> out = runChain(chain, {impulse(0.5, 44100.0)}, 1)[0];

    // Amount 0.3, width 1: dry 1 and the reverb at 0.11 · 2 · 0.3, 32 samples late, through the flat tone (a
    // -0.1 dB low shelf at 500 Hz and the highs as they are).
    Response expected = builtInResponse(0);
    BiquadSection tone;
    tone.sampleRate = 44100.0f;
    tone.setDoubleShelf(500.0f, std::pow(10.0f, -0.1f / 20.0f), 2000.0f, 1.0f);
    expected.left.resize((expected.left.size() + 31) / 32 * 32, 0.0f);
    for (size_t i = 0; i < expected.left.size(); i += 32)
        tone.processInPlace(expected.left.data() + i);

    EXPECT_FLOAT_EQ(out[0], 1.0f);
    double error = 0.0, energy = 0.0;
    for (size_t i = 0; i < expected.left.size(); ++i)
    {
        const double want = 0.066 * expected.left[i];
        const double got = out[32 + i];
        error += (got - want) * (got - want);
        energy += want * want;
    }
    for (size_t i = 1; i < 32; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_LT(std::sqrt(error / energy), 1e-3);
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
