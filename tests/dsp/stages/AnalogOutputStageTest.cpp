#include "dsp/stages/AnalogOutputStage.h"
#include "dsp/block/BlockOps.h"
#include "support/Signals.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr float rate = 44100.0f;

AnalogOutputStage stageAt(float sampleRate, int mode)
{
    AnalogOutputStage stage;
    stage.init();
    stage.setSampleRate(sampleRate);
    stage.setMode(mode);
    stage.reset();
    return stage;
}

// The pre-filter's prototype, w²/(s² + d·w·s + w²), designed apart from the stage.
BiquadSection preFilterFor(int mode)
{
    BiquadSection section;
    section.sampleRate = rate;
    const bool low = mode == 0 || mode == 1;
    const double w = low ? 2.0 * M_PI * 5500.0 : 2.0 * M_PI * 8000.0;
    const double damping = low ? 1.42 : 1.7;
    section.setAnalog(0, 0, static_cast<float>(w * w), 1, static_cast<float>(damping * w), static_cast<float>(w * w));
    return section;
}

std::vector<float> run(AnalogOutputStage& stage, const std::vector<float>& in, bool metered = false)
{
    std::vector<float> out(in.size());
    BlockBuffer io, scratch;
    for (size_t pos = 0; pos < in.size(); pos += blockSize)
    {
        blockCopyToBuffer(&io, in.data() + pos);
        if (metered)
            stage.processWithMeter(&io, &scratch);
        else
            stage.process(&io, &scratch);
        std::copy(io.data, io.data + blockSize, out.begin() + static_cast<long>(pos));
    }
    return out;
}

TEST(AnalogOutputStage, EachModeAddsItsShapedCopy)
{
    // Section gains tell the three first-order sections apart: the input is halved first, the added component
    // tripled, the sum doubled. Inputs stay inside the clippers' linear ranges except where a case says so.
    struct Case
    {
        const char* name;
        int mode;
        double amplitude;
        std::function<double(double x, double y)> expected; // x: input after the input section, y: pre-filtered
    };
    const float drive = 1.5f;
    const Case cases[] = {
        // Mode 1 adds only the knee's residue: -y²/64 above zero and y²/48 below (limits 16 and -12, knees from 0).
        {"knee residue", 1, 3.0, [](double x, double y) { return x + 3.0 * (y > 0 ? -y * y / 64 : y * y / 48); }},
        {"even shaper", 0, 0.8, [](double x, double y) { return x + 3.0 * ((0.01 * y + 0.05) * y + 0.2) * y * y; }},
        {"driven polynomial", 2, 1.6,
         [](double x, double y)
         { return 1.5 * x + 3.0 * (((((0.002 * y + 0.003) * y + 0.004) * y + 0.01) * y + 0.05) * y + 0.2) * y * y; }},
        {"unknown mode acts as 2", 5, 1.6,
         [](double x, double y)
         { return 1.5 * x + 3.0 * (((((0.002 * y + 0.003) * y + 0.004) * y + 0.01) * y + 0.05) * y + 0.2) * y * y; }},
    };
    for (const Case& c : cases)
    {
        AnalogOutputStage stage = stageAt(rate, c.mode);
        stage.setShaper(0.2f, 0.05f, 0.01f, 0.004f, 0.003f, 0.002f);
        stage.drive.setTargetLinear(drive);
        stage.inputFilter.b0 = 0.5f;
        stage.harmonicsFilter.b0 = 3.0f;
        stage.outputFilter.b0 = 2.0f;

        const std::vector<float> in = qor::test::sine(150.0, rate, 32 * 40, c.amplitude);
        const std::vector<float> out = run(stage, in);

        BiquadSection pre = preFilterFor(c.mode == 5 ? 2 : c.mode);
        double worst = 0.0;
        for (size_t pos = 0; pos < in.size(); pos += blockSize)
        {
            float driven[blockSize];
            for (int i = 0; i < blockSize; ++i)
                driven[i] = 0.5f * in[pos + static_cast<size_t>(i)] * drive;
            float filtered[blockSize];
            pre.process(filtered, driven);
            for (int i = 0; i < blockSize; ++i)
            {
                const double x = 0.5 * in[pos + static_cast<size_t>(i)];
                const double expected = 2.0 * c.expected(x, filtered[i]);
                worst = std::max(worst, std::fabs(out[pos + static_cast<size_t>(i)] - expected));
            }
        }
        EXPECT_LT(worst, 1e-4) << c.name;
    }
}

