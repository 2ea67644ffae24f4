/*
 * Sets up the one process that a fuzz target runs in and gives it its common tools.
 * startCoreUnderTest makes the data folder, starts JUCE and the core and keeps the core's first
 * state, which restoreStartState applies again between inputs. The folder is held in one function
 * static, so that the exit handler and the seed writer can both remove it.
 */
#include "FuzzSupport.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qor::fuzz
{
namespace
{
constexpr int blockSize = 64;

juce::File& folderOfThisProcess()
{
    static juce::File folder;
    return folder;
}

void removeFolder()
{
    folderOfThisProcess().deleteRecursively();
}

// A folder named in QOR_FUZZ_SCRATCH wins; unset or empty, the choice falls to /dev/shm if it is a
// writable folder, and otherwise to the temporary folder.
juce::File scratchParent()
{
    if (const char* scratch = std::getenv("QOR_FUZZ_SCRATCH"); scratch != nullptr && *scratch != '\0')
        return juce::File(scratch);
    const juce::File shm("/dev/shm");
    return shm.isDirectory() && shm.hasWriteAccess() ? shm : juce::File::getSpecialLocation(juce::File::tempDirectory);
}
} // namespace

void CoreUnderTest::restoreStartState()
{
    core->setStateFromBinary(startState.getData(), static_cast<int>(startState.getSize()),
                             static_cast<int>(qx::StateMode::host))
        .wasOk();
}

void CoreUnderTest::playBlock(const char* findingName)
{
    static juce::Random random(1);
    juce::AudioBuffer<float> audio(2, blockSize);
    juce::MidiBuffer midi;
    // The noise adds at most 0.05 to the tone's 0.9, so the input peaks below 0.95.
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            audio.setSample(c, i, 0.9f * std::sin(0.05f * float(i + c)) + 0.1f * (random.nextFloat() - 0.5f));
    core->processBlock(audio, midi);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            if (!std::isfinite(audio.getSample(c, i)))
                fail(findingName);
}

CoreUnderTest& startCoreUnderTest()
{
    // Never a window: a display that doesn't answer keeps JUCE off whatever display is around.
    ::setenv("DISPLAY", ":65534", 1);
    juce::initialiseJuce_GUI();

    auto& folder = folderOfThisProcess();
    folder = scratchParent().getChildFile("qor-fuzz-" + juce::Uuid().toString());
    folder.createDirectory();
    // Registered after the static folder was constructed: exit work runs in reverse order, so
    // removeFolder still finds the path alive.
    std::atexit(removeFolder);
    ::setenv("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);

    static auto* underTest = new CoreUnderTest;
    auto processor = qx::createPluginCore();
    auto* core = dynamic_cast<Core*>(processor.get());
    if (core == nullptr)
    {
        std::fprintf(stderr, "The product did not load: %s\n", qx::PluginResources::getLoadErrorMessage().toRawUTF8());
        std::abort();
    }
    // Ownership moves only once the cast has succeeded; without the release, two unique_ptrs would
    // delete the same core.
    processor.release();
    underTest->core.reset(core);
    core->prepareToPlay(44100, blockSize);
    // The mode must match the one that restoreStartState reads with.
    core->createStateBlock(underTest->startState, static_cast<int>(qx::StateMode::host));
    return *underTest;
}

void dispatchMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
}

void writeSeedsIfAsked(const std::function<void(const juce::File& folder)>& write)
{
    const char* path = std::getenv("QOR_FUZZ_WRITE_SEEDS");
    if (path == nullptr || *path == '\0')
        return;
    // A relative path counts from the working directory; an absolute one is taken as it is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    folder.createDirectory();
    write(folder);
    // Without the destructors (see startCoreUnderTest).
    removeFolder();
    // _Exit skips the atexit handlers too, so the folder had to be removed by hand.
    std::_Exit(0);
}

void writeSeed(const juce::File& folder, const juce::String& name, const void* data, size_t size)
{
    if (!folder.getChildFile(name).replaceWithData(data, size))
        fail("cannot write a seed");
}

void writeSeed(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data)
{
    writeSeed(folder, name, data.getData(), data.getSize());
}

void writeSeed(const juce::File& folder, const juce::String& name, const juce::String& text)
{
    writeSeed(folder, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Aborts rather than exits, so that the fuzzer sees a crash and reports the input that led to it.
void fail(const char* what)
{
    std::fprintf(stderr, "Fuzz target found a fault: %s\n", what);
    std::abort();
}

} // namespace qor::fuzz
