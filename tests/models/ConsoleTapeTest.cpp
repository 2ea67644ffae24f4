/*
 * Checks the console-and-tape chain mainly by comparison. A reference built from a channel strip,
 * a tape machine and a bus strip gets the same audio as the model, and samples or meter readings
 * must agree. Rows are set on the model and, translated, on the separate parts before audio runs,
 * because both sides must start from the same reset state. Other tests pin down what the power
 * switches, the active state and the lowest mix level do to the signal. The rest follow the meters
 * through reset, playback and decay, and run a model that was not prepared.
 */
#include "models/console/ConsoleTape.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/SharedNoise.h"
#include "ModelHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace
{

using qor::test::runModel;
using qor::test::setRow;

constexpr double rate = 44100.0;

// Gives each caller a model of its own, reset after preparing, so that meters, filters and tape
// state from another run cannot leak into a comparison.
std::unique_ptr<ConsoleTape> prepared(int channels = 2)
{
    auto model = std::make_unique<ConsoleTape>();
    model->prepare(channels, channels, static_cast<float>(rate));
    model->reset();
    return model;
}

struct Setting
{
    // The row name as setRow looks it up on the model. It is a view, so it must refer to text that
    // outlives the case, as the string literals here do.
    std::string_view row;
    float value;
};

// The same chain built from its parts by hand: each row of the chain stands for settings of the parts.
struct Chain
{
    MixBusDSP channelStrip;
    TapeMachineSim tape;
    MixBusDSP busStrip;
    MeterBallistics tapeOutput; // on the tape's output, as the chain's own meter
    float mixGain = 1.0f;

    // Puts the parts into the arrangement the model is expected to start with: a slow tape output
    // meter and the last strip switched to its bus role. The tests then apply only the differences
    // for their case.
    Chain()
    {
        tapeOutput.setMode(MeterBallistics::slow);
        setRow(busStrip, "Channel/Bus", 1);
        // The three parts have different types, so the braced list needs the casts to settle on
        // one common pointer type.
        for (TEffect* part :
             {static_cast<TEffect*>(&channelStrip), static_cast<TEffect*>(&tape), static_cast<TEffect*>(&busStrip)})
        {
            part->prepare(2, -1, static_cast<float>(rate));
            part->reset();
        }
    }

    // Runs the whole signal through one part after another and returns the bus strip's output. The
    // signal length has to be a whole number of blocks, since the meter loop copies full blocks
    // and a partial last one would read past the end.
    std::vector<std::vector<float>> run(const std::vector<float>& left, const std::vector<float>& right)
    {
        auto y = runModel(channelStrip, {left, right});
        y = runModel(tape, y);
        // The meter is fed here, between tape and gain, so it sees the tape's bare output. Neither
        // the factor 1.02 nor the mix gain may show in its reading.
        for (size_t start = 0; start < y[0].size(); start += blockSize)
        {
            BlockBuffer pair[2];
            for (size_t ch = 0; ch < 2; ++ch)
                std::copy_n(y[ch].begin() + static_cast<std::ptrdiff_t>(start), blockSize, pair[ch].data);
            tapeOutput.processStereo(pair);
        }
        // The gain sits before the bus strip, so it also changes how hard that strip is driven.
        // Moving it behind the strip would give other samples wherever the strip is not linear.
        for (auto& channel : y)
            for (float& s : channel)
                s *= 1.02f * mixGain;
        return runModel(busStrip, y);
    }
};

TEST(ConsoleTape, ChainIsItsThreePartsInSeries)
{
    struct Case
    {
        // The rows set on the model, and below them the function that makes the equivalent
        // settings on the separate parts. An empty list compares the defaults.
        std::vector<Setting> chain;
        void (*parts)(Chain&);
    };
    const Case cases[] = {
        {{}, [](Chain&) {}},
        // The input trim drives the channel's mix level and makes a third of it up.
        {{{"Input Trim", 6.0f}},
         [](Chain& c)
         {
             setRow(c.channelStrip, "Mix Level", 6.0f);
             setRow(c.channelStrip, "Input Trim", 2.0f);
         }},
        {{{"Mic Pre On/Off", 1.0f}, {"Console model", 2.0f}},
         [](Chain& c)
         {
             // The switch is matched by 6 dB of mix level on the bus strip, not by a setting of
             // the channel strip.
             setRow(c.busStrip, "Mix Level", 6.0f);
             setRow(c.channelStrip, "Console model", 2.0f);
             setRow(c.busStrip, "Console model", 2.0f);
         }},
        {{{"Mix Level", -12.0f}, {"Instance count", 5.0f}},
         [](Chain& c)
         {
             // The chain's mix level is a plain gain between tape and bus strip: -12 dB is a
             // factor of about 0.251. Neither strip's own Mix Level row moves.
             c.mixGain = static_cast<float>(qor::test::dbToGain(-12.0));
             setRow(c.channelStrip, "Instance count", 5.0f);
             setRow(c.busStrip, "Instance count", 5.0f);
         }},
        {{{"Tolerance On/Off", 0.0f},
          {"Rec Level", 9.0f},
          {"Play Back Level", -3.0f},
          {"Tape Speed", 1.0f},
          {"Bias", 1.0f}},
         [](Chain& c)
         {
             setRow(c.channelStrip, "Tolerance On/Off", 0.0f);
             setRow(c.busStrip, "Tolerance On/Off", 0.0f);
             setRow(c.tape, "Rec Level", 9.0f);
             setRow(c.tape, "Play Back Level", -3.0f);
             setRow(c.tape, "Tape Speed", 1.0f);
             setRow(c.tape, "Bias", 1.0f);
         }},
        {{{"Oversampling", 1.0f}}, [](Chain& c) { setRow(c.tape, "Oversampling", 1.0f); }},
        {{{"Wow Flutter", 50.0f}}, [](Chain& c) { setRow(c.tape, "Wow/Flutter", 50.0f); }},
    };
    const int length = 32 * 400;
    const std::vector<float> left = qor::test::sine(220.0, rate, length, 0.8);
    // The right channel carries noise while the left carries a tone, so swapped or mixed channels
    // would show up as a mismatch.
    const std::vector<float> right = qor::test::noise(length, 0.5);
    for (const Case& c : cases)
    {
        auto model = prepared();
        Chain chain;
        for (const Setting& s : c.chain)
            setRow(*model, s.row, s.value);
        c.parts(chain);
        // Both runs start the shared noise sequence afresh, so that both tapes' wow takes the same random steps.
        sharedNoise::reseed();
        const auto out = runModel(*model, {left, right});
        sharedNoise::reseed();
        const auto expected = chain.run(left, right);
        std::string settings;
        for (const Setting& s : c.chain)
            settings += std::string(s.row) + " " + std::to_string(s.value) + "; ";
        // The assertion ends the test at its first failing sample, which keeps one wrong setting
        // from printing thousands of lines. The message names the settings, channel and sample.
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < out[ch].size(); ++i)
                ASSERT_NEAR(out[ch][i], expected[ch][i], 1e-6) << settings << "channel " << ch << ", sample " << i;
    }
}

