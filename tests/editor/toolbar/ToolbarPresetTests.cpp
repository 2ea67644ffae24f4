/*
 * Tests the toolbar's layout and its handling of presets: the name index, the preset menu, saving,
 * renaming, deleting, stepping and the Initial Preset. Most tests store presets, open the toolbar,
 * load one through the core and then click or choose with prepared answers. Three things have to
 * agree afterwards: the slots in the database, the core's source name, id and changed flag, and
 * the questions asked. Distinct values of the output trim show which state is sounding or stored.
 * The tests near the end make the database or a file refuse the work and check that nothing is
 * lost or half written.
 */
#include "ToolbarFixtures.h"

#include "core/processor/PresetDirtyIndicator.h"

using namespace qor::test;

namespace
{

using Item = QorsToolbar::PresetMenuItem;

// The numbers follow from a margin of 5, buttons of 30, a gap of 1 within a group and 5 between
// groups. The menu button starts at 102 and is 320 wide, so it ends at 422 and the save buttons
// start at 423. They end at 498, and the A/B group starts at 503. The two copy buttons share one
// place. From the right, the burger menu ends 5 before the edge.
TEST_F(ToolbarTest, LaysOutItsWidgetsFromTheLeftAndTheMenuAtTheRight)
{
    openToolbar();
    const int w = ToolbarEditor::width;
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        {"powerSwitch", {5, 5, 30, 30}},
        {"loadPreviousPresetButton", {40, 5, 30, 30}},
        {"loadNextPresetButton", {71, 5, 30, 30}},
        {"openMenuButton", {102, 5, 320, 30}},
        {"saveButton", {423, 5, 75, 15}},
        {"saveAsButton", {423, 20, 75, 15}},
        {"aButton", {503, 5, 30, 30}},
        {"abCopyButton", {534, 5, 30, 30}},
        {"baCopyButton", {534, 5, 30, 30}},
        {"bButton", {565, 5, 30, 30}},
        {"burger menu", {w - 35, 5, 30, 30}},
        {"redoButton", {w - 70, 5, 30, 30}},
        {"undoButton", {w - 101, 5, 30, 30}},
        {"presetDirtyIndicator", {107, 5, 10, 30}},
        {"presetName", {122, 5, 270, 30}},
    };
    for (const auto& [name, bounds] : expected)
    {
        auto* widget = child(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->getBounds(), bounds) << name;
    }
    // Both start as true, so a false can only come from the call.
    bool self = true, children = true;
    child("presetName")->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children) << "a click on the name reaches the button";
    EXPECT_TRUE(toolbar().isOpaque());
}

TEST_F(ToolbarTest, WithoutTheEndPlaceUndoAndRedoFollowTheABGroup)
{
    openToolbar(false, false);
    EXPECT_EQ(child("undoButton")->getBounds(), juce::Rectangle<int>(600, 5, 30, 30));
    EXPECT_EQ(child("redoButton")->getBounds(), juce::Rectangle<int>(631, 5, 30, 30));
    EXPECT_EQ(child("burger menu")->getBounds(), juce::Rectangle<int>(ToolbarEditor::width - 35, 5, 30, 30));
}

TEST_F(ToolbarTest, InBankModeSaveAsIsNoChildAndSaveTakesTheFullHeight)
{
    // The database already has a bank, so opening the toolbar must not add one, which the last
    // check confirms.
    ASSERT_TRUE(db->insertBank(0, "Own", {}, false));
    openToolbar(true);
    EXPECT_EQ(child("saveAsButton"), nullptr);
    // 30 high, the room that the two buttons of 15 share outside bank mode.
    EXPECT_EQ(child("saveButton")->getBounds(), juce::Rectangle<int>(423, 5, 75, 30));
    EXPECT_EQ(db->getNumBanks(), 1);
}

TEST_F(ToolbarTest, AnEmptyUserDatabaseGainsOneBankNamedPresets)
{
    // SetUp has deleted all banks, so the one found here was made by opening the toolbar.
    openToolbar();
    ASSERT_EQ(db->getNumBanks(), 1);
    EXPECT_EQ(db->getBankName(0), "Presets");
}

