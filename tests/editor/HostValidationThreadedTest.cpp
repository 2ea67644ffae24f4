// The product's core driven as the strictest plug-in validators drive one: every usual rate, mono and stereo,
// blocks of awkward sizes, random automation before every block, states saved and restored from the message thread
// while audio runs, and the editor opened and closed meanwhile.

#include "editor/Editor.h"

#include "core/processor/PluginEditorComponent.h"

#include "product/ProductTestEnvironment.h"
#include "support/AllocationGuard.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{

using qor::test::ProductEnvironment;

constexpr double sampleRates[] = {44100, 48000, 88200, 96000, 176400, 192000};
constexpr int preparedBlockSize = 512;
// Empty, single, odd, usual, and longer than the host said it would send.
constexpr int blockSizes[] = {0, 1, 7, 64, 333, 512, 1031, 4096};
constexpr int largestBlockSize = 4096;
// Host parameters moved before each block.
constexpr int automatedPerBlock = 4;

// The window is shown in the first configuration of each layout. Under TSan painting a window takes minutes, and
// the shared-memory image that the window paints into reads as memory that other threads wrote before.
#if defined(__SANITIZE_THREAD__)
constexpr bool windowsShown = false;
#else
constexpr bool windowsShown = true;
#endif

// Longer runs for a soak: the number of message-thread rounds for each rate and layout.
int roundsPerConfiguration()
{
    if (const char* text = std::getenv("QOR_VALIDATION_ROUNDS"))
        return std::max(1, std::atoi(text));
    return 24;
}

bool isBadSample(float x)
{
    return !std::isfinite(x) || (x != 0.0f && std::abs(x) < FLT_MIN);
}

// The host's audio thread: moves random host parameters, then processes a block, and checks what came out.
class HostAudioThread
{
public:
    HostAudioThread(Core& processor, int channelCount, juce::int64 seed)
        : core(processor)
        , channels(channelCount)
        , random(seed)
        , thread([this] { run(); })
    {
    }

    ~HostAudioThread() { stop(); }

    HostAudioThread(const HostAudioThread&) = delete;
    HostAudioThread& operator=(const HostAudioThread&) = delete;

    void stop()
    {
        running.store(false);
        if (thread.joinable())
            thread.join();
    }

    [[nodiscard]] long blocks() const { return blockCount.load(); }

    // Read once the thread has stopped.
    long allocations = 0;
    long badSamples = 0;
    juce::String firstBadSample;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(channels, largestBlockSize);
        juce::MidiBuffer midi;
        const auto& parameters = core.getParameters();
        double phase = 0;
        long block = 0;
        while (running.load())
        {
            const int size = blockSizes[static_cast<size_t>(block) % std::size(blockSizes)];
            buffer.setSize(channels, size, false, false, true);
            fillInput(buffer, block, phase);

            {
                const qor::test::AllocationGuard guard;
                for (int k = 0; k < automatedPerBlock; ++k)
                    parameters[random.nextInt(parameters.size())]->setValue(random.nextFloat());
                // Now and then the host bypasses the processor.
                if (block % 13 == 12)
                    core.processBlockBypassed(buffer, midi);
                else
                    core.processBlock(buffer, midi);
                allocations += guard.count();
            }

            checkOutput(buffer, block);
            ++block;
            blockCount.store(block);
        }
    }

    // Tones at changing levels, up to well over full scale, with stretches of silence in which the filters' tails
    // decay towards the denormal range.
    void fillInput(juce::AudioBuffer<float>& buffer, long block, double& phase)
    {
        const long stretch = (block / 40) % 4;
        const float level = stretch == 1 ? 0.0f : stretch == 3 ? 4.0f : 0.5f;
        const double step = juce::MathConstants<double>::twoPi * 997.0 / core.getSampleRate();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = static_cast<float>(std::sin(phase));
            phase = std::fmod(phase + step, juce::MathConstants<double>::twoPi);
            for (int c = 0; c < channels; ++c)
                buffer.setSample(c, i, level * (c == 0 ? x : 0.5f * x + 0.1f * (random.nextFloat() - 0.5f)));
        }
    }

    void checkOutput(const juce::AudioBuffer<float>& buffer, long block)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (const float x = buffer.getSample(c, i); isBadSample(x) && badSamples++ == 0)
                    firstBadSample = "block " + juce::String(block) + " of " + juce::String(buffer.getNumSamples()) +
                                     " samples, channel " + juce::String(c) + ", sample " + juce::String(i) + ": " +
                                     juce::String::formatted("%.9g", static_cast<double>(x));
    }

    Core& core;
    const int channels;
    juce::Random random;
    std::atomic<bool> running{true};
    std::atomic<long> blockCount{0};
    std::thread thread;
};

juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return layout;
}

std::vector<float> hostValues(Core& core)
{
    std::vector<float> values;
    for (const auto* parameter : core.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

class HostValidationThreaded : public testing::Test
{
protected:
    void SetUp() override
    {
        installProductEditor();
        core = environment.createCore();
        ASSERT_NE(core, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        core.reset();
        Core::setEditorFactory({});
    }

    void pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    void openEditor()
    {
        // A host shows one editor at a time.
        editor.reset();
        editor.reset(core->createEditor());
        ASSERT_NE(editor, nullptr);
        // The product's editor, not the label that stands in for damaged artwork.
        const auto* shell = dynamic_cast<qx::PluginEditorComponent*>(editor.get());
        ASSERT_NE(shell, nullptr);
        ASSERT_NE(dynamic_cast<Editor*>(shell->getContent()), nullptr);
        if (showOnScreen && fixtures::hasDisplay())
        {
            editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible(true);
        }
    }

    // Saves and restores states, and opens and closes the editor, while the audio thread runs.
    void runMessageThread(HostAudioThread& audio, juce::Random& random)
    {
        std::vector<juce::MemoryBlock> states;
        const int rounds = roundsPerConfiguration();
        for (int round = 0; round < rounds || audio.blocks() < 3 * static_cast<long>(std::size(blockSizes)); ++round)
        {
            juce::MemoryBlock saved;
            core->getStateInformation(saved);
            ASSERT_GT(saved.getSize(), 0u);
            if (states.size() < 6)
                states.push_back(saved);
            else
                states[static_cast<size_t>(random.nextInt(6))] = saved;

            if (round % 2 == 1)
            {
                const auto& state = states[static_cast<size_t>(random.nextInt(static_cast<int>(states.size())))];
                const auto restore = [&]
                { core->setStateInformation(state.getData(), static_cast<int>(state.getSize())); };
                // Some hosts hand the state over from a thread of their own; it is applied on the message thread.
                if (round % 4 == 3)
                    std::thread(restore).join();
                else
                    restore();
            }
            if (round % 6 == 2)
                openEditor();
            else if (round % 6 == 5)
                editor.reset();
            pump(5);
        }
    }

    ProductEnvironment environment;
    std::unique_ptr<Core> core;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool showOnScreen = true;
};

TEST_F(HostValidationThreaded, EveryRateAndLayoutUnderAutomationStatesAndTheEditor)
{
    juce::Random random(20261229);
    int configurations = 0;
    for (const auto& set : {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()})
        for (const double rate : sampleRates)
        {
            const auto configuration = set.getDescription() + " at " + juce::String(rate) + " Hz";
            SCOPED_TRACE(configuration.toStdString());

            showOnScreen = windowsShown && rate == sampleRates[0];
            // Every other time the editor is open while the host changes the layout and the rate.
            if (++configurations % 2 == 0)
                openEditor();
            core->releaseResources();
            ASSERT_TRUE(core->setBusesLayout(layoutOf(set)));
            core->setRateAndBufferSizeDetails(rate, preparedBlockSize);
            core->prepareToPlay(rate, preparedBlockSize);

            HostAudioThread audio(*core, set.size(), random.nextInt64());
            runMessageThread(audio, random);
            audio.stop();
            editor.reset();
            // The host values set last reach the core on the message thread.
            pump(60);

            EXPECT_EQ(audio.allocations, 0);
            EXPECT_EQ(audio.badSamples, 0) << audio.firstBadSample;
        }
}

// A restored state brings back every host value and the same state, whatever the automation did in between.
TEST_F(HostValidationThreaded, ARestoredStateBringsBackEveryHostValue)
{
    core->setRateAndBufferSizeDetails(48000, preparedBlockSize);
    core->prepareToPlay(48000, preparedBlockSize);
    juce::Random random(7);
    for (auto* parameter : core->getParameters())
        parameter->setValue(random.nextFloat());

    juce::MemoryBlock saved;
    core->getStateInformation(saved);
    core->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    const auto expected = hostValues(*core);
    juce::MemoryBlock expectedState;
    core->getStateInformation(expectedState);

    {
        HostAudioThread audio(*core, 2, 11);
        while (audio.blocks() < 200)
            pump(5);
        audio.stop();
        pump(60);
        EXPECT_EQ(audio.allocations, 0);
        EXPECT_EQ(audio.badSamples, 0) << audio.firstBadSample;
    }
    ASSERT_NE(hostValues(*core), expected);

    core->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_EQ(hostValues(*core), expected);
    juce::MemoryBlock restored;
    core->getStateInformation(restored);
    EXPECT_EQ(restored, expectedState);
}

} // namespace
