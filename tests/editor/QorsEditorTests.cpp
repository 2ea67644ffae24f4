/*
 * Checks how an editor over a live core keeps its options, scales its content by a stored
 * percentage and holds one component for each note of the set-up, and how its preferences window
 * closes. The tests change the core or a preference and then read the editor at once, so they also
 * require it to answer such changes synchronously; the first build of the notes is the exception
 * and needs the message loop. Rebuilds are detected through weak handles taken before a change.
 * The zoom tests go through the editor factory, a static of Core that has to be emptied again
 * after use.
 */
#include "EditorFixtures.h"

#include "ui/UiFixtures.h"

#include "core/processor/PluginEditorComponent.h"
#include "editor/scribbles/QorsScribbleComponent.h"
#include "ui/looks/QorsLookAndFeels.h"

#include <vector>

using namespace qor::test;

namespace
{

using Notes = std::vector<juce::Component::SafePointer<QorsScribbleComponent>>;

// Weak handles rather than plain pointers: a SafePointer turns null when its component is deleted,
// so a list taken before a change can still be examined after it.
Notes notesOf(const QorsEditor& editor)
{
    Notes notes;
    for (const auto& [id, note] : editor.getScribbleComponents())
        notes.emplace_back(note.get());
    return notes;
}

// The ids are left in the container's own order, so comparing them with a vector checks the order
// as well as the members.
std::vector<int> idsOf(const QorsEditor& editor)
{
    std::vector<int> ids;
    for (const auto& [id, note] : editor.getScribbleComponents())
        ids.push_back(id);
    return ids;
}

// True for an empty list too, so it proves a deletion only where notes were there beforehand. A
// single survivor makes it false.
bool allDeleted(const Notes& notes)
{
    for (const auto& note : notes)
        if (note != nullptr)
            return false;
    return true;
}

} // namespace

TEST(QorsEditorOptions, EachCopyReplacesOneFieldAndKeepsTheRest)
{
    // Both flags that the copies below switch on start as false here, so a copy that switched on
    // the wrong one would be noticed.
    const QorsEditor::Options base{320, juce::File("/manual.pdf"), true, false, false};

    const auto withManual = base.withManualFile(juce::File("/other.pdf"));
    EXPECT_EQ(withManual.manualFile, juce::File("/other.pdf"));
    EXPECT_EQ(withManual.presetNameWidth, 320);
    EXPECT_TRUE(withManual.multiBankPresets);

    // Made from base and not from withManual, so it is expected to carry the first path, not
    // /other.pdf.
    const auto withMenu = base.withImportExportMenu(true);
    EXPECT_TRUE(withMenu.importExportMenu);
    EXPECT_FALSE(withMenu.undoRedoButtons);
    EXPECT_EQ(withMenu.manualFile, base.manualFile);

    const auto withButtons = base.withUndoRedoButtons(true);
    EXPECT_TRUE(withButtons.undoRedoButtons);
    EXPECT_FALSE(withButtons.importExportMenu);
    EXPECT_EQ(withButtons.presetNameWidth, 320);
}

TEST_F(EditorTest, KeepsItsOptionsAndNameAndHasNoPreferencesOfItsOwn)
{
    const auto& opened =
        openEditor(QorsEditor::Options{}.withManualFile(juce::File("/m.pdf")).withUndoRedoButtons(true));
    EXPECT_EQ(opened.getName(), "content");
    EXPECT_EQ(opened.getEditorOptions().manualFile, juce::File("/m.pdf"));
    EXPECT_TRUE(opened.getEditorOptions().undoRedoButtons);
    // The qualified name calls QorsEditor's own version even where the fixture's editor overrides
    // it; that version leaves no strip free and gives the whole local area.
    EXPECT_EQ(editor->QorsEditor::getContentArea(), editor->getLocalBounds());
    EXPECT_EQ(editor->getPreferencesComponent(), nullptr);
    EXPECT_EQ(opened.getQorsCore(), core.get());
}

