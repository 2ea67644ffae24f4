// The preferences file: loaded into the product's preference set, whose values a fresh set-up (the meter
// calibration) and the core then use, and saved again.

#include "FuzzSupport.h"

#include "core/processor/PluginHooks.h"
#include "core/processor/PluginSetup.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"

#include <cmath>

namespace
{
qor::fuzz::CoreUnderTest* underTest = nullptr;
juce::File file;
juce::MemoryBlock defaults;

qx::PreferencesSet& preferences()
{
    return *qx::PluginResources::getInstance()->getPreferences();
}

// Bound again, so that the file is read afresh as at start-up.
void loadFrom(const void* data, size_t size)
{
    auto& set = preferences();
    set.setFile(nullptr);
    if (!file.replaceWithData(data, size))
        qor::fuzz::fail("cannot write the preferences file");
    set.setFile(&file);
    set.load();
    // A damaged file has been moved aside; gone again, so that every input finds the same folder.
    file.getSiblingFile("malformed_" + file.getFileName()).deleteFile();
}

void playThrough(qx::PluginSetup& setup)
{
    constexpr int samples = 64;
    float left[samples], right[samples], outLeft[samples], outRight[samples];
    for (int i = 0; i < samples; ++i)
        left[i] = right[i] = std::sin(0.1f * float(i));
    float* inputs[] = {left, right};
    float* outputs[] = {outLeft, outRight};
    setup.getEngine()->process(outputs, inputs, samples);
    setup.getEngine()->tickMeters(samples);
    for (int i = 0; i < samples; ++i)
        if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i]))
            qor::fuzz::fail("a preference makes the processor play non-finite samples");
}

void writeSeeds(const juce::File& folder)
{
    qor::fuzz::writeSeed(folder, "defaults", defaults);
    preferences().set(qx::PreferencesSet::lastDialogDirectory, "/a \"quoted\" folder/", true, false);
    preferences().set(2, 1002500, true, false);
    juce::MemoryBlock changed;
    if (file.loadFileAsData(changed))
        qor::fuzz::writeSeed(folder, "changed", changed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    underTest = &qor::fuzz::startCoreUnderTest();
    file = preferences().getFile();
    if (!file.loadFileAsData(defaults))
        qor::fuzz::fail("no preferences file was written at start-up");
    qor::fuzz::writeSeedsIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    loadFrom(data, size);
    {
        const auto setup = qx::createPluginSetup();
        playThrough(*setup);
    }
    juce::ignoreUnused(underTest->core->shouldConfirmLosingChanges());
    preferences().save();

    loadFrom(defaults.getData(), defaults.getSize());
    qor::fuzz::dispatchMessages();
    return 0;
}