TEST_F(ToolbarTest, TheIndexHoldsOneEntryPerNameWithoutRegardToCaseAndNoEmptySlots)
{
    openToolbar();
    storePreset(0, "bright");
    storePreset(0, "Warm");
    storePreset(0, "BRIGHT");
    // Pushes the later presets up by one: bright stays in slot 0, slot 1 is empty, Warm moves to 2
    // and BRIGHT to 3. Of the two equal names slot 0 wins, and the empty slot gets no entry.
    ASSERT_TRUE(db->insertEmptyPreset(0, 1, true));
    const auto& index = toolbar().getPresetIndex();
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("Bright"), 0) << "the lower slot keeps the entry";
    EXPECT_EQ(index.at("warm"), 2);

    // The reference taken above is still in use, so the rebuild has to change the same map. "Airy"
    // sorts first although it was stored last.
    storePreset(0, "Airy");
    EXPECT_EQ(index.size(), 3u) << "the database's notification rebuilds the index";
    EXPECT_EQ(index.begin()->first, "Airy");
}

TEST_F(ToolbarTest, ThePresetMenuListsTheCommandsAndThePresetsInNameOrder)
{
    storePreset(0, "Warm");
    storePreset(0, "bright");
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());

    auto entries = presetMenu();
    EXPECT_EQ(textsOf(entries).joinIntoString("|"),
              "Rename|Delete|Save as Initial Preset|-|Initial Preset|-|bright|Warm");
    EXPECT_TRUE(findEntry(entries, "Rename")->enabled);
    EXPECT_TRUE(findEntry(entries, "Warm")->ticked);
    EXPECT_FALSE(findEntry(entries, "bright")->ticked);
    // The id carries the slot, not the place in the menu: Warm is listed last but was stored first
    // and has offset 0.
    EXPECT_EQ(findEntry(entries, "Warm")->id, Item::firstPresetItem + 0);
    EXPECT_EQ(findEntry(entries, "bright")->id, Item::firstPresetItem + 1);

    {
        const AltHeld alt;
        entries = presetMenu();
        EXPECT_EQ(entries[2].text, "Restore Initial Preset to default settings");
        // Without the default file there is nothing to restore from, so the entry is absent even
        // with Alt held.
        ASSERT_TRUE(core->getDefaultFile().deleteFile());
        EXPECT_EQ(findEntry(presetMenu(), "Restore Initial Preset to default settings"), nullptr);
    }
    // A missing start-up file disables its entry but leaves it in the menu.
    ASSERT_TRUE(core->getInitialFile().deleteFile());
    EXPECT_FALSE(findEntry(presetMenu(), "Initial Preset")->enabled);
}

TEST_F(ToolbarTest, AfterTheInitialPresetRenameAndDeleteAreOffAndSaveAsksForADatedName)
{
    storePreset(0, "Warm");
    openToolbar();
    // Loaded with an empty id, so the setup has a source name but belongs to no preset in the
    // database. Rename and Delete have nothing to act on, and Save has to ask for a name like Save
    // As.
    ASSERT_TRUE(core->loadStateFromFile(core->getInitialFile(), "Initial Preset", {}).wasOk());
    const auto entries = presetMenu();
    EXPECT_FALSE(findEntry(entries, "Rename")->enabled);
    EXPECT_FALSE(findEntry(entries, "Delete")->enabled);

    // The proposed name is the current time with seconds. The clock may move on during the click,
    // so the time before it and the time at the comparison are both accepted.
    const auto before = juce::Time::getCurrentTime();
    click("saveButton"); // cancelled
    ASSERT_EQ(dialogs.textQuestions.size(), 1u);
    const auto& asked = dialogs.textQuestions[0];
    EXPECT_EQ(asked.question.title, "New preset");
    EXPECT_EQ(asked.question.message, "Enter the name for the new preset");
    EXPECT_EQ(asked.question.buttons, juce::StringArray("OK", "Cancel"));
    EXPECT_EQ(asked.maxLength, 63);
    EXPECT_TRUE(asked.text == before.toString(true, true, true, false) ||
                asked.text == juce::Time::getCurrentTime().toString(true, true, true, false))
        << asked.text;
    EXPECT_EQ(presetNames(), juce::StringArray("Warm")) << "cancelling stores nothing";
}