TEST(AnalogOutputStage, ModeZeroClipsTheDrivenCopyBeforeShaping)
{
    // Far into the clipper (limit 1.3) the even shaper sees at most 1.3 before the pre-filter's small overshoot.
    AnalogOutputStage stage = stageAt(rate, 0);
    stage.setShaper(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    stage.drive.setTargetLinear(20.0f);
    const std::vector<float> in = qor::test::sine(100.0, rate, 32 * 100, 1.0);
    const std::vector<float> out = run(stage, in);
    double largestAdded = 0.0;
    for (size_t n = 0; n < in.size(); ++n)
        largestAdded = std::max(largestAdded, static_cast<double>(out[n] - in[n]));
    EXPECT_GT(largestAdded, 1.3 * 1.3 * 0.9);
    EXPECT_LT(largestAdded, 1.3 * 1.3 * 1.1);

    // Mode 2 drives and clips the signal itself: with the shaper silent the output is the clipped signal, which
    // reaches the limit of 1.7 and never passes it.
    AnalogOutputStage driven = stageAt(rate, 2);
    driven.setShaper(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    driven.drive.setTargetLinear(20.0f);
    const std::vector<float> clipped = run(driven, in);
    EXPECT_FLOAT_EQ(static_cast<float>(qor::test::peak(clipped)), 1.7f);
}

TEST(AnalogOutputStage, MeterRisesWithTheOutputAndFalls)
{
    for (const auto& [sampleRate, fall] : {std::pair{44100.0f, 0.995}, {48000.0f, 0.995}, {96000.0f, 0.9978}})
    {
        AnalogOutputStage stage = stageAt(sampleRate, 1);
        stage.meter = 1.0f;
        const std::vector<float> silence(32 * 3, 0.0f);
        run(stage, silence, true);
        EXPECT_NEAR(stage.meter, std::pow(fall, 3), 1e-6) << sampleRate;

        std::vector<float> pulse(32, 0.0f);
        pulse[7] = -0.8f;
        stage.meter = 0.0f;
        run(stage, pulse, true);
        EXPECT_NEAR(stage.meter, 0.8 * 0.5 * fall, 2e-3) << sampleRate; // the knee residue changes the peak a little
    }

    AnalogOutputStage stage = stageAt(rate, 1);
    stage.meter = 2e-7f;
    const std::vector<float> silence(32 * 200, 0.0f);
    BlockBuffer io, scratch;
    int blocks = 0;
    while (stage.meter > 0.0f && blocks < 1000)
    {
        blockCopyToBuffer(&io, silence.data());
        stage.processWithMeter(&io, &scratch);
        ++blocks;
    }
    // 2e-7 falls below 1e-7 after ceil(ln 0.5 / ln 0.995) = 139 blocks, and is then 0, not a denormal tail.
    EXPECT_EQ(blocks, 139);

    stage.meter = 0.5f;
    EXPECT_FLOAT_EQ(stage.fallMeter(), 0.49f);
    stage.meter = 1.01e-7f;
    EXPECT_EQ(stage.fallMeter(), 0.0f);
}

TEST(AnalogOutputStage, CopyTakesSettingsButNotState)
{
    AnalogOutputStage source = stageAt(96000.0f, 2);
    source.setShaper(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
    source.inputFilter.setHighPass(10.0f);
    source.harmonicsFilter.setLowShelf(34.0f, 2.0f);
    source.outputFilter.setLowPassCorrected(20000.0f);
    source.driveScale = 0.7f;
    source.drive.setTargetLinear(3.0f);
    source.meter = 0.4f;
    source.inputFilter.x1 = 0.25f;

    AnalogOutputStage fresh = stageAt(rate, 1);
    fresh.drive.scale1 = 0.5f;
    fresh.copyFrom(source);
    EXPECT_EQ(fresh.mode, 2);
    EXPECT_EQ(fresh.sampleRate, 96000.0f);
    EXPECT_EQ(fresh.preFilter.b0, source.preFilter.b0);
    EXPECT_EQ(fresh.preFilter.a2, source.preFilter.a2);
    EXPECT_EQ(fresh.inputFilter.a1, source.inputFilter.a1);
    EXPECT_EQ(fresh.harmonicsFilter.b1, source.harmonicsFilter.b1);
    EXPECT_EQ(fresh.outputFilter.b0, source.outputFilter.b0);
    EXPECT_EQ(fresh.outputFilter.sampleRate, 96000.0f);
    EXPECT_EQ(fresh.shaper[5], 0.6f);
    EXPECT_EQ(fresh.driveScale, 0.7f);
    EXPECT_EQ(fresh.clipper.upperLimit, source.clipper.upperLimit);
    EXPECT_EQ(fresh.inputFilter.x1, 0.0f);
    EXPECT_EQ(fresh.meter, 0.0f);
    // The drive takes the source's target through its own scales, at once while it has not run.
    EXPECT_EQ(fresh.drive.base, 3.0f);
    EXPECT_EQ(fresh.drive.target, 1.5f);
    EXPECT_EQ(fresh.drive.current, 1.5f);

    // A stage that runs glides there instead.
    AnalogOutputStage running = stageAt(rate, 1);
    BlockBuffer io{}, scratch{};
    running.process(&io, &scratch);
    running.copyFrom(source);
    EXPECT_EQ(running.drive.target, 3.0f);
    EXPECT_EQ(running.drive.current, 1.0f);
}

} // namespace
