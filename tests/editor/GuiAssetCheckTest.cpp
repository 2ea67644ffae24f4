#include "editor/assets/GuiAssets.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The check as the product core runs it: the resources name the system data folder that the build lays out.
TEST(GuiAssetCheck, PassesOnTheInstalledArtworkOnceTheResourcesAreLoaded)
{
    EXPECT_FALSE(checkGuiAssets()) << "no resources yet";

    const auto home =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qor-editor-" + juce::Uuid().toString());
    ASSERT_TRUE(home.createDirectory());
    ::setenv("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        const auto core = qx::createPluginCore();
        ASSERT_NE(core, nullptr);
        ASSERT_TRUE(qx::PluginResources::isInstanceLoaded()) << qx::PluginResources::getLoadErrorMessage();
        EXPECT_TRUE(checkGuiAssets());
        EXPECT_EQ(qx::box::getAssetsDirectory(),
                  qx::PluginResources::getInstance()->getSystemDataFolder().getChildFile("assets_box"));
    }
    home.deleteRecursively();
}
