#include "models/console/TapeMachineSim.h"
#include "ModelHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

namespace
{

using qor::test::runModel;
using qor::test::setRow;

constexpr double rate = 44100.0;

std::unique_ptr<TapeMachineSim> prepared(int channels = 2)
{
    auto model = std::make_unique<TapeMachineSim>();
    model->prepare(channels, -1, static_cast<float>(rate));
    return model;
}

std::vector<float> tail(std::vector<float> signal, size_t from)
{
    signal.erase(signal.begin(), signal.begin() + static_cast<std::ptrdiff_t>(from));
    return signal;
}

// Gain of a -60 dBFS tone, where the tape curve is linear: record gain × 1.162, the make-up 1 + 0.07·(R - 1) above
// unity, the emphasis pair (which does not quite cancel once each half is mapped to the digital domain), the speed's
// low-pass and high-pass and the bias's dip, each evaluated from its analogue prototype and its bilinear design.
TEST(TapeMachineSim, QuietToneFollowsTheRecordGainAndTheSpeedsFilters)
{
    struct Case
    {
        int speed, bias;
        float recordDb, playbackDb;
        double hz, expectedDb;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1000, 0.728}, // as constructed
        {0, 0, 0, 0, 10000, 0.182},  {1, 0, 0, 0, 1000, 0.691},  {1, 0, 0, 0, 5000, 0.241}, {2, 0, 0, 0, 1000, 0.734},
        {2, 0, 0, 0, 15000, -0.336}, {0, 1, 0, 0, 1000, 0.987},  {1, 1, 0, 0, 100, 0.861},  {2, 1, 0, 0, 40, -1.606},
        {0, 0, 6, 0, 1000, 7.397},   {0, 0, -6, 6, 1000, 0.630},
    };
    for (const Case& c : cases)
    {
        auto model = prepared();
        setRow(*model, "Tape Speed", static_cast<float>(c.speed));
        setRow(*model, "Bias", static_cast<float>(c.bias));
        setRow(*model, "Rec Level", c.recordDb);
        setRow(*model, "Play Back Level", c.playbackDb);
        const int length = 32 * 2048;
        const std::vector<float> tone = qor::test::sine(c.hz, rate, length, 1e-3);
        const auto out = runModel(*model, {tone, tone});
        const double db = qor::test::gainToDb(qor::test::amplitudeAt(tail(out[0], length / 2), c.hz, rate) / 1e-3);
        EXPECT_NEAR(db, c.expectedDb, 0.02) << "speed " << c.speed << ", bias " << c.bias << ", rec " << c.recordDb
                                            << " dB, play " << c.playbackDb << " dB, " << c.hz << " Hz";
    }
}

double distortionDb(TapeMachineSim& model, double hz, double amplitude)
{
    const int length = 32 * 2048;
    const std::vector<float> tone = qor::test::sine(hz, rate, length, amplitude);
    const auto out = tail(runModel(model, {tone})[0], length / 2);
    double harmonics = 0.0;
    for (int n = 2; n * hz < rate / 2; ++n)
        harmonics += std::pow(qor::test::amplitudeAt(out, n * hz, rate), 2.0);
    return qor::test::gainToDb(std::sqrt(harmonics) / qor::test::amplitudeAt(out, hz, rate));
}

TEST(TapeMachineSim, SaturationRisesWithTheRecordLevel)
{
    double previous = -1000.0;
    for (double amplitude : {0.03, 0.1, 0.3, 0.9})
    {
        auto model = prepared(1);
        const double db = distortionDb(*model, 500.0, amplitude);
        EXPECT_GT(db, previous + 6.0) << amplitude;
        previous = db;
    }
}

