/*
 * Judges whole chains from the outside, by the samples they return, their meters and their display
 * data. A typical test builds a fresh chain, prepares it with its channel counts and rate, sets
 * rows and then pushes a repeatable signal through it, so that the result can be compared with the
 * input or with another run. With the modules powered off, what is left is the path around them,
 * and a routing error shows as a plain sample difference. Reading a meter can change it, so the
 * order of the reads matters in the meter tests.
 */
#include "VocalHarness.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

// How the vocal chain routes: power and solo of its nine modules, the oversampled front end's latency, the
// channel counts, and what it publishes for a display.

namespace
{

using namespace qor::test;

constexpr double rate = 44100.0;

// The two sides use neighbouring seeds so that they differ; swapped or mixed channels then show up
// in a comparison with the input.
Channels stereoNoise(int samples, unsigned seed = 3)
{
    return {noise(samples, 0.5, seed), noise(samples, 0.5, seed + 1)};
}

std::vector<int> moduleStates(Vocal& chain)
{
    float data[Vocal::moduleCount];
    EXPECT_EQ(chain.getDisplayData(Vocal::moduleStates, data, Vocal::moduleCount), Vocal::moduleCount);
    std::vector<int> states(Vocal::moduleCount);
    // The states are ints laid bit for bit into the float buffer, so they are copied as bytes;
    // converting the floats by value would give wrong numbers. This needs int and float to have
    // the same size.
    std::memcpy(states.data(), data, sizeof data);
    return states;
}

TEST(VocalRouting, WithEveryModulePoweredOffTheOutputIsTheInput)
{
    Vocal chain;
    chain.prepare(2, 2, static_cast<float>(rate));
    for (int m = 0; m < Vocal::moduleCount; ++m)
        set(chain, powerRow(static_cast<Vocal::Module>(m)), 0.0f);
    // The length has to be a whole number of blocks: runChain drops a remainder, and the loop
    // below reads the output up to the input's full length.
    const Channels in = stereoNoise(8192);
    const Channels out = runChain(chain, in, 2);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < in[c].size(); ++i)
            ASSERT_EQ(out[c][i], in[c][i]) << "channel " << c << ", sample " << i;
}

TEST(VocalRouting, PowerAndSoloDecideWhichModulesRun)
{
    // A powered-off module reports 0 even when it is soloed, and its solo still silences the
    // others. That is why the case with the equaliser soloed and off leaves no module running.
    constexpr int on = 2, silenced = 1, off = 0;
    struct Case
    {
        const char* what;
        std::vector<Vocal::Module> poweredOff;
        std::vector<Vocal::Module> soloed;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"nothing switched", {}, {}, {on, on, on, on, on, on, on, on, on}},
        {"tape and compressor off",
         {Vocal::tapeModule, Vocal::compressorModule},
         {},
         {on, off, on, on, off, on, on, on, on}},
        {"equaliser soloed",
         {},
         {Vocal::equaliserModule},
         {silenced, silenced, silenced, silenced, silenced, on, silenced, silenced, silenced}},
        {"equaliser soloed and off",
         {Vocal::equaliserModule},
         {Vocal::equaliserModule},
         {silenced, silenced, silenced, silenced, silenced, off, silenced, silenced, silenced}},
        {"tape and space soloed, space off",
         {Vocal::spaceModule},
         {Vocal::tapeModule, Vocal::spaceModule},
         {silenced, on, silenced, silenced, silenced, silenced, off, silenced, silenced}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vocal chain;
        chain.prepare(2, 2, static_cast<float>(rate));
        for (Vocal::Module m : c.poweredOff)
            set(chain, powerRow(m), 0.0f);
        for (Vocal::Module m : c.soloed)
            set(chain, soloRow(m), 1.0f);
        EXPECT_EQ(moduleStates(chain), c.states);

        // A module's peak meter is fed only when it runs.
        const Channels in = stereoNoise(4096);
        const Channels out = runChain(chain, in, 2);
        // The modules' peak meters lie 10 apart, so module 3 is read at micPrePeakMeter + 30. A
        // meter that was fed nothing reads -10000. The loop ends before the limiter, the last
        // module.
        for (int m = 0; m < Vocal::limiterModule; ++m)
            EXPECT_EQ(chain.getMeter(Vocal::micPrePeakMeter + 10 * m) > -10000.0f,
                      c.states[static_cast<size_t>(m)] == on)
                << "module " << m;

        bool anyRuns = false;
        for (int state : c.states)
            anyRuns = anyRuns || state == on;
        // Of the cases above only the equaliser soloed and off gets here. Comparing whole channel
        // lists also checks that their lengths agree.
        if (!anyRuns)
        {
            EXPECT_EQ(out, in) << "the master section alone passes the input";
        }
    }
}

