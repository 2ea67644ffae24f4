#include "ModelHarness.h"
#include "models/dynamics/DynamicsLA2A.h"
#include "models/dynamics/Fairchild670.h"
#include "models/dynamics/Urei1176.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using qor::test::runModel;

constexpr double rate = 44100.0;
constexpr float floorDb = -1000.0f;

struct HarmonicReadOut
{
    const char* name;
    std::function<std::unique_ptr<TEffect>()> make;
    int meter;
    bool fallsAsRead;  // else it falls once per silent block
    float lowestLevel; // below it the level reads the floor
    float fallPerStep; // the level's factor per read or per block
};

// The harmonic read-outs while a driven output stage falls silent, one per step, up to the first that reads the
// floor.
std::vector<float> fallingReadings(const HarmonicReadOut& c)
{
    auto model = c.make();
    model->prepare(2, 2, static_cast<float>(rate));
    const std::vector<float> tone = qor::test::sine(200.0, rate, static_cast<int>(0.5 * rate), 0.9);
    runModel(*model, {tone, tone});

    const BlockBuffer silence[2]{};
    BlockBuffer out[2];
    std::vector<float> readings;
    for (int step = 0; step < 100000; ++step)
    {
        if (!c.fallsAsRead)
            model->process(out, silence, 0);
        readings.push_back(model->getMeter(c.meter));
        if (readings.back() == floorDb)
            break;
    }
    return readings;
}

TEST(CompressorReadOut, HarmonicsReadSevenLogOfTheLevelDownToWhereTheLevelGoes)
{
    const HarmonicReadOut cases[] = {
        // Each read lets the output stages' meters fall by 2 %; a meter below 1e-7 is cleared.
        {"FET", [] { return std::make_unique<Urei1176>(); }, Urei1176::outputStageMeter, true, 1e-7f, 0.98f},
        // The tube's harmonic level falls by 0.994 a block at this rate and is cleared below 1e-8.
        {"variable-mu", [] { return std::make_unique<Fairchild670>(); }, Fairchild670::leftHarmonicsMeter, false, 1e-8f,
         0.994f},
        // The opto's read lets the level fall by 2 % and shows nothing below 1e-5.
        {"opto", [] { return std::make_unique<DynamicsLA2A>(); }, DynamicsLA2A::midHarmonicsMeter, true, 1e-5f, 0.98f},
    };
    for (const HarmonicReadOut& c : cases)
    {
        const std::vector<float> readings = fallingReadings(c);
        ASSERT_GE(readings.size(), 3u) << c.name;
        ASSERT_EQ(readings.back(), floorDb) << c.name << ": the read-out ends at the floor";
        const float last = readings[readings.size() - 2];
        const float beforeLast = readings[readings.size() - 3];
        const float lowestDb = 7.0f * std::log10(c.lowestLevel);
        const float stepDb = 7.0f * std::log10(c.fallPerStep);
        EXPECT_GE(last, lowestDb - 1e-3f) << c.name;
        EXPECT_LT(last, lowestDb - stepDb + 1e-3f) << c.name << ": the lowest reading before the floor";
        EXPECT_NEAR(last - beforeLast, stepDb, 2e-3f) << c.name << ": 7·log10 of the level as it falls";
    }
}

} // namespace