TEST(TapeMachineSim, OversamplingLowersTheAliasesOfAHighTone)
{
    // The third harmonic of 10 kHz, 30 kHz, folds back to 14.1 kHz at the base rate; the fourth, 40 kHz, to 4.1 kHz.
    const auto aliasesDb = [](bool oversampled)
    {
        auto model = prepared(1);
        setRow(*model, "Oversampling", oversampled ? 1.0f : 0.0f);
        const int length = 32 * 2048;
        const std::vector<float> tone = qor::test::sine(10000.0, rate, length, 0.5);
        const auto out = tail(runModel(*model, {tone})[0], length / 2);
        const double fundamental = qor::test::amplitudeAt(out, 10000.0, rate);
        return std::max(qor::test::gainToDb(qor::test::amplitudeAt(out, rate - 30000.0, rate) / fundamental),
                        qor::test::gainToDb(qor::test::amplitudeAt(out, 40000.0 - rate, rate) / fundamental));
    };
    const double plain = aliasesDb(false);
    const double oversampled = aliasesDb(true);
    EXPECT_GT(plain, -60.0) << "the tone must saturate for the test to mean anything";
    EXPECT_LT(oversampled, plain - 20.0);
}

TEST(TapeMachineSim, NoiseAndHumAreAddedOnlyWhenAskedFor)
{
    const int length = static_cast<int>(rate) * 2;
    const std::vector<float> silence(static_cast<size_t>(length), 0.0f);
    for (float level : {0.0f, 0.01f})
    {
        auto model = prepared();
        setRow(*model, "Noise Level", level);
        for (const auto& channel : runModel(*model, {silence, silence}))
            EXPECT_EQ(qor::test::peak(channel), 0.0) << level;
    }

    // Long enough that the noise around the hum's lines stays more than 20 dB below the second one.
    auto model = prepared();
    setRow(*model, "Noise Level", 10.0f);
    const std::vector<float> longSilence(static_cast<size_t>(rate) * 16, 0.0f);
    const auto out = runModel(*model, {longSilence, longSilence});
    const std::vector<float> left = tail(out[0], length), right = tail(out[1], length);

    // 0.3 and 0.0525 × the noise gain 0.0005 at 376.98 and 753.96 rad/s, through the noise shaping (+8 dB at
    // 96 Hz) and the signal path's filters.
    const double humHz = 376.98 / (2 * std::numbers::pi);
    EXPECT_NEAR(qor::test::levelDbAt(left, humHz, rate), -69.65, 0.3);
    EXPECT_NEAR(qor::test::levelDbAt(left, 2 * humHz, rate), -84.53, 1.0);

    // The hum is in opposite polarity on the two channels, so it cancels in their sum; the noise is independent,
    // so the sum carries both channels' noise power.
    std::vector<float> sum(left.size());
    std::transform(left.begin(), left.end(), right.begin(), sum.begin(), std::plus<>());
    EXPECT_LT(qor::test::levelDbAt(sum, humHz, rate), -69.65 - 25.0);
    const auto noisePower = [humHz](const std::vector<float>& channel)
    {
        double power = std::pow(qor::test::rms(channel), 2.0);
        for (int n = 1; n <= 4; ++n)
            power -= std::pow(qor::test::amplitudeAt(channel, n * humHz, rate), 2.0) / 2.0;
        return power;
    };
    const double leftNoise = noisePower(left), rightNoise = noisePower(right);
    EXPECT_GT(leftNoise, 0.0);
    EXPECT_NEAR(std::pow(qor::test::rms(sum), 2.0) / (leftNoise + rightNoise), 1.0, 0.1);
}

// Delay of out behind reference, both carrying a tone of hz, over windows of two cycles every hop samples: the
// phase lag at the tone, unambiguous while the delay stays below one cycle.
std::vector<double> delaysPerWindow(const std::vector<float>& out, const std::vector<float>& reference, double hz,
                                    size_t hop)
{
    const double omega = 2 * std::numbers::pi * hz / rate;
    const auto window = static_cast<size_t>(2 * rate / hz);
    std::vector<double> delays;
    for (size_t start = window; start + window <= out.size(); start += hop)
    {
        std::complex<double> a, b;
        for (size_t i = start; i < start + window; ++i)
        {
            const std::complex<double> turn = std::polar(1.0, -omega * static_cast<double>(i));
            a += static_cast<double>(out[i]) * turn;
            b += static_cast<double>(reference[i]) * turn;
        }
        double lag = std::arg(b / a);
        if (lag < 0.0)
            lag += 2 * std::numbers::pi;
        delays.push_back(lag / omega);
    }
    return delays;
}

