/*
 * Drives note components through a real core and editor and, where a display exists, with mouse
 * input on a real window. The fixtures build on one another: one computes the bounds a note should
 * have from the archive's tape and typeface, the next shows the editor and scripts the menus, and
 * the last opens and types into the text dialog. Tests act through the core, the mouse or the
 * dialog, then compare the stored scribble with what the component shows. Adding or removing a
 * note or applying a state rebuilds the components, so they are looked up by id again after such a
 * step.
 */
#include "EditorFixtures.h"

#include "core/util/UserDialogs.h"
#include "editor/scribbles/QorsScribbleComponent.h"
#include "ui/looks/QorsLookAndFeels.h"
#include "ui/UiFixtures.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace qor::test;

namespace
{

// Plain flag values, so that a button and a key can be joined for one mouse event, as in left |
// ctrl.
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr int right = juce::ModifierKeys::rightButtonModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// Keys held while the mouse acts: the window system reports them with each event, and JUCE keeps them globally.
struct HeldKeys
{
    explicit HeldKeys(int flags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(flags); }
    // Resets to no keys at all rather than to the earlier state, so two of these must not be
    // nested: the inner one would release the outer one's key.
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
};

// The note's look as the formulas give it, from the installed archive's tape and typeface. The archive opens
// only once the assets are checked, so it is read when the fixture is set up.
struct ExpectedNote
{
    // The unscaled height of a note. It is zero until readArchive has run, and bounds() divides by
    // it.
    float tapeHeight = 0;
    int endsWidth = 0;

    void readArchive()
    {
        tapeHeight = scribbleBox().getImage("tape_start").getFloatHeight();
        endsWidth = scribbleBox().getImage("tape_start").getWidth() + scribbleBox().getImage("tape_end").getWidth();
        // A failed ASSERT returns from this function alone. It also counts as a fatal failure of
        // SetUp, so the test body doesn't run and bounds() never divides by zero.
        ASSERT_GT(tapeHeight, 0.0f);
    }

    [[nodiscard]] int naturalWidth(const juce::String& text) const
    {
        // The typeface is sized at three quarters of the tape's height, and only the text adds to
        // the two ends, so an empty text gives just endsWidth.
        return endsWidth + scribbleBox().getFont("Marker Felt Thin", 0.75f * tapeHeight).getStringWidth(text);
    }

    [[nodiscard]] juce::Rectangle<int> bounds(const juce::String& text, float drawnHeight,
                                              juce::Point<int> centre) const
    {
        // Width and height share one scale, and each is rounded up to a whole pixel. The halves
        // are integer divisions: a width of 101 about x = 300 starts at 300 - 50 = 250.
        // Rectangle::getCentre halves the same way and gives 300 back, which is why tests can
        // compare centres exactly.
        const float scale = drawnHeight / tapeHeight;
        const int w = static_cast<int>(std::ceil(static_cast<float>(naturalWidth(text)) * scale));
        const int h = static_cast<int>(std::ceil(tapeHeight * scale));
        return {centre.x - w / 2, centre.y - h / 2, w, h};
    }
};

struct NoteTest : EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        // An ASSERT that fails inside the base SetUp returns only from there, so the failure has
        // to be asked for before going on to read the archive.
        if (!HasFatalFailure())
            expected.readArchive();
    }

    // Throws for an id without a component. The reference lasts only until the next rebuild, so it
    // should not be kept across adding or removing a note.
    QorsScribbleComponent& component(int id) const { return *editor->getScribbleComponents().at(id); }
    // Counts the stored scribbles, not the components that show them.
    [[nodiscard]] std::size_t noteCount() const { return setup().getScribbleIds().size(); }

    ExpectedNote expected;
};

