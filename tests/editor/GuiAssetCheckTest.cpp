#include "editor/assets/GuiAssets.h"
#include "editor/Editor.h"

#include "core/platform/DataFolders.h"
#include "core/processor/PluginHooks.h"
#include "core/resources/PluginResources.h"
#include "product/ProductTestEnvironment.h"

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

// A broken installation, in a folder of the test's own: the check stops at the first record that fails, leaves the
// records after it unread, and holds its answer for the process. The product core then shows its message instead.
TEST(GuiAssetCheck, StopsAtTheFirstMissingFileAndKeepsTheFailureForTheProcess)
{
    // The first folder set stays for the process, so this test needs one that has set none yet.
    if (qx::box::getAssetsDirectory() != juce::File())
        GTEST_SKIP() << "another test of this process chose the assets folder";

    const qor::test::ProductEnvironment environment;
    const auto installed =
        qx::platform::getSystemDataFolder("Tarnwick", "Qor PLIX", "qor-plix").getChildFile("assets_box");
    const auto broken = environment.home.getChildFile("assets_box");
    qx::box::setAssetsDirectory(broken);

    const auto& registry = getGuiAssetRegistry();
    ASSERT_EQ(registry.size(), 55u);
    const auto install = [&](std::size_t index)
    {
        const juce::String path(registry[index]->path);
        const auto target = broken.getChildFile(path);
        return target.getParentDirectory().createDirectory().wasOk() && installed.getChildFile(path).copyFileTo(target);
    };
    // The first three in place; the fourth ("knob_002_selector") and the rest missing.
    for (std::size_t n = 0; n < 3; ++n)
        ASSERT_TRUE(install(n)) << registry[n]->path;

    const auto core = environment.createCore();
    ASSERT_NE(core, nullptr);
    EXPECT_FALSE(checkGuiAssets());

    // Had the check gone on past the fourth record, it would have kept the fifth's failure too.
    ASSERT_TRUE(install(4));
    EXPECT_TRUE(qx::box::verifyAsset(registry[4]));

    // Putting the missing file back changes nothing until the next start.
    ASSERT_TRUE(install(3));
    EXPECT_FALSE(checkGuiAssets());
    EXPECT_EQ(knob002SelectorBox().getFile(), juce::File()) << "a failed asset opens as an empty box";
    EXPECT_EQ(knob002SelectorBox().getNumFrames(), 0);

    installProductEditor();
    const std::unique_ptr<juce::Component> content(core->createEditorContent());
    Core::setEditorFactory({});
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getName(), "error message");
    const auto* label = dynamic_cast<juce::Label*>(content.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(),
              "Error loading graphic resources.\n\nTo fix the issue, please re-install\nQor PLIX ver. 1.0.2");
}