// The zoom is a transform of the whole content; the host that shows it takes the scaled size.
TEST_F(EditorTest, ZoomsByTheStoredPercentWithinFiftyAndTwoHundred)
{
    struct Case
    {
        int stored;
        int applied;
    };
    // Covers both sides of each limit: 0 and 20 rise to 50, 50 and 51 stay, 350 falls to 200. The
    // first element must name Case, because the element type of the list is deduced from it and
    // the bare pairs are converted to it.
    for (const auto [stored, applied] : {Case{0, 50}, {20, 50}, {50, 50}, {51, 51}, {100, 100}, {350, 200}})
    {
        // Stored before the host exists, so this is the value read on construction; the next test
        // covers a change made later.
        setPreference(QorsResources::userScalePercentId, stored);
        Core::setEditorFactory([](Core& c) { return std::make_unique<NotesEditor>(&c); });
        qx::PluginEditorComponent host(core.get());
        // The content is created inside the host's constructor, so the factory can go at once.
        // Clearing it before the first assertion means that a failed ASSERT, which returns from
        // the test, can't leave it installed for later tests.
        Core::setEditorFactory({});
        auto* content = dynamic_cast<NotesEditor*>(host.getContent());
        ASSERT_NE(content, nullptr);

        // For a stored 350 the scale is 2, which makes the host 1600 by 1000 while the content
        // still reports a width of 800. The sizes get a tolerance of one pixel because they are
        // compared with a float product.
        const float scale = static_cast<float>(applied) / 100.0f;
        EXPECT_EQ(content->getTransform(), juce::AffineTransform::scale(scale)) << stored;
        EXPECT_EQ(content->getBounds().getWidth(), 800) << "the content keeps its unscaled size";
        EXPECT_NEAR(host.getWidth(), 800 * scale, 1.0) << stored;
        EXPECT_NEAR(host.getHeight(), 500 * scale, 1.0) << stored;
    }
}

TEST_F(EditorTest, FollowsAZoomChangeAndTheHostFollowsIt)
{
    Core::setEditorFactory([](Core& c) { return std::make_unique<NotesEditor>(&c); });
    qx::PluginEditorComponent host(core.get());
    Core::setEditorFactory({});
    ASSERT_EQ(host.getWidth(), 800);

    // The host already exists here, so the new size has to come from a notification: 800 * 1.5 =
    // 1200 and 500 * 1.5 = 750.
    setPreference(QorsResources::userScalePercentId, 150);
    EXPECT_EQ(host.getContent()->getTransform(), juce::AffineTransform::scale(1.5f));
    EXPECT_EQ(host.getWidth(), 1200);
    EXPECT_EQ(host.getHeight(), 750);

    // The upper limit holds for later changes as well: 1000 is applied as 200 percent, so the
    // width is 800 * 2.
    setPreference(QorsResources::userScalePercentId, 1000);
    EXPECT_EQ(host.getWidth(), 1600);
}

TEST_F(EditorTest, BuildsTheNoteComponentsOnlyOnceOpenedInTheSetUpsOrder)
{
    // Added before there is an editor, so no notification can build these components; the editor
    // has to read them from the set-up itself.
    const int first = core->addScribble("first", {100, 100}, true, 29.5f);
    const int second = core->addScribble("second", {300, 200}, true, 29.5f);

    editor = std::make_unique<NotesEditor>(core.get());
    EXPECT_TRUE(editor->getScribbleComponents().empty()) << "the constructor builds none";
    // Building is deferred to the message loop, so without this pump the list would still be
    // empty.
    pumpOpening();

    EXPECT_EQ(idsOf(*editor), (std::vector<int>{first, second}));
    for (const auto& [id, component] : editor->getScribbleComponents())
    {
        EXPECT_EQ(component->getParentComponent(), editor.get());
        EXPECT_EQ(component->getName(), "scribble" + juce::String(id));
        // A note's position is its centre, not its top left corner.
        EXPECT_EQ(component->getBounds().getCentre(), note(id).position) << "refreshed from its scribble";
        EXPECT_TRUE(component->isVisible());
    }
}

