#include "models/vocal/DeBoxStage.h"
#include "models/vocal/DeEsserStage.h"
#include "models/vocal/ExpanderGate.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// The band dynamics of the chain on steady tones: the de-box cuts its band by the ratio law, the expander by the
// cube of the shortfall below its threshold, the de-esser with a bell whose depth follows the high band's share;
// and each one's cue plays what it listens to.

namespace
{

using qor::test::levelDbAt;
using qor::test::sine;

constexpr double rate = 44100.0;

// Runs a stage over a tone in one or two identical channels; returns channel 0 after it settled, and channel 1.
template <typename Stage>
std::vector<std::vector<float>> runTone(Stage& stage, double hz, double amplitude, int channels = 1)
{
    const std::vector<float> in = sine(hz, rate, 2 * 44100, amplitude);
    std::vector<std::vector<float>> out(2);
    BlockBuffer inputs[2], outputs[2];
    for (size_t start = 0; start + blockSize <= in.size(); start += blockSize)
    {
        for (int c = 0; c < channels; ++c)
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(start), blockSize, inputs[c].data);
        stage.process(outputs, inputs);
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(c)].insert(out[static_cast<size_t>(c)].end(), outputs[c].data,
                                               outputs[c].data + blockSize);
    }
    for (auto& channel : out)
        if (!channel.empty())
            channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(channel.size() / 2));
    return out;
}

double gainDbAt(const std::vector<float>& out, double hz, double amplitude)
{
    return levelDbAt(out, hz, rate) - 20.0 * std::log10(amplitude);
}

// The analogue frequency that the bilinear transform at 2 × rate maps to hz.
std::complex<double> warped(double hz)
{
    return {0.0, 2.0 * rate * std::tan(std::numbers::pi * hz / rate)};
}

// A full-wave rectified tone's envelope settles a little under its peak with these attack and release times:
// between 0.9 and 0.95 of it for the de-box's, between 0.95 and 0.99 for the expander's faster attack.
struct Settled
{
    double low;
    double high;
};

TEST(VocalDynamics, TheDeBoxCutsItsBandByTheRatioLaw)
{
    // A 500 Hz tone at the band, 0.5 peak: the detector hears twice the lone channel, 1.0 at its peak.
    const double threshold = std::pow(10.0, -22.5 / 20.0); // "De-box Amount" 15 dB
    const Settled envelope{0.9, 0.95};
    struct Timing
    {
        float ratio;
        float attackSeconds;
    };
    for (const auto& [ratio, attackSeconds] : {Timing{3.4f, 0.02f}, Timing{5.0f, 0.015f}})
        for (int channels : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", " << channels << " channels");
            const double exponent = 1.0 / ratio - 1.0;
            DeBoxStage deBox;
            deBox.prepare(channels, static_cast<float>(rate));
            deBox.setTiming(ratio, attackSeconds, 0.5f, 0.4f);
            deBox.setThreshold(static_cast<float>(threshold));
            // Two channels of the same tone: their sum is what one channel doubled gives.
            const double amplitude = 0.5;
            const auto out = runTone(deBox, 500.0, amplitude, channels);
            const double cutDb = gainDbAt(out[0], 500.0, amplitude);
            EXPECT_GT(cutDb, 20.0 * exponent * std::log10(envelope.high / threshold) - 0.05);
            EXPECT_LT(cutDb, 20.0 * exponent * std::log10(envelope.low / threshold) + 0.05);
            if (channels == 2)
            {
                EXPECT_EQ(out[0], out[1]);
            }
        }

    // Below the threshold nothing is taken out.
    DeBoxStage quiet;
    quiet.setThreshold(static_cast<float>(threshold));
    EXPECT_NEAR(gainDbAt(runTone(quiet, 500.0, 0.01)[0], 500.0, 0.01), 0.0, 0.01);
}

