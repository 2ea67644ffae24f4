/*
 * Exercises the replacement of a running set-up by a newly loaded one while an audio thread may be
 * rendering. A load hands over a pending set-up, the swap moves the outgoing one to a spill-over
 * slot, and set-ups that no longer fit are deleted later from the message loop. The tests follow
 * this through the static counters and serial numbers of GainSetup, so they compare against values
 * read at their start. The last test renders one very long block and checks its samples.
 */
#include "core/TestProduct.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using namespace qor::test;

// A core that loads every state into a new set-up, with an audio thread that runs small blocks.
class SwappingCoreThreaded : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(core.setup(), nullptr) << qx::PluginResources::getLoadErrorMessage();
        core.setLoadsStateInPlace(false);
        core.setPlayConfigDetails(2, 2, 44100, 32);
        core.prepareToPlay(44100, 32);
        // The counter is static and would otherwise carry over from an earlier test.
        GainSetup::deletedOffMessageThread = 0;
    }

    // A failed ASSERT leaves the test body early, and destroying a thread that is still joinable
    // would terminate the program.
    void TearDown() override { stopAudio(); }

    void startAudio()
    {
        running = true;
        audio = std::thread{[this]
                            {
                                juce::AudioBuffer<float> buffer(2, 32);
                                juce::MidiBuffer midi;
                                while (running)
                                {
                                    buffer.clear();
                                    // processBlock runs under the callback lock, as it does when a
                                    // JUCE host drives the processor.
                                    const juce::ScopedLock sl(core.getCallbackLock());
                                    core.processBlock(buffer, midi);
                                    blocks.fetch_add(1);
                                    juce::Thread::sleep(1);
                                }
                            }};
    }

    void stopAudio()
    {
        // The flag must be cleared before the join, or the loop would never end. A second call
        // does nothing, since a joined thread is no longer joinable; TearDown relies on that after
        // a test has stopped the audio itself.
        running = false;
        if (audio.joinable())
            audio.join();
    }

    void loadPresetState(float normalisedGain)
    {
        // Takes the core's present state as a template and changes just the gain, which the XML
        // holds in decibels: with a range of -24 to 24, 0.75 becomes 12.
        auto xml = core.createStateXml(static_cast<int>(qx::StateMode::preset));
        xml->getChildByName("effect")
            ->getChildByName("parameters")
            ->getChildByAttribute("name", "gain")
            ->setAttribute("user_value", minGainDb + normalisedGain * (maxGainDb - minGainDb));
        ASSERT_TRUE(core.applyStateXml(*xml, static_cast<int>(qx::StateMode::preset)).wasOk());
    }

    std::vector<int> spilloverSerials() const
    {
        std::vector<int> serials;
        const auto* slots = core.getEngineSlots();
        for (int i = 0; i < slots->getNumSpilloverSlots(); ++i)
            if (const auto& slot = slots->getSpilloverSlot(i); slot.isActive())
                serials.push_back(dynamic_cast<GainSetup*>(slot.getSetup())->serial);
        // Sorted because the position of a set-up in the slots need not follow its age.
        std::sort(serials.begin(), serials.end());
        return serials;
    }

    ProductEnvironment environment;
    GainCore core;
    std::thread audio;
    std::atomic<bool> running{false};
    std::atomic<int> blocks{0};
};

TEST_F(SwappingCoreThreaded, FiveSwapsWithFourSpilloverSlotsDeleteExactlyTheOldestOnTheMessageThread)
{
    const int first = core.setup()->serial;
    const int aliveBefore = GainSetup::alive;
    startAudio();
    for (int i = 1; i <= 5; ++i)
    {
        loadPresetState(0.1f * static_cast<float>(i));
        EXPECT_EQ(core.swaps, i);
        EXPECT_TRUE(core.getEngineSlots()->getAudioThreadCall().isAudioAlive()) << "swapped by the audio thread";
    }
    // Five loads add five set-ups. Four outgoing ones stay in the slots and the oldest is deleted,
    // which leaves 5 - 1 = 4 more than before.
    EXPECT_TRUE(runMessagesUntil([&] { return GainSetup::alive == aliveBefore + 4; }));
    // The slots are read below without a lock, so the audio thread has to be gone first.
    stopAudio();

    EXPECT_EQ(GainSetup::deletedOffMessageThread, 0);
    EXPECT_EQ(spilloverSerials(), (std::vector<int>{first + 1, first + 2, first + 3, first + 4}));
    EXPECT_EQ(core.setup()->serial, first + 5);
    EXPECT_FLOAT_EQ(core.getCurrentSetup()->getParameterNormalised("gain"), 0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dynamic_cast<GainSetup*>(core.getEngineSlots()->getSpilloverSlot(i).getSetup())->retired);

    // A new sample rate retires every spill-over set-up in the next block.
    core.setPlayConfigDetails(2, 2, 48000, 32);
    core.prepareToPlay(48000, 32);
    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;
    // With the audio thread stopped, the test renders this block itself. Afterwards just the
    // current set-up is left, so the count returns to its starting value.
    core.processBlock(buffer, midi);
    EXPECT_TRUE(runMessagesUntil([&] { return GainSetup::alive == aliveBefore; }));
    EXPECT_TRUE(spilloverSerials().empty());
}

