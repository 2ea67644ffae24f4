// A state block from a host, a preset or a file: applied in every mode to the product's core, which must then play
// finite audio and write a state that reads back the same.

#include "FuzzSupport.h"

#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "core/util/ForeignXml.h"
#include "core/util/Versions.h"

namespace
{
constexpr int hostMode = static_cast<int>(qx::StateMode::host);
constexpr int presetMode = static_cast<int>(qx::StateMode::preset);
constexpr int undoMode = static_cast<int>(qx::StateMode::undo);

qor::fuzz::CoreUnderTest* underTest = nullptr;

void writeSeeds(const juce::File& folder)
{
    auto& core = *underTest->core;
    qor::fuzz::writeSeed(folder, "default-host", underTest->startState);
    qor::fuzz::writeSeed(folder, "no-data", juce::String("QX_NODATA"));

    juce::MemoryBlock block;
    core.createStateBlock(block, presetMode);
    qor::fuzz::writeSeed(folder, "default-preset", block);

    core.addScribble("A note & <more>", {40, 60}, false, 120.0f);
    core.createStateBlock(block, hostMode);
    qor::fuzz::writeSeed(folder, "scribble-host", block);
    qx::writeXmlBinary(*core.createStateXml(undoMode), block);
    qor::fuzz::writeSeed(folder, "scribble-undo", block);

    // The factory presets are states with every kind of setting changed.
    if (auto* factory = qx::PluginResources::getInstance()->getFactoryPresetManager())
        for (int bank = 0; bank < factory->getNumBanks(); ++bank)
            for (int preset = 0; preset < factory->getNumPresets(bank); ++preset)
                if (factory->getPresetContent(bank, preset, block))
                    qor::fuzz::writeSeed(folder, "factory-" + juce::String(bank) + "-" + juce::String(preset), block);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    underTest = &qor::fuzz::startCoreUnderTest();
    qor::fuzz::writeSeedsIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto& core = *underTest->core;
    const int length = static_cast<int>(std::min(size, size_t(1) << 24));

    for (const int mode : {hostMode, presetMode, undoMode})
    {
        underTest->restoreStartState();
        if (core.setStateFromBinary(data, length, mode).failed())
            continue;
        underTest->playBlock("a loaded state plays non-finite samples");

        // What was accepted is written and read back unchanged.
        juce::MemoryBlock written, rewritten;
        core.createStateBlock(written, hostMode);
        if (core.setStateFromBinary(written.getData(), static_cast<int>(written.getSize()), hostMode).failed())
            qor::fuzz::fail("the core refuses a state it wrote");
        core.createStateBlock(rewritten, hostMode);
        // (JUCE's own comparison hands memcmp null pointers for empty blocks.)
        if (qx::compareMemoryBlocks(written, rewritten) != 0)
            qor::fuzz::fail("a state written and read back differs");
        underTest->playBlock("a state read back plays non-finite samples");
    }
    qor::fuzz::dispatchMessages();
    return 0;
}