TEST_F(EditorTest, RebuildsEveryNoteWhenOneIsAddedOrRemoved)
{
    const int kept = core->addScribble("kept", {100, 100}, true, 29.5f);
    const int dropped = core->addScribble("dropped", {300, 200}, true, 29.5f);
    openEditor();

    // Handles have to be taken afresh before each change, since those from before a rebuild are
    // null and would prove nothing the next time.
    auto before = notesOf(*editor);
    const int added = core->addScribble("added", {200, 300}, true, 29.5f);
    EXPECT_TRUE(allDeleted(before)) << "unchanged notes are rebuilt too";
    EXPECT_EQ(idsOf(*editor), (std::vector<int>{kept, dropped, added}));

    before = notesOf(*editor);
    core->removeScribble(dropped, true);
    EXPECT_TRUE(allDeleted(before));
    EXPECT_EQ(idsOf(*editor), (std::vector<int>{kept, added}));

    // A change within one note is that note's own business.
    before = notesOf(*editor);
    // Two notes are present, and one surviving handle is enough to show that no full rebuild took
    // place.
    core->setScribbleText(kept, "changed", true);
    EXPECT_FALSE(allDeleted(before));
}

TEST_F(EditorTest, RebuildsFromEveryAppliedStateAndEmptiesForOneWithoutNotes)
{
    openEditor();
    // Captured before the note is added; taken later, it would contain the note and the step that
    // empties the editor would test nothing.
    juce::MemoryBlock withoutNotes;
    core->createStateBlock(withoutNotes, static_cast<int>(qx::StateMode::host));

    const int id = core->addScribble("comes back", {150, 120}, true, 23.25f);
    juce::MemoryBlock withNote;
    core->createStateBlock(withNote, static_cast<int>(qx::StateMode::host));

    ASSERT_TRUE(core->setStateFromBinary(withoutNotes.getData(), static_cast<int>(withoutNotes.getSize()),
                                         static_cast<int>(qx::StateMode::host))
                    .wasOk());
    EXPECT_TRUE(editor->getScribbleComponents().empty());

    ASSERT_TRUE(core->setStateFromBinary(withNote.getData(), static_cast<int>(withNote.getSize()),
                                         static_cast<int>(qx::StateMode::host))
                    .wasOk());
    // The note returns under the id it had when it was saved. The assertion also keeps at(id)
    // below from throwing on a missing entry.
    ASSERT_EQ(idsOf(*editor), (std::vector<int>{id}));
    const auto& restored = *editor->getScribbleComponents().at(id);
    EXPECT_EQ(restored.getText(), "comes back");
    EXPECT_EQ(restored.getBounds().getCentre(), juce::Point<int>(150, 120));
}

TEST_F(EditorTest, ShowsAndHidesEveryNoteByThePreferenceWithoutRebuilding)
{
    // Switched off before the editor opens, so the notes have to be created hidden and not merely
    // hidden by a later change.
    setPreference(QorsResources::showScribblesId, false);
    core->addScribble("one", {100, 100}, true, 29.5f);
    core->addScribble("two", {300, 100}, true, 29.5f);
    openEditor();
    EXPECT_FALSE(editor->areScribblesShown());

    const auto built = notesOf(*editor);
    // Without this check the loops below would pass on an empty list.
    ASSERT_EQ(built.size(), 2u);
    for (const auto& note : built)
        EXPECT_FALSE(note->isVisible()) << "built hidden";

    setPreference(QorsResources::showScribblesId, true);
    EXPECT_TRUE(editor->areScribblesShown());
    for (const auto& note : built)
    {
        ASSERT_NE(note, nullptr) << "not rebuilt";
        EXPECT_TRUE(note->isVisible());
    }

    // Other preferences leave them alone.
    for (const auto& note : built)
        note->setVisible(false);
    // The notes were just hidden by hand although the preference says shown. An editor that
    // reapplied visibility on an unrelated preference would bring them back here.
    setPreference(QorsResources::userScalePercentId, 120);
    for (const auto& note : built)
        EXPECT_FALSE(note->isVisible());
}