// A note on a real window, with the menus answered from a script.
struct NoteOnScreen : NoteTest
{
    void SetUp() override
    {
        // The skip returns before the base SetUp has run, so no editor and no screen exist in that
        // case.
        if (!fixtures::hasDisplay())
            GTEST_SKIP() << "needs a display";
        NoteTest::SetUp();
        if (HasFatalFailure())
            return;
        openEditor();
        screen = std::make_unique<fixtures::OnScreen>(*editor, editor->getWidth(), editor->getHeight());
    }

    // Runs after a skipped or failed SetUp too, when screen is still null. The screen shows the
    // editor, so it has to go before the base fixture is torn down.
    void TearDown() override
    {
        screen.reset();
        NoteTest::TearDown();
    }

    // The result is in the parent's coordinates. A note's parent is the editor, whose coordinates
    // the screen expects.
    static juce::Point<float> centreOf(juce::Component& c)
    {
        return c.getParentComponent()->getLocalPoint(&c, c.getLocalBounds().getCentre()).toFloat();
    }

    // Hovers first, so the pointer is over the target before the button goes down, and then moves
    // in two steps. With more than one drag event, an offset wrongly added up between events would
    // show in the final position.
    void drag(juce::Point<float> from, juce::Point<float> by)
    {
        screen->mouse(from, 0);
        screen->mouse(from, left);
        screen->mouse(from + by * 0.5f, left);
        screen->mouse(from + by, left);
        screen->mouse(from + by, 0);
    }

    juce::Point<float> gripOf(int id)
    {
        // The grip moves whenever the note changes size, so its place has to be asked for again
        // before each drag.
        auto& grip = component(id).getResizer();
        return editor->getLocalPoint(&grip, grip.getLocalBounds().getCentre()).toFloat();
    }

    // Stands in for the user in menus: tests queue item ids in menuChoices or install a
    // menuHandler that returns one, and read menusShown.
    qx::ScriptedDialogs dialogs;
    std::unique_ptr<fixtures::OnScreen> screen;
};

} // namespace

TEST_F(NoteTest, DrawsTheStoredHeightWithinItsLimitsAndLeavesTheStoredValue)
{
    struct Case
    {
        float stored;
        float drawn;
    };
    // 10 is drawn as 17 and 60 as 42, the two limits; 29.5 lies between them, and 17 sits exactly
    // on the lower one.
    for (const auto [stored, drawn] : {Case{10.0f, 17.0f}, {60.0f, 42.0f}, {29.5f, 29.5f}, {17.0f, 17.0f}})
    {
        const int id = core->addScribble("Mix bus", {300, 200}, true, stored);
        openEditor();
        EXPECT_EQ(component(id).getBounds(), expected.bounds("Mix bus", drawn, {300, 200})) << stored;
        // The limits apply to the drawing only: a stored 60 stays 60.
        EXPECT_EQ(note(id).height, stored);
        core->removeScribble(id, true);
    }
}

TEST_F(NoteTest, AnEmptyNoteIsItsTwoTapeEndsScaled)
{
    const int id = core->addScribble("", {200, 100}, true, 29.5f);
    openEditor();
    // The natural bounds are unscaled, so they equal the archive's pixel widths whatever height is
    // stored.
    EXPECT_EQ(component(id).getNaturalBounds().getWidth(), expected.endsWidth);
    EXPECT_EQ(component(id).getBounds(), expected.bounds("", 29.5f, {200, 100}));
}

