/*
 * Runs audio on one thread while another keeps loading presets, moving a trim, changing the
 * calibration and asking for meters. Two things are checked afterwards: that processBlock did not
 * allocate, and that the engine ended up where its state says it is. For the second, a fresh
 * engine is loaded with the final state, both are fed the same signal until old history has faded,
 * and their outputs are compared sample by sample.
 */
#include "ProductTestEnvironment.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PreferencesSet.h"
#include "product/Resources.h"
#include "product/Setup.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using qor::test::ProductEnvironment;

constexpr int blockSize = 512;
constexpr double sampleRate = 44100;

// A state in which every stage is busy, so that any value that goes astray shows in the output.
void setBusyState(Core& core, float amount)
{
    // Some values follow the amount and others run against it, so two amounts differ in many
    // places. With 0.2 mid_drive is 0.2, side_drive 0.8 and master_mid_side off; with 0.9 they are
    // 0.9, about 0.1 and on.
    const std::pair<const char*, float> values[] = {
        {"mid_vintage_drive_power", 1},
        {"mid_drive", amount},
        {"mid_indigo_eq_power", 1},
        {"mid_eq_low_gain", 1 - amount},
        {"mid_hf_smoother_power", 1},
        {"mid_threshold", amount},
        {"side_vintage_drive_power", 1},
        {"side_drive", 1 - amount},
        {"master_mid_side", amount > 0.5f ? 1.0f : 0},
        {"master_transformer_power", 1},
        {"transformer_amount", amount},
        {"master_stereo_power", 1},
        {"master_width", amount},
        {"mid_hpf", amount},
    };
    for (const auto& [id, value] : values)
        core.setParameterNormalised(qx::ParameterAddress(id), value, true);
}

struct Signal
{
    // The channels differ in frequency and level, so swapped or mixed channels would change the
    // result.
    explicit Signal(int length)
        : left(qor::test::sine(220, sampleRate, length, 0.5))
        , right(qor::test::sine(1330, sampleRate, length, 0.3))
    {
    }

    // Position plus the buffer's length has to stay within the signal, as nothing is checked here.
    // The samples are not written after construction, so the audio thread can read them without a
    // lock.
    void fill(juce::AudioBuffer<float>& buffer, int position) const
    {
        buffer.copyFrom(0, 0, left.data() + position, buffer.getNumSamples());
        buffer.copyFrom(1, 0, right.data() + position, buffer.getNumSamples());
    }

    std::vector<float> left;
    std::vector<float> right;
};

TEST(CoreThreaded, ParametersStatesCalibrationAndMetersWhileAudioRuns)
{
    ProductEnvironment environment;
    const auto owned = environment.createCore();
    auto* core = owned.get();
    ASSERT_NE(core, nullptr);
    core->setPlayConfigDetails(2, 2, sampleRate, blockSize);
    core->prepareToPlay(sampleRate, blockSize);

    // Two presets to load back and forth.
    juce::MemoryBlock presetA, presetB;
    // Both presets are captured before the audio thread starts, so the loop below only has to load
    // finished blocks.
    setBusyState(*core, 0.2f);
    core->createStateBlock(presetA, static_cast<int>(qx::StateMode::preset));
    setBusyState(*core, 0.9f);
    core->createStateBlock(presetB, static_cast<int>(qx::StateMode::preset));

    const Signal signal(blockSize * 64);
    std::atomic<bool> running{true};
    std::atomic<long> audioAllocations{0};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            int position = 0;
            while (running.load())
            {
                signal.fill(buffer, position);
                // Wraps after 63 of the 64 blocks, so the last start is 62 * 512 and a full block
                // still fits.
                position = (position + blockSize) % (blockSize * 63);
                // Created after the fill and read right after processBlock, so the count covers
                // that call.
                const qor::test::AllocationGuard guard;
                core->processBlock(buffer, midi);
                audioAllocations += guard.count();
                ++blocks;
            }
        });

    auto* preferences = qx::PluginResources::getInstance()->getPreferences();
    auto* setup = core->getProductSetup();
    const float calibrations[] = {-8, -14, -16, -18, -21};
    // The cycles of 2, 7 and 5 rounds keep shifting against each other, so presets, trims and
    // calibrations meet in changing combinations. The last round, 299, leaves preset B, a trim
    // position of 5/7 and a calibration of -21.
    for (int round = 0; round < 300; ++round)
    {
        const auto& preset = round % 2 == 0 ? presetA : presetB;
        ASSERT_TRUE(core->setStateFromBinary(preset.getData(), static_cast<int>(preset.getSize()),
                                             static_cast<int>(qx::StateMode::preset))
                        .wasOk());
        core->setParameterNormalised(qx::ParameterAddress("master_out_trim"), static_cast<float>(round % 7) / 7, true);
        preferences->set(Resources::meterCalibrationId,
                         MeterCalibrationCarer::toPreferenceValue(calibrations[round % 5]), false, true);
        [[maybe_unused]] const auto readings = setup->getMeterReadings();
    }
    // Let the audio thread run past the last change.
    while (blocks.load() < 50)
        std::this_thread::yield();
    running.store(false);
    // The main thread calls processBlock itself further down, so the audio thread has to be
    // finished by then.
    audio.join();
    EXPECT_EQ(audioAllocations.load(), 0);

    // The engine that lived through all of this and a fresh one with the same state must now sound the same.
    auto fresh = qx::createPluginSetup();
    // Taken from the live set-up after the last change, so it includes the trim that was set on
    // top of the preset.
    const auto state = core->getCurrentSetup()->createXml();
    ASSERT_TRUE(fresh->loadFromXml(*state, static_cast<int>(qx::StateMode::host)).wasOk());
    fresh->getEngine()->prepare(2, 2, static_cast<float>(sampleRate));

    juce::AudioBuffer<float> ours(2, blockSize), theirs(2, blockSize);
    juce::MidiBuffer midi;
    double largestDifference = 0;
    // 400 blocks are 204800 samples, about 4.6 s, which gives filters and smoothed values time to
    // forget their different pasts. Only the 8 blocks after that are compared.
    const int settleBlocks = 400;
    for (int block = 0; block < settleBlocks + 8; ++block)
    {
        // Stays within the first 60 blocks of the signal. Both buffers get the same input, so a
        // difference can only come from the engines.
        const int position = (block % 60) * blockSize;
        signal.fill(ours, position);
        signal.fill(theirs, position);
        core->processBlock(ours, midi);
        // Input and output are the same pointers, so the engine works in place.
        fresh->getEngine()->process(theirs.getArrayOfWritePointers(), theirs.getArrayOfWritePointers(), blockSize);
        if (block >= settleBlocks)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    largestDifference =
                        std::max(largestDifference,
                                 static_cast<double>(std::abs(ours.getSample(c, i) - theirs.getSample(c, i))));
    }
    EXPECT_LT(largestDifference, 1e-4);
    // Two silent outputs would also agree, so the last block has to carry a signal.
    EXPECT_GT(qor::test::rms({ours.getReadPointer(0), static_cast<size_t>(blockSize)}), 0.01);
}

} // namespace
