// Writes the factory preset database from the table in FactoryPresets.cpp:
//   qor-factory-presets OUTPUT.db SYSTEM_DATA_FOLDER WORK_FOLDER
// Each row is applied to a fresh set-up of the product and stored, whole, through the preset manager.

#include "FactoryPresets.h"

#include "core/presets/PresetManager.h"
#include "core/processor/PluginHooks.h"
#include "core/processor/PluginSetup.h"
#include "core/resources/StuffRepository.h"
#include "product/Resources.h"
#include "ProductInfo.h"

#include <iostream>
#include <set>

namespace
{

// Nothing here draws, and a build step has no business with whatever display DISPLAY names (or :0, when none is
// set). So there is no GUI initialiser, only the message manager that the set-ups post to, and the graphics are
// loaded at scale 1, so that the desktop is never asked for its display's.
class HeadlessResources : public Resources
{
public:
    using Resources::Resources;

    bool loadRepository(qx::StuffRepository* target) override
    {
        target->useDisplayScale(1.0);
        return Resources::loadRepository(target);
    }
};

struct MessageManagerScope
{
    MessageManagerScope() { juce::MessageManager::getInstance(); }
    ~MessageManagerScope()
    {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
    MessageManagerScope(const MessageManagerScope&) = delete;
    MessageManagerScope& operator=(const MessageManagerScope&) = delete;
};

int fail(const juce::String& message)
{
    std::cerr << "qor-factory-presets: " << message << "\n";
    return 1;
}

[[nodiscard]] juce::Result applyRow(qx::PluginSetup& setup, const qor::presets::FactoryPreset& preset)
{
    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = setup.findParameter(qx::ParameterAddress(id), true);
        if (parameter == nullptr)
            return juce::Result::fail(juce::String(preset.name) + ": no parameter " + id);
        parameter->setUserValue(value);
        // A value outside the parameter's range would be stored clamped: the table must say what it means.
        if (std::abs(parameter->getUserValue() - value) > 1e-3f)
            return juce::Result::fail(juce::String(preset.name) + ": " + id + " cannot hold " + juce::String(value));
    }
    return juce::Result::ok();
}

int writeDatabase(const juce::File& output)
{
    const auto& presets = qor::presets::factoryPresets();
    std::set<juce::String> names;
    for (const auto& preset : presets)
        if (!names.insert(preset.name).second)
            return fail(juce::String("two presets are called ") + preset.name);

    // Written beside the target and renamed into place, so that a failed run leaves no half database.
    const auto temporary = output.getSiblingFile(output.getFileName() + ".part");
    temporary.deleteFile();
    if (!qx::PresetManager::createPresetDatabase(temporary))
        return fail("cannot create " + temporary.getFullPathName());
    {
        qx::PresetManager manager(qor::build::productName, 0, temporary);
        if (!manager.openPresetDatabase(true, false) || !manager.setUserVersion(qx::PresetManager::thisVersionCode) ||
            !manager.insertBank(0, qor::presets::factoryBankName, {}, false))
            return fail("cannot write " + temporary.getFullPathName());

        for (size_t i = 0; i < presets.size(); ++i)
        {
            auto setup = qx::createPluginSetup();
            if (const auto applied = applyRow(*setup, presets[i]); applied.failed())
                return fail(applied.getErrorMessage());
            juce::MemoryBlock content;
            juce::AudioProcessor::copyXmlToBinary(*setup->createXml(), content);
            if (!manager.insertPreset(0, static_cast<int>(i), presets[i].name, 0, &content, true, false))
                return fail(juce::String("cannot store ") + presets[i].name);
        }
        manager.closePresetDatabase(false);
    }
    if (!temporary.moveFileTo(output))
        return fail("cannot move the database to " + output.getFullPathName());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: qor-factory-presets OUTPUT.db SYSTEM_DATA_FOLDER WORK_FOLDER");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto output = cwd.getChildFile(argv[1]);
    const auto work = cwd.getChildFile(argv[3]);
    work.deleteRecursively();

    const MessageManagerScope messages;
    int result = 0;
    {
        // The product's own resources, on a scratch user folder: the set-ups need its catalogue and preferences.
        HeadlessResources resources(
            qx::PluginResources::Settings().withBaseFolder(work).withSystemFolder(cwd.getChildFile(argv[2])));
        if (!resources.initialise())
            return fail(qx::PluginResources::getLoadErrorMessage());
        result = writeDatabase(output);
    }
    work.deleteRecursively();
    return result;
}