TEST_F(ToolbarTest, SaveAsAppendsANewNameAndAsksBeforeOverwritingWhileAskingIsOn)
{
    storePreset(0, "Warm", 0.2f);
    openToolbar();
    setParameter("master_out_trim", 0.7f);
    // The blanks around the name are trimmed before it is stored.
    dialogs.texts = {"  Loud  "};
    click("saveAsButton");
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "Loud"));
    EXPECT_EQ(sourceName(), "Loud");
    EXPECT_FALSE(core->isSetupDirty());
    EXPECT_EQ(toolbar().getPresetIndex().at("loud"), 1);

    // The same name in other letters asks first: "No" keeps the old preset, "Yes" overwrites and takes the new case.
    setParameter("master_out_trim", 0.9f);
    // Two clicks use these up. The first gets "No" to the overwriting question and leaves slot 0
    // as it was, the second gets "Yes" and writes to the same slot, so the list keeps its length
    // and order.
    dialogs.texts = {"WARM", "WARM"};
    dialogs.answers = {1, 0};
    click("saveAsButton");
    ASSERT_EQ(questionTitles(), juce::StringArray("New preset", "New preset", "Overwriting preset"));
    EXPECT_EQ(lastQuestion().message, "You are overwriting \"WARM\", its previous content will be lost. Continue?");
    EXPECT_EQ(lastQuestion().buttons, juce::StringArray("Yes", "No"));
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "Loud"));
    click("saveAsButton");
    EXPECT_EQ(presetNames(), juce::StringArray("WARM", "Loud"));

    // With the preference off, "loud" matches "Loud" in slot 1 and replaces it at once, taking the
    // new letters.
    preferences->set(qx::PreferencesSet::confirmOverwritingPreset, false, false, true);
    dialogs.questions.clear();
    dialogs.texts = {"loud"};
    click("saveAsButton");
    EXPECT_EQ(dialogs.questions.size(), 1u) << "only the name was asked";
    EXPECT_EQ(presetNames(), juce::StringArray("WARM", "loud"));
}

TEST_F(ToolbarTest, TheReservedNameIsRefusedAndABlankNameAsksAgain)
{
    openToolbar();
    // The first name is trimmed and matched without regard to case, then refused with a message.
    // The blank one is refused without a message, which is why there are four titles and not five.
    // The third is stored.
    dialogs.texts = {" initial PRESET ", "   ", "Kept"};
    click("saveAsButton");
    EXPECT_EQ(questionTitles(), juce::StringArray("New preset", "Reserved name", "New preset", "New preset"));
    EXPECT_EQ(dialogs.questions[1].message,
              "\"initial PRESET\" is a reserved name and it cannot be used for a regular preset");
    EXPECT_EQ(dialogs.questions[1].buttons, juce::StringArray("OK"));
    EXPECT_EQ(dialogs.textQuestions[1].text, "   ") << "the next question comes with what was typed last";
    EXPECT_EQ(presetNames(), juce::StringArray("Kept"));
}

TEST_F(ToolbarTest, SaveStoresOverTheCurrentPresetWithoutAsking)
{
    storePreset(0, "Warm", 0.2f);
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    setParameter("master_out_trim", 0.8f);
    EXPECT_TRUE(child("presetDirtyIndicator")->isVisible());
    click("saveButton");
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_FALSE(core->isSetupDirty());
    EXPECT_FALSE(child("presetDirtyIndicator")->isVisible());

    // Moves away from the saved value, so that 0.8 after loading can only have come from the
    // database. The load goes through the core directly and asks nothing.
    setParameter("master_out_trim", 0.1f);
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    EXPECT_NEAR(parameter("master_out_trim"), 0.8f, 1e-4f);
}