// The middle of the tape is laid in pieces: a long text needs several, with no gap between them.
TEST_F(NoteTest, TheTapeRunsUnbrokenFromEndToEndUnderALongText)
{
    const juce::String text = "Master for vinyl, ease the highs";
    const int id = core->addScribble(text, {400, 200}, true, QorsScribbleComponent::maxHeight);
    openEditor();
    auto& note = component(id);
    // A precondition of the test: if a single middle piece could cover the text, no gap between
    // pieces could appear.
    ASSERT_GT(note.getNaturalBounds().getWidth(), 3 * scribbleBox().getImage("tape_mid").getWidth());

    const auto image = fixtures::paintOf(note);
    // The upper edge of the tape, above the letters: tape everywhere between the torn ends.
    const int row = static_cast<int>(0.2f * static_cast<float>(image.getHeight()));
    // Leaves out ten unscaled pixels at each end, scaled and rounded up. Were the tape 60 high, a
    // note drawn at 42 would skip ceil(10 * 42 / 60) = 7 columns on each side.
    const int scaledEnd = static_cast<int>(std::ceil(10.0f * QorsScribbleComponent::maxHeight / expected.tapeHeight));
    // ASSERT stops at the first gap instead of reporting each column of it.
    for (int x = scaledEnd; x < image.getWidth() - scaledEnd; ++x)
        ASSERT_GT(image.getPixelAt(x, row).getAlpha(), 128) << "gap at x " << x;
    // Nothing is drawn beyond the note.
    EXPECT_EQ(image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1).getAlpha(), 0);
}

// A state or preset from elsewhere may hold a note of any length: it is shown cut to the longest text the dialog
// takes, ending in an ellipsis, and its text stays as stored.
TEST_F(NoteTest, AMillionCharacterNoteIsShownCutToTheLongestTypedOneAndKeepsItsText)
{
    const auto stored = juce::String::repeatedString("W", 1000000);
    const int id = core->addScribble(stored, {400, 200}, true, QorsScribbleComponent::maxHeight);
    openEditor();
    auto& note = component(id);
    // The ellipsis counts towards the limit: with a limit of 32 characters, 29 letters and three
    // dots are shown.
    const auto shown = juce::String::repeatedString("W", QorsScribbleComponent::maxTextLength - 3) + "...";
    // An ASSERT, so that a note that wasn't cut is never painted below at the width of a million
    // letters.
    ASSERT_EQ(note.getBounds(), expected.bounds(shown, QorsScribbleComponent::maxHeight, {400, 200}));
    EXPECT_EQ(note.getText(), stored);
    // The local reference named note hides the fixture's function of that name, hence this->.
    EXPECT_EQ(this->note(id).text, stored);

    // The toolkit's edge table overflowed on the uncut width.
    const auto image = fixtures::paintOf(note);
    EXPECT_EQ(image.getBounds(), note.getLocalBounds());

    // A text the dialog could have typed is shown whole.
    const auto typeable = stored.substring(0, QorsScribbleComponent::maxTextLength);
    // Exactly at the limit, where an off-by-one in the cut would already replace the last letters
    // with dots.
    core->setScribbleText(id, typeable, true);
    EXPECT_EQ(note.getBounds(), expected.bounds(typeable, QorsScribbleComponent::maxHeight, {400, 200}));
}

TEST_F(NoteTest, FollowsItsOwnNotificationsOnly)
{
    const int mine = core->addScribble("mine", {200, 100}, true, 29.5f);
    const int other = core->addScribble("other", {400, 300}, true, 29.5f);
    openEditor();
    // The reference can be kept for the whole test, because changes of text, height and position
    // refresh the component and don't rebuild it.
    auto& note = component(mine);

    core->setScribblePosition(mine, {250, 150}, true);
    EXPECT_EQ(note.getBounds().getCentre(), juce::Point<int>(250, 150));

    core->setScribbleHeight(mine, true, 42.0f);
    EXPECT_EQ(note.getBounds(), expected.bounds("mine", 42.0f, {250, 150}));

    core->setScribbleText(mine, "renamed", true);
    EXPECT_EQ(note.getText(), "renamed");
    // The height set just before is still in force: a new text changes the width, while height and
    // centre stay.
    EXPECT_EQ(note.getBounds(), expected.bounds("renamed", 42.0f, {250, 150}));

    // Another note's changes leave this one as it is, even where it differs from its record.
    note.setBounds(0, 0, 5, 5);
    core->setScribbleText(other, "changed", true);
    core->setScribbleHeight(other, true, 20.0f);
    core->setScribblePosition(other, {410, 310}, true);
    // A refresh could not leave a height of 5, since a note is drawn at least 17 high, so even one
    // stray refresh would show here.
    EXPECT_EQ(note.getBounds(), juce::Rectangle<int>(0, 0, 5, 5));
    EXPECT_EQ(note.getText(), "renamed");
}

