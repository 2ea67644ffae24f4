/*
 * Checks how a core's parameters, its source preset and its undo history move together when
 * presets are saved to and loaded from a real user database. The fixture sets up the core, takes
 * the user preset manager from the resources and adds a bank to work in. Tests then edit the gain,
 * call savePreset() or loadPreset() and look at the outcome. Where a call must fail, a snapshot
 * taken just before it is compared with the state after it.
 */
#include "core/TestProduct.h"

#include "core/presets/PresetManager.h"

#include <gtest/gtest.h>

namespace
{

using namespace qor::test;

// A core on resources whose user database holds one bank of variable size with three presets.
class PresetState : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the resource instance is asked for its preset manager only after
        // setup() has succeeded, and a failure stops here with the load error as its message.
        ASSERT_NE(core->setup(), nullptr) << qx::PluginResources::getLoadErrorMessage();
        manager = qx::PluginResources::getInstance()->getUserPresetManager();
        ASSERT_TRUE(manager->isWritable());
        ASSERT_TRUE(manager->insertBank(-1, "Bank", "", false));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(manager->insertEmptyPreset(0, -1, false));
    }

    CoreSnapshot snapshot() const { return CoreSnapshot{*core}; }
    void expectUnchanged(const CoreSnapshot& before) const { snapshot().expectSameAs(before); }

    void edit()
    {
        core->setParameterNormalised("gain", 0.25f, true);
        core->pushUndoSnapshot("Gain");
    }

    // Members are constructed in this order and destroyed in reverse, so the environment outlives
    // the core. The manager is only borrowed from the resources.
    ProductEnvironment environment{0};
    std::unique_ptr<GainCore> core = std::make_unique<GainCore>();
    qx::PresetManager* manager = nullptr;
};

TEST_F(PresetState, SavingStoresTheStateAndStartsAFreshHistory)
{
    edit();
    ASSERT_TRUE(core->savePreset(*manager, 0, 1, "Warm"));
    EXPECT_FALSE(core->isSetupDirty());
    EXPECT_EQ(manager->getPresetName(0, 1), "Warm");
    EXPECT_EQ(core->getCurrentSetup()->getSourceBankName(), "Bank");
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Warm");
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetId(), juce::String(manager->getPresetId(0, 1)));
    // The "Gain" step that edit() pushed is gone; the single entry left carries the preset's name.
    EXPECT_EQ(core->getUndoHistory().size(), 1);
    EXPECT_EQ(core->getUndoHistory().getDescription(0), "Warm");

    // Moves the gain away from the saved 0.25, so that only a real load can bring it back.
    core->setParameterNormalised("gain", 0.9f, true);
    ASSERT_TRUE(core->loadPreset(*manager, 0, 1).wasOk());
    EXPECT_FLOAT_EQ(core->getCurrentSetup()->getParameterNormalised("gain"), 0.25f);
    EXPECT_FALSE(core->isSetupDirty());
}

TEST_F(PresetState, PresetsLeaveThePowerSwitchAlone)
{
    ASSERT_TRUE(core->savePreset(*manager, 0, 0, "On"));
    // The switch changes after the save, so a load that restored it would undo this line.
    core->setParameterBool("power", false, true);
    ASSERT_TRUE(core->loadPreset(*manager, 0, 0).wasOk());
    EXPECT_FALSE(core->getCurrentSetup()->getParameterBool("power"));
}

TEST_F(PresetState, AnEmptySlotLoadsTheDefaultState)
{
    edit();
    // Slot 2 was inserted empty and never written, yet the load succeeds: the gain goes from the
    // edited 0.25 to 0.5 and the slot's bank becomes the source.
    ASSERT_TRUE(core->loadPreset(*manager, 0, 2).wasOk());
    EXPECT_FLOAT_EQ(core->getCurrentSetup()->getParameterNormalised("gain"), 0.5f);
    EXPECT_EQ(core->getCurrentSetup()->getSourceBankName(), "Bank");
    EXPECT_EQ(core->getUndoHistory().size(), 1);
}

TEST_F(PresetState, AFailedLoadKeepsTheStateAndItsSource)
{
    core->setSourcePreset("Bank", "Mine", "7", false);
    edit();
    const juce::MemoryBlock garbage{"garbage", 7};
    ASSERT_TRUE(manager->replacePreset(0, 0, "Broken", 0, &garbage, true, false));
    // One snapshot serves both failures below, since the first must leave nothing changed for the
    // second to start from.
    const auto before = snapshot();
    EXPECT_EQ(core->loadPreset(*manager, 0, 0).getErrorMessage(), "Invalid data");
    expectUnchanged(before);

    // A newer format stored by another installation.
    juce::MemoryBlock newer;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML("<setup version=\"5\"><effect id=\"TEST_GAIN\"/></setup>"),
                                          newer);
    ASSERT_TRUE(manager->replacePreset(0, 1, "Future", 0, &newer, true, false));
    EXPECT_TRUE(core->loadPreset(*manager, 0, 1).failed());
    expectUnchanged(before);
}

TEST_F(PresetState, ASaveTheDatabaseRefusesChangesNothing)
{
    ASSERT_TRUE(core->savePreset(*manager, 0, 0, "Kept"));
    juce::MemoryBlock stored;
    ASSERT_TRUE(manager->getPresetContent(0, 0, stored));
    edit();
    // Reopened with false as the first argument, the database can still be read but takes no
    // writes, which makes the save below fail.
    manager->closePresetDatabase(false);
    ASSERT_TRUE(manager->openPresetDatabase(false, false));
    const auto before = snapshot();

    EXPECT_FALSE(core->savePreset(*manager, 0, 0, "Overwritten"));
    expectUnchanged(before);
    EXPECT_EQ(manager->getPresetName(0, 0), "Kept");
    juce::MemoryBlock after;
    ASSERT_TRUE(manager->getPresetContent(0, 0, after));
    EXPECT_EQ(after, stored);
}

} // namespace