TEST_F(ToolbarTest, RenameAndDeleteActOnTheCurrentPreset)
{
    storePreset(0, "Warm");
    storePreset(0, "Cold");
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());

    dialogs.texts = {"Hot"};
    choose("openMenuButton", "Rename");
    EXPECT_EQ(dialogs.textQuestions[0].question.title, "Rename preset");
    EXPECT_EQ(dialogs.textQuestions[0].question.message, "Enter a new name for the preset");
    // The preset keeps slot 0. The core's source name and the label on the toolbar have to follow
    // the new name.
    EXPECT_EQ(presetNames(), juce::StringArray("Hot", "Cold"));
    EXPECT_EQ(sourceName(), "Hot");
    EXPECT_EQ(dynamic_cast<juce::Label*>(child("presetName"))->getText(), "Hot");

    // Read before the deletion and compared exactly further down, since deleting must not touch
    // the parameters.
    const float sounding = parameter("master_out_trim");
    dialogs.answers = {1};
    choose("openMenuButton", "Delete");
    EXPECT_EQ(lastQuestion().title, "Delete preset");
    EXPECT_EQ(lastQuestion().message, "You are deleting \"Hot\", its content will be lost. Continue?");
    EXPECT_EQ(presetNames(), juce::StringArray("Hot", "Cold")) << "\"No\" keeps it";

    dialogs.answers = {0};
    choose("openMenuButton", "Delete");
    EXPECT_EQ(presetNames(), juce::StringArray("Cold"));
    // The setup keeps the name of the deleted preset but loses its id and counts as changed. The
    // sound now exists nowhere else, and Save can no longer find a slot for it by id.
    EXPECT_EQ(sourceName(), "Hot");
    EXPECT_TRUE(core->getCurrentSetup()->getSourcePresetId().isEmpty());
    EXPECT_TRUE(core->isSetupDirty());
    EXPECT_TRUE(child("presetDirtyIndicator")->isVisible());
    EXPECT_EQ(parameter("master_out_trim"), sounding);

    dialogs.questions.clear();
    click("saveButton");
    EXPECT_EQ(questionTitles(), juce::StringArray("New preset")) << "the deleted name is no longer a preset";
}

// Names are matched without regard to case, so two presets whose names differ just in their
// letters' case would share one index entry. Renaming slot 1 to "wARM" while slot 0 is "Warm" is
// therefore refused, and the question is put again.
TEST_F(ToolbarTest, RenamingToAnotherPresetsNameIsRefusedSoThatSaveCannotWriteOverIt)
{
    storePreset(0, "Warm", 0.2f);
    storePreset(0, "Cold", 0.4f);
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 1).wasOk());

    dialogs.texts = {"wARM", "Hot"};
    choose("openMenuButton", "Rename");
    // The middle title is the refusal, the other two are the question for the name.
    ASSERT_EQ(questionTitles(), juce::StringArray("Rename preset", "Rename preset", "Rename preset"));
    EXPECT_EQ(dialogs.questions[1].message, "\"wARM\" is the name of another preset");
    EXPECT_EQ(dialogs.questions[1].buttons, juce::StringArray("OK"));
    EXPECT_EQ(dialogs.textQuestions[1].text, "Hot") << "asked again";
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "Hot"));

    // A preset may change the letters of its own name.
    dialogs.texts = {"HOT"};
    choose("openMenuButton", "Rename");
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "HOT"));

    // Saving must write to slot 1, where the renamed preset is. Slot 0 is loaded afterwards to
    // show that it still has the 0.2 it was stored with.
    setParameter("master_out_trim", 0.9f);
    click("saveButton");
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    EXPECT_NEAR(parameter("master_out_trim"), 0.2f, 1e-4f) << "the other preset keeps its sound";
}

// The slots hold c, A, b, while stepping goes A, b, c as in the menu. Next after c wraps to A and
// previous before A wraps to c.
TEST_F(ToolbarTest, NextAndPreviousStepInNameOrderAndWrap)
{
    for (const auto* name : {"c", "A", "b"})
        storePreset(0, name);
    openToolbar();
    const auto step = [&](const char* button)
    {
        click(button);
        return sourceName();
    };
    EXPECT_EQ(step("loadNextPresetButton"), "A") << "from no preset, next is the first";
    EXPECT_EQ(step("loadNextPresetButton"), "b");
    EXPECT_EQ(step("loadNextPresetButton"), "c");
    EXPECT_EQ(step("loadNextPresetButton"), "A");
    EXPECT_EQ(step("loadPreviousPresetButton"), "c");

    // The Initial Preset has no entry in the index, so stepping from it starts at an end of the
    // order instead of beside a neighbour.
    ASSERT_TRUE(core->loadStateFromFile(core->getInitialFile(), "Initial Preset", {}).wasOk());
    EXPECT_EQ(step("loadPreviousPresetButton"), "c") << "from a name in no entry, previous is the last";
}