// A preset may carry any position; the note is drawn far off the panel on the stored side, the value kept as it is.
TEST_F(NoteTest, APositionAtTheEndOfTheIntegerRangeIsDrawnFarOffThePanelOnItsSide)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    const int id = core->addScribble("far", {lowest, 100}, true, 29.5f);
    openEditor();
    // Only the side is checked. Half the width subtracted from the lowest int, as
    // ExpectedNote::bounds does it, would overflow, so that formula can't supply exact bounds
    // here.
    EXPECT_LT(component(id).getX(), 0);
    EXPECT_EQ(note(id).position, juce::Point<int>(lowest, 100));

    core->setScribblePosition(id, {300, lowest}, true);
    EXPECT_LT(component(id).getY(), 0);
    core->setScribblePosition(id, {highest, highest}, true);
    EXPECT_GT(component(id).getX(), editor->getWidth());
    EXPECT_GT(component(id).getY(), editor->getHeight());
    EXPECT_EQ(note(id).position, juce::Point<int>(highest, highest));
}

TEST(ScribbleSizes, TheFiveMenuSizesStepFromTinyToHuge)
{
    // Four equal steps cover the range from 17 to 42: (42 - 17) / 4 = 6.25, so the second size is
    // 17 + 6.25 = 23.25.
    EXPECT_FLOAT_EQ(QorsScribbleComponent::heightOfSizeItem(QorsScribbleComponent::tinyItem), 17.0f);
    EXPECT_FLOAT_EQ(QorsScribbleComponent::heightOfSizeItem(QorsScribbleComponent::smallItem), 23.25f);
    EXPECT_FLOAT_EQ(QorsScribbleComponent::heightOfSizeItem(QorsScribbleComponent::normalItem), 29.5f);
    EXPECT_FLOAT_EQ(QorsScribbleComponent::heightOfSizeItem(QorsScribbleComponent::bigItem), 35.75f);
    EXPECT_FLOAT_EQ(QorsScribbleComponent::heightOfSizeItem(QorsScribbleComponent::hugeItem), 42.0f);
}

//==============================================================================
TEST_F(NoteOnScreen, DraggingMovesTheNoteAndMarksTheSetUpModified)
{
    const int id = core->addScribble("move me", {300, 200}, true, 29.5f);
    // Cleared after the note is added, so that a set flag at the end can only come from the drag.
    core->setSetupDirty(false, true);
    // The centre moves by the full distance: 300 + 30 = 330 and 200 - 20 = 180.
    drag(centreOf(component(id)), {30.0f, -20.0f});
    EXPECT_EQ(note(id).position, juce::Point<int>(330, 180));
    EXPECT_EQ(component(id).getBounds().getCentre(), juce::Point<int>(330, 180));
    EXPECT_TRUE(core->isSetupDirty());
}

TEST_F(NoteOnScreen, ADragStopsAtTheEdgesOfTheContentArea)
{
    const int id = core->addScribble("edge", {300, 200}, true, 29.5f);
    // Kept to show that the edge shifts the note back and doesn't squeeze it.
    const auto size = component(id).getBounds().getWidth();

    drag(centreOf(component(id)), {900.0f, 0.0f});
    EXPECT_EQ(component(id).getBounds().getRight(), editor->getWidth()) << "the right edge stops at the area's";
    EXPECT_EQ(component(id).getBounds().getWidth(), size);

    // Starts from wherever the previous drag left the note, so the centre is looked up again.
    drag(centreOf(component(id)), {0.0f, -400.0f});
    EXPECT_EQ(component(id).getY(), NotesEditor::toolbarHeight) << "the toolbar's strip stays clear";

    // Overshoots on both axes at once; each is limited on its own, so the note ends in the lower
    // left corner.
    drag(centreOf(component(id)), {-2000.0f, 2000.0f});
    EXPECT_EQ(component(id).getX(), 0);
    EXPECT_EQ(component(id).getBounds().getBottom(), editor->getHeight());
}

