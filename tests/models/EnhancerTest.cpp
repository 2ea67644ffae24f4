#include "ModelHarness.h"
#include "models/saturation/QorSorvane.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

// The enhancer on the bench: small-signal gains worked out from the compander laws, the dry and wet maps onto the
// inner models, the feedback compander's ratio, model switching and the bypass.

namespace
{

using qor::test::levelDbAt;
using qor::test::runModel;
using qor::test::setRow;
using Signal = std::vector<float>;

constexpr double rate = 44100.0;

double db(double gain)
{
    return 20.0 * std::log10(gain);
}

// Settled gain at hz, measured on the second half of a second of tone.
double gainDb(TEffect& model, double hz, double inputDb)
{
    const Signal in = qor::test::sine(hz, rate, static_cast<int>(rate), std::pow(10.0, inputDb / 20.0));
    const Signal out = runModel(model, {in})[0];
    return levelDbAt(std::span(out).subspan(out.size() / 2), hz, rate) - inputDb;
}

TEST(Enhancer, FourBandSmallSignalGainFollowsTheCompressionLaw)
{
    // A quiet tone keeps every band at +20 dB, and the bands add up to the input (the 9 kHz band adds under
    // 0.05 dB at 1 kHz): wet path = (1 + 10 · input gain) · wet · 0.5 · output gain.
    struct Case
    {
        float compression;
        double inputDb, outputDb, wet;
    };
    for (const Case& c : {Case{0.0f, -24.0, 18.0, 0.3}, Case{100.0f, 0.0, -2.0, 0.9}})
    {
        QorSorvane model;
        setRow(model, "Model", 0.0f);
        setRow(model, "Dry", 0.0f);
        setRow(model, "Wet", 100.0f);
        setRow(model, "Compression", c.compression);
        const double expected =
            db((1.0 + 10.0 * std::pow(10.0, c.inputDb / 20.0)) * c.wet * 0.5 * std::pow(10.0, c.outputDb / 20.0));
        EXPECT_NEAR(gainDb(model, 1000.0, -80.0), expected, 0.2) << "compression " << c.compression;
    }
}

TEST(Enhancer, VocalModKeepsOnlyTheUpperBandsOfTheEnhancedPart)
{
    QorSorvane model;
    setRow(model, "Model", 0.0f);
    setRow(model, "Dry", 0.0f);
    setRow(model, "Wet", 100.0f);
    setRow(model, "Compression", 0.0f);
    setRow(model, "Vocal Mod", 1.0f);
    // At 300 Hz the bands above 3 kHz hold almost nothing: the wet path is the plain input's half.
    EXPECT_NEAR(gainDb(model, 300.0, -80.0), db(0.3 * 0.5 * std::pow(10.0, 18.0 / 20.0)), 0.1);
}

TEST(Enhancer, DryIsSquaredOntoBothModels)
{
    for (float m : {0.0f, 1.0f})
    {
        QorSorvane model;
        setRow(model, "Model", m);
        setRow(model, "Wet", 0.0f);
        setRow(model, "Dry", 50.0f);
        EXPECT_NEAR(gainDb(model, 1000.0, -20.0), db(0.25), 0.01) << "model " << m;
    }
}

TEST(Enhancer, FeedbackCompanderHalvesALevelRiseInDb)
{
    QorSorvane model;
    setRow(model, "Model", 1.0f);
    setRow(model, "Dry", 0.0f);
    setRow(model, "Wet", 100.0f);
    const double quiet = gainDb(model, 1000.0, -6.0) - 6.0;
    const double loud = gainDb(model, 1000.0, 0.0);
    EXPECT_NEAR(loud - quiet, 3.0, 0.5); // half of the 6 dB rise
}

TEST(Enhancer, SwitchingModelsClearsOnlyWhenTheSelectionChanges)
{
    QorSorvane a, b;
    const Signal tone = qor::test::sine(1000.0, rate, 8192, 0.5);
    for (QorSorvane* m : {&a, &b})
    {
        setRow(*m, "Model", 1.0f);
        runModel(*m, {tone});
    }
    setRow(a, "Model", 1.0f); // the current model again: nothing happens
    EXPECT_EQ(runModel(a, {tone}), runModel(b, {tone}));

    setRow(a, "Model", 0.0f);
    setRow(a, "Model", 1.0f);
    b.reset();
    EXPECT_EQ(runModel(a, {tone}), runModel(b, {tone}));
}

TEST(Enhancer, BypassPassesTheInputAndLetsTheMeterFall)
{
    QorSorvane model;
    setRow(model, "Model", 1.0f);
    model.prepare(2, 2, 44100.0f);
    const Signal tone = qor::test::sine(1000.0, rate, 8192, 0.5);
    runModel(model, {tone, tone});
    const float before = model.getMeter(QorSorvane::levelMeter);
    EXPECT_GT(before, -40.0f);

    model.setActive(0);
    const Signal left = qor::test::sine(1000.0, rate, 4096, 0.5);
    const Signal right = qor::test::sine(700.0, rate, 4096, 0.3);
    EXPECT_EQ(runModel(model, {left, right}), (std::vector<Signal>{left, right}));
    EXPECT_LT(model.getMeter(QorSorvane::levelMeter), before - 1.0f);

    // Model 0 running holds the reading.
    model.setActive(1);
    setRow(model, "Model", 0.0f);
    const float held = model.getMeter(QorSorvane::levelMeter);
    runModel(model, {tone, tone});
    EXPECT_EQ(model.getMeter(QorSorvane::levelMeter), held);
}

} // namespace
