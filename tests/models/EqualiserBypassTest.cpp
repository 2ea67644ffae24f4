/*
 * Runs four equaliser models through two tests of their switched-off output, which must match the
 * input bit for bit after a fixed delay. Both tests walk the same table, whose rows give the
 * expected delay and a factory for a fresh instance. The first switches a model off before it has
 * heard any audio. The second plays one continuous tone, switches off on a block boundary and
 * inspects both the delayed copy and the join.
 */
#include "ModelHarness.h"
#include "models/equalisers/EQPultecDSP.h"
#include "models/equalisers/NeumannW495b.h"
#include "models/equalisers/Neve1084.h"
#include "models/equalisers/TAPI550A.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

// Each case builds its own instance through make, so no filter or delay state leaks from one case
// into the next.
struct Model
{
    int id;
    // In samples, and expected only with "Oversampling" at 1; at 0 the first test expects no
    // latency.
    int oversampledLatency;
    std::function<std::unique_ptr<TEffect>()> make;
};

const Model models[] = {
    {NeumannW495b::effectId, 3, [] { return std::make_unique<NeumannW495b>(); }},
    {Neve1084::effectId, 6, [] { return std::make_unique<Neve1084>(); }},
    {TAPI550A::effectId, 3, [] { return std::make_unique<TAPI550A>(); }},
    {EQPultecDSP::effectId, 3, [] { return std::make_unique<EQPultecDSP>(); }},
};

// Switched off, an equaliser hands its input on, late by the latency it reports at each oversampling position.
TEST(EqualiserModels, BypassIsTheInputAtTheReportedLatency)
{
    // The two channels differ, so an output that swapped or mixed them would not match.
    const std::vector<float> left = qor::test::noise(8 * blockSize, 0.5, 1);
    const std::vector<float> right = qor::test::noise(8 * blockSize, 0.5, 2);
    for (const Model& c : models)
        for (float oversampling : {0.0f, 1.0f})
        {
            auto model = c.make();
            qor::test::setRow(*model, "Oversampling", oversampling);
            EffectInfo info;
            // Read after the row is set, because the reported latency has to follow the
            // oversampling position.
            model->describe(info);
            const int latency = oversampling > 0.5f ? c.oversampledLatency : 0;
            ASSERT_EQ(info.latency, latency) << c.id;
            model->setActive(0);
            const auto out = qor::test::runModel(*model, {left, right});
            // Starting at the latency keeps the unsigned subtraction from wrapping: with 3, out[3]
            // is held against left[0]. The samples before that go unchecked.
            for (size_t i = static_cast<size_t>(latency); i < left.size(); ++i)
            {
                ASSERT_EQ(out[0][i], left[i - static_cast<size_t>(latency)]) << c.id << " at " << i;
                ASSERT_EQ(out[1][i], right[i - static_cast<size_t>(latency)]) << c.id << " at " << i;
            }
        }
}

// Switched off after processing with oversampling on, an equaliser carries on from the last processed block: from
// the switch on the output is the input at the reported latency, and the seam is no steeper than the tone itself.
TEST(EqualiserModels, BypassCarriesOnFromTheLastProcessedBlock)
{
    constexpr double rate = 44100.0;
    constexpr double hz = 1000.0;
    constexpr double amplitude = 0.1;
    constexpr int processedBlocks = 64;
    constexpr int switchAt = processedBlocks * blockSize;
    // One tone cut in two keeps its phase across the switch, so the expected output just after it
    // can be read from samples before switchAt.
    const std::vector<float> tone = qor::test::sine(hz, rate, switchAt + 4 * blockSize, amplitude);
    const std::vector<float> before(tone.begin(), tone.begin() + switchAt);
    const std::vector<float> after(tone.begin() + switchAt, tone.end());
    // The largest step between neighbouring samples of the tone.
    const double slope = 2.0 * amplitude * std::sin(std::numbers::pi * hz / rate);

    for (const Model& m : models)
    {
        auto model = m.make();
        model->prepare(2, 2, static_cast<float>(rate));
        qor::test::setRow(*model, "Oversampling", 1.0f);
        if (m.id == NeumannW495b::effectId)
            qor::test::setRow(*model, "LPF", 4.0f); // its low-pass corners out of the tone's way
        const auto processed = qor::test::runModel(*model, {before, before});
        // Nothing is reset between the two runs, so the delay must still hold the end of the
        // processed input.
        model->setActive(0);
        const auto bypassed = qor::test::runModel(*model, {after, after});

        const auto latency = static_cast<size_t>(m.oversampledLatency);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            size_t firstWrong = 0;
            // The size test comes first to guard the index. Reaching after.size() means every
            // sample matched.
            while (firstWrong < after.size() &&
                   bypassed[ch][firstWrong] == tone[static_cast<size_t>(switchAt) + firstWrong - latency])
                ++firstWrong;
            EXPECT_EQ(firstWrong, after.size()) << m.id << ", channel " << ch << ": first sample off the input";
            // One block from each side of the switch, so the loop below also measures the step
            // across the join.
            std::vector<float> seam(processed[ch].end() - blockSize, processed[ch].end());
            seam.insert(seam.end(), bypassed[ch].begin(), bypassed[ch].begin() + blockSize);
            double largestStep = 0.0;
            for (size_t i = 1; i < seam.size(); ++i)
                largestStep = std::max(largestStep, static_cast<double>(std::abs(seam[i] - seam[i - 1])));
            // The tone's steepest step is about 0.0142, making the limit about 0.0178. The margin
            // also covers the processed block, whose steps scale with the model's gain at 1 kHz.
            EXPECT_LT(largestStep, 1.25 * slope) << m.id << ", channel " << ch;
        }
    }
}

} // namespace