TEST_F(NoteOnScreen, ANoteWiderThanTheAreaIsCentredOnIt)
{
    // Shrunk before the note is added, so the note is wider than the area from the start.
    editor->setSize(120, 500);
    const int id = core->addScribble("a note much wider than the area", {60, 200}, true, 42.0f);
    ASSERT_GT(component(id).getWidth(), 120);
    // Asks for 50 to the right and 10 down. The horizontal part has no effect, because a note that
    // can't fit is put at the middle, 120 / 2 = 60; the vertical part works as usual, 200 + 10 =
    // 210.
    drag(centreOf(component(id)).withX(30.0f), {50.0f, 10.0f});
    EXPECT_EQ(note(id).position, juce::Point<int>(60, 210));
}

TEST_F(NoteOnScreen, DraggingTheGripGrowsTheNoteAboutItsCentre)
{
    const int id = core->addScribble("resize", {300, 200}, true, 29.5f);
    const auto start = component(id).getBounds();
    const auto natural = component(id).getNaturalBounds();

    drag(gripOf(id), {10.0f, 3.0f});

    // Twice the drag, since the note grows on both sides; the larger ratio wins.
    const float factor = std::max(static_cast<float>(start.getWidth() + 20) / static_cast<float>(natural.getWidth()),
                                  static_cast<float>(start.getHeight() + 6) / static_cast<float>(natural.getHeight()));
    // For instance, a note of 60 by 30 with natural bounds of 120 by 60 would give 80 / 120
    // against 36 / 60. The width's ratio is larger, so the height would become 60 * 2 / 3 = 40.
    const float height = expected.tapeHeight * factor;
    EXPECT_FLOAT_EQ(note(id).height, height);
    EXPECT_EQ(note(id).position, juce::Point<int>(300, 200));
    EXPECT_EQ(component(id).getBounds(), expected.bounds("resize", height, {300, 200}));

    // Drags far beyond both limits. Here the stored height itself is limited, unlike a height that
    // arrives through the core.
    drag(gripOf(id), {400.0f, 400.0f});
    EXPECT_FLOAT_EQ(note(id).height, QorsScribbleComponent::maxHeight);
    drag(gripOf(id), {-400.0f, -400.0f});
    EXPECT_FLOAT_EQ(note(id).height, QorsScribbleComponent::minHeight);
}

TEST_F(NoteOnScreen, ACtrlDragNeitherMovesNorResizes)
{
    const int id = core->addScribble("still", {300, 200}, true, 29.5f);
    // Needed besides the flags on each event, because code that asks JUCE for the current
    // modifiers reads the global value.
    const HeldKeys held(ctrl);
    screen->mouse(centreOf(component(id)), left | ctrl);
    // The button is still down here, so the checks below show that neither the press nor the drag
    // opens a menu.
    screen->mouse(centreOf(component(id)) + juce::Point<float>(40.0f, 40.0f), left | ctrl);
    EXPECT_EQ(note(id).position, juce::Point<int>(300, 200));
    EXPECT_EQ(dialogs.menusShown, 0);
    // The release: the button's flag is gone while ctrl is still reported.
    screen->mouse(centreOf(component(id)), ctrl);
    EXPECT_EQ(dialogs.menusShown, 1) << "a ctrl-click release is a menu click";
}

