#include "FuzzSupport.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"

#include <cstdio>
#include <cstdlib>

namespace qor::fuzz
{
namespace
{
juce::File& folderOfThisProcess()
{
    static juce::File folder;
    return folder;
}

void removeFolder()
{
    folderOfThisProcess().deleteRecursively();
}

juce::File memoryFileSystemOrTemp()
{
    if (const char* scratch = std::getenv("QOR_FUZZ_SCRATCH"); scratch != nullptr && *scratch != '\0')
        return juce::File(scratch);
    const juce::File shm("/dev/shm");
    return shm.isDirectory() && shm.hasWriteAccess() ? shm : juce::File::getSpecialLocation(juce::File::tempDirectory);
}
} // namespace

void startEnvironment()
{
    // Never a window: a display that doesn't answer keeps JUCE off whatever display is around.
    ::setenv("DISPLAY", ":65534", 1);
    // Never shut down: the process ends while the targets' objects still live, and JUCE's own statics may be gone
    // by the time any destructor of ours would run.
    juce::initialiseJuce_GUI();

    auto& folder = folderOfThisProcess();
    folder = memoryFileSystemOrTemp().getChildFile("qor-fuzz-" + juce::Uuid().toString());
    folder.createDirectory();
    std::atexit(removeFolder);
    ::setenv("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
}

juce::File userFolder()
{
    return folderOfThisProcess().getChildFile("Tarnwick").getChildFile("Qor PLIX");
}

std::unique_ptr<Core> createCore()
{
    auto processor = qx::createPluginCore();
    if (auto* core = dynamic_cast<Core*>(processor.get()))
    {
        processor.release();
        return std::unique_ptr<Core>(core);
    }
    std::fprintf(stderr, "The product did not load: %s\n", qx::PluginResources::getLoadErrorMessage().toRawUTF8());
    std::abort();
}

void dispatchMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
}

bool seedFolderRequested(juce::File& folder)
{
    const char* path = std::getenv("QOR_FUZZ_WRITE_SEEDS");
    if (path == nullptr || *path == '\0')
        return false;
    folder = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    folder.createDirectory();
    return true;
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

void finishSeeds()
{
    removeFolder();
    std::_Exit(0);
}

void fail(const char* what)
{
    std::fprintf(stderr, "Fuzz target found a fault: %s\n", what);
    std::abort();
}

} // namespace qor::fuzz