TEST(VocalDynamics, TheExpanderFallsWithTheCubeOfTheShortfall)
{
    const Settled envelope{0.95, 0.99};
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        ExpanderGate expander;
        expander.prepare(channels, static_cast<float>(rate));
        expander.setThresholdDb(-20.0f);
        ASSERT_TRUE(expander.isOn());

        // 0.01 peak at the detector's 500 Hz, heard doubled: 0.02 against a threshold of 0.1.
        const auto quiet = runTone(expander, 500.0, 0.01, channels);
        const double gainDb = gainDbAt(quiet[0], 500.0, 0.01);
        EXPECT_GT(gainDb, 60.0 * std::log10(envelope.low * 0.02 / 0.1) - 0.05);
        EXPECT_LT(gainDb, 60.0 * std::log10(envelope.high * 0.02 / 0.1) + 0.05);
        if (channels == 2)
        {
            EXPECT_EQ(quiet[0], quiet[1]);
        }

        // Above the threshold it lets the voice through.
        expander.reset();
        EXPECT_NEAR(gainDbAt(runTone(expander, 500.0, 0.2, channels)[0], 500.0, 0.2), 0.0, 0.01);
    }

    ExpanderGate gate;
    gate.setThresholdDb(-59.0f);
    EXPECT_FALSE(gate.isOn());
    gate.setThresholdDb(-58.9f);
    EXPECT_TRUE(gate.isOn());
}

TEST(VocalDynamics, TheDeEsserCutsBySibilanceShare)
{
    // A 9 kHz tone with the de-esser at 5 kHz: the high band carries |HP(9 kHz)| of the level, so the control
    // settles at that share less 0.1, and the bell at 1.8 × 5 kHz cuts by 1 / (1 + depth · control) there.
    const double frequency = 5000.0;
    const double depth = std::pow(10.0, 15.0 / 20.0) - 1.0; // "De-esser Amount" 15 dB
    const std::complex<double> s = warped(9000.0);
    const double w = 2.0 * std::numbers::pi * frequency;
    const double highBand = std::abs(s * s / (s * s + 1.42 * w * s + w * w));
    const double control = highBand - 0.1;
    const double wb = 2.0 * std::numbers::pi * 1.8 * frequency;
    const double k1 = wb / 0.7;
    const double bellDb =
        20.0 * std::log10(std::abs((s * s + k1 * s + wb * wb) / (s * s + (1.0 + depth * control) * k1 * s + wb * wb)));
    ASSERT_LT(bellDb, -6.0);

    DeEsserStage deEsser;
    deEsser.setFrequency(static_cast<float>(frequency));
    deEsser.setDepth(static_cast<float>(depth));
    EXPECT_NEAR(gainDbAt(runTone(deEsser, 9000.0, 0.3)[0], 9000.0, 0.3), bellDb, 0.05);

    // Below a full-band envelope of 1/40 the control fades out quadratically: a quiet sibilant is hardly touched.
    deEsser.reset();
    EXPECT_GT(gainDbAt(runTone(deEsser, 9000.0, 0.002)[0], 9000.0, 0.002), -0.2);
}

TEST(VocalDynamics, EachCuePlaysWhatItsStageListensTo)
{
    {
        // The de-box's cue is its detector: twice the lone channel through the 500 Hz band-pass.
        DeBoxStage deBox;
        deBox.setListen(true);
        const std::complex<double> s = warped(1000.0);
        const double w = 2.0 * std::numbers::pi * 500.0;
        const double bandDb = 20.0 * std::log10(2.0 * std::abs(w * s / (s * s + w * s + w * w)));
        EXPECT_NEAR(gainDbAt(runTone(deBox, 1000.0, 0.01)[0], 1000.0, 0.01), bandDb, 0.01);
    }
    {
        // The de-esser's cue is its high band alone.
        DeEsserStage deEsser;
        deEsser.setListen(true);
        const std::complex<double> s = warped(3000.0);
        const double w = 2.0 * std::numbers::pi * 5000.0;
        const double highPassDb = 20.0 * std::log10(std::abs(s * s / (s * s + 1.42 * w * s + w * w)));
        EXPECT_NEAR(gainDbAt(runTone(deEsser, 3000.0, 0.1)[0], 3000.0, 0.1), highPassDb, 0.01);
    }
}

} // namespace
