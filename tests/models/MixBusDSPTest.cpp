#include "models/console/MixBusDSP.h"
#include "FrequencyResponse.h"
#include "ModelHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

using qor::test::runModel;
using qor::test::setRow;

constexpr double rate = 44100.0;

std::unique_ptr<MixBusDSP> prepared(int channels = 2)
{
    auto model = std::make_unique<MixBusDSP>();
    model->prepare(channels, -1, static_cast<float>(rate));
    model->reset();
    return model;
}

// A quiet signal through a console model: the sag path, the model's tone section and the two 13 Hz high-passes; the
// record and playback emphasis cancel around the nearly linear clippers. The sections are plain bilinear designs, so
// they are read at the analogue frequency that the transform maps onto each digital one.
std::complex<double> quietConsole(int model, std::complex<double> s)
{
    const auto w = [](double hz) { return 2 * std::numbers::pi * hz; };
    const double sagFactor[] = {4, 1, 8};
    const std::complex<double> sagLowPass = w(3) * w(3) / (s * s + w(3) * s + w(3) * w(3));
    std::complex<double> h = (1.0 - sagFactor[model] * sagLowPass) * std::pow(s / (s + w(13)), 2);
    if (model == 0)
    {
        // A low shelf of 1.03514218 at 150 Hz and a high shelf of 0.933254302 from 3000 Hz.
        const double low = 1.03514218, high = 0.933254302;
        h *= (s + w(150) * low) / (s + w(150)) * (high * s + high * w(3000)) / (s + high * w(3000));
    }
    else if (model == 1)
    {
        const double a = std::pow(10.0, 0.7 / 20), wq = w(4000) / 0.4;
        h *= (s * s + a * wq * s + w(4000) * w(4000)) / (s * s + wq * s + w(4000) * w(4000));
    }
    return h;
}

TEST(MixBusDSP, QuietSignalsCarryEachModelsToneSignature)
{
    const std::vector<double> hz = {30.0, 100.0, 150.0, 400.0, 1000.0, 3000.0, 4000.0, 8000.0, 12000.0};
    for (int consoleModel : {0, 1, 2})
    {
        auto owned = prepared();
        MixBusDSP& model = *owned;
        setRow(model, "Tolerance On/Off", 0);
        setRow(model, "Console model", static_cast<float>(consoleModel));
        const std::vector<double> measured = qor::test::impulseResponseDb(model, rate, hz);
        for (size_t i = 0; i < hz.size(); ++i)
        {
            const double warped = 2 * rate * std::tan(std::numbers::pi * hz[i] / rate);
            const double expected = 20 * std::log10(std::abs(quietConsole(consoleModel, {0.0, warped})));
            // The emphasis pair's first-order designs keep their gains at DC and at the Nyquist frequency and leave
            // under 0.04 dB between them.
            EXPECT_NEAR(measured[i], expected, 0.05) << "model " << consoleModel << " at " << hz[i] << " Hz";
        }
    }
}

TEST(MixBusDSP, BusCrosstalkOfModelTwoFollowsItsHighPassAndTwoMillisecondEcho)
{
    MixBusDSP model;
    model.prepare(2, -1, static_cast<float>(rate));
    setRow(model, "Console model", 2);
    setRow(model, "Tolerance On/Off", 0);
    setRow(model, "Channel/Bus", 1);
    model.reset();
    const int length = 32 * 1024;
    const std::vector<float> left = qor::test::sine(5011.0, rate, length, 1e-3);
    const std::vector<float> right(static_cast<size_t>(length), 0.0f);
    auto out = runModel(model, {left, right});
    for (auto& channel : out)
        channel.erase(channel.begin(), channel.begin() + length / 2);
    const double measured = qor::test::gainToDb(qor::test::amplitudeAt(out[1], 5011.0, rate) /
                                                qor::test::amplitudeAt(out[0], 5011.0, rate));

    // -30 dB through the first-order 1500 Hz high-pass, plus the same 0.4 times, 88 samples later.
    const double w = 2 * std::numbers::pi * 1500.0, k = 2 * rate;
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * 5011.0 / rate);
    const std::complex<double> highPass = k / (k + w) * (1.0 - z1) / (1.0 - (k - w) / (k + w) * z1);
    const double expected = qor::test::gainToDb(0.0316227749 * std::abs(highPass * (1.0 + 0.4 * std::pow(z1, 88))));
    EXPECT_NEAR(measured, expected, 0.1);
    EXPECT_NEAR(measured, -27.4, 0.2); // the figure above, rounded
}