TEST(ConsoleTape, MeterRowsReachTheMetersOfEveryStage)
{
    // Quiet enough that no detector reaches its full scale, except where the full scale is the point: loud enough
    // there that a full scale of 3 dB clamps every detector.
    struct Case
    {
        // A single row per case, so a failing reading points at the one row that did not reach its
        // stage.
        Setting chain;
        double amplitude;
        void (*parts)(Chain&);
    };
    const Case cases[] = {
        {{"Meter calibration", -24.0f},
         0.05,
         [](Chain& c)
         {
             // The output meter is a bare ballistics object without rows, so it is set through its
             // own methods while the three parts take the value by row.
             c.tapeOutput.setCalibrationDb(-24.0f);
             setRow(c.channelStrip, "Meter calibration", -24.0f);
             setRow(c.tape, "Meter calibration", -24.0f);
             setRow(c.busStrip, "Meter calibration", -24.0f);
         }},
        // The tape's own meters read 1.5 dB low, so its row adds that to the full scale; the chain's does not.
        {{"Fondo scala meter", 3.0f},
         0.9,
         [](Chain& c)
         {
             c.tapeOutput.setFullScaleDb(3.0f);
             setRow(c.channelStrip, "Fondo scala meter", 3.0f);
             setRow(c.tape, "Fondo scala meter", 3.0f);
             setRow(c.busStrip, "Fondo scala meter", 3.0f);
         }},
        {{"Meter Input VU/PPM", 1.0f}, 0.05, [](Chain& c) { setRow(c.channelStrip, "VU/PPM", 1.0f); }},
        {{"Meter Output VU/PPM", 1.0f}, 0.05, [](Chain& c) { setRow(c.busStrip, "VU/PPM", 1.0f); }},
        {{"Meter Tape VU/PPM", 1.0f},
         0.05,
         [](Chain& c)
         {
             // One row of the chain switches two things: the tape's own meters and the separate
             // meter on the tape's output.
             setRow(c.tape, "VU/PPM", 1.0f);
             c.tapeOutput.setMode(MeterBallistics::fast);
         }},
    };
    const int length = 32 * 300;
    // The model gives one reading per stage where a part has one per channel, so the louder of the
    // part's two is the counterpart.
    const auto louder = [](TEffect& part) { return std::max(part.getMeter(0), part.getMeter(1)); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chain.row);
        const std::vector<float> left = qor::test::sine(220.0, rate, length, c.amplitude);
        const std::vector<float> right = qor::test::sine(1000.0, rate, length, c.amplitude * 0.7);
        auto model = prepared();
        Chain chain;
        setRow(*model, c.chain.row, c.chain.value);
        c.parts(chain);
        runModel(*model, {left, right});
        chain.run(left, right);
        EXPECT_FLOAT_EQ(model->getMeter(ConsoleTape::inputMeter), louder(chain.channelStrip));
        EXPECT_FLOAT_EQ(model->getMeter(ConsoleTape::tapeInputMeter), louder(chain.tape));
        // The ballistics object holds a linear level, so it is converted to decibels first: 0.5
        // would read about -6.02.
        EXPECT_FLOAT_EQ(model->getMeter(ConsoleTape::tapeOutputMeter), 20.0f * std::log10(chain.tapeOutput.output));
        EXPECT_FLOAT_EQ(model->getMeter(ConsoleTape::outputMeter), louder(chain.busStrip));
    }
}