TEST_F(ToolbarTest, LoadingOverUnsavedChangesAsksWhileAskingIsOn)
{
    storePreset(0, "A", 0.1f);
    storePreset(0, "B", 0.9f);
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    // Neither A's 0.1 nor B's 0.9, so the value read later tells whether the change was kept or a
    // preset was loaded.
    setParameter("master_out_trim", 0.5f);

    dialogs.answers = {1};
    // Answered with "No": the name and the changed value both have to stay.
    click("loadNextPresetButton");
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(lastQuestion().title, "Unsaved changes");
    EXPECT_EQ(lastQuestion().message, "Loading a new preset will discard unsaved changes. Continue?");
    EXPECT_EQ(lastQuestion().buttons, juce::StringArray("Yes", "No"));
    EXPECT_EQ(sourceName(), "A");
    EXPECT_NEAR(parameter("master_out_trim"), 0.5f, 1e-4f);

    dialogs.answers = {0};
    click("loadNextPresetButton");
    EXPECT_EQ(sourceName(), "B");
    EXPECT_NEAR(parameter("master_out_trim"), 0.9f, 1e-4f);

    // Changed again, so the question would be due, but the preference is now off. Next after B
    // wraps to A, and the count stays at the two questions from before.
    setParameter("master_out_trim", 0.5f);
    preferences->set(qx::PreferencesSet::confirmLosingChanges, false, false, true);
    click("loadNextPresetButton");
    EXPECT_EQ(sourceName(), "A");
    EXPECT_EQ(dialogs.questions.size(), 2u);
}

// Bank One holds a1, an empty slot and a3, bank Empty holds nothing and bank Two holds b1. Next
// from a1 therefore passes over slot 1, then over the whole second bank, and after b1 starts again
// at a1.
TEST_F(ToolbarTest, InBankModeSteppingCrossesBanksSkipsEmptySlotsAndWraps)
{
    ASSERT_TRUE(db->insertBank(-1, "One", {}, false));
    ASSERT_TRUE(db->insertBank(-1, "Empty", {}, false));
    ASSERT_TRUE(db->insertBank(-1, "Two", {}, false));
    storePreset(0, "a1");
    ASSERT_TRUE(db->insertEmptyPreset(0, 1, false));
    storePreset(0, "a3");
    storePreset(2, "b1");
    openToolbar(true);
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());

    const auto step = [&](const char* button)
    {
        click(button);
        return sourceName();
    };
    EXPECT_EQ(step("loadNextPresetButton"), "a3");
    EXPECT_EQ(step("loadNextPresetButton"), "b1");
    EXPECT_EQ(step("loadNextPresetButton"), "a1") << "wraps to the first bank";
    EXPECT_EQ(step("loadPreviousPresetButton"), "b1");
    // In bank mode the label shows the bank's name in front of the preset's name.
    EXPECT_EQ(dynamic_cast<juce::Label*>(child("presetName"))->getText(), "Two - b1");

    // Saving goes to the preset's own slot, and a new one into its bank.
    setParameter("master_out_trim", 0.3f);
    click("saveButton");
    EXPECT_FALSE(core->isSetupDirty());
    // Still one preset in the bank, so saving wrote to the slot of b1 and did not append another.
    EXPECT_EQ(presetNames(2), juce::StringArray("b1"));
}

TEST_F(ToolbarTest, InBankModeTheOnlyPresetIsFoundAgainAfterTheQuestion)
{
    ASSERT_TRUE(db->insertBank(-1, "One", {}, false));
    ASSERT_TRUE(db->insertBank(-1, "Two", {}, false));
    storePreset(1, "only", 0.2f);
    openToolbar(true);
    ASSERT_TRUE(core->loadPreset(*db, 1, 0).wasOk());
    setParameter("master_out_trim", 0.6f);
    dialogs.answers = {0};
    click("loadNextPresetButton");
    EXPECT_EQ(questionTitles(), juce::StringArray("Unsaved changes"));
    EXPECT_NEAR(parameter("master_out_trim"), 0.2f, 1e-4f) << "reloaded";
    EXPECT_FALSE(core->isSetupDirty());
}

