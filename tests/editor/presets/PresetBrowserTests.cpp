/*
 * Drives the preset panel against a real user preset database, with dialogs, menus, file choosers
 * and the clipboard answered by scripts. Each test starts with the banks Alpha, Beta and Gamma,
 * where Alpha holds One, Two and Three and the others are empty. A test queues its answers, calls
 * a panel action or a list's model, and then reads the result from the database, from the panel's
 * selection or from the recorded questions and alerts. Some actions finish only after the message
 * loop has run, and for these settle has to come before the result is read. Failures are provoked
 * through triggers placed in the database itself.
 */
#include "../EditorFixtures.h"

#include "core/presets/PresetManager.h"
#include "core/presets/Sqlite.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "core/util/UserDialogs.h"
#include "editor/presets/PluginPresetManagerComponent.h"
#include "editor/presets/PresetListBoxes.h"
#include "product/ProductTestEnvironment.h"

#include <gtest/gtest.h>

using namespace qor::test;

namespace
{

// The panel with its name dialog answered from a queue (empty queue: cancelled).
class ScriptedPanel : public qx::PluginPresetManagerComponent
{
public:
    using PluginPresetManagerComponent::PluginPresetManagerComponent;

    // The offered name is recorded before the queue is looked at, so a cancelled dialog leaves its
    // trace too. On cancel the name is left as it came in. The answer is trimmed here, which is
    // why a queued "  Delta  " reaches the panel as "Delta".
    bool askForName(juce::String& name, NameMode, NameKind, bool) override
    {
        offeredNames.add(name);
        if (names.empty())
            return false;
        name = names.front().trim();
        names.pop_front();
        return true;
    }

    std::deque<juce::String> names;
    juce::StringArray offeredNames;
};

// Owns the core and the panel, while the database belongs to PluginResources and is only pointed
// at.
struct PresetBrowser : testing::Test
{
    void SetUp() override
    {
        core = environment.createCore();
        ASSERT_NE(core, nullptr);
        db = qx::PluginResources::getInstance()->getUserPresetManager();
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->isOpen());
        // Deleting index 0 until nothing is left also removes banks that were there before, so the
        // indices used by the tests hold. A refused deletion ends SetUp instead of looping for
        // ever.
        while (db->getNumBanks() > 0)
            ASSERT_TRUE(db->deleteBank(0, false));
        // Position -1 appends, so the banks end up at 0, 1 and 2 in this order.
        ASSERT_TRUE(db->insertBank(-1, "Alpha", {}, false));
        ASSERT_TRUE(db->insertBank(-1, "Beta", {}, false));
        ASSERT_TRUE(db->insertBank(-1, "Gamma", {}, false));
        for (const auto* name : {"One", "Two", "Three"})
            storeState(0, -1, name);
        // The panel comes last, so that it opens on the finished banks.
        makePanel();
    }

    // The panel was built on a reference to the core, so it has to go first.
    void TearDown() override
    {
        panel.reset();
        core.reset();
    }

    // Also used by tests to reopen the panel after a reset. The size is the base of the numbers in
    // the layout test.
    void makePanel()
    {
        panel = std::make_unique<ScriptedPanel>("PresetManagerComponent", *core, 5);
        panel->setSize(300, 400);
    }

    // Every preset stored here takes its content from the core's state at that moment. The ASSERT
    // returns from this helper alone, so a caller carries on after a failure.
    void storeState(int bank, int at, const juce::String& name)
    {
        qx::PresetData data;
        data.name = name;
        core->getStateInformation(data.content, 1);
        ASSERT_TRUE(db->storePreset(true, bank, at, data, false));
    }

    [[nodiscard]] juce::StringArray bankNames() const
    {
        juce::StringArray names;
        for (int b = 0; b < db->getNumBanks(); ++b)
            names.add(db->getBankName(b));
        return names;
    }

    [[nodiscard]] juce::StringArray presetNames(int bank) const
    {
        juce::StringArray names;
        // Empty slots count as presets, so they are listed under a marker that shows their place.
        for (int p = 0; p < db->getNumPresets(bank); ++p)
            names.add(db->isPresetEmpty(bank, p) ? "<empty>" : db->getPresetName(bank, p));
        return names;
    }

    [[nodiscard]] int selectedPreset() const
    {
        // A list row is not a preset index: the visible presets translate one into the other, and
        // -1 stands for no selection.
        const int row = panel->getPresetListBox().getSelectedRow();
        return row >= 0 ? panel->getVisiblePresets()[row] : -1;
    }

