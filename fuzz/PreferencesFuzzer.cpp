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
struct Target
{
    std::unique_ptr<Core> core;
    juce::File file;
    juce::MemoryBlock defaults;
};

// Kept to the end of the process and never destroyed (see startEnvironment).
Target& target()
{
    static auto* instance = new Target;
    return *instance;
}

qx::PreferencesSet& preferences()
{
    return *qx::PluginResources::getInstance()->getPreferences();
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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::fuzz::startEnvironment();
    auto& t = target();
    t.core = qor::fuzz::createCore();
    t.file = preferences().getFile();
    if (!t.file.loadFileAsData(t.defaults))
        qor::fuzz::fail("no preferences file was written at start-up");

    if (juce::File folder; qor::fuzz::seedFolderRequested(folder))
    {
        qor::fuzz::writeSeed(folder, "defaults", t.defaults);
        preferences().set(qx::PreferencesSet::lastDialogDirectory, "/a \"quoted\" folder/", true, false);
        preferences().set(2, 1002500, true, false);
        juce::MemoryBlock changed;
        if (t.file.loadFileAsData(changed))
            qor::fuzz::writeSeed(folder, "changed", changed);
        qor::fuzz::finishSeeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto& t = target();
    auto& set = preferences();
    // Bound again, so that the file is read afresh as at start-up.
    set.setFile(nullptr);
    if (!t.file.replaceWithData(data, size))
        qor::fuzz::fail("cannot write the preferences file");
    set.setFile(&t.file);
    set.load();

    {
        const auto setup = qx::createPluginSetup();
        playThrough(*setup);
    }
    juce::ignoreUnused(t.core->shouldConfirmLosingChanges());
    set.save();

    // Back to the defaults, for the next run.
    set.setFile(nullptr);
    if (!t.file.replaceWithData(t.defaults.getData(), t.defaults.getSize()))
        qor::fuzz::fail("cannot write the preferences file");
    set.setFile(&t.file);
    set.load();
    qor::fuzz::dispatchMessages();
    return 0;
}
