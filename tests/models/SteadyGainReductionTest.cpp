/*
 * Runs compressor models on a constant level for ten seconds and compares the gain reduction meter
 * with a tabulated decibel figure. One table of cases drives the three tests: plain input, the
 * other oversampling positions, and a silent programme with the level on the side chain. Each run
 * builds its model afresh through the case's factory and prepares it before feeding audio, so no
 * envelope or setting carries over from one run to the next.
 */
#include "ModelHarness.h"
#include "models/dynamics/Comp160DSP.h"
#include "models/dynamics/DynamicsLA2A.h"
#include "models/dynamics/DynamicsSSL4000.h"
#include "models/dynamics/Fairchild670.h"
#include "models/dynamics/Urei1176.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace
{

using qor::test::runConstant;
using qor::test::runModel;
using qor::test::setRow;

struct Case
{
    const char* name;
    // Returns a new model with its rows already set; the caller owns it and still has to call
    // prepare.
    std::function<std::unique_ptr<TEffect>()> make;
    float input;
    // Reduction is negative: -7.24 means the cell turns the signal down by 7.24 dB, and 0 means it
    // leaves the level alone.
    float expectedDb;
    int meter; // the first gain cell's reduction
};

template <typename Model>
std::function<std::unique_ptr<TEffect>()> maker(std::function<void(TEffect&)> settings)
{
    // Captured by value, because the returned factory outlives this call and is invoked many
    // times.
    return [settings]
    {
        auto model = std::make_unique<Model>();
        settings(*model);
        return model;
    };
}

const Case cases[] = {
    {"FET loud",
     maker<Urei1176>(
         [](TEffect& m)
         {
             setRow(m, "Input", -24);
             setRow(m, "Ratio", 0);
         }),
     1.0f, -7.24f, Urei1176::gainReductionMeter},
    {"FET below its knee",
     maker<Urei1176>(
         [](TEffect& m)
         {
             // Same rows as the loud case, so only the input level, 0.3 against 1.0, accounts for
             // the expected 0 dB.
             setRow(m, "Input", -24);
             setRow(m, "Ratio", 0);
         }),
     0.3f, 0.0f, Urei1176::gainReductionMeter},
    {"bus compressor as constructed", maker<DynamicsSSL4000>([](TEffect&) {}), 0.5f, -10.31f,
     DynamicsSSL4000::gainReductionMeter},
    {"variable-mu left/right",
     maker<Fairchild670>(
         [](TEffect& m)
         {
             setRow(m, "Lat-Vert On/Off", 0);
             // Both sides get identical settings, though only the right side's meter is read.
             for (const char* side : {"Right/Side", "Left/Mid"})
             {
                 setRow(m, std::string(side) + " Threshold", 5);
                 setRow(m, std::string(side) + " DC Threshold", 5);
                 setRow(m, std::string(side) + " Mode", 0);
             }
             setRow(m, "Sidechain Right/Side", 30);
             setRow(m, "Sidechain Left/Mid", 30);
         }),
     0.5f, -6.30f, Fairchild670::rightGainReductionMeter},
    {"opto compressing",
     maker<DynamicsLA2A>(
         [](TEffect& m)
         {
             setRow(m, "Peak Reduction", 50);
             setRow(m, "Sidechain", 0);
             setRow(m, "Comp/Limit", 0);
         }),
     0.1f, -2.45f, DynamicsLA2A::gainReductionMeter},
    {"VCA",
     maker<Comp160DSP>(
         [](TEffect& m)
         {
             setRow(m, "Threshold", 0.1f);
             setRow(m, "Revision", 0);
             setRow(m, "Compression", 0.36f);
         }),
     0.5f, -16.29f, Comp160DSP::gainReductionMeter},
};

// The "Oversampling" row's positions, or none for a model without one.
int oversamplingPositions(TEffect& model)
{
    EffectInfo info;
    model.describe(info);
    for (int i = 0; i < info.parameterCount; ++i)
        if (std::string_view(info.parameters[i].name) == "Oversampling")
            return static_cast<int>(info.parameters[i].max) + 1;
    return 1;
}

constexpr double rate = 44100.0;
constexpr double settleSeconds = 10.0;

TEST(SteadyGainReduction, ConstantInputSettlesAtTheWorkedFigure)
{
    for (const Case& c : cases)
    {
        auto model = c.make();
        model->prepare(2, 2, static_cast<float>(rate));
        runConstant(*model, 2, c.input, settleSeconds, rate);
        EXPECT_NEAR(model->getMeter(c.meter), c.expectedDb, 0.05f) << c.name;
    }
}

TEST(SteadyGainReduction, EveryOversamplingFactorSettlesAtTheSameFigure)
{
    for (const Case& c : cases)
    {
        const int positions = oversamplingPositions(*c.make());
        // Starts at 1, leaving out position 0. A model without the row reports one position, so
        // the loop body never runs for it.
        for (int position = 1; position < positions; ++position)
        {
            auto model = c.make();
            model->prepare(2, 2, static_cast<float>(rate));
            qor::test::setRow(*model, "Oversampling", static_cast<float>(position));
            runConstant(*model, 2, c.input, settleSeconds, rate);
            // The tolerance is 0.2 dB here, against 0.05 dB in the other two tests.
            EXPECT_NEAR(model->getMeter(c.meter), c.expectedDb, 0.2f) << c.name << ", oversampling " << position;
        }
    }
}

TEST(SteadyGainReduction, AKeyOnTheSideChainsRulesASilentProgramme)
{
    const auto length = static_cast<size_t>(settleSeconds * rate);
    for (const Case& c : cases)
        for (int sideChains : {1, 2})
        {
            auto model = c.make();
            model->prepare(2, 2, static_cast<float>(rate));
            // Two silent programme channels come first and the keys follow, so one or two side
            // chains make three or four inputs of 441000 samples. Any reduction on the meter must
            // then come from the key.
            std::vector<std::vector<float>> inputs(2, std::vector<float>(length, 0.0f));
            for (int k = 0; k < sideChains; ++k)
                inputs.emplace_back(length, c.input);
            runModel(*model, inputs, sideChains);
            EXPECT_NEAR(model->getMeter(c.meter), c.expectedDb, 0.05f)
                << c.name << ", " << sideChains << " side chains";
        }
}

} // namespace