    [[nodiscard]] juce::File tempFile(const juce::String& name, const juce::String& text) const
    {
        auto file = environment.home.getChildFile(name);
        // EXPECT is used because ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    // Lets the menus that do not block hand over their choice.
    static void settle()
    {
        // Several short runs of the message loop, since a delivered message may post another one.
        for (int i = 0; i < 4; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    // Chooses the entry of the next menu by its text.
    void chooseInNextMenu(const juce::String& text)
    {
        // The text is captured by value because the handler outlives this call. It stays in place
        // until a test replaces it. Returning 0 means that nothing was chosen, so a missing entry
        // fails the test without starting an action.
        dialogs.menuHandler = [text](const juce::PopupMenu& menu)
        {
            for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
                if (it.getItem().text == text)
                    return it.getItem().itemID;
            ADD_FAILURE() << "no entry " << text;
            return 0;
        };
    }

    // Makes every insert into one table of the database fail, as a full disk or a damaged file would.
    void refuseInsertsInto(const juce::String& table) const
    {
        // A trigger is part of the database's schema, so one created through this second
        // connection also binds the connection the preset manager uses. It remains for the rest of
        // the test, so anything that needs the table has to be stored before.
        qx::sqlite::Connection other;
        ASSERT_EQ(other.open(db->getDatabaseFile(), qx::sqlite::OpenMode::readWrite), 0);
        const auto sql = "CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table +
                         " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        ASSERT_EQ(other.execute(sql.toRawUTF8()), 0);
    }

    // The reverse order of destruction matters here as well: the environment is declared first and
    // outlasts everything built in it, and the scripted dialogs outlive the panel that may ask
    // them.
    ProductEnvironment environment;
    std::unique_ptr<Core> core;
    qx::PresetManager* db = nullptr;
    qx::ScriptedDialogs dialogs;
    std::unique_ptr<ScriptedPanel> panel;
};

TEST_F(PresetBrowser, OpensOnTheFirstBankWithNoPresetSelectedAndLaysOutItsStrip)
{
    EXPECT_EQ(panel->getCurrentBank(), 0);
    EXPECT_EQ(panel->getPresetListBox().getSelectedRow(), -1);
    EXPECT_EQ(panel->getVisiblePresets().size(), 3);

    // 300 wide: X takes 20, LOAD, SAVE and ADD share 280 in thirds, LOAD keeping the remainder.
    auto* load = panel->findButton("presetLoadButton");
    auto* save = panel->findButton("presetSaveButton");
    auto* add = panel->findButton("presetAddButton");
    auto* clear = panel->findButton("presetClearButton");
    ASSERT_TRUE(load && save && add && clear);
    // 280 / 3 gives 93 with 1 left over: ADD covers 187 to 280, SAVE 94 to 187, and LOAD the 94
    // pixels from 0.
    EXPECT_EQ(clear->getBounds(), juce::Rectangle<int>(280, 380, 20, 20));
    EXPECT_EQ(add->getBounds(), juce::Rectangle<int>(187, 380, 93, 20));
    EXPECT_EQ(save->getBounds(), juce::Rectangle<int>(94, 380, 93, 20));
    EXPECT_EQ(load->getBounds(), juce::Rectangle<int>(0, 380, 94, 20));
    EXPECT_EQ(panel->getBankListBox().getBounds(), juce::Rectangle<int>(0, 20, 300, 160));
}

// Runs one chain of bank actions in which each step works on the list the step before left, so the
// indices depend on the order.
TEST_F(PresetBrowser, BankActionsChangeTheDatabase)
{
    panel->names = {"  Delta  "};
    panel->createBank(-1);
    EXPECT_EQ(bankNames(), juce::StringArray({"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(panel->getCurrentBank(), 3) << "a new bank becomes the selected one";

    panel->names = {"Bravo"};
    panel->renameBank(1);
    EXPECT_EQ(db->getBankName(1), "Bravo");

    dialogs.answers = {1}; // No
    panel->deleteBank(3, true);
    EXPECT_EQ(db->getNumBanks(), 4);
    // Answer 0 is the first button and agrees, answer 1 declines. The same call is made twice so
    // that the answer alone makes the difference.
    dialogs.answers = {0};
    panel->deleteBank(3, true);
    EXPECT_EQ(bankNames(), juce::StringArray({"Alpha", "Bravo", "Gamma"}));
    EXPECT_EQ(dialogs.questions.back().title, "Delete bank");

    // With false the bank is copied, with true it is cut. The clipboard holds it as text with its
    // presets inside, which is what lets a paste bring back all three.
    panel->copyBank(false, 0);
    EXPECT_TRUE(dialogs.clipboard.contains("One"));
    panel->pasteBank(-1);
    EXPECT_EQ(bankNames(), juce::StringArray({"Alpha", "Bravo", "Gamma", "Alpha"}));
    EXPECT_EQ(presetNames(3), juce::StringArray({"One", "Two", "Three"}));

    const auto questionsBefore = dialogs.questions.size();
    panel->copyBank(true, 3);
    EXPECT_EQ(dialogs.questions.size(), questionsBefore) << "cut asks nothing";
    EXPECT_EQ(db->getNumBanks(), 3);
    // A bank pasted at 1 takes that index and pushes Bravo and Gamma down, while -1 above appended
    // it.
    panel->pasteBank(1);
    EXPECT_EQ(bankNames(), juce::StringArray({"Alpha", "Alpha", "Bravo", "Gamma"}));

    // Foreign text has to end in an alert with the number of banks unchanged.
    dialogs.clipboard = "<not a bank/>";
    panel->pasteBank(-1);
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(dialogs.alerts.back().title, "Invalid bank");
    EXPECT_EQ(db->getNumBanks(), 4);
}

TEST_F(PresetBrowser, PresetActionsChangeTheDatabase)
{
    // Save into a new slot asks a name prefilled from the slot number when the state came from no preset.
    core->setSourcePreset({}, {}, {}, false);
    panel->names = {"Fourth"};
    panel->addPreset(0, 3);
    // Slot indices count from 0 and the offered number from 1, so slot 3 offers "New preset 4".
    EXPECT_EQ(panel->offeredNames[0], "New preset 4");
    EXPECT_EQ(presetNames(0), juce::StringArray({"One", "Two", "Three", "Fourth"}));
    EXPECT_EQ(selectedPreset(), 3);

    // Insert before the third preset.
    panel->names = {"Inserted"};
    panel->addPreset(0, 2);
    EXPECT_EQ(presetNames(0), juce::StringArray({"One", "Two", "Inserted", "Three", "Fourth"}));

    panel->names = {"Renamed"};
    panel->renamePreset(0, 0);
    EXPECT_EQ(db->getPresetName(0, 0), "Renamed");

    // Loading makes it the source preset, so saving back into it asks nothing and keeps the name.
    panel->loadPreset(0, 1);
    // The source preset recorded in the setup is what decides whether a later save counts as
    // saving back or as overwriting something else.
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Two");
    const auto asked = dialogs.questions.size();
    panel->savePreset(0, 1);
    EXPECT_EQ(dialogs.questions.size(), asked);
    EXPECT_EQ(db->getPresetName(0, 1), "Two");

    // Saving over another preset asks first; "No" keeps it.
    dialogs.answers = {1};
    panel->savePreset(0, 0);
    EXPECT_EQ(dialogs.questions.back().title, "Overwriting preset");
    dialogs.answers = {0};
    panel->savePreset(0, 0);
    // The state came from "Two", yet the overwritten slot is still called "Renamed": saving
    // replaces the content and leaves the slot's own name.
    EXPECT_EQ(db->getPresetName(0, 0), "Renamed");

    // At this point index 3 of Alpha is "Three", because "Inserted" went in before it.
    panel->copyPreset(false, 0, 3);
    panel->pastePreset(1, -1);
    EXPECT_EQ(presetNames(1), juce::StringArray({"Three"}));

    const auto questionsBefore = dialogs.questions.size();
    panel->copyPreset(true, 0, 0);
    EXPECT_EQ(dialogs.questions.size(), questionsBefore);
    EXPECT_EQ(presetNames(0), juce::StringArray({"Two", "Inserted", "Three", "Fourth"}));
    // After the cut index 2 is "Three", so the pasted preset lands in front of it and not at its
    // old place.
    panel->pastePreset(0, 2);
    EXPECT_EQ(presetNames(0), juce::StringArray({"Two", "Inserted", "Renamed", "Three", "Fourth"}));

    dialogs.answers = {0};
    panel->deletePreset(0, 1, true);
    EXPECT_EQ(dialogs.questions.back().title, "Delete preset");
    EXPECT_EQ(presetNames(0), juce::StringArray({"Two", "Renamed", "Three", "Fourth"}));

    dialogs.answers = {0};
    // Clearing differs from deleting: the slot stays, so the presets after it keep their numbers
    // and the count remains 4.
    panel->clearPreset(0, 0, true);
    EXPECT_TRUE(db->isPresetEmpty(0, 0));
    EXPECT_EQ(db->getNumPresets(0), 4);

    dialogs.clipboard = "<preset/>";
    panel->pastePreset(0, -1);
    EXPECT_EQ(dialogs.alerts.back().title, "Invalid preset");
    EXPECT_EQ(db->getNumPresets(0), 4);
}

TEST_F(PresetBrowser, LoadingWithUnsavedChangesAsksAndNoKeepsTheState)
{
    // The question depends on two conditions, a changed setup and the preference that asks for
    // confirmation, so both are set here.
    core->setSetupDirty(true, true);
    auto* prefs = qx::PluginResources::getInstance()->getPreferences();
    ASSERT_NE(prefs, nullptr);
    prefs->set(qx::PreferencesSet::confirmLosingChanges, true, false, false);
    int loaded = 0;
    // Counts the loads that were carried out, which shows that a declined one does not report
    // itself as done.
    panel->onPresetLoaded = [&loaded](int, int) { ++loaded; };

    dialogs.answers = {1};
    panel->loadPreset(0, 2);
    EXPECT_EQ(dialogs.questions.back().title, "Unsaved changes");
    EXPECT_TRUE(core->isSetupDirty());
    EXPECT_EQ(loaded, 0);

    dialogs.answers = {0};
    panel->loadPreset(0, 2);
    // Agreeing gives up the changes, and the loaded preset becomes the new unchanged state.
    EXPECT_FALSE(core->isSetupDirty());
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Three");
    EXPECT_EQ(loaded, 1);
}

TEST_F(PresetBrowser, ExportAsksBeforeReplacingTheFileWithTheAddedExtensionAndImportReadsIt)
{
    // The chooser returns a name without an extension while the file that would be replaced is
    // Alpha.tbk. Only code that knows the final name can ask about the right file.
    const auto chosen = environment.home.getChildFile("Alpha");
    const auto written = chosen.withFileExtension("tbk");
    ASSERT_TRUE(written.replaceWithText("keep me"));

    dialogs.files = {chosen};
    dialogs.answers = {1};
    panel->exportBank(0, false);
    EXPECT_EQ(dialogs.questions.back().title, "Export bank");
    EXPECT_EQ(written.loadFileAsString(), "keep me");
    // The panel asks itself, once, whether or not the chooser returned the extension.
    EXPECT_FALSE(dialogs.fileRequests.back().warnAboutOverwriting);
    const auto questions = dialogs.questions.size();
    dialogs.files = {written};
    dialogs.answers = {1};
    panel->exportBank(0, false);
    // One more question, not two, even though this time the chooser returned the full name.
    EXPECT_EQ(dialogs.questions.size(), questions + 1);
    EXPECT_EQ(written.loadFileAsString(), "keep me");

    dialogs.files = {chosen};
    dialogs.answers = {0};
    panel->exportBank(0, true);
    EXPECT_TRUE(written.loadFileAsString().contains("One"));
    // The folder is remembered, not the file, so that the next chooser can start there.
    EXPECT_EQ(
        qx::PluginResources::getInstance()->getPreferences()->get(qx::PreferencesSet::lastDialogDirectory).toString(),
        environment.home.getFullPathName());

    // The next chooser opens in that folder, and the file chosen without extension is read with it.
    dialogs.files = {chosen};
    panel->importBank(-1);
    EXPECT_EQ(dialogs.fileRequests.back().initialFile, environment.home);
    EXPECT_EQ(bankNames(), juce::StringArray({"Alpha", "Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(presetNames(3), juce::StringArray({"One", "Two", "Three"}));
    EXPECT_EQ(panel->getCurrentBank(), 3);

    // A write that fails is reported.
    const auto folder = environment.home.getChildFile("locked.tbk");
    // A folder with the name of the target makes writing the file fail without any change to
    // access rights.
    ASSERT_TRUE(folder.createDirectory());
    dialogs.files = {folder};
    const auto alerts = dialogs.alerts.size();
    panel->exportBank(0, false);
    ASSERT_EQ(dialogs.alerts.size(), alerts + 1);
    EXPECT_EQ(dialogs.alerts.back().title, "Export bank");
}

TEST_F(PresetBrowser, DroppedBankFilesInsertInOrderAndABadOneIsReported)
{
    // Both good files come from the same bank's XML, the second with just its name attribute
    // changed.
    auto xml = db->createBankXml(db->getBankId(0), false);
    ASSERT_NE(xml, nullptr);
    const auto good = tempFile("good.tbk", xml->toString());
    xml->setAttribute("name", "Second");
    const auto second = tempFile("second.tbk", xml->toString());
    const auto bad = tempFile("bad.tbk", "<broken");

    auto& list = panel->getBankListBox();
    // One file of another type makes the list refuse the whole drag. The broken .tbk is still
    // accepted, since its content is not judged until the drop.
    EXPECT_FALSE(list.isInterestedInFileDrag({good.getFullPathName(), tempFile("x.tpr", "").getFullPathName()}));
    EXPECT_TRUE(list.isInterestedInFileDrag({good.getFullPathName(), bad.getFullPathName()}));

    // Below the last row.
    list.filesDropped({good.getFullPathName(), bad.getFullPathName(), second.getFullPathName()}, 10, 150);
    // Two of the three files are valid, so 3 + 2 banks remain. The broken one sits between them to
    // show that the import goes on after it.
    EXPECT_EQ(db->getNumBanks(), 5);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Invalid bank");
    EXPECT_EQ(dialogs.alerts[0].message, "bad.tbk does not contain a valid bank for this product");
    // The drop marker has to be cleared once the drop is done, even with a failed file among the
    // rest.
    EXPECT_EQ(list.getDropInsertionRow(), -1);
}

TEST_F(PresetBrowser, DraggingRowsReordersAndTheSelectionFollows)
{
    auto& list = panel->getBankListBox();
    const int rowHeight = list.getRowHeight();
    // Gives Alpha a selected preset, so that there is something to carry along when the bank
    // moves.
    panel->getPresetListBox().selectRow(1);

    // The first bank dragged below the third (insertion row 3) lands at index 2, and stays selected.
    juce::DragAndDropTarget::SourceDetails details(0, &list, {5, 3 * rowHeight + 1});
    list.itemDropped(details);
    EXPECT_EQ(bankNames(), juce::StringArray({"Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(panel->getCurrentBank(), 2);
    EXPECT_EQ(selectedPreset(), 1) << "the bank keeps its remembered preset";

    // A row dropped on itself leaves the order.
    list.itemDropped(juce::DragAndDropTarget::SourceDetails(1, &list, {5, rowHeight + 1}));
    // The second row dropped just below its own top edge has itself as its target, so nothing
    // moves.
    EXPECT_EQ(bankNames(), juce::StringArray({"Beta", "Gamma", "Alpha"}));

    // Presets: the selected one follows its move, and a deleted one hands the selection to its successor.
    auto& presets = panel->getPresetListBox();
    const int presetRow = presets.getRowHeight();
    // Alpha is now bank 2. Its row 1 goes to insertion row 3, and taking it out first moves that
    // place up by one, so it lands at index 2.
    presets.itemDropped(juce::DragAndDropTarget::SourceDetails(1, &presets, {5, 3 * presetRow + 1}));
    EXPECT_EQ(presetNames(2), juce::StringArray({"One", "Three", "Two"}));
    EXPECT_EQ(selectedPreset(), 2);
    // The deletions go straight to the database, so the panel has to learn of them from there.
    // Removing "One" in front of the selected "Two" shifts the selection from 2 to 1.
    ASSERT_TRUE(db->deletePreset(2, 0, true));
    EXPECT_EQ(selectedPreset(), 1);
    // This removes the selected preset itself. It was the last, so with no successor the selection
    // falls back to the remaining one.
    ASSERT_TRUE(db->deletePreset(2, 1, true));
    EXPECT_EQ(selectedPreset(), 0) << "the new last one";
}

TEST_F(PresetBrowser, SelectionSurvivesReopeningByIdAndBankPosition)
{
    // Selecting bank 1 last leaves preset 2 as the remembered choice of a bank that is not the
    // current one.
    panel->getBankListBox().selectRow(0);
    panel->getPresetListBox().selectRow(2);
    panel->getBankListBox().selectRow(1);
    panel.reset();

    // The move happens while no panel exists to follow it. A remembered index would select row 2
    // afterwards, but the preset itself now sits at 0.
    ASSERT_TRUE(db->movePreset(0, 2, 0, true));
    makePanel();
    EXPECT_EQ(panel->getCurrentBank(), 1);
    panel->getBankListBox().selectRow(0);
    EXPECT_EQ(selectedPreset(), 0) << "remembered by id across the move";
}

TEST_F(PresetBrowser, AFailedSaveOrAddLosesNothingAndSaysSo)
{
    refuseInsertsInto("presetcontents"); // new slots can be made, but no content stored
    const auto before = presetNames(0);
    int saved = 0;
    panel->onPresetSaved = [&saved](int, int) { ++saved; };

    // Adding takes two steps, a new slot and then its content. The second is refused here, so the
    // first has to be undone for the list to match its earlier state.
    panel->names = {"Added"};
    panel->addPreset(0, 1);
    EXPECT_EQ(presetNames(0), before) << "the empty slot goes again";
    EXPECT_EQ(dialogs.alerts.back().title, "Add preset");

    dialogs.answers = {0};
    // The old content has to survive a refused save, so the slot is neither renamed nor left
    // empty, and the saved callback stays silent.
    panel->savePreset(0, 0);
    EXPECT_EQ(db->getPresetName(0, 0), "One");
    EXPECT_FALSE(db->isPresetEmpty(0, 0));
    EXPECT_EQ(dialogs.alerts.back().title, "Save preset");
    EXPECT_EQ(saved, 0);
}

TEST_F(PresetBrowser, AddingAPresetNeverLeavesAnEmptySlotBetweenTwoChanges)
{
    EmptySlotWatch watch;

    // Listens only while the preset is added, and is removed before the local object goes out of
    // scope.
    db->addListener(&watch);
    panel->names = {"Inserted"};
    panel->addPreset(0, 1);
    db->removeListener(&watch);

    EXPECT_EQ(presetNames(0), juce::StringArray({"One", "Inserted", "Two", "Three"}));
    EXPECT_FALSE(db->isPresetEmpty(0, 1));
    // A single change notice means that the slot and its content arrive together, so no listener
    // can read the slot in between.
    EXPECT_EQ(watch.changes, 1);
    EXPECT_FALSE(watch.emptySeen);
}

TEST_F(PresetBrowser, PresetFilesDroppedOnBanksGoNowhereWhenTheNewBankFails)
{
    // The XML is taken before the trigger is set. Dropping preset files on the bank list calls for
    // a new bank, and when that is refused the presets must not end up in an existing one, such as
    // Alpha under the pointer.
    const auto file = tempFile("p.tpr", db->createPresetXml(0, 0, false)->toString());
    refuseInsertsInto("banks");
    panel->getBankListBox().filesDropped({file.getFullPathName()}, 5, 1);
    EXPECT_EQ(presetNames(0), juce::StringArray({"One", "Two", "Three"}));
    EXPECT_EQ(db->getNumBanks(), 3);
    EXPECT_EQ(dialogs.alerts.back().title, "New bank");
}

TEST_F(PresetBrowser, CutOfABankThatCannotBeCopiedDeletesNothing)
{
    db->closePresetDatabase(true);
    ASSERT_TRUE(db->openPresetDatabase(true, true));
    // Cutting copies first and deletes after that, so without a copy the deletion has to be
    // skipped.
    panel->copyBank(true, 7); // no such bank: no XML
    EXPECT_EQ(db->getNumBanks(), 3);
}

TEST_F(PresetBrowser, RestoringAFactoryBankKeepsItsPlaceAndAFailureKeepsTheBank)
{
    // Factory banks may be absent in a given build, so the test is skipped in that case instead of
    // failing.
    auto* factory = qx::PluginResources::getInstance()->getFactoryPresetManager();
    if (factory == nullptr || !factory->isOpen() || factory->getNumBanks() == 0)
        GTEST_SKIP() << "no factory banks built";

    // An answer is queued although none should be needed, so the empty question list below is what
    // proves the point.
    dialogs.answers = {0};
    panel->restoreFactoryBank(1, 0);
    EXPECT_EQ(dialogs.questions.empty(), true) << "an empty bank is replaced without a question";
    // The factory bank replaces bank 1 in place, so the count stays at 3 and the neighbours keep
    // their positions.
    EXPECT_EQ(db->getNumBanks(), 3);
    EXPECT_EQ(db->getBankName(1), factory->getBankName(0));
    EXPECT_EQ(db->getNumPresets(1), factory->getNumPresets(0));

    // Alpha holds presets that would be lost, so this time the question is due. Assigning the
    // queue afresh also drops the answer left unused above.
    dialogs.answers = {0};
    panel->restoreFactoryBank(0, 0);
    EXPECT_EQ(dialogs.questions.back().title, "Restore bank");
    EXPECT_EQ(db->getBankName(0), factory->getBankName(0));

    // The copy cannot be stored: the bank stays as it was.
    storeState(2, -1, "Mine");
    // Gamma was given a preset just before, so a bank deleted ahead of the failed copy would show
    // up in the names compared below.
    refuseInsertsInto("banks");
    const auto names = bankNames();
    const auto presets = presetNames(2);
    dialogs.answers = {0};
    panel->restoreFactoryBank(2, 0);
    EXPECT_EQ(bankNames(), names);
    EXPECT_EQ(presetNames(2), presets);
    EXPECT_EQ(dialogs.alerts.back().title, "Restore bank");
}

TEST_F(PresetBrowser, MenusOfferThePasteEntryOnlyWithClipboardText)
{
    // Starts as true, so that the false expected later has to come from a menu entry that was
    // really found.
    bool pasteEnabled = true;
    dialogs.menuHandler = [&pasteEnabled](const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text == "Paste")
                pasteEnabled = it.getItem().isEnabled;
        return 0;
    };
    dialogs.clipboard = {};
    panel->showBankRowMenu(0, false);
    EXPECT_FALSE(pasteEnabled);

    dialogs.clipboard = "x";
    // With the handler removed, the queued ids choose the entries instead.
    dialogs.menuHandler = nullptr;
    dialogs.menuChoices = {1};
    panel->showBankBackgroundMenu(); // Paste of a text that is no bank
    EXPECT_EQ(dialogs.alerts.back().title, "Invalid bank");

    // Row menu id 7 inserts a new preset before the clicked one.
    panel->names = {"Before"};
    dialogs.menuChoices = {7};
    panel->showPresetRowMenu(0, 0, false);
    EXPECT_EQ(presetNames(0), juce::StringArray({"Before", "One", "Two", "Three"}));
}

TEST_F(PresetBrowser, ThePresetRowMenuListsItsEntriesInOrderAndRunsTheChosenOne)
{
    // Each item as "text id", "(off)" added while disabled; "-" for a separator.
    juce::StringArray items;
    // The handler returns 0, so looking at the menu starts no action. It refers to a local list
    // and is removed before the ids are queued further down.
    dialogs.menuHandler = [&items](const juce::PopupMenu& menu)
    {
        items.clear();
        for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        {
            const auto& item = it.getItem();
            items.add(item.isSeparator
                          ? juce::String("-")
                          : item.text + " " + juce::String(item.itemID) + (item.isEnabled ? "" : " (off)"));
        }
        return 0;
    };

    dialogs.clipboard = {};
    panel->showPresetRowMenu(0, 1, false);
    EXPECT_EQ(items, juce::StringArray({"Rename 1", "-", "Load 5", "Save 6", "Insert 7", "Delete 8", "-", "Copy 2",
                                        "Cut 3", "Paste 4 (off)", "-", "Import from file 9", "Export to file 10"}));

    // An empty slot has no content to rename, load, copy, cut or export, so those entries are off.
    // Saving, inserting, deleting and importing still make sense there. The last argument, true,
    // changes the text of the export entry but not its id.
    ASSERT_TRUE(db->insertEmptyPreset(0, 3, true));
    dialogs.clipboard = "x";
    panel->showPresetRowMenu(0, 3, true);
    EXPECT_EQ(items, juce::StringArray({"Rename 1 (off)", "-", "Load 5 (off)", "Save 6", "Insert 7", "Delete 8", "-",
                                        "Copy 2 (off)", "Cut 3 (off)", "Paste 4", "-", "Import from file 9",
                                        "Export to file (inline XML) 10 (off)"}));

    dialogs.menuHandler = nullptr;
    dialogs.menuChoices = {3}; // Cut
    panel->showPresetRowMenu(0, 1, false);
    EXPECT_TRUE(dialogs.clipboard.contains("Two"));
    // The empty slot inserted earlier is still the last row, moved up from index 3 to 2 by the
    // cut.
    EXPECT_EQ(presetNames(0), juce::StringArray({"One", "Three", "<empty>"}));

    dialogs.menuChoices = {8};
    dialogs.answers = {0};
    panel->showPresetRowMenu(0, 0, false);
    EXPECT_EQ(dialogs.questions.back().title, "Delete preset");
    EXPECT_EQ(presetNames(0), juce::StringArray({"Three", "<empty>"}));
}

TEST_F(PresetBrowser, EachListAnswersForItsOwnRows)
{
    // Both models hand their calls to the same panel, which has to tell by the calling model
    // whether banks or presets are meant.
    auto& banks = panel->getBankModel();
    auto& presets = panel->getPresetModel();
    EXPECT_EQ(banks.getNumRows(), 3);
    EXPECT_EQ(presets.getNumRows(), 3);
    juce::SparseSet<int> second;
    // The end of a juce::Range is excluded, so {1, 2} holds row 1 alone.
    second.addRange({1, 2});
    EXPECT_EQ(banks.getDragSourceDescription(second), juce::var(1));
    EXPECT_EQ(presets.getDragSourceDescription(second), juce::var(1));

    // Return loads a preset; on a bank it loads nothing.
    core->setSourcePreset({}, {}, {}, false);
    // The source preset was cleared just before, so an empty name here shows that Return on a bank
    // loaded nothing.
    banks.returnKeyPressed(1);
    EXPECT_TRUE(core->getCurrentSetup()->getSourcePresetName().isEmpty());
    presets.returnKeyPressed(1);
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Two");

    // Delete asks for the kind of row it was pressed on.
    dialogs.answers = {0};
    presets.deleteKeyPressed(0);
    EXPECT_EQ(dialogs.questions.back().title, "Delete preset");
    EXPECT_EQ(presetNames(0), juce::StringArray({"Two", "Three"}));
    dialogs.answers = {0};
    banks.deleteKeyPressed(2);
    EXPECT_EQ(dialogs.questions.back().title, "Delete bank");
    EXPECT_EQ(bankNames(), juce::StringArray({"Alpha", "Beta"}));

    // A model of no list of the panel gets no rows and moves nothing, while the current bank has presets.
    qx::ListBoxModelProxy stranger;
    // This model delegates to the panel as well but belongs to neither of its lists.
    stranger.delegate = panel.get();
    stranger.setClicksEnabled(true);
    // The current bank must have rows at this point. Otherwise the stranger's 0 could simply be
    // the size of an empty bank.
    ASSERT_EQ(presets.getNumRows(), 2);
    EXPECT_EQ(stranger.getNumRows(), 0);
    EXPECT_TRUE(stranger.getDragSourceDescription(second).isVoid());
    const auto asked = dialogs.questions.size();
    stranger.deleteKeyPressed(0);
    stranger.returnKeyPressed(0);
    EXPECT_EQ(dialogs.questions.size(), asked);
    EXPECT_EQ(presetNames(0), juce::StringArray({"Two", "Three"}));

    // Selecting a bank row shows that bank's presets.
    panel->getBankListBox().selectRow(1);
    // Beta has no presets, so the preset model drops from 2 rows to 0 with the bank.
    EXPECT_EQ(panel->getCurrentBank(), 1);
    EXPECT_EQ(presets.getNumRows(), 0);
}

TEST_F(PresetBrowser, ActionsStopWhenThePanelGoesDuringADialog)
{
    // The panel is destroyed while its own menu is open, and the choice of Delete is still
    // returned. The choice therefore arrives for an object that no longer exists and must be
    // dropped.
    dialogs.menuHandler = [this](const juce::PopupMenu&)
    {
        panel.reset();
        return 3; // Delete
    };
    ScriptedPanel* raw = panel.get();
    raw->showBankRowMenu(0, false);
    // Without running the message loop the test would end before the choice is delivered and would
    // prove nothing. The raw pointer dangles by now and must not be used again.
    settle();
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(db->getNumBanks(), 3);
}

TEST_F(PresetBrowser, TheBankRowMenuDoesNotBlockAndActsOnceItHasClosed)
{
    // Held alt makes the export inline, for the entry and for the file it writes.
    const auto file = environment.home.getChildFile("inline.tbk");
    // The entry is looked up by its inline text, so the test fails if the alt flag does not reach
    // the menu.
    chooseInNextMenu("Export to file (inline XML)");
    dialogs.files = {file};
    panel->showBankRowMenu(0, true);
    EXPECT_EQ(dialogs.menusShown, 1);
    EXPECT_TRUE(dialogs.fileRequests.empty()) << "nothing is done while the menu is open";
    settle();
    const auto written = juce::parseXML(file);
    ASSERT_NE(written, nullptr);
    const auto* first = written->getChildByName("preset");
    ASSERT_NE(first, nullptr);
    // An ordinary export would keep the state in a content attribute. Inline it becomes child
    // elements, so the attribute has to be missing and a child present.
    EXPECT_FALSE(first->hasAttribute("content"));
    EXPECT_NE(first->getFirstChildElement(), nullptr) << "the state as XML inside the preset";

    chooseInNextMenu("Delete");
    dialogs.answers = {0};
    panel->showBankRowMenu(0, false);
    // The same order applies to a destructive entry: no question and no deletion until the menu's
    // choice has been delivered.
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(db->getNumBanks(), 3);
    settle();
    ASSERT_FALSE(dialogs.questions.empty());
    EXPECT_EQ(dialogs.questions.back().title, "Delete bank");
    EXPECT_EQ(bankNames(), juce::StringArray({"Beta", "Gamma"}));
}

} // namespace

namespace
{

TEST_F(PresetBrowser, RowsShowTheFlagStarAndEmptySlotsAtHalfAlpha)
{
    // Gives the test three kinds of row: preset 1 with its flag set, preset 0 without one, and
    // slot 3 empty.
    ASSERT_TRUE(db->setPresetFlag(0, 1, 1, true));
    ASSERT_TRUE(db->insertEmptyPreset(0, 3, true));
    panel->setColour(qx::PluginPresetManagerComponent::rowBackgroundColourId, juce::Colours::white);
    panel->setColour(qx::PluginPresetManagerComponent::rowNumberColourId, juce::Colours::black);

    // Paints one row into an image of its own, with no window involved. The pixel at (190, 10) is
    // the middle of the 20 pixel square at the row's right end, where the star is drawn.
    const auto paintRow = [this](int preset)
    {
        juce::Image image(juce::Image::ARGB, 200, 20, true);
        juce::Graphics g(image);
        g.setFont(14.0f);
        panel->paintPresetRow(g, 0, preset, 200, 20, false, true);
        return image;
    };
    EXPECT_EQ(paintRow(1).getPixelAt(190, 10), juce::Colours::orange) << "flag on";
    const auto off = paintRow(0).getPixelAt(190, 10);
    // Grey at 0.4 over white gives 255 * 0.6 + 128 * 0.4, about 204 in each channel, and rounding
    // explains the tolerance of 2.
    const auto expectedOff = juce::Colours::white.overlaidWith(juce::Colours::grey.withAlpha(0.4f));
    EXPECT_NEAR(off.getRed(), expectedOff.getRed(), 2) << "flag off";
    EXPECT_EQ(off.getRed(), off.getBlue());
    EXPECT_EQ(paintRow(3).getPixelAt(190, 10), juce::Colours::white) << "an empty slot has no star";

    // The darkest pixel of the number: full black for a filled slot, half way to white for an empty one.
    const auto darkest = [](const juce::Image& image)
    {
        // The first 30 columns hold the number. Black text on white yields greys, so the red
        // channel alone tells how dark a pixel is.
        int darkestLevel = 255;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < 30; ++x)
                darkestLevel = std::min(darkestLevel, static_cast<int>(image.getPixelAt(x, y).getRed()));
        return darkestLevel;
    };
    EXPECT_LT(darkest(paintRow(0)), 40);
    // Black at half alpha over white gives about 128. The wide tolerance allows for smoothed glyph
    // edges.
    EXPECT_NEAR(darkest(paintRow(3)), 128, 30);

    // Preset 1 still has its flag, so a white pixel now shows that the star is hidden, not that
    // the flag is gone.
    panel->setShowPresetFlags(false);
    EXPECT_EQ(paintRow(1).getPixelAt(190, 10), juce::Colours::white);
}

} // namespace

namespace
{

TEST_F(PresetBrowser, OpeningAfterALoadElsewhereShowsThatPreset)
{
    panel.reset();
    // Emptied so that the reopened panel has to find its rows from the preset the core loaded.
    core->transientProperties.clear();
    ASSERT_TRUE(core->loadPreset(*db, 0, 2).wasOk());
    // Preset and bank are both moved after the load, so the position used for loading, bank 0 and
    // preset 2, is out of date. Only following the preset itself leads to bank 1, row 0.
    ASSERT_TRUE(db->movePreset(0, 2, 0, false) && db->moveBank(0, 1, false));
    makePanel();
    EXPECT_EQ(panel->getCurrentBank(), 1);
    EXPECT_EQ(selectedPreset(), 0);
    EXPECT_EQ(panel->loadedPresetLabel->getText(), "Three");
}

} // namespace