TEST_F(NoteOnScreen, TheMenuOffersTextSizesDuplicateAndDelete)
{
    const int id = core->addScribble("menu", {300, 200}, true, 29.5f);
    juce::StringArray items;
    std::vector<int> ids;
    dialogs.menuHandler = [&](const juce::PopupMenu& menu)
    {
        // Passing true makes the iterator descend into submenus, so the five sizes are listed
        // directly after Size.
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const auto& item = it.getItem();
            items.add(item.isSeparator ? "-" : item.text);
            ids.push_back(item.itemID);
            EXPECT_TRUE(item.isEnabled);
            EXPECT_FALSE(item.isTicked);
        }
        // Zero is what a menu returns when it is dismissed without a choice.
        return 0;
    };
    screen->click(centreOf(component(id)), right);
    EXPECT_EQ(dialogs.menusShown, 1);
    EXPECT_EQ(items.joinIntoString("|"), "Set Text...|Size|Tiny|Small|Normal|Big|Huge|Duplicate|-|Delete");
    // The submenu's own entry and the separator carry id 0. The other ids don't follow the display
    // order: Duplicate is 2 and Delete is 3, although both come after the sizes 4 to 8.
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 4, 5, 6, 7, 8, 2, 0, 3}));
    EXPECT_EQ(noteCount(), 1u) << "a dismissed menu does nothing";
    EXPECT_FLOAT_EQ(note(id).height, 29.5f);
}

TEST_F(NoteOnScreen, EachSizeItemStoresItsHeight)
{
    const int id = core->addScribble("sizes", {300, 200}, true, 29.5f);
    // Written as numbers rather than the named constants, so a renumbering of the items would be
    // noticed.
    for (const auto& [item, height] : {std::pair{4, 17.0f}, {5, 23.25f}, {6, 29.5f}, {7, 35.75f}, {8, 42.0f}})
    {
        // Queued before the click, because the menu is answered while the click is being handled.
        dialogs.menuChoices.push_back(item);
        screen->click(centreOf(component(id)), right);
        EXPECT_FLOAT_EQ(note(id).height, height) << item;
        EXPECT_EQ(component(id).getBounds(), expected.bounds("sizes", height, {300, 200})) << item;
    }
}

TEST_F(NoteOnScreen, DuplicateAddsTheSameNoteFivePointsFurtherOnAndDeleteRemovesIt)
{
    // A height of 33 is none of the five menu sizes, so the copy must take over the value itself
    // and not the nearest size.
    const int id = core->addScribble("twice", {200, 100}, true, 33.0f);

    dialogs.menuChoices.push_back(QorsScribbleComponent::duplicateItem);
    screen->click(centreOf(component(id)), right);
    ASSERT_EQ(noteCount(), 2u);
    // A new note is last in the set-up's order, so back() is the copy.
    const int copy = setup().getScribbleIds().back();
    EXPECT_EQ(note(copy).text, "twice");
    EXPECT_FLOAT_EQ(note(copy).height, 33.0f);
    EXPECT_EQ(note(copy).position, juce::Point<int>(205, 105));
    EXPECT_EQ(editor->getScribbleComponents().size(), 2u);

    // The grip opens the same menu, from a right click or a ctrl-click. The copy lies on top.
    dialogs.menuChoices.push_back(QorsScribbleComponent::deleteItem);
    {
        // Held only inside this block, so the right click further down is made without ctrl.
        const HeldKeys held(ctrl);
        screen->click(gripOf(copy), left, ctrl);
    }
    EXPECT_EQ(setup().getScribbleIds(), (std::vector<int>{id}));
    EXPECT_EQ(editor->getScribbleComponents().count(copy), 0u);

    dialogs.menuChoices.push_back(QorsScribbleComponent::deleteItem);
    screen->click(gripOf(id), right);
    EXPECT_TRUE(setup().getScribbleIds().empty());
    EXPECT_TRUE(editor->getScribbleComponents().empty());
}