TEST(MixBusDSP, ToleranceWindowsSetEachChannelAndInstanceApart)
{
    auto owned = prepared();
    MixBusDSP& model = *owned;
    setRow(model, "Console model", 1);
    setRow(model, "Tolerance On/Off", 0);
    EXPECT_FLOAT_EQ(model.crosstalkLevel(), 0.001f); // -60 dB
    for (int c = 0; c < 2; ++c)
    {
        const BiquadSection& s = model.toleranceSection(c);
        EXPECT_EQ(s.b0, 1.0f);
        EXPECT_EQ(s.b1, 0.0f);
        EXPECT_EQ(s.a1, 0.0f);
    }
    setRow(model, "Channel/Bus", 1);
    EXPECT_FLOAT_EQ(model.crosstalkLevel(), 0.0158489328f); // -36 dB

    // Instance 0: channel 1 has all factors 1, channel 2 the second row's.
    setRow(model, "Tolerance On/Off", 1);
    EXPECT_FLOAT_EQ(model.crosstalkLevel(), 0.0158489328f);
    EXPECT_EQ(model.toleranceSection(0).b0, 1.0f);
    EXPECT_NE(model.toleranceSection(1).b0, 1.0f);
    // Instance 15 reads the table's last eight: channel 1's third factor is 0.9833.
    setRow(model, "Instance count", 15);
    EXPECT_FLOAT_EQ(model.crosstalkLevel(), 0.9833f * 0.0158489328f);
}

TEST(MixBusDSP, SecondChannelsToleranceShelfFollowsTheMixLevel)
{
    // Instance 0 leaves channel 1 at the nominal values; channel 2 reads t4 = 1.01, t5 = 0.99, t6 = 1.04. Its
    // tolerance section is then a high shelf of 2.5 · 80 · B · (t5 - 1) dB at 19500 · t6 Hz, prewarped, and in model 0
    // nothing else sets the channels apart.
    const std::vector<double> hz = {8000.0, 14000.0, 18000.0, 20000.0, 21000.0};
    const int length = static_cast<int>(rate / 2) / blockSize * blockSize;
    std::vector<float> impulse(static_cast<size_t>(length), 0.0f);
    impulse[0] = 1e-3f;
    for (float mixDb : {0.0f, 6.0f})
    {
        auto owned = prepared();
        MixBusDSP& model = *owned;
        setRow(model, "Mix Level", mixDb);
        const auto out = runModel(model, {impulse, impulse});
        const double shelfDb = 2.5 * 80 * std::pow(10.0, mixDb / 20.0) * (0.99 - 1.0);
        const double corner = 2 * rate * std::tan(std::numbers::pi * 19500.0 * 1.04 / rate);
        const double a = std::pow(10.0, shelfDb / 40);
        for (double f : hz)
        {
            const std::complex<double> s(0.0, 2 * rate * std::tan(std::numbers::pi * f / rate));
            const std::complex<double> shelf =
                a * a * (s * s + corner * s + corner * corner) / (s * s + a * corner * s + a * a * corner * corner);
            const double measured =
                qor::test::gainToDb(qor::test::amplitudeAt(out[1], f, rate) / qor::test::amplitudeAt(out[0], f, rate));
            EXPECT_NEAR(measured, qor::test::gainToDb(std::abs(shelf)), 0.05) << mixDb << " dB mix, " << f << " Hz";
        }
    }
}

TEST(MixBusDSP, SaturationRisesWithLevelAndWithTheMixLevel)
{
    const auto thirdHarmonic = [](float mixDb, double amplitude)
    {
        auto owned = prepared();
        MixBusDSP& model = *owned;
        setRow(model, "Tolerance On/Off", 0);
        setRow(model, "Mix Level", mixDb);
        const std::vector<float> tone = qor::test::sine(200.0, rate, 32 * 1024, amplitude);
        auto out = runModel(model, {tone, tone})[0];
        out.erase(out.begin(), out.begin() + 16384);
        return qor::test::harmonicDbc(out, 200.0, 3, rate);
    };
    EXPECT_GT(thirdHarmonic(0.0f, 1.0), thirdHarmonic(0.0f, 0.25) + 6.0);
    EXPECT_GT(thirdHarmonic(6.0f, 1.0), thirdHarmonic(-6.0f, 1.0) + 3.0);
}