TEST(TapeMachineSim, WowAndFlutterSweepTheDelayAtTheirTwoRates)
{
    // A 50 Hz tone: its cycle, 20 ms, is longer than the longest sweep.
    const double hz = 50.0;
    const int length = static_cast<int>(rate) * 8;
    const std::vector<float> tone = qor::test::sine(hz, rate, length, 0.1);
    auto still = prepared(1);
    const std::vector<float> reference = runModel(*still, {tone})[0];
    auto moving = prepared(1);
    setRow(*moving, "Wow/Flutter", 100.0f);
    const std::vector<float> out = runModel(*moving, {tone})[0];

    // At full amount the delay is (0.007·p + 0.0004·q) seconds with p = 1.02 + a sine and q = 1.05 + a sine, at
    // least one sample, read three samples further back by the cubic interpolation: 10 to 663 samples.
    const size_t hop = 220; // 5 ms
    const std::vector<double> delays = delaysPerWindow(out, reference, hz, hop);
    const auto [lowest, highest] = std::minmax_element(delays.begin(), delays.end());
    EXPECT_GT(*lowest, 5.0);
    EXPECT_LT(*highest, 668.0);
    EXPECT_GT(*highest - *lowest, 450.0) << "wow sweeps most of its range in 8 s";

    // Flutter is what a running mean over about one of its cycles leaves: it swings by 0.0004 s (17.6 samples) each
    // way at 11 ± 1.6 Hz, a little less after the windows' averaging.
    const size_t span = 18; // 90 ms
    std::vector<double> residual;
    for (size_t i = span / 2; i + span / 2 < delays.size(); ++i)
    {
        const double mean = std::accumulate(delays.begin() + static_cast<std::ptrdiff_t>(i - span / 2),
                                            delays.begin() + static_cast<std::ptrdiff_t>(i + span / 2), 0.0) /
                            static_cast<double>(span);
        residual.push_back(delays[i] - mean);
    }
    int crossings = 0;
    for (size_t i = 1; i < residual.size(); ++i)
        crossings += (residual[i - 1] < 0.0) != (residual[i] < 0.0) ? 1 : 0;
    const double seconds = static_cast<double>(residual.size() * hop) / rate;
    const double flutterHz = crossings / (2.0 * seconds);
    EXPECT_GT(flutterHz, 8.0);
    EXPECT_LT(flutterHz, 15.0);
    const double swing = std::sqrt(2.0 * std::inner_product(residual.begin(), residual.end(), residual.begin(), 0.0) /
                                   static_cast<double>(residual.size()));
    EXPECT_GT(swing, 8.0);
    EXPECT_LT(swing, 22.0);
}

TEST(TapeMachineSim, WowNeverPlaysWhatItsLineHeldBefore)
{
    // Straight from the constructor and prepare, and after wow was turned down while a tone played: silence in,
    // silence out as soon as wow is turned up.
    auto model = prepared();
    const std::vector<float> silence(32 * 200, 0.0f);
    setRow(*model, "Wow/Flutter", 100.0f);
    for (const auto& channel : runModel(*model, {silence, silence}))
        ASSERT_EQ(qor::test::peak(channel), 0.0);

    const std::vector<float> tone = qor::test::sine(440.0, rate, 32 * 200, 0.5);
    runModel(*model, {tone, tone});
    setRow(*model, "Wow/Flutter", 0.0f);
    runModel(*model, {tone, tone});
    // The filters ring out for a while; their tails are far below the tone.
    runModel(*model, {silence, silence});
    setRow(*model, "Wow/Flutter", 100.0f);
    for (const auto& channel : runModel(*model, {silence, silence}))
        EXPECT_LT(qor::test::peak(channel), 1e-4);
}

