/*
 * Checks the preset browser that the toolbar's name button opens when the toolbar works with
 * banks. One test pins the place and layout of the window and its parts, the other follows a load
 * that closes the window and a click that opens it again. Both reach the browser by searching the
 * editor's component tree, as the toolbar hands out no pointer to it here.
 */
#include "ToolbarFixtures.h"

#include "editor/presets/PluginPresetManagerComponent.h"
#include "editor/presets/PresetListBoxes.h"

using namespace qor::test;

namespace
{

struct ToolbarBanksWindow : ToolbarTest
{
    // The browser in the window that the name button drops down, and the layer that carries it.
    qx::PluginPresetManagerComponent* browser() const
    {
        // The search goes exactly three levels down: layer, window, browser. layer() climbs two
        // parents back up, so both must change if the nesting does. Visibility plays no part, so a
        // hidden browser is found too.
        for (auto* layer : toolbarEditor->getChildren())
            for (auto* window : layer->getChildren())
                for (auto* inside : window->getChildren())
                    if (auto* found = dynamic_cast<qx::PluginPresetManagerComponent*>(inside))
                        return found;
        return nullptr;
    }

    juce::Component* layer() const
    {
        auto* found = browser();
        return found != nullptr ? found->getParentComponent()->getParentComponent() : nullptr;
    }
};

TEST_F(ToolbarBanksWindow, TheNameButtonDropsDownTheBrowserUnderItWithItsColumnsAndButtons)
{
    ASSERT_TRUE(db->insertBank(-1, "One", {}, false));
    ASSERT_TRUE(db->insertBank(-1, "Two", {}, false));
    // The preset goes into bank 1, not 0, so the last check can tell a selection that follows the
    // current preset from one that stays on the first bank.
    storePreset(1, "b1");
    openToolbar(true);
    ASSERT_TRUE(core->loadPreset(*db, 1, 0).wasOk());
    click("openMenuButton");
    EXPECT_EQ(dialogs.menusShown, 0) << "no preset menu in bank mode";

    auto* panel = browser();
    ASSERT_NE(panel, nullptr);
    auto* window = panel->getParentComponent();
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(102, 35, 500, 400)) << "from the name's lower left corner";
    EXPECT_EQ(layer()->getBounds(), toolbarEditor->getLocalBounds());
    EXPECT_TRUE(layer()->isVisible());
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(1, 1, 498, 398));

    // The panel is 498 by 398, the window less one pixel on each side. The button row ends at the
    // bottom, 374 + 24 = 398. The bank column is 219 + 1 + 24 = 244 wide, a gap of 5 follows, and
    // the preset column runs from 249 to 474 + 24 = 498. The add button for presets has empty
    // bounds and takes no room.
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        {"bankAddButton", {0, 374, 219, 24}},      {"bankRemoveButton", {220, 374, 24, 24}},
        {"presetLoadButton", {249, 374, 112, 24}}, {"presetSaveButton", {362, 374, 111, 24}},
        {"presetClearButton", {474, 374, 24, 24}}, {"presetAddButton", {0, 0, 0, 0}},
    };
    for (const auto& [name, bounds] : expected)
    {
        auto* button = panel->findButton(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->getBounds(), bounds) << name;
    }
    EXPECT_EQ(panel->findButton("bankAddButton")->getButtonText(), "ADD");
    EXPECT_EQ(panel->getBankListBox().getBounds(), juce::Rectangle<int>(0, 24, 244, 349));
    EXPECT_EQ(panel->getPresetListBox().getBounds(), juce::Rectangle<int>(249, 24, 249, 349));
    EXPECT_EQ(panel->getCurrentBank(), 1) << "the current preset is selected";
}

TEST_F(ToolbarBanksWindow, LoadingFromTheBrowserClosesItAndTheSameWindowComesBack)
{
    storePreset(0, "a1", 0.2f);
    storePreset(0, "a2", 0.8f);
    openToolbar(true);
    click("openMenuButton");
    auto* panel = browser();
    ASSERT_NE(panel, nullptr);
    dialogs.answers = {0}; // over the unsaved changes of making the presets
    panel->loadPreset(0, 1);
    EXPECT_FALSE(layer()->isVisible());
    EXPECT_EQ(sourceName(), "a2");

    click("openMenuButton");
    // The same pointer proves that closing only hid the window, without building a new browser.
    EXPECT_EQ(browser(), panel);
    EXPECT_TRUE(layer()->isVisible());
}

} // namespace
