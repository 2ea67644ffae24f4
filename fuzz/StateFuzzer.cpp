// A state block from a host, a preset or a file: applied in every mode to the product's core, which must then play
// finite audio and write a state that reads back the same.

#include "FuzzSupport.h"

#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "core/util/ForeignXml.h"
#include "core/util/Versions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
constexpr int blockSize = 64;
constexpr int hostMode = static_cast<int>(qx::StateMode::host);
constexpr int presetMode = static_cast<int>(qx::StateMode::preset);
constexpr int undoMode = static_cast<int>(qx::StateMode::undo);

struct Target
{
    std::unique_ptr<Core> core;
    juce::MemoryBlock defaultState;
    juce::AudioBuffer<float> audio{2, blockSize};
    juce::MidiBuffer midi;
};

// Kept to the end of the process and never destroyed (see startEnvironment).
Target& target()
{
    static auto* instance = new Target;
    return *instance;
}

// A full-scale tone with some noise: enough to drive every stage.
void playBlock(Target& t)
{
    static juce::Random random(1);
    for (int c = 0; c < t.audio.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            t.audio.setSample(c, i, 0.9f * std::sin(0.05f * float(i + c)) + 0.1f * (random.nextFloat() - 0.5f));
    t.core->processBlock(t.audio, t.midi);
    for (int c = 0; c < t.audio.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            if (!std::isfinite(t.audio.getSample(c, i)))
                qor::fuzz::fail("a loaded state plays non-finite samples");
}

void writeSeeds(const juce::File& folder)
{
    auto& t = target();
    qor::fuzz::writeSeed(folder, "default-host", t.defaultState);
    qor::fuzz::writeSeed(folder, "no-data", juce::String("QX_NODATA"));

    juce::MemoryBlock block;
    t.core->createStateBlock(block, presetMode);
    qor::fuzz::writeSeed(folder, "default-preset", block);

    t.core->addScribble("A note & <more>", {40, 60}, false, 120.0f);
    t.core->createStateBlock(block, hostMode);
    qor::fuzz::writeSeed(folder, "scribble-host", block);
    const auto undo = t.core->createStateXml(undoMode);
    qx::writeXmlBinary(*undo, block);
    qor::fuzz::writeSeed(folder, "scribble-undo", block);

    // The factory presets are states with every kind of setting changed.
    if (auto* manager = qx::PluginResources::getInstance()->getFactoryPresetManager())
        for (int bank = 0; bank < manager->getNumBanks(); ++bank)
            for (int preset = 0; preset < manager->getNumPresets(bank); ++preset)
                if (manager->getPresetContent(bank, preset, block))
                    qor::fuzz::writeSeed(folder, "factory-" + juce::String(bank) + "-" + juce::String(preset), block);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::fuzz::startEnvironment();
    auto& t = target();
    t.core = qor::fuzz::createCore();
    t.core->prepareToPlay(44100, blockSize);
    t.core->createStateBlock(t.defaultState, hostMode);

    if (juce::File folder; qor::fuzz::seedFolderRequested(folder))
    {
        writeSeeds(folder);
        qor::fuzz::finishSeeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto& t = target();
    const int length = static_cast<int>(std::min(size, size_t(1) << 24));

    for (const int mode : {hostMode, presetMode, undoMode})
    {
        // Every run starts from the same state, so that a finding replays alone.
        t.core->setStateFromBinary(t.defaultState.getData(), static_cast<int>(t.defaultState.getSize()), hostMode)
            .wasOk();
        if (t.core->setStateFromBinary(data, length, mode).failed())
            continue;
        playBlock(t);

        // What was accepted is written and read back unchanged.
        juce::MemoryBlock written, rewritten;
        t.core->createStateBlock(written, hostMode);
        if (t.core->setStateFromBinary(written.getData(), static_cast<int>(written.getSize()), hostMode).failed())
            qor::fuzz::fail("the core refuses a state it wrote");
        t.core->createStateBlock(rewritten, hostMode);
        // (JUCE's own comparison hands memcmp null pointers for empty blocks.)
        if (qx::compareMemoryBlocks(written, rewritten) != 0)
            qor::fuzz::fail("a state written and read back differs");
        playBlock(t);
    }
    qor::fuzz::dispatchMessages();
    return 0;
}