TEST(VocalRouting, OversamplingDelaysTheChainAndItsBypassAlike)
{
    // Each pair is a position of the oversampling row and the latency in samples it must report,
    // so the last position expects 4. The latency is asked for after the row is set, because it
    // depends on it.
    for (const auto& [position, latency] : {std::pair{0, 0}, {1, 3}, {2, 4}})
    {
        SCOPED_TRACE(testing::Message() << "oversampling " << position);
        Vocal chain;
        chain.prepare(1, 1, static_cast<float>(rate));
        set(chain, Vocal::oversampling, static_cast<float>(position));
        EffectInfo info;
        chain.describe(info);
        EXPECT_EQ(info.latency, latency);

        // Every module off: the front end's up- and downsampling alone.
        for (int m = 0; m < Vocal::moduleCount; ++m)
            set(chain, powerRow(static_cast<Vocal::Module>(m)), 0.0f);
        const std::vector<float> in = noise(8192, 0.5);
        const std::vector<float> processed = runChain(chain, {in}, 1)[0];
        // The bypass carries on from the processed blocks: its first samples are the last ones that went in.
        chain.setActive(0);
        const std::vector<float> bypassed = runChain(chain, {in}, 1)[0];
        const auto delay = static_cast<size_t>(latency);
        // With a latency of 3 and 8192 samples, bypassed[0] must be in[8189], the third last
        // sample of the first run, and bypassed[3] must be in[0]. Running the same input twice is
        // what makes both halves of this expression come from one vector.
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(bypassed[i], i >= delay ? in[i - delay] : in[in.size() - delay + i]) << i;

        // The processed path lines up best with the input at the same delay.
        int bestLag = -1;
        double best = 0.0;
        // Noise resembles itself only when it is aligned, so the sum of products peaks at the true
        // delay. Starting at sample 4096 skips the start-up of the filters and keeps i - lag from
        // going below zero. If no sum is positive, bestLag stays -1 and the check fails.
        for (int lag = 0; lag < 8; ++lag)
        {
            double sum = 0.0;
            for (size_t i = 4096; i < in.size(); ++i)
                sum += static_cast<double>(processed[i]) * in[i - static_cast<size_t>(lag)];
            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }
        EXPECT_EQ(bestLag, latency);
    }
}

TEST(VocalRouting, AMonoVoiceBecomesStereoBeforeTheSpace)
{
    Vocal chain;
    chain.prepare(1, 2, static_cast<float>(rate));
    set(chain, Vocal::spaceWide, 10.0f); // a wide space differs left to right
    const Channels out = runChain(chain, {noise(16384, 0.3)}, 2);
    EXPECT_NE(out[0], out[1]);

    // The second chain keeps the other seven modules on. Exact equality of its sides shows that
    // none of those seven treats left and right differently when the voice is mono.
    Vocal dry;
    dry.prepare(1, 2, static_cast<float>(rate));
    for (Vocal::Module m : {Vocal::spaceModule, Vocal::delayModule})
        set(dry, powerRow(m), 0.0f);
    const Channels same = runChain(dry, {noise(16384, 0.3)}, 2);
    EXPECT_EQ(same[0], same[1]);
}

