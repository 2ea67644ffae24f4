/*
 * Runs the same behavioural checks over a table of compressors, whose entries carry a factory, the
 * names of the rows to set and flags for how strict a check may be. A test takes a fresh model
 * from the factory, sets its rows by name, sends a whole signal through runModel and compares the
 * output with the input, with another run or with a level. Building a new model for each run keeps
 * envelopes and delay lines of one measurement out of the next. The timing test borrows factories
 * from the table by index, so it depends on the table's order.
 */
#include "ModelHarness.h"
#include "models/dynamics/Comp160DSP.h"
#include "models/dynamics/DynamicsLA2A.h"
#include "models/dynamics/DynamicsSSL4000.h"
#include "models/dynamics/Fairchild670.h"
#include "models/dynamics/Urei1176.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What an engineer would check on each compressor with a signal generator and a scope: the bypass is the input
// at the reported latency, the parallel mix blends what it says, mid/side keeps a centred signal centred and the
// solos silence the other path, and the time controls move the timing the right way.

namespace
{

using qor::test::runModel;
using qor::test::setRow;
using Signal = std::vector<float>;
using Channels = std::vector<Signal>;

constexpr double rate = 44100.0;

// One compressor under test. The entries are filled by position, so the order of the members
// matters. The flags default to the strictest expectation, and an entry turns one off where the
// model's signal path cannot meet it.
struct Compressor
{
    const char* name;
    std::function<std::unique_ptr<TEffect>()> make; // settings that make the processed path audible
    const char* parallelRow;
    const char* modeRow;    // the mid/side switch
    bool linearMix = true;  // nothing nonlinear follows the mix
    bool dryAligned = true; // the dry path is delayed, not resampled with the processed one
    bool oddOnly = true;    // no stage with even harmonics, so a side signal keeps its exact opposite phase
    // Whether the model has rows named "Mid Solo" and "Side Solo".
    bool hasSolos = true;
};

// Turns a model type and its settings into a factory. The settings are captured by value, so the
// factory outlives this call, and they are applied after prepare, on a model that already knows
// its rate and channels.
template <typename Model>
std::function<std::unique_ptr<TEffect>()> maker(std::function<void(TEffect&)> settings)
{
    return [settings]
    {
        auto model = std::make_unique<Model>();
        model->prepare(2, 2, static_cast<float>(rate));
        settings(*model);
        return model;
    };
}

// The order counts: the timing test takes the FET, the bus and the opto compressor as entries 0, 1
// and 3.
const Compressor compressors[] = {
    {"FET", maker<Urei1176>([](TEffect& m) { setRow(m, "Input", -20); }), "Parallel", "Mode", true, false},
    {"bus",
     maker<DynamicsSSL4000>(
         [](TEffect& m)
         {
             setRow(m, "Output", 0);
             setRow(m, "Threshold", -10);
         }),
     "Parallel", "Mode"},
    {"variable-mu",
     maker<Fairchild670>(
         [](TEffect& m)
         {
             for (const char* row : {"Right/Side Threshold", "Left/Mid Threshold"})
                 setRow(m, row, 6);
         }),
     "Parallel Mix", "Lat-Vert On/Off", true, true, false, false},
    {"opto",
     maker<DynamicsLA2A>(
         [](TEffect& m)
         {
             setRow(m, "Output", 0);
             setRow(m, "Peak Reduction", 60);
         }),
     "Parallel", "Mid-Side Mode", true, true, false},
    {"VCA",
     maker<Comp160DSP>(
         [](TEffect& m)
         {
             setRow(m, "Threshold", 0.1f);
             setRow(m, "Compression", 0.5f);
         }),
     "Parallel", "Mode", false, false, false},
};

// Asks the model afresh each time, since the latency depends on the oversampling row. Call it
// after the settings are made.
int latencyOf(TEffect& model)
{
    EffectInfo info;
    model.describe(info);
    return info.latency;
}

// Counts the switch positions from the row's maximum: a maximum of 2 means positions 0, 1 and 2,
// so 3. A model without the row counts as 1, so loops over the positions still run once.
int oversamplingPositions(TEffect& model)
{
    EffectInfo info;
    model.describe(info);
    for (int i = 0; i < info.parameterCount; ++i)
        if (std::string(info.parameters[i].name) == "Oversampling")
            return static_cast<int>(info.parameters[i].max) + 1;
    return 1;
}

// The channels carry different noise, so swapping them or leaking one into the other would show in
// the comparisons.
Channels stereoNoise(int length)
{
    return {qor::test::noise(length, 0.7, 3), qor::test::noise(length, 0.7, 4)};
}

TEST(CompressorBehaviour, AThreeWayOversamplingSwitchReadsItsTruncatedPosition)
{
    // An integer row is read truncated toward zero: 0.7 is still 1x, 1.7 is 2x.
    const std::pair<float, int> positions[] = {{0.0f, 0}, {0.7f, 0}, {1.0f, 3}, {1.7f, 3}, {2.0f, 4}};
    for (const Compressor& c : compressors)
    {
        // The latencies of 0, 3 and 4 samples are expected of three-way switches only; other
        // models are passed over.
        if (oversamplingPositions(*c.make()) != 3)
            continue;
        for (const auto& [value, latency] : positions)
        {
            auto model = c.make();
            setRow(*model, "Oversampling", value);
            EXPECT_EQ(latencyOf(*model), latency) << c.name << ", oversampling " << value;
        }
    }
}

TEST(CompressorBehaviour, BypassIsTheInputAtTheReportedLatency)
{
    const int length = 64 * blockSize;
    const Channels input = stereoNoise(length);
    for (const Compressor& c : compressors)
        for (int position = 0; position < oversamplingPositions(*c.make()); ++position)
        {
            // Position 0 leaves the row alone, because models without an oversampling row come
            // through here too.
            auto model = c.make();
            if (position > 0)
                setRow(*model, "Oversampling", static_cast<float>(position));
            model->setActive(0);
            const int latency = latencyOf(*model);
            const Channels output = runModel(*model, input);
            // The first output samples have no input to match, so the comparison starts at the
            // latency: at 3 samples, output[3] must equal input[0] bit for bit.
            for (size_t k = 0; k < 2; ++k)
                for (int n = latency; n < length; ++n)
                    ASSERT_EQ(output[k][static_cast<size_t>(n)], input[k][static_cast<size_t>(n - latency)])
                        << c.name << ", oversampling " << position << ", channel " << k << ", sample " << n;
        }
}

TEST(CompressorBehaviour, ParallelMixBlendsTheProcessedAndTheAlignedDrySignal)
{
    const int length = 256 * blockSize;
    const Channels input = stereoNoise(length);
    for (const Compressor& c : compressors)
        for (int position = 0; position < oversamplingPositions(*c.make()); ++position)
        {
            // Renders the same noise through a fresh model at the given parallel percentage and
            // returns the output with the latency. A threshold above 0 is written, normalised, to
            // parameter 0, whichever row that is in the model; 0 leaves the factory's setting.
            auto at = [&](float percent, float threshold)
            {
                auto model = c.make();
                if (position > 0)
                    setRow(*model, "Oversampling", static_cast<float>(position));
                setRow(*model, c.parallelRow, percent);
                if (threshold > 0.0f)
                    model->setParameterNormalised(0, false, threshold);
                return std::pair{runModel(*model, input), latencyOf(*model)};
            };
            const auto [dry, latency] = at(0, 0);
            const auto [dryOtherSettings, unused] = at(0, 0.9f);
            EXPECT_EQ(dry, dryOtherSettings) << c.name << ": at 0 % the processing is not heard";
            // With a nonlinear stage behind the mix, the output at 50 % is not the mean of the two
            // ends, so the rest does not apply.
            if (!c.linearMix)
                continue;

            const auto [wet, wetLatency] = at(100, 0);
            const auto [half, halfLatency] = at(50, 0);
            for (size_t k = 0; k < 2; ++k)
                for (int n = latency; n < length; ++n)
                {
                    const auto i = static_cast<size_t>(n);
                    // A dry path that is only delayed must match the input exactly. One that is
                    // resampled with the processed signal passes through filters, so above
                    // position 0 only the blend is checked.
                    if (position == 0 || c.dryAligned)
                    {
                        ASSERT_EQ(dry[k][i], input[k][static_cast<size_t>(n - latency)])
                            << c.name << ", oversampling " << position << ", sample " << n;
                    }
                    ASSERT_NEAR(half[k][i], 0.5f * wet[k][i] + 0.5f * dry[k][i], 1e-5f)
                        << c.name << ", oversampling " << position << ", sample " << n;
                }
        }
}

// Level of the last samples alone, which leaves out the start, where gains and detectors are still
// moving. The tail must not be longer than the signal.
double rmsOfTail(const Signal& s, size_t tail)
{
    return qor::test::rms(std::span<const float>(s).last(tail));
}

TEST(CompressorBehaviour, MidSideKeepsTheCentreAndTheSolosSilenceTheOtherPath)
{
    const int length = 400 * blockSize;
    const Signal tone = qor::test::sine(1000.0, rate, length, 0.4);
    Signal inverted(tone.size());
    std::transform(tone.begin(), tone.end(), inverted.begin(), [](float x) { return -x; });
    // Equal channels contain no side, and opposite ones no mid, since x + (-x) = 0. Each signal
    // therefore exercises one path alone.
    const Channels centred{tone, tone};
    const Channels sides{tone, inverted};
    const size_t tail = 100 * blockSize;

    for (const Compressor& c : compressors)
    {
        // Builds a model with mid/side on and the parallel mix fully processed, so that the
        // mid/side path is what is heard. A null solo leaves both solos as the factory set them.
        auto midSide = [&](const char* solo)
        {
            auto model = c.make();
            setRow(*model, c.parallelRow, 100);
            setRow(*model, c.modeRow, 1);
            if (solo != nullptr)
                setRow(*model, solo, 1);
            return model;
        };

        auto plain = midSide(nullptr);
        const Channels centre = runModel(*plain, centred);
        EXPECT_EQ(centre[0], centre[1]) << c.name << ": a centred signal stays centred";
        EXPECT_GT(rmsOfTail(centre[0], tail), 0.01) << c.name;
        auto other = midSide(nullptr);
        const Channels side = runModel(*other, sides);
        if (c.oddOnly)
        {
            for (size_t i = 0; i < side[0].size(); ++i)
                ASSERT_EQ(side[0][i], -side[1][i]) << c.name << ": a side signal stays in opposite phase, " << i;
        }
        else
        {
            // Even harmonics leave a little mid behind.
            Signal sum(side[0].size()), difference(side[0].size());
            for (size_t i = 0; i < sum.size(); ++i)
            {
                sum[i] = side[0][i] + side[1][i];
                difference[i] = side[0][i] - side[1][i];
            }
            // The mid that remains may reach a tenth of the side, that is -20 dB.
            EXPECT_LT(qor::test::rms(sum), 0.1 * qor::test::rms(difference)) << c.name;
        }

        if (!c.hasSolos)
            continue;
        // Muted means silent, but for what even harmonics carry onto the other path.
        const double muted = c.oddOnly ? 1e-6 : 1e-3;
        // A centred tone lives in the mid alone, so muting the mid must leave silence. Measuring
        // the tail gives the gate time to close.
        auto sideSolo = midSide("Side Solo");
        EXPECT_LT(rmsOfTail(runModel(*sideSolo, centred)[0], tail), muted) << c.name << ": side solo mutes the mid";
        auto midSolo = midSide("Mid Solo");
        EXPECT_LT(rmsOfTail(runModel(*midSolo, sides)[0], tail), muted) << c.name << ": mid solo mutes the side";
        // Mid Solo alone has just silenced this side signal; adding Side Solo must bring it back.
        auto both = midSide("Mid Solo");
        setRow(*both, "Side Solo", 1);
        EXPECT_GT(rmsOfTail(runModel(*both, sides)[0], tail), 0.01) << c.name << ": both solos play both";
    }
}

// Time for the output level of a 1 kHz tone to cover 63 % of its change in dB after the tone steps from one
// level to another.
double settleSeconds(TEffect& model, double from, double to)
{
    // One second lets the gain settle at the first level. The 2.5 s after the step are the longest
    // time that can be reported.
    const int before = static_cast<int>(1.0 * rate), after = static_cast<int>(2.5 * rate);
    Signal input = qor::test::sine(1000.0, rate, before + after, 1.0);
    // One continuous sine is scaled, so its phase runs on through the step and only the level
    // jumps.
    for (int n = 0; n < before + after; ++n)
        input[static_cast<size_t>(n)] *= static_cast<float>(n < before ? from : to);
    const Channels output = runModel(model, {input, input});

    // Output level over whole cycles.
    const int window = 44;
    // A 1 kHz cycle lasts 44.1 samples, so a window of 44 holds a crest wherever it starts and the
    // peak reads the level with little ripple.
    auto levelDb = [&](int start)
    {
        const auto slice = std::span<const float>(output[0]).subspan(static_cast<size_t>(start), window);
        return qor::test::gainToDb(qor::test::peak(slice));
    };
    const double settled = levelDb(before + after - 2 * window);
    // The level right after the step if the gain had not moved yet: the old output level plus the
    // step itself, which is 32 dB from 0.02 to 0.8. If the output then settles 10 dB lower, the
    // mark lies 6.3 dB below the start.
    const double start = levelDb(before - 2 * window) + qor::test::gainToDb(to / from);
    const double mark = start + (settled - start) * 0.63;
    // In an attack the level falls to the mark, in a release it rises to it. Moving on by 4
    // samples gives a resolution of 0.09 ms.
    for (int n = before; n + window < before + after; n += 4)
        if ((settled < start && levelDb(n) <= mark) || (settled > start && levelDb(n) >= mark))
            return (n - before) / rate;
    // A level that never reaches the mark, or does not change at all, reads as the whole observed
    // time.
    return 2.5;
}

// One control measured at two settings. The words fast and slow refer to the expected time, not to
// the size of the value: the opto's attack is fast at 1 and slow at -1. The slow time must exceed
// the fast one by more than minimumRatio.
struct TimeControl
{
    const char* compressor;
    std::function<std::unique_ptr<TEffect>()> make;
    // Two rows where each side has its own control; an unused place is null and skipped.
    const char* rows[2];
    float fast, slow;
    bool attack; // else release
    double minimumRatio;
};

// Left/right operation with the same threshold on both sides, since the test sends the same tone
// to both channels.
std::unique_ptr<TEffect> fairchildLeftRight()
{
    auto model = std::make_unique<Fairchild670>();
    setRow(*model, "Lat-Vert On/Off", 0);
    for (const char* row : {"Right/Side Threshold", "Left/Mid Threshold"})
        setRow(*model, row, 7);
    return model;
}

TEST(CompressorBehaviour, TimeControlsMoveAttackAndRelease)
{
    // Wraps a factory so that its models run fully processed; a dry share would dilute the level
    // change being timed. The row name is kept as a pointer, so it has to outlive the factory, as
    // a string literal does.
    auto wet = [](std::function<std::unique_ptr<TEffect>()> make, const char* parallel)
    {
        return [make, parallel]
        {
            auto model = make();
            setRow(*model, parallel, 100);
            return model;
        };
    };
    const TimeControl controls[] = {
        {"FET", wet(compressors[0].make, "Parallel"), {"Attack", nullptr}, 0, 7, true, 3.0},
        {"FET", wet(compressors[0].make, "Parallel"), {"Release", nullptr}, 0, 7, false, 3.0},
        {"bus", wet(compressors[1].make, "Parallel"), {"Attack", nullptr}, 0, 1, true, 3.0},
        {"bus", wet(compressors[1].make, "Parallel"), {"Release", nullptr}, 0, 0.8f, false, 2.0},
        {"variable-mu", fairchildLeftRight, {"Left/Mid Mode", "Right/Side Mode"}, 0, 3, false, 3.0},
        {"variable-mu", fairchildLeftRight, {"Left/Mid Mode", "Right/Side Mode"}, 0, 2, true, 1.3},
        // The modifier divides the attack time and multiplies the release time.
        {"opto", wet(compressors[3].make, "Parallel"), {"Time Constant modifier", nullptr}, 1, -1, true, 3.0},
        {"opto", wet(compressors[3].make, "Parallel"), {"Time Constant modifier", nullptr}, -1, 1, false, 3.0},
    };
    for (const TimeControl& t : controls)
    {
        // An attack is timed on a step up in level and a release on the same step down, with a new
        // model for each setting.
        auto measure = [&](float value)
        {
            auto model = t.make();
            for (const char* row : t.rows)
                if (row != nullptr)
                    setRow(*model, row, value);
            return t.attack ? settleSeconds(*model, 0.02, 0.8) : settleSeconds(*model, 0.8, 0.02);
        };
        const double fast = measure(t.fast), slow = measure(t.slow);
        EXPECT_GT(slow, fast * t.minimumRatio)
            << t.compressor << " " << t.rows[0] << (t.attack ? " attack" : " release") << ": " << fast << " s at "
            << t.fast << ", " << slow << " s at " << t.slow;
    }
}

} // namespace