// A state applied while the menu's loop runs deletes the note; the choice then touches nothing.
TEST_F(NoteOnScreen, ANoteDeletedWhileItsMenuIsOpenIsLeftAlone)
{
    const auto stateBlock = [this]
    {
        juce::MemoryBlock block;
        core->createStateBlock(block, static_cast<int>(qx::StateMode::host));
        return block;
    };
    const auto apply = [this](const juce::MemoryBlock& block)
    {
        return core
            ->setStateFromBinary(block.getData(), static_cast<int>(block.getSize()),
                                 static_cast<int>(qx::StateMode::host))
            .wasOk();
    };
    // Both states are captured up front: one empty, to start each round, and one holding only the
    // other note, to be applied while the menu is open.
    const auto withoutNotes = stateBlock();
    const int other = core->addScribble("elsewhere", {500, 300}, true, 29.5f);
    const auto withOtherNote = stateBlock();

    // One choice for each kind of action: set text, duplicate, delete, and the smallest and
    // largest size.
    for (const int choice : {1, 2, 3, 4, 8})
    {
        ASSERT_TRUE(apply(withoutNotes));
        const int id = core->addScribble("doomed", {200, 100}, true, 29.5f);
        juce::Component::SafePointer<QorsScribbleComponent> shown(&component(id));
        // Applies the state from inside the menu call, so the component is deleted while its own
        // mouse handler is still running and must not touch itself after the menu returns.
        dialogs.menuHandler = [&](const juce::PopupMenu&)
        {
            EXPECT_TRUE(apply(withOtherNote));
            return choice;
        };
        screen->click(centreOf(component(id)), right);
        // The handler refers to this round's locals, so it has to be dropped before they go out of
        // scope.
        dialogs.menuHandler = nullptr;

        EXPECT_EQ(shown, nullptr) << choice;
        ASSERT_EQ(setup().getScribbleIds(), (std::vector<int>{other})) << choice;
        // The surviving note's text and height are checked because a late choice applied to the
        // wrong note would alter them.
        EXPECT_EQ(note(other).text, "elsewhere") << choice;
        EXPECT_FLOAT_EQ(note(other).height, 29.5f) << choice;
        // For choice 1 this shows that no text dialog was left open for the deleted note.
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << choice;
    }
}

//==============================================================================
namespace
{

juce::KeyPress typed(juce::juce_wchar c)
{
    // The character is passed both as key code and as text, since a text field inserts the text
    // character.
    return juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c);
}

struct TextDialogTest : NoteOnScreen
{
    // Opens the dialog with a double-click, as the user does.
    juce::AlertWindow& openDialog(juce::Point<float> at)
    {
        // Two clicks at the same point in quick succession count as a double-click. noteId has to
        // be set beforehand, since the dialog is looked up through it.
        screen->click(at, left);
        screen->click(at, left);
        auto* dialog = component(noteId).getTextDialog();
        EXPECT_NE(dialog, nullptr);
        // The field's initial text settles through the message loop before anyone can type.
        fixtures::pumpUntil([] { return false; }, 30);
        return *dialog;
    }

    // What takes the keyboard when the window system focuses the dialog's window.
    static juce::Component* focusedOnArrival(juce::AlertWindow& dialog)
    {
        // Asks the traverser which component would get the focus, so the answer doesn't depend on
        // the window really having it.
        return dialog.createKeyboardFocusTraverser()->getDefaultComponent(&dialog);
    }

    // A key as the focused field gets it, passed up to the dialog when the field leaves it. The display is shared
    // with other test programs, so the test does not wait for the window system's focus.
    static void press(juce::AlertWindow& dialog, const juce::KeyPress& key)
    {
        // The field comes first, and only a key it refuses goes on to the dialog. The call goes
        // through Component, where keyPressed is public; being virtual, it still reaches the
        // dialog's own version.
        if (!dialog.getTextEditor("scribbleText")->keyPressed(key))
            static_cast<juce::Component&>(dialog).keyPressed(key);
    }

    static void type(juce::AlertWindow& dialog, const juce::String& text)
    {
        // Keys go in one at a time, so the field's length limit acts on each of them as it does
        // for a user.
        for (auto c : text)
            press(dialog, typed(c));
    }