TEST(MixBusDSP, PowerOffPassesAudioWhileTheMetersFall)
{
    auto owned = prepared();
    MixBusDSP& model = *owned;
    const std::vector<float> loud = qor::test::sine(1000.0, rate, 32 * 200, 0.5);
    runModel(model, {loud, loud});
    const float before = model.getMeter(MixBusDSP::channel1Meter);
    EXPECT_GT(before, -40.0f);
    setRow(model, "Power", 0);
    const std::vector<float> in = qor::test::noise(32 * 50, 0.5);
    const auto out = runModel(model, {in, in});
    EXPECT_EQ(out[0], in);
    EXPECT_EQ(out[1], in);
    EXPECT_LT(model.getMeter(MixBusDSP::channel1Meter), before);
}

TEST(MixBusDSP, PowerAndChannelBusSwitchOnlyPastTheirMidpoint)
{
    const std::vector<float> in = qor::test::noise(32 * 8, 0.5);
    struct Case
    {
        float value;
        bool powered;
        bool bus;
    };
    for (const Case c : {Case{0.0f, false, false}, {0.5f, false, false}, {0.51f, true, true}, {1.0f, true, true}})
    {
        auto owned = prepared();
        MixBusDSP& model = *owned;
        setRow(model, "Tolerance On/Off", 0);
        setRow(model, "Channel/Bus", c.value);
        // Model 0 couples the channels at -72 dB, or -54 dB as a bus.
        EXPECT_FLOAT_EQ(model.crosstalkLevel(), c.bus ? 0.0019952619f : 0.0002511887f) << c.value;
        setRow(model, "Power", c.value);
        const auto out = runModel(model, {in, in});
        EXPECT_EQ(out[0] == in, !c.powered) << c.value;
    }
}

TEST(MixBusDSP, ComingBackActiveStartsFromSilence)
{
    auto owned = prepared();
    MixBusDSP& model = *owned;
    const std::vector<float> loud = qor::test::sine(40.0, rate, 32 * 200, 0.9);
    runModel(model, {loud, loud});
    model.setActive(0);
    model.setActive(1);
    const std::vector<float> silence(32 * 4, 0.0f);
    for (const auto& channel : runModel(model, {silence, silence}))
        for (float s : channel)
            ASSERT_EQ(s, 0.0f); // no tail of the sag detector, the high-passes or the crosstalk echo
}

TEST(MixBusDSP, SilenceReadsTheFloorAndMonoReadsChannelOneTwice)
{
    auto owned = prepared(1);
    MixBusDSP& model = *owned;
    EXPECT_EQ(model.getMeter(MixBusDSP::channel1Meter), -10000.0f);
    const std::vector<float> tone = qor::test::sine(1000.0, rate, 32 * 200, 0.5);
    const auto out = runModel(model, {tone});
    for (float s : out[0])
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(model.getMeter(MixBusDSP::channel1Meter), -40.0f);
    EXPECT_EQ(model.getMeter(MixBusDSP::channel2Meter), model.getMeter(MixBusDSP::channel1Meter));

    const std::vector<float> silence(static_cast<size_t>(rate) * 20, 0.0f);
    runModel(model, {silence});
    EXPECT_EQ(model.getMeter(MixBusDSP::channel1Meter), -10000.0f);
}

TEST(MixBusDSP, UnpreparedModelPlaysDefinedSilenceOnSilence)
{
    // Before its owner prepares it the model runs at its placeholder rate; nothing may come out of nowhere.
    MixBusDSP model;
    const std::vector<float> silence(32 * 8, 0.0f);
    const auto out = runModel(model, {silence, silence});
    for (const auto& channel : out)
        for (float s : channel)
            ASSERT_EQ(s, 0.0f);
}

} // namespace