TEST(ConsoleTape, PowerSwitchesAndTheActiveStateBypassTheirParts)
{
    const int length = 32 * 64;
    const std::vector<float> in = qor::test::noise(length, 0.5);
    // Builds the expected bypass output. With a delay of 4, out[4] is signal[0] times 1.02, the
    // first four samples are zero and the last four inputs drop off the end.
    const auto scaled = [](std::vector<float> signal, size_t late)
    {
        std::vector<float> out(signal.size(), 0.0f);
        for (size_t i = late; i < signal.size(); ++i)
            out[i] = signal[i - late] * 1.02f;
        return out;
    };

    // Console and tape off, by their switches or by the model's state: the input, 1.02 times, four samples late
    // while the tape oversamples.
    for (bool oversampling : {false, true})
        for (bool bySwitches : {true, false})
        {
            SCOPED_TRACE(testing::Message() << (oversampling ? "oversampling, " : "base rate, ")
                                            << (bySwitches ? "switches" : "inactive"));
            auto model = prepared(1);
            setRow(*model, "Oversampling", oversampling ? 1.0f : 0.0f);
            setRow(*model, "Mix Level", -12.0f); // not applied while the console is off
            if (bySwitches)
            {
                setRow(*model, "Console Power", 0.0f);
                setRow(*model, "Tape Power", 0.0f);
            }
            else
                model->setActive(0);
            // Exact equality is asked for, so even a small residue of console or tape processing
            // in the bypassed path fails.
            EXPECT_EQ(runModel(*model, {in})[0], scaled(in, oversampling ? 4 : 0));
        }

    // Console off alone: the tape's output, 1.02 times.
    auto model = prepared(1);
    // The tape stays on, so the expected signal is a lone mono tape with the chain's factor
    // applied and no extra delay.
    setRow(*model, "Console Power", 0.0f);
    TapeMachineSim tape;
    tape.prepare(1, -1, static_cast<float>(rate));
    tape.reset();
    EXPECT_EQ(runModel(*model, {in})[0], scaled(runModel(tape, {in})[0], 0));

    // Back on: the switches' settings return.
    auto restored = prepared(1);
    // Going inactive and active again before any audio must leave no trace: the output has to
    // equal a fresh model's bit for bit.
    restored->setActive(0);
    restored->setActive(1);
    EXPECT_EQ(runModel(*restored, {in}), runModel(*prepared(1), {in}));
}

TEST(ConsoleTape, MixLevelAtItsBottomSilencesTheChainWhileTheConsoleIsOn)
{
    const std::vector<float> tone = qor::test::sine(1000.0, rate, 32 * 200, 0.5);
    auto model = prepared();
    // Normalised zero has to mean true silence, not merely a very low gain, hence the comparison
    // with exactly 0.
    model->setParameterNormalised(ConsoleTape::mixLevel, false, 0.0f);
    for (const auto& channel : runModel(*model, {tone, tone}))
        EXPECT_EQ(qor::test::peak(channel), 0.0);
    // The same model with the same mix level lets the tone through again, which shows that the
    // level belongs to the console and stops applying with it.
    setRow(*model, "Console Power", 0.0f);
    for (const auto& channel : runModel(*model, {tone, tone}))
        EXPECT_GT(qor::test::peak(channel), 0.4);
}