    // The dialog's answer comes through the modal loop.
    bool closed() const
    {
        // Waits up to two seconds. The note must still exist, because the lookup throws for a
        // missing id. Once this returns true, references to the dialog must no longer be used.
        return fixtures::pumpUntil([this] { return component(noteId).getTextDialog() == nullptr; }, 2000);
    }

    // The note whose dialog is under test; each test sets it before it calls openDialog or closed.
    int noteId = 0;
};

} // namespace

TEST_F(TextDialogTest, ReturnStoresTheTypedTextTrimmedAndEscapeStoresNothing)
{
    noteId = core->addScribble("old", {300, 200}, true, 29.5f);

    auto& dialog = openDialog(centreOf(component(noteId)));
    EXPECT_EQ(dialog.getName(), "Scribble Text");
    EXPECT_EQ(dialog.getTextEditorContents("scribbleText"), "old");
    EXPECT_EQ(&dialog.getLookAndFeel(), &QorsAlertWindowLookAndFeel::getInstance());
    ASSERT_EQ(focusedOnArrival(dialog), dialog.getTextEditor("scribbleText"));
    // Taking the focus selects the old text, so typing replaces it.
    dialog.getTextEditor("scribbleText")->focusGained(juce::Component::focusChangedDirectly);
    // The spaces at both ends are there to be trimmed, while the one between the words has to
    // stay.
    type(dialog, "  gentle glue  ");
    press(dialog, juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(closed());
    EXPECT_EQ(note(noteId).text, "gentle glue");
    EXPECT_EQ(component(noteId).getText(), "gentle glue");

    // A new dialog is opened, so the earlier reference is of no use any more.
    auto& again = openDialog(centreOf(component(noteId)));
    type(again, "discarded");
    press(again, juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(closed());
    EXPECT_EQ(note(noteId).text, "gentle glue");
}

TEST_F(TextDialogTest, TheFieldTakesThirtyTwoCharactersOpenedFromTheGripToo)
{
    // The note starts empty, so no old text takes up part of the limit.
    noteId = core->addScribble("", {300, 200}, true, 29.5f);
    auto& dialog = openDialog(gripOf(noteId));
    // Forty characters are typed and the last eight are refused: 4 * 8 = 32 remain.
    type(dialog, juce::String::repeatedString("abcd", 10));
    EXPECT_EQ(dialog.getTextEditorContents("scribbleText"), juce::String::repeatedString("abcd", 8));
    press(dialog, juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(closed());
    EXPECT_EQ(note(noteId).text, juce::String::repeatedString("abcd", 8));
}

TEST_F(TextDialogTest, SetTextFromTheMenuOpensTheDialog)
{
    noteId = core->addScribble("menu text", {300, 200}, true, 29.5f);
    dialogs.menuChoices.push_back(QorsScribbleComponent::setTextItem);
    screen->click(centreOf(component(noteId)), right);
    auto* dialog = component(noteId).getTextDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    // Ends the dialog without a key press. The result is delivered through the message loop, which
    // closed() pumps.
    dialog->exitModalState(0);
    EXPECT_TRUE(closed());
}

TEST_F(TextDialogTest, ANoteRebuiltUnderItsOpenDialogTakesTheDialogWithIt)
{
    noteId = core->addScribble("kept", {300, 200}, true, 29.5f);
    auto& dialog = openDialog(centreOf(component(noteId)));
    juce::Component::SafePointer<juce::Component> shown(&dialog);
    // Typed but not confirmed, so the text exists only in the dialog's field.
    type(dialog, "lost");

    // Adding a different note rebuilds all components, including the one that owns the open
    // dialog.
    core->addScribble("another", {100, 300}, true, 29.5f);
    EXPECT_EQ(shown, nullptr);
    // Gives a pending answer from the deleted dialog the chance to arrive; it must not store the
    // typed text.
    fixtures::pumpUntil([] { return false; }, 50);
    EXPECT_EQ(note(noteId).text, "kept");
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