TEST(VocalRouting, TwoInputsIntoOneOutputKeepTheLeftAndWriteNoFurther)
{
    constexpr float untouched = 12345.0f;
    for (bool modulesOn : {true, false})
    {
        SCOPED_TRACE(modulesOn ? "every module on" : "every module off");
        Vocal chain;
        chain.prepare(2, 1, static_cast<float>(rate));
        // The second half of the condition skips the loop altogether when the modules are to stay
        // on.
        for (int m = 0; m < Vocal::moduleCount && !modulesOn; ++m)
            set(chain, powerRow(static_cast<Vocal::Module>(m)), 0.0f);
        const Channels in = stereoNoise(4096);
        // The blocks are driven by hand here because runChain copies out only the outputs asked
        // for, which would hide a write into the record after them.
        BlockBuffer inputs[2], outputs[2];
        for (size_t start = 0; start < in[0].size(); start += blockSize)
        {
            for (size_t c = 0; c < 2; ++c)
                std::copy_n(in[c].begin() + static_cast<std::ptrdiff_t>(start), blockSize, inputs[c].data);
            // Refilled before each block, so a stray write is caught in the very block that makes
            // it.
            std::fill_n(outputs[1].data, blockSize, untouched);
            chain.process(outputs, inputs, 0);
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_EQ(outputs[1].data[i], untouched) << "past the only output, sample " << start + i;
                ASSERT_TRUE(std::isfinite(outputs[0].data[i]));
                if (!modulesOn)
                {
                    ASSERT_EQ(outputs[0].data[i], in[0][start + i]) << "the left input, sample " << start + i;
                }
            }
        }
    }
}

TEST(VocalRouting, TheMonoMasterGivesEachSideHalfTheSum)
{
    Vocal chain;
    chain.prepare(2, 2, static_cast<float>(rate));
    for (int m = 0; m < Vocal::moduleCount; ++m)
        set(chain, powerRow(static_cast<Vocal::Module>(m)), 0.0f);
    set(chain, Vocal::masterStereoMode, 0.0f);
    // With the right side silent, half the sum is half the left input on both outputs. Sides kept
    // apart would leave the right output at zero, and a plain sum would come out twice as loud.
    const std::vector<float> left = noise(4096, 0.5);
    const Channels out = runChain(chain, {left, std::vector<float>(left.size(), 0.0f)}, 2);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_FLOAT_EQ(out[0][i], 0.5f * left[i]) << i;
        ASSERT_FLOAT_EQ(out[1][i], 0.5f * left[i]) << i;
    }
}

TEST(VocalRouting, TheEqualiserFiltersOnceInEitherPosition)
{
    auto equaliserOnly = [](float position)
    {
        Vocal chain;
        chain.prepare(1, 1, static_cast<float>(rate));
        for (int m = 0; m < Vocal::moduleCount; ++m)
            if (m != Vocal::equaliserModule)
                set(chain, powerRow(static_cast<Vocal::Module>(m)), 0.0f);
        set(chain, Vocal::eqPosition, position);
        set(chain, Vocal::eqMidGain, 12.0f);
        return runChain(chain, {noise(8192, 0.3)}, 1)[0];
    };
    const std::vector<float> before = equaliserOnly(0.0f);
    // With the other modules off, the equaliser gets the same input in either position, so the
    // runs must match bit for bit; filtering twice in just one position would break that. The
    // check after it rules out a match that comes from the equaliser not running at all.
    EXPECT_EQ(before, equaliserOnly(1.0f));
    EXPECT_NE(before, noise(8192, 0.3));
}

TEST(VocalRouting, MeterReadingsClearAsTheyAreRead)
{
    Vocal chain;
    chain.prepare(2, 2, static_cast<float>(rate));
    runChain(chain, stereoNoise(4096), 2);
    EXPECT_GT(chain.getMeter(Vocal::micPrePeakMeter), -20.0f);
    // No block is processed between the two reads, so the second can only show what the first left
    // behind.
    EXPECT_EQ(chain.getMeter(Vocal::micPrePeakMeter), -10000.0f) << "the held peaks were cleared";
    const float level = chain.getMeter(Vocal::postMultibandMeter);
    EXPECT_GT(level, -20.0f);
    EXPECT_EQ(chain.getMeter(Vocal::postMultibandMeter), level) << "the post-multiband level is not cleared";
    EXPECT_GT(chain.getMeter(Vocal::masterLeftMeter), -20.0f);
    EXPECT_EQ(chain.getMeter(Vocal::masterLeftMeter), -10000.0f);
    // An index without a meter answers 0, not the -10000 of a meter that has nothing to show.
    EXPECT_EQ(chain.getMeter(5), 0.0f) << "no meter at 5";
}