TEST(ConsoleTape, MetersReadEachStageAndTheTapeMeterFollowsItsSource)
{
    // After a reset the tape's output reads the floor, like every other meter.
    auto model = prepared();
    EXPECT_EQ(model->getMeter(ConsoleTape::tapeOutputMeter), -10000.0f);
    // The tape's input meter sits 1.5 dB below the floor of the others because the tape's own
    // meters read that much low.
    EXPECT_EQ(model->getMeter(ConsoleTape::tapeInputMeter), -10001.5f);
    EXPECT_EQ(model->getMeter(ConsoleTape::tapeMeter), -10001.5f);
    setRow(*model, "Meter Tape In/Out", 1.0f);
    EXPECT_EQ(model->getMeter(ConsoleTape::tapeMeter), -10000.0f);
    setRow(*model, "Meter Tape In/Out", 0.0f);

    // A louder right channel: each reading is the louder channel's.
    const int length = 32 * 400;
    // The two amplitudes are a factor of 4 apart, about 12 dB.
    const std::vector<float> quiet = qor::test::sine(1000.0, rate, length, 0.05);
    const std::vector<float> loud = qor::test::sine(1000.0, rate, length, 0.2);
    runModel(*model, {quiet, loud});
    const float input = model->getMeter(ConsoleTape::inputMeter);
    const float tapeIn = model->getMeter(ConsoleTape::tapeInputMeter);
    const float tapeOut = model->getMeter(ConsoleTape::tapeOutputMeter);
    const float output = model->getMeter(ConsoleTape::outputMeter);
    for (float reading : {input, tapeIn, tapeOut, output})
        EXPECT_GT(reading, -40.0f);
    EXPECT_EQ(model->getMeter(ConsoleTape::tapeMeter), tapeIn);
    setRow(*model, "Meter Tape In/Out", 1.0f);
    EXPECT_EQ(model->getMeter(ConsoleTape::tapeMeter), tapeOut);
    // Indices outside the meters read 0 instead of reaching past them.
    for (int index : {-1, 5, 12})
        EXPECT_EQ(model->getMeter(index), 0.0f) << index;

    // While no audio runs, every meter falls.
    model->tickMeters(500);
    EXPECT_LT(model->getMeter(ConsoleTape::inputMeter), input - 3.0f);
    EXPECT_LT(model->getMeter(ConsoleTape::tapeInputMeter), tapeIn - 3.0f);
    EXPECT_LT(model->getMeter(ConsoleTape::tapeOutputMeter), tapeOut - 3.0f);
    EXPECT_LT(model->getMeter(ConsoleTape::outputMeter), output - 3.0f);
    // Plays the signal again because the ticks above have let the meters fall. Without it the next
    // check could pass on that earlier fall alone.
    runModel(*model, {quiet, loud});

    // Tape power off: its output meter falls.
    setRow(*model, "Tape Power", 0.0f);
    // Both channels now carry the louder level, so a falling reading comes from the switch and not
    // from a quieter input. The run is four times as long to give the meter time to fall.
    const std::vector<float> longer = qor::test::sine(1000.0, rate, length * 4, 0.2);
    runModel(*model, {longer, longer});
    EXPECT_LT(model->getMeter(ConsoleTape::tapeOutputMeter), tapeOut - 3.0f);
}

TEST(ConsoleTape, UnpreparedChainIsStereoAndDefined)
{
    // Before its owner prepares it the chain runs two channels at its parts' placeholder rate: silence stays
    // silence, and loud noise stays finite.
    ConsoleTape model;
    const std::vector<float> silence(32 * 8, 0.0f);
    for (const auto& channel : runModel(model, {silence, silence}))
        EXPECT_EQ(qor::test::peak(channel), 0.0);
    const std::vector<float> noise = qor::test::noise(32 * 64, 0.9);
    for (const auto& channel : runModel(model, {noise, noise}))
    {
        for (float s : channel)
            ASSERT_TRUE(std::isfinite(s));
        // A finite output could still be all zeros, so the peak must also show that audio gets
        // through.
        EXPECT_GT(qor::test::peak(channel), 1e-3);
    }
}

} // namespace