TEST_F(ToolbarTest, TheInitialPresetIsSavedRestoredAndLoadedAfterItsQuestions)
{
    openToolbar();
    // Makes the current state differ from the start-up file, so that a write after "No" would show
    // in the comparison of the files.
    setParameter("master_out_trim", 0.25f);
    dialogs.answers = {1};
    choose("openMenuButton", "Save as Initial Preset");
    EXPECT_EQ(lastQuestion().title, "Overwriting Initial Preset");
    EXPECT_EQ(lastQuestion().message,
              "You are overwriting the Initial Preset, its previous content will be lost. Continue?");
    EXPECT_EQ(contentOf(core->getInitialFile()), contentOf(core->getDefaultFile())) << "\"No\" writes nothing";

    dialogs.answers = {0};
    choose("openMenuButton", "Save as Initial Preset");
    EXPECT_EQ(sourceName(), "Initial Preset");
    EXPECT_FALSE(core->isSetupDirty());
    // Leaves an unsaved change, so loading the Initial Preset has to ask first. The answer "Yes"
    // brings back the 0.25 saved just before.
    setParameter("master_out_trim", 0.75f);
    dialogs.answers = {0};
    choose("openMenuButton", "Initial Preset");
    EXPECT_EQ(lastQuestion().title, "Unsaved changes");
    EXPECT_NEAR(parameter("master_out_trim"), 0.25f, 1e-4f);

    {
        // The entry for restoring takes the place of the one for saving while Alt is held.
        const AltHeld alt;
        dialogs.answers = {1};
        choose("openMenuButton", "Restore Initial Preset to default settings");
        EXPECT_NE(contentOf(core->getInitialFile()), contentOf(core->getDefaultFile())) << "\"No\" restores nothing";
        dialogs.answers = {0};
        choose("openMenuButton", "Restore Initial Preset to default settings");
    }
    EXPECT_EQ(lastQuestion().title, "Restore Initial Preset");
    EXPECT_EQ(lastQuestion().message, "You are restoring the Initial Preset to its default state, its previous "
                                      "content will be lost. Continue?");
    // Restoring replaces the file on disk and does not load it, so the current state keeps its
    // 0.25 although the file is again the same as the default one.
    EXPECT_NEAR(parameter("master_out_trim"), 0.25f, 1e-4f) << "the sound stays";
    EXPECT_EQ(contentOf(core->getInitialFile()), contentOf(core->getDefaultFile()));
}

TEST_F(ToolbarTest, AStartUpStateFileThatIsAFolderGivesASaveErrorAndStaysAFolder)
{
    openToolbar();
    // The file has to go first, as a folder cannot be made under a name that is taken by a file.
    ASSERT_TRUE(core->getInitialFile().deleteFile());
    ASSERT_TRUE(core->getInitialFile().createDirectory());
    // Agrees to the overwriting, so the error comes from the attempt to write and is the last
    // question.
    dialogs.answers = {0};
    choose("openMenuButton", "Save as Initial Preset");
    EXPECT_EQ(lastQuestion().title, "Save error");
    EXPECT_EQ(lastQuestion().message,
              "\"" + core->getInitialFile().getFullPathName() + "\" already exists and is a directory");
    EXPECT_TRUE(core->getInitialFile().isDirectory());
}