TEST_F(EditorTest, LeavesTheCoreAndPreferencesWhenDestroyed)
{
    core->addScribble("note", {100, 100}, true, 29.5f);
    openEditor();
    // One note exists, so the list isn't empty and allDeleted says something about it.
    const auto notes = notesOf(*editor);
    editor.reset();
    EXPECT_TRUE(allDeleted(notes));

    // Neither a note change nor a preference change reaches the deleted editor.
    core->addScribble("after", {200, 100}, true, 29.5f);
    // No expectation follows, because returning normally is the result: a listener still
    // registered would run on a deleted object.
    setPreference(QorsResources::showScribblesId, false);
    setPreference(QorsResources::userScalePercentId, 75);
}

TEST(QorsEditorPreferencesWindow, IsAHiddenBlackWindowWithACloseButtonOnly)
{
    QorsEditor::PreferencesWindow window;
    EXPECT_EQ(window.getName(), "Preferences");
    EXPECT_EQ(window.getBackgroundColour(), juce::Colour(0xff000000));
    // The window is constructed without being put on the desktop, so this test needs no display,
    // unlike the next one.
    EXPECT_FALSE(window.isOnDesktop());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.getBorderThickness(), juce::BorderSize<int>(2));
    EXPECT_EQ(&window.getLookAndFeel(), &QorsDocumentWindowLookAndFeel::getInstance());
    EXPECT_NE(window.getCloseButton(), nullptr);
    EXPECT_EQ(window.getMinimiseButton(), nullptr);
    EXPECT_EQ(window.getMaximiseButton(), nullptr);
}

// As the toolbar uses it: a child of the editor, shown, closed by one click on its close button while the focus is
// elsewhere in the editor, shown again.
TEST(QorsEditorPreferencesWindow, OneClickOnItsCloseButtonHidesItAndKeepsItsContent)
{
    if (!fixtures::hasDisplay())
        GTEST_SKIP() << "needs a display";

    juce::Component editor;
    juce::TextButton knob{"knob"};
    knob.setBounds(300, 200, 40, 40);
    knob.setWantsKeyboardFocus(true);
    editor.addAndMakeVisible(knob);
    QorsEditor::PreferencesWindow window;
    juce::Label content{"content", "kept"};
    content.setSize(200, 80);
    // The label lives on the stack, so the window must not own it; passing true makes the window
    // take its size from the label's 200 by 80.
    window.setContentNonOwned(&content, true);
    editor.addChildComponent(window);
    window.setTopLeftPosition(20, 20);
    fixtures::OnScreen screen(editor, 400, 300);

    // The second round shows that a window closed once can be shown and closed again with the same
    // content.
    for (int round = 0; round < 2; ++round)
    {
        window.setVisible(true);
        // Moves the focus out of the window first, so the click that follows has to close it
        // directly and not merely activate it. The wait lasts at most 500 ms and the test goes on
        // either way.
        knob.grabKeyboardFocus();
        fixtures::pumpUntil([&window] { return !window.isActiveWindow(); }, 500);

        auto* close = window.getCloseButton();
        ASSERT_NE(close, nullptr);
        // The screen takes points in the editor's coordinates, so the button's centre is converted
        // from its own.
        screen.click(editor.getLocalPoint(close, close->getLocalBounds().getCentre()).toFloat(),
                     juce::ModifierKeys::leftButtonModifier);
        EXPECT_TRUE(fixtures::pumpUntil([&window] { return !window.isVisible(); }, 2000)) << round;
        EXPECT_EQ(window.getParentComponent(), &editor) << "closing never deletes or detaches it";
        EXPECT_EQ(window.getContentComponent(), &content);
    }
}
