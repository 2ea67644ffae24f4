/*
 * Gives a test a data folder of its own and builds the program's core on it. The constructor
 * points XDG_DATA_HOME, which holds for the whole process, at a new temporary folder, so it has to
 * run before createCore. The destructor deletes that folder with all it holds.
 */
#include "ProductTestEnvironment.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qor::test
{

ProductEnvironment::ProductEnvironment()
    // A name of its own: test processes run side by side.
    : home(juce::File::getSpecialLocation(juce::File::tempDirectory)
               .getChildFile("qor-product-" + juce::Uuid().toString()))
{
    home.createDirectory();
    ::setenv("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
}

ProductEnvironment::~ProductEnvironment()
{
    home.deleteRecursively();
}

std::unique_ptr<Core> ProductEnvironment::createCore() const
{
    auto processor = qx::createPluginCore();
    if (auto* core = dynamic_cast<Core*>(processor.get()))
    {
        // Released only once the cast has succeeded; otherwise processor keeps the object and
        // destroys it on return.
        processor.release();
        return std::unique_ptr<Core>(core);
    }
    ADD_FAILURE() << "the product did not load: " << qx::PluginResources::getLoadErrorMessage();
    return nullptr;
}

juce::File ProductEnvironment::userFolder() const
{
    return home.getChildFile("Tarnwick").getChildFile("Qor PLIX");
}

juce::String presetStateText(Core& core)
{
    const auto xml = core.createStateXml(static_cast<int>(qx::StateMode::preset));
    return xml != nullptr ? xml->toString() : juce::String();
}

} // namespace qor::test