// Tries saving, saving as, renaming and deleting in turn on a database opened for reading only.
// Each has to report a save error, and the core must keep its name, id and changed flag as if
// nothing had been tried.
TEST_F(ToolbarTest, AReadOnlyDatabaseGivesSaveErrorsAndLeavesNoEmptySlot)
{
    storePreset(0, "Warm");
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    // Done after loading, so the core still has Warm as its source while the database no longer
    // takes changes.
    reopenUserDatabase(false);

    setParameter("master_out_trim", 0.9f);
    click("saveButton");
    ASSERT_EQ(questionTitles(), juce::StringArray("Save error"));
    // The path of the database stands between the two parts of the message, so they are checked
    // apart.
    EXPECT_TRUE(lastQuestion().message.startsWith("Unable to save \"Warm\": the preset database "));
    EXPECT_TRUE(lastQuestion().message.endsWith(" is read-only."));
    EXPECT_TRUE(core->isSetupDirty()) << "the change is not lost";

    dialogs.texts = {"New"};
    click("saveAsButton");
    EXPECT_EQ(lastQuestion().title, "Save error");
    // An "<empty>" after Warm would mean that the slot was made before the write failed.
    EXPECT_EQ(presetNames(), juce::StringArray("Warm"));

    dialogs.texts = {"Other"};
    choose("openMenuButton", "Rename");
    EXPECT_EQ(lastQuestion().title, "Save error");
    EXPECT_EQ(sourceName(), "Warm");

    // Confirms the deletion, so that it is the database that refuses and not the user.
    dialogs.answers = {0};
    choose("openMenuButton", "Delete");
    EXPECT_EQ(lastQuestion().title, "Save error");
    EXPECT_FALSE(core->getCurrentSetup()->getSourcePresetId().isEmpty()) << "a failed delete changes nothing";
}

TEST_F(ToolbarTest, AFailedSaveIntoANewSlotRemovesTheSlotAgain)
{
    storePreset(0, "Warm");
    openToolbar();
    // Inserting the empty slot works, storing content into it does not.
    qx::sqlite::Connection other;
    // A second connection to the same file, zero being SQLite's code for success.
    ASSERT_EQ(other.open(db->getDatabaseFile(), qx::sqlite::OpenMode::readWrite), 0);
    // The trigger is stored in the database file, so it also acts on the preset manager's own
    // connection. It refuses new rows in the table of contents alone, which lets the slot be made
    // and then stops its content.
    ASSERT_EQ(other.execute("CREATE TRIGGER refuse BEFORE INSERT ON presetcontents BEGIN SELECT RAISE(ABORT, "
                            "'refused'); END;"),
              0);
    dialogs.texts = {"New"};
    click("saveAsButton");
    EXPECT_EQ(lastQuestion().title, "Save error");
    EXPECT_EQ(presetNames(), juce::StringArray("Warm"));
}

// What the file holds after each change is what a kill at that moment would leave.
TEST_F(ToolbarTest, SaveAsNeverLeavesAnEmptySlotBetweenTwoChanges)
{
    EmptySlotWatch watch;

    storePreset(0, "Warm");
    openToolbar();
    // Added after Warm was stored and the toolbar opened, so the count covers the save alone.
    db->addListener(&watch);
    dialogs.texts = {"New"};
    click("saveAsButton");
    // The database outlives the test, so it must not keep a pointer to the local listener.
    db->removeListener(&watch);

    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "New"));
    // The slot and its content arrive as one change. With two, the file would hold an empty slot
    // in between.
    EXPECT_EQ(watch.changes, 1);
    EXPECT_FALSE(watch.emptySeen);
}

TEST_F(ToolbarTest, ABrokenPresetGivesALoadErrorAndKeepsTheSound)
{
    storePreset(0, "Broken");
    storePreset(0, "Good");
    // Replaces the content of slot 0 behind the preset's name with 11 bytes of plain text, leaving
    // out the closing null. The preset is still listed and can be chosen.
    ASSERT_TRUE(db->setPresetContent(0, 0, juce::MemoryBlock("not a state", 11), false));
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 1).wasOk());
    // Compared exactly below, since a failed load must not set any parameter, not even to a value
    // close by.
    const float sounding = parameter("master_out_trim");
    choose("openMenuButton", "Broken");
    EXPECT_EQ(lastQuestion().title, "Load error");
    EXPECT_FALSE(lastQuestion().message.isEmpty());
    // The source is still the preset loaded before, so a later Save would not go to the broken
    // one.
    EXPECT_EQ(sourceName(), "Good");
    EXPECT_EQ(parameter("master_out_trim"), sounding);
}

} // namespace