TEST_F(SwappingCoreThreaded, WithAStoppedDeviceALoadCompletesAfterTheTimeOut)
{
    const auto start = juce::Time::getMillisecondCounter();
    loadPresetState(0.75f);
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_EQ(core.swaps, 1);
    // The lower bound shows that the load did wait for an audio thread, and the upper one that it
    // gave up by itself.
    EXPECT_GE(elapsed, 240u);
    EXPECT_LT(elapsed, 1000u);
    EXPECT_FALSE(core.getEngineSlots()->getAudioThreadCall().isAudioAlive());
    EXPECT_FLOAT_EQ(core.getCurrentSetup()->getParameterNormalised("gain"), 0.75f);
    // The next block marks the audio alive again.
    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;
    core.processBlock(buffer, midi);
    EXPECT_TRUE(core.getEngineSlots()->getAudioThreadCall().isAudioAlive());
}

TEST_F(SwappingCoreThreaded, AFailedLoadSwapsNothing)
{
    const auto xml = juce::parseXML("<setup version=\"9\"><effect id=\"TEST_GAIN\"/></setup>");
    const int alive = GainSetup::alive;
    EXPECT_TRUE(core.applyStateXml(*xml, static_cast<int>(qx::StateMode::preset)).failed());
    EXPECT_EQ(core.swaps, 0);
    // A set-up built for the failed load, if there was one, must be gone by the time the call
    // returns.
    EXPECT_EQ(GainSetup::alive, alive);
}

TEST(EngineSlotsThreaded, WithoutSpilloverSlotsTheOutgoingSetupGoesAtOnce)
{
    ProductEnvironment environment;
    GainCore core{qx::PluginCore::Settings().withSpilloverSlots(0)};
    core.setLoadsStateInPlace(false);
    // Counted with the core's first set-up in place. The swap adds one and the deletion takes one
    // away, so the same number is expected at the end.
    const int alive = GainSetup::alive;
    std::thread audio{[&]
                      {
                          // Swapped on another thread, deleted on the message thread.
                          core.getEngineSlots()->setPending(std::make_unique<GainSetup>(), 1);
                          core.getEngineSlots()->swapInPendingSetup(&core);
                      }};
    audio.join();
    // The message loop has not run yet, so the outgoing set-up is still waiting to be deleted.
    EXPECT_EQ(core.getEngineSlots()->getNumGarbageItems(), 1u);
    EXPECT_TRUE(runMessagesUntil([&] { return GainSetup::alive == alive; }));
}

TEST(EngineSlotsThreaded, BlocksLongerThanPreparedAreRenderedWhole)
{
    ProductEnvironment environment;
    GainCore core;
    core.setPlayConfigDetails(2, 2, 44100, 512);
    core.prepareToPlay(44100, 512);
    core.setParameterNormalised("gain", 0.25f, false); // -12 dB
    // Longer than the 512 samples prepared for and also than maxBlockSamples, so one pass of the
    // largest size can't cover it.
    const int length = qx::EngineSlots::maxBlockSamples + 5000;
    juce::AudioBuffer<float> buffer(2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, 0.5f);
    juce::MidiBuffer midi;
    // Created after the buffers, so that their own allocations are not counted.
    const qor::test::AllocationGuard guard;
    core.processBlock(buffer, midi);
    EXPECT_EQ(guard.count(), 0);
    // -12 dB is a factor of about 0.251, so 0.5 becomes about 0.126.
    const float expected = 0.5f * std::pow(10.0f, -12.0f / 20);
    // The first and last samples and the two on either side of maxBlockSamples, where a gap or a
    // gain applied twice would show.
    for (const int i : {0, qx::EngineSlots::maxBlockSamples - 1, qx::EngineSlots::maxBlockSamples, length - 1})
        EXPECT_NEAR(buffer.getSample(1, i), expected, 1e-6f) << i;
}

} // namespace