TEST(TapeMachineSim, InactiveModelPassesTheInputFourSamplesLateWhenOversampling)
{
    for (bool oversampling : {false, true})
    {
        SCOPED_TRACE(oversampling ? "oversampling" : "base rate");
        auto model = prepared(1);
        setRow(*model, "Oversampling", oversampling ? 1.0f : 0.0f);
        EffectInfo info;
        model->describe(info);
        EXPECT_EQ(info.latency, 0) << "the tape's own path reports no latency";

        const std::vector<float> before = qor::test::noise(32 * 8, 0.5, 3);
        runModel(*model, {before});
        model->setActive(0);
        const std::vector<float> after = qor::test::noise(32 * 8, 0.5, 4);
        const std::vector<float> out = runModel(*model, {after})[0];
        const size_t late = oversampling ? 4 : 0;
        // The first samples carry on from the raw input of the last processed block.
        for (size_t i = 0; i < late; ++i)
            EXPECT_EQ(out[i], before[before.size() - late + i]) << i;
        for (size_t i = late; i < out.size(); ++i)
            ASSERT_EQ(out[i], after[i - late]) << i;
    }
}

TEST(TapeMachineSim, BlendIsStoredForTheOwnerAndChangesNothingHere)
{
    const std::vector<float> tone = qor::test::sine(1000.0, rate, 32 * 100, 0.5);
    auto full = prepared(1);
    auto none = prepared(1);
    setRow(*none, "Blend", 0.0f);
    EXPECT_EQ(none->blendShare(), 0.0f);
    EXPECT_EQ(full->blendShare(), 1.0f);
    EXPECT_EQ(runModel(*full, {tone}), runModel(*none, {tone}));
}

TEST(TapeMachineSim, MetersReadTheRecordLevelInDecibelsWithTheirOffset)
{
    auto model = prepared(1);
    EXPECT_EQ(model->getMeter(TapeMachineSim::channel1Meter), -10001.5f) << "silent from the start";
    EXPECT_EQ(model->getMeter(TapeMachineSim::channel2Meter + 1), 0.0f) << "no third meter";
    const std::vector<float> quiet = qor::test::sine(1000.0, rate, 32 * 1000, 0.01);
    runModel(*model, {quiet});
    const float quietDb = model->getMeter(TapeMachineSim::channel1Meter);
    EXPECT_EQ(model->getMeter(TapeMachineSim::channel2Meter), quietDb) << "mono reads channel 1 twice";
    setRow(*model, "Rec Level", 6.0f);
    runModel(*model, {quiet});
    EXPECT_NEAR(model->getMeter(TapeMachineSim::channel1Meter) - quietDb, 6.0, 0.1)
        << "the meter takes the signal after the record gain";

    const std::vector<float> silence(static_cast<size_t>(rate) * 20, 0.0f);
    runModel(*model, {silence});
    EXPECT_EQ(model->getMeter(TapeMachineSim::channel1Meter), -10001.5f);
}

TEST(TapeMachineSim, UnpreparedModelStaysDefinedAtItsPlaceholderRate)
{
    // At 1 Hz the block rate is 1/32 Hz: the sweeps' steps must still fit their 32 bits.
    TapeMachineSim model;
    setRow(model, "Wow/Flutter", 100.0f);
    const std::vector<float> silence(32 * 8, 0.0f);
    for (const auto& channel : runModel(model, {silence, silence}))
        for (float s : channel)
            ASSERT_EQ(s, 0.0f);
    const std::vector<float> noise = qor::test::noise(32 * 64, 0.9);
    for (const auto& channel : runModel(model, {noise, noise}))
        for (float s : channel)
            ASSERT_TRUE(std::isfinite(s));
}

} // namespace