TEST(VocalRouting, GainReductionReadingsEaseBackAsTheyAreRead)
{
    Vocal chain;
    soloOnly(chain, Vocal::multibandModule);
    set(chain, Vocal::deEsserAmount, 15.0f);
    runChain(chain, {sine(9000.0, rate, 8192, 0.3)}, 1);
    // A sibilant tone: the de-esser cuts, and each read moves the reading 4 % of the way back to its idle 0.2 dB.
    const float first = chain.getMeter(Vocal::deEsserReductionMeter);
    EXPECT_LT(first, -6.0f);
    float reading = first;
    // Reading alone moves the value, as no audio runs in this loop. From a first reading of -10
    // dB, the gap of 10.2 dB shrinks to 10.2 · 0.96^200, about 0.003 dB, which is inside the
    // tolerance below.
    for (int read = 0; read < 200; ++read)
    {
        const float next = chain.getMeter(Vocal::deEsserReductionMeter);
        ASSERT_GT(next, reading) << read;
        reading = next;
    }
    EXPECT_NEAR(reading, 0.2f, 0.01f); // a reading at rest is 0 dB with its 0.2 dB offset
    EXPECT_NEAR(chain.getMeter(Vocal::deBoxGainMeter), 0.2f, 1e-6f) << "no boxy band, no cut";
}

TEST(VocalRouting, DisplayDataStaysInsideTheCallersRoom)
{
    constexpr float untouched = 12345.0f;
    Vocal chain;
    for (int kind : {0, 1, 2, 4})
        for (int capacity : {0, 5, 400})
        {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", room for " << capacity);
            // The eight values past the capacity are guards that must keep their fill. They also
            // give the call a valid pointer when the capacity is 0.
            std::vector<float> data(static_cast<size_t>(capacity) + 8, untouched);
            const int written = chain.getDisplayData(kind, data.data(), capacity);
            EXPECT_LE(written, capacity);
            for (size_t i = static_cast<size_t>(capacity); i < data.size(); ++i)
                ASSERT_EQ(data[i], untouched) << i;
        }

    std::vector<float> curve(400, untouched);
    EXPECT_EQ(chain.getDisplayData(Vocal::equaliserCurve, curve.data(), static_cast<int>(curve.size())), 325);
    EXPECT_EQ(curve[325], untouched);

    // The module states answer with the count of the analyser's requests, the caller's room or the band count,
    // and write only the nine states.
    std::vector<float> bands(400), states(400, untouched);
    const int bandCount = chain.getDisplayData(Vocal::analyserBandPositions, bands.data(), 400);
    ASSERT_GT(bandCount, Vocal::moduleCount);
    // The return value is not the number of values written here: it exceeds nine while only nine
    // are filled, so it must not serve as the length of the states.
    EXPECT_EQ(chain.getDisplayData(Vocal::moduleStates, states.data(), 400), bandCount);
    EXPECT_EQ(states[Vocal::moduleCount], untouched);

    // The axis: 22 Hz at point 0, 20 kHz at point 325.
    float hz[] = {1000.0f};
    // The input goes in through the array and the result comes back as the return value. For 1000
    // Hz the position is 325 · 3.8167 / 6.8124 = 182.08, cut to point 182.
    EXPECT_EQ(chain.getDisplayData(Vocal::frequencyToPoint, hz, 1),
              static_cast<int>(325 * std::log(1000.0 / 22.0) / std::log(20000.0 / 22.0)));
    float point[] = {325.0f};
    // The answer is an int, so the tolerance of 1 allows for a result just under 20000 being cut
    // to 19999.
    EXPECT_NEAR(chain.getDisplayData(Vocal::pointToFrequency, point, 1), 20000, 1);
}

TEST(VocalRouting, TheReversedSensitivityRowRunsFromZeroDownToMinusFifteen)
{
    Vocal chain;
    // The two setters answer in opposite units: this one takes a position from 0 to 1 and returns
    // the row's value, while setParameter takes the value and returns the position.
    EXPECT_EQ(chain.setParameterNormalised(Vocal::compressorLfSens, true, 0.0f), 0.0f);
    EXPECT_EQ(chain.setParameterNormalised(Vocal::compressorLfSens, true, 1.0f), -15.0f);
    EXPECT_EQ(chain.setParameter(Vocal::compressorLfSens, true, -15.0f), 1.0f);
    // On the reversed row the position grows as the value falls: -6 / -15 = 0.4. A value of -20
    // would give 1.33 and is held at 1.
    EXPECT_EQ(chain.setParameter(Vocal::compressorLfSens, true, -6.0f), 0.4f);
    EXPECT_EQ(chain.setParameter(Vocal::compressorLfSens, true, -20.0f), 1.0f) << "clamped to the row";
}

} // namespace
