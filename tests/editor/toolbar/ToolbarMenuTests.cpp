/*
 * Tests the burger menu: which entries it shows, when they are enabled or ticked, and what
 * choosing them does. The menu is built anew at each opening, so a test changes a key, a
 * preference or the clipboard and opens it again to see the effect. Results are read from the
 * scripted dialogs, the recording launcher and the core's setup. The last test calls the button's
 * handler directly and destroys the editor before the message loop delivers the answer.
 */
#include "ToolbarFixtures.h"

#include "core/util/ForeignXml.h"

using namespace qor::test;

namespace
{

TEST_F(ToolbarTest, TheMenuShowsTheRevisionAndTheFoldersOnlyWithAltHeld)
{
    openToolbar();
    const auto plain = burgerMenu();
    EXPECT_EQ(textsOf(plain).joinIntoString("|"),
              "Ver. " + core->getVersionDescription(false) +
                  "|Manual|Preferences|Audio settings|Add Scribble|-|Copy current state|Paste current state|-|"
                  "Export.../Current state|Export.../All presets|Import preset(s)");
    // Nothing has been put on the clipboard yet, so there is no state to paste.
    EXPECT_FALSE(findEntry(plain, "Paste current state")->enabled);
    EXPECT_FALSE(findEntry(plain, "Preferences")->ticked);

    // Set after the plain menu was read, since the key counts from here to the end of the test.
    const AltHeld alt;
    const auto held = burgerMenu();
    EXPECT_EQ(held[0].text, "Ver. " + core->getVersionDescription(true));
    EXPECT_NE(findEntry(held, "Reveal user data files"), nullptr);
    EXPECT_NE(findEntry(held, "Reveal application folder"), nullptr);
}

TEST_F(ToolbarTest, TheVersionGoesToTheClipboardWithTheRevisionWhateverTheKeys)
{
    // Alt is not held, so the entry shows the short version and is found by that text, yet the
    // longer one is copied.
    openToolbar();
    choose("burger menu", "Ver. " + core->getVersionDescription(false));
    EXPECT_EQ(dialogs.clipboard, "Qor PLIX " + core->getVersionDescription(true));
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Copied to the clipboard");
    EXPECT_EQ(dialogs.alerts[0].message, "Version information has been copied to the clipboard");
}

TEST_F(ToolbarTest, TheManualPreferencesAndFoldersOpenWithoutAShell)
{
    RecordingLauncher launcher;
    // Declared after the launcher it points to, so it is undone first when the test ends.
    const qx::ScopedDesktopLauncher scoped(launcher);
    openToolbar();
    choose("burger menu", "Manual");
    // The entry is enabled even without the file, as choose would fail otherwise. The check for
    // the file comes when the entry is chosen.
    EXPECT_TRUE(launcher.launched.isEmpty()) << "a missing manual opens nothing";
    const auto manual = environment.home.getChildFile("Manual.pdf");
    ASSERT_TRUE(manual.replaceWithText("%PDF"));
    choose("burger menu", "Manual");
    EXPECT_EQ(launcher.launched, juce::StringArray(manual.getFullPathName()));

    // One entry both shows and hides: the first choice makes the component visible and ticks the
    // entry, the second hides it again.
    choose("burger menu", "Preferences");
    EXPECT_TRUE(toolbarEditor->preferences.isVisible());
    EXPECT_TRUE(findEntry(burgerMenu(), "Preferences")->ticked);
    choose("burger menu", "Preferences");
    EXPECT_FALSE(toolbarEditor->preferences.isVisible());

    // The two folder entries are in the menu only with Alt held. The manual was launched first, so
    // they land at positions 1 and 2 of the record.
    const AltHeld alt;
    choose("burger menu", "Reveal user data files");
    EXPECT_EQ(launcher.launched[1], qx::PluginResources::getInstance()->getUserDataFolder().getFullPathName());
    choose("burger menu", "Reveal application folder");
    EXPECT_EQ(
        launcher.launched[2],
        juce::File::getSpecialLocation(juce::File::currentApplicationFile).getParentDirectory().getFullPathName());

    // Outside the stand-alone window there are no audio settings to show.
    choose("burger menu", "Audio settings");
}

TEST_F(ToolbarTest, AddScribblePlacesANoteAtTheCentreOfTheContentWhileNotesAreShown)
{
    openToolbar();
    choose("burger menu", "Add Scribble");
    ASSERT_EQ(setup().getScribbleIds().size(), 1u);
    const auto& added = note(setup().getScribbleIds()[0]);
    EXPECT_EQ(added.text, "New scribble");
    const auto area = toolbarEditor->getContentArea();
    // The halves are integer divisions, so an odd width or height rounds down here as it must in
    // the toolbar.
    EXPECT_EQ(added.position, juce::Point<int>(area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2));
    EXPECT_FLOAT_EQ(added.height, 29.5f);
    EXPECT_TRUE(core->isSetupDirty());

    // With the notes hidden, the entry stays in the menu but is disabled.
    setPreference(Resources::showScribblesId, false);
    EXPECT_FALSE(findEntry(burgerMenu(), "Add Scribble")->enabled);
}

TEST_F(ToolbarTest, CopyThenPasteRestoresTheStateAndAsksFirstOverChanges)
{
    openToolbar();
    setParameter("master_out_trim", 0.3f);
    choose("burger menu", "Copy current state");
    const auto copied = qx::parseForeignXml(dialogs.clipboard);
    ASSERT_TRUE(copied.wasOk()) << dialogs.clipboard;
    EXPECT_TRUE(dialogs.clipboard.startsWith("<?xml")) << "written with the declaration and line breaks";
    EXPECT_NE(copied.element->getChildByName("effect"), nullptr);

    // Setting a parameter marks the setup as changed, and a changed setup would bring up the
    // question. The flag is therefore cleared again after the new value, so that 0.8 stands as an
    // unmodified state when 0.3 is pasted over it.
    core->setSetupDirty(false, true);
    setParameter("master_out_trim", 0.8f);
    core->setSetupDirty(false, true);
    choose("burger menu", "Paste current state");
    EXPECT_TRUE(dialogs.questions.empty()) << "an unmodified state is replaced at once";
    EXPECT_NEAR(parameter("master_out_trim"), 0.3f, 1e-4f);

    // Now the change is left unsaved. Answer 1 is "No" and keeps 0.8, answer 0 further down is
    // "Yes" and brings back the copied 0.3.
    setParameter("master_out_trim", 0.8f);
    dialogs.answers = {1};
    choose("burger menu", "Paste current state");
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(lastQuestion().title, "Unsaved changes");
    EXPECT_EQ(lastQuestion().message, "Pasting a new state will discard unsaved changes. Continue?");
    EXPECT_NEAR(parameter("master_out_trim"), 0.8f, 1e-4f);
    dialogs.answers = {0};
    choose("burger menu", "Paste current state");
    EXPECT_NEAR(parameter("master_out_trim"), 0.3f, 1e-4f);
}

// The entry depends on the clipboard holding well-formed XML with an effect child of the right id.
// The list fails this in different ways: no text, no XML, no effect, a foreign id, a preset
// instead of a state, and a document type naming an external file, which is refused although its
// effect id is right.
TEST_F(ToolbarTest, PasteStaysOffForClipboardTextThatIsNoKnownState)
{
    storePreset(0, "Warm");
    openToolbar();
    const auto presetXml = db->createPresetXml(0, 0, false);
    ASSERT_NE(presetXml, nullptr);
    for (const auto& text :
         {juce::String(), juce::String("just words"), juce::String("<a><b/></a>"),
          juce::String(R"(<setup><effect id="SOMETHING_ELSE"/></setup>)"), presetXml->toString(),
          juce::String(R"(<!DOCTYPE x SYSTEM "/etc/passwd"><setup><effect id="TK_QOR_PLIX"/></setup>)")})
    {
        dialogs.clipboard = text;
        EXPECT_FALSE(findEntry(burgerMenu(), "Paste current state")->enabled) << text;
    }
    dialogs.clipboard = R"(<anything><effect id="TK_QOR_PLIX"/></anything>)";
    EXPECT_TRUE(findEntry(burgerMenu(), "Paste current state")->enabled) << "any root tag will do";
}

// Both texts carry the right effect id, so they pass the check that enables the entry and fail
// only when the state is applied.
TEST_F(ToolbarTest, APasteThatCannotBeAppliedSaysWhyAndKeepsTheState)
{
    openToolbar();
    setParameter("master_out_trim", 0.3f);
    // A changed setup would ask about unsaved changes first, and the error would not be the single
    // question. The failed paste must leave the flag clear too, or the second round would ask.
    core->setSetupDirty(false, true);
    for (const char* text : {R"(<anything><effect id="TK_QOR_PLIX"/></anything>)",
                             R"(<setup version="99"><effect id="TK_QOR_PLIX"/></setup>)"})
    {
        // Emptied in each round, so that the titles compared below come from this text alone.
        dialogs.questions.clear();
        dialogs.clipboard = text;
        choose("burger menu", "Paste current state");
        ASSERT_EQ(questionTitles(), juce::StringArray("Paste error")) << text;
        EXPECT_TRUE(lastQuestion().message.startsWith("The state on the clipboard could not be applied: "));
        EXPECT_NEAR(parameter("master_out_trim"), 0.3f, 1e-4f);
    }
}

TEST_F(ToolbarTest, TheToolbarMayGoWhileItsMenuOrChooserIsOpen)
{
    openToolbar();
    dialogs.menuHandler = [](const juce::PopupMenu& menu)
    { return findEntry(entriesOf(menu), "Copy current state")->id; };
    // Calls the handler directly, because click would run the message loop and deliver the menu's
    // answer before the editor can be destroyed.
    button("burger menu").onClick();
    toolbarEditor.reset();
    settle();
    EXPECT_TRUE(dialogs.clipboard.isEmpty()) << "the action of a gone toolbar does not run";

    storePreset(0, "Warm");
    const auto file = environment.home.getChildFile("Warm.tpr");
    ASSERT_TRUE(db->createPresetXml(0, 0, false)->writeTo(file));
    // The preset now exists only in the file. The database starts with no presets, so an import
    // that did run would show up as a name in the list.
    ASSERT_TRUE(db->deletePreset(0, 0, true));
    openToolbar();

    // The editor closes while the chooser is open.
    struct ClosingDialogs : qx::ScriptedDialogs
    {
        // Hands the request on first and destroys the editor afterwards, so the answer is already
        // on its way when the toolbar goes.
        void chooseFilesAsync(const FileRequest& request, FilesDone done) override
        {
            ScriptedDialogs::chooseFilesAsync(request, std::move(done));
            whenChooserOpens();
        }
        std::function<void()> whenChooserOpens;
    } closing;
    closing.whenChooserOpens = [this] { toolbarEditor.reset(); };
    closing.menuHandler = [](const juce::PopupMenu& menu)
    { return findEntry(entriesOf(menu), "Import preset(s)")->id; };
    closing.files = {file};
    button("burger menu").onClick();
    settle();
    // Shows that the chooser did open. Without this the empty list below would prove nothing.
    ASSERT_EQ(closing.fileRequests.size(), 1u);
    EXPECT_EQ(toolbarEditor, nullptr);
    EXPECT_TRUE(presetNames().isEmpty()) << "the chooser's answer reached no toolbar";
}

} // namespace
