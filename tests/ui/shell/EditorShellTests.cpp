/*
 * Starts plugin editors on damaged, locked or missing preset databases and checks what the user is
 * told, what happens to the files and how the editor follows its content's zoom; the last tests
 * cover the modal dialogs. Building a core opens the user database, so files must be prepared
 * before it. The editor's start-up check then runs from the message loop and raises its alerts,
 * which scripted dialogs and a recording launcher catch. Which alerts were shown is remembered for
 * the whole process, so the fixture resets it around each test.
 */
#include "ui/shell/PluginDialog.h"
#include "ui/shell/PluginSimpleEditorContent.h"

#include "core/platform/DesktopLauncher.h"
#include "core/presets/PresetManager.h"
#include "core/presets/Sqlite.h"
#include "core/processor/PluginEditorComponent.h"
#include "core/TestProduct.h"
#include "core/util/UserDialogs.h"
#include "ui/looks/SnowWhiteTheme.h"
#include "ui/UiFixtures.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qor::test;

namespace
{

// An editor content of an awkward size that counts its start-ups.
struct Content : juce::Component, qx::PluginSimpleEditorContent
{
    Content(qx::PluginCore* owner, float zoom) : qx::PluginSimpleEditorContent(owner, {})
    {
        // Odd numbers, so that most scales give fractions: 1003 x 0.75 is 752.25, which shows how
        // the editor rounds.
        setSize(1003, 611);
        // As the product's editor applies the user's zoom while it is built.
        setTransform(juce::AffineTransform::scale(zoom));
    }
    void startupFinished() override { ++startups; }
    void refreshAfterStateApplied(int mode) override { refreshedModes.push_back(mode); }

    int startups = 0;
    std::vector<int> refreshedModes;
};

// The zoom is read when the content is created, so a test has to set it before it opens the
// editor.
struct ShellCore : GainCore
{
    juce::Component* createEditorContent() override { return new Content(this, zoom); }
    float zoom = 1.0f;
};

// Takes the place of the desktop: it notes each target and reports success, so no folder window
// opens during a test.
struct RecordingLauncher : qx::DesktopLauncher
{
    juce::Result launch(const juce::String& target) override
    {
        targets.add(target);
        return juce::Result::ok();
    }
    juce::StringArray targets;
};

// Builds the path from the default settings' company, product and file names, so a test can place
// a file there before any core exists.
juce::File userDatabaseFile(const TestInstallation& installation)
{
    const qx::PluginResources::Settings defaults;
    return installation.userBase.getChildFile(defaults.companyName)
        .getChildFile(defaults.productName)
        .getChildFile(defaults.userDatabaseName);
}

// An unreadable file yields an empty block, so a comparison with known content still fails as it
// should.
juce::MemoryBlock bytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

struct EditorShell : testing::Test
{
    EditorShell()
    {
        // Alerts are shown once per process, so without the reset an earlier test could silence
        // the ones expected here.
        qx::PluginSimpleEditorContent::resetAlertsShownForTesting();
        // A sound factory database is the normal state; tests about a missing one delete it, and
        // the others see no alert about it.
        EXPECT_TRUE(qx::PresetManager::createPresetDatabase(factoryDatabase));
    }
    ~EditorShell() override { qx::PluginSimpleEditorContent::resetAlertsShownForTesting(); }

    // Dereferences the shared resources without a check, so a core has to exist before this is
    // called.
    [[nodiscard]] qx::PresetManager& user() const
    {
        return *qx::PluginResources::getInstance()->getUserPresetManager();
    }

    // Opens an editor on the core and runs its start-up check.
    std::unique_ptr<qx::PluginEditorComponent> openEditor(ShellCore& core)
    {
        auto editor = std::make_unique<qx::PluginEditorComponent>(&core);
        auto* content = dynamic_cast<Content*>(editor->getContent());
        // The start-up check runs from the message loop, so messages are pumped until the content
        // has been told. On a timeout the test fails but still gets its editor.
        EXPECT_TRUE(runMessagesUntil([content] { return content->startups == 1; }));
        return editor;
    }

    ProductEnvironment environment;
    // Initialised from the environment, which is therefore declared first.
    juce::File database = userDatabaseFile(environment.installation);
    juce::File factoryDatabase =
        environment.installation.system.getChildFile(qx::PluginResources::Settings().factoryDatabaseName);
    qx::ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    // Puts the recording launcher in place for the fixture's lifetime; declared after it, so it is
    // removed before the launcher dies.
    qx::ScopedDesktopLauncher launcherInPlace{launcher};
};

TEST_F(EditorShell, AGarbageUserDatabaseIsMovedAsideWholeAndReportedOnce)
{
    juce::MemoryBlock garbage;
    for (int i = 0; i < 5000; ++i)
        garbage.append("not a database ", 15);
    ASSERT_TRUE(database.getParentDirectory().createDirectory());
    ASSERT_TRUE(database.replaceWithData(garbage.getData(), garbage.getSize()));
    // An earlier move's file is the user's evidence too: it must survive.
    const auto earlier = database.getSiblingFile("malformed_presets.db");
    ASSERT_TRUE(earlier.replaceWithText("the first bad one"));

    // The constructor tries to open the garbage and leaves the manager closed with the reason,
    // which the editor's check reads later.
    ShellCore core;
    ASSERT_FALSE(user().isOpen());
    ASSERT_EQ(user().getLastOpenFailure(), qx::PresetManager::OpenFailure::damaged);
    // Written after the open, so that SQLite never sees it.
    const auto journal = juce::File(database.getFullPathName() + "-journal");
    ASSERT_TRUE(journal.replaceWithText("journal bytes"));

    auto editor = openEditor(core);
    // The plain name is taken by the earlier file, so the move has to pick the next free number
    // instead of overwriting it.
    const auto moved = database.getSiblingFile("malformed_presets (2).db");
    EXPECT_FALSE(database.exists());
    EXPECT_FALSE(journal.exists());
    EXPECT_EQ(bytes(moved), garbage);
    // The journal moves along under the database's new name, so that the two still belong together
    // for SQLite.
    EXPECT_EQ(juce::File(moved.getFullPathName() + "-journal").loadFileAsString(), "journal bytes");
    EXPECT_EQ(earlier.loadFileAsString(), "the first bad one");

    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Qor PLIX error");
    EXPECT_EQ(dialogs.alerts[0].message,
              "The database of presets is malformed.\n\nPlease send the following file to Tarnwick for "
              "investigation:\n" +
                  moved.getFullPathName() + "\n\nRestart Qor PLIX to rebuild a valid database");
    EXPECT_EQ(dialogs.alerts[0].buttonText, "OK");
    EXPECT_EQ(dialogs.alerts[0].icon, qx::UserDialogs::Icon::none);
    EXPECT_EQ(launcher.targets, juce::StringArray(database.getParentDirectory().getFullPathName()));

    // A second editor on the same core meets the same failed database, yet must stay silent.
    editor.reset();
    auto second = openEditor(core);
    EXPECT_EQ(dialogs.alerts.size(), 1u) << "once per process";
}

TEST_F(EditorShell, ALockedSoundUserDatabaseStaysWhereItIs)
{
    ASSERT_TRUE(database.getParentDirectory().createDirectory());
    ASSERT_TRUE(qx::PresetManager::createPresetDatabase(database));
    const auto before = bytes(database);
    qx::sqlite::Connection holder;
    ASSERT_EQ(holder.open(database, qx::sqlite::OpenMode::readWrite), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the core from reading the file, though
    // nothing in it is wrong.
    ASSERT_EQ(holder.execute("BEGIN EXCLUSIVE"), SQLITE_OK);

    ShellCore core;
    ASSERT_FALSE(user().isOpen());
    // This reason, unlike damaged, must not lead to a move: the file is sound and only out of
    // reach.
    ASSERT_EQ(user().getLastOpenFailure(), qx::PresetManager::OpenFailure::unavailable);
    auto editor = openEditor(core);
    // The lock is released before the file is read again, so the comparison sees the whole
    // database.
    ASSERT_EQ(holder.execute("END TRANSACTION"), SQLITE_OK);

    EXPECT_TRUE(database.existsAsFile());
    EXPECT_EQ(bytes(database), before);
    EXPECT_FALSE(database.getSiblingFile("malformed_presets.db").exists());
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    const auto folder = database.getParentDirectory().getFullPathName();
    EXPECT_EQ(dialogs.alerts[0].message, "The database of presets cannot be created.\n\nCheck that you have write "
                                         "permissions for the following folder:\n" +
                                             folder);
    EXPECT_EQ(launcher.targets, juce::StringArray(folder));
}

TEST_F(EditorShell, AMissingFactoryDatabaseIsReportedOnceAndTheContentHearsAppliedStates)
{
    ASSERT_TRUE(factoryDatabase.deleteFile());
    ShellCore core;
    // The user database opened normally, so the single alert below can only concern the factory
    // one.
    ASSERT_TRUE(user().isOpen());
    auto editor = openEditor(core);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].message, "Installation corrupted! The database of factory presets is missing.\n\n"
                                         "Re-run the installer to fix the problem");
    // Reinstalling is the remedy here, so there is no folder to show.
    EXPECT_TRUE(launcher.targets.isEmpty());

    const auto state = core.createStateXml(static_cast<int>(qx::StateMode::undo));
    ASSERT_TRUE(core.applyStateXml(*state, static_cast<int>(qx::StateMode::undo)).wasOk());
    // The 0 is the undo mode passed to applyStateXml, handed on to the content unchanged.
    EXPECT_EQ(dynamic_cast<Content*>(editor->getContent())->refreshedModes, std::vector<int>{0});

    editor.reset();
    auto second = openEditor(core);
    EXPECT_EQ(dialogs.alerts.size(), 1u);
}

TEST_F(EditorShell, BothDatabaseAlertsAreUpAtOnceWithoutHoldingUpTheStart)
{
    ASSERT_TRUE(factoryDatabase.deleteFile());
    ASSERT_TRUE(database.getParentDirectory().createDirectory());
    ASSERT_TRUE(database.replaceWithText(juce::String::repeatedString("not a database ", 5000)));

    ShellCore core;
    auto editor = openEditor(core);
    // A blocking alert would keep the second one, and the start-up, waiting until the first is answered.
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    // The order is fixed: the factory database is reported before the user's.
    EXPECT_TRUE(dialogs.alerts[0].message.startsWith("Installation corrupted!"));
    EXPECT_TRUE(dialogs.alerts[1].message.startsWith("The database of presets is malformed."));
    for (const auto& alert : dialogs.alerts)
        EXPECT_TRUE(alert.asynchronous) << alert.message;
}

TEST_F(EditorShell, FollowsZoomedContentWithoutDrift)
{
    // The editor's size is the content's bounds through its transform, rounded out to whole pixels.
    struct Zoom
    {
        float scale;
        int width, height;
    };
    // At 0.75 the exact size is 752.25 x 458.25, rounded up to 753 x 459; at 2 it is 2006 x 1222
    // with nothing to round.
    const Zoom zooms[] = {{0.75f, 753, 459}, {2.0f, 2006, 1222}, {1.0f, 1003, 611}};
    for (const auto& opening : zooms)
    {
        ShellCore core;
        core.zoom = opening.scale;
        auto editor = openEditor(core);
        auto* content = editor->getContent();
        EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 1003, 611)) << "opened at " << opening.scale;
        EXPECT_EQ(editor->getWidth(), opening.width);
        EXPECT_EQ(editor->getHeight(), opening.height);

        // Repeats the zooms to expose drift. If the content took its size back from the rounded
        // editor, 753 / 0.75 would make it 1004 wide, and the error could grow with each round.
        for (int round = 0; round < 5; ++round)
            for (const auto& zoom : zooms)
            {
                content->setTransform(juce::AffineTransform::scale(zoom.scale));
                EXPECT_EQ(editor->getWidth(), zoom.width) << zoom.scale;
                EXPECT_EQ(editor->getHeight(), zoom.height) << zoom.scale;
                EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 1003, 611)) << zoom.scale;
            }

        // A host that resizes the editor hands the content the unscaled area.
        content->setTransform(juce::AffineTransform::scale(2.0f));
        // Here the size comes from outside, so the content does change: 1600 x 1000 divided by the
        // zoom of 2 is 800 x 500.
        editor->setSize(1600, 1000);
        EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 800, 500));
        EXPECT_EQ(editor->getWidth(), 1600);
    }
}

//==============================================================================
TEST(PluginDialog, AMessageIsSizedToItsLinesAndItsButtonDismissesIt)
{
    if (!fixtures::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const juce::String message = "A short line\nand a somewhat longer second line";
    // The dialog deletes itself when dismissed, and the safe pointer then turns null, which the
    // last check waits for.
    juce::Component::SafePointer<qx::PluginDialog> dialog =
        qx::PluginDialog::showMessage("Title", message, juce::Justification::centredLeft, 7, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_EQ(static_cast<int>(dialog->getProperties()[qx::PluginDialog::modalIdProperty]), 7);
    EXPECT_EQ(dialog->getName(), "Title");

    const auto font = qx::SnowWhiteTheme::getInstance().messageFont;
    // The width comes from the longest line plus 2.5 per cent, the height from two lines at 1.3
    // times the font's height.
    const int labelWidth = juce::roundToInt(font.getStringWidthFloat("and a somewhat longer second line") * 1.025f);
    const int labelHeight = juce::roundToInt(2 * font.getHeight() * 1.3f);
    auto* panel = dialog->getContentComponent();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getWidth(), labelWidth + 20);
    EXPECT_EQ(panel->getHeight(), labelHeight + 60);
    auto* ok = dynamic_cast<qx::PluginDialog::ExitModalStateButton*>(panel->getChildComponent(1));
    ASSERT_NE(ok, nullptr);
    // The x value centres the button: (labelWidth + 20 - 50) / 2. It starts 20 below the label's
    // height and is 30 high, which leaves 10 of the panel's extra 60 beneath it.
    EXPECT_EQ(ok->getBounds(), juce::Rectangle<int>((labelWidth - 30) / 2, labelHeight + 20, 50, 30));

    // The click is delivered through the message loop, so the dialog is still there when this
    // returns.
    ok->triggerClick();
    EXPECT_TRUE(runMessagesUntil([&dialog] { return dialog == nullptr; }));
}

TEST(PluginDialog, AClickElsewhereBringsOnlyASettledDialogOverTheClickedWindow)
{
    if (!fixtures::hasDisplay())
        GTEST_SKIP() << "needs a display";

    juce::Component window;
    fixtures::OnScreen screen(window, 300, 200);
    window.setTopLeftPosition(1200, 700);
    // Places the pointer inside the window, which spans x 1200 to 1500 and y 700 to 900, because
    // the dialog looks for the window under the mouse.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition({1300, 800});
    // The new position may arrive late from the system, so the test waits until the desktop
    // reports it.
    ASSERT_TRUE(runMessagesUntil(
        [] { return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().x == 1300.0f; }));

    juce::Component::SafePointer<qx::PluginDialog> dialog =
        qx::PluginDialog::showWaitingMessage("Wait", "Working", 3, nullptr);
    ASSERT_NE(dialog, nullptr);
    dialog->setTopLeftPosition(50, 50);
    const auto size = dialog->getScreenBounds();
    dialog->inputAttemptWhenModal();
    EXPECT_EQ(dialog->getScreenPosition(), juce::Point<int>(50, 50)) << "opened less than a second ago";

    // Sets the opening time two seconds back instead of waiting, which takes the dialog past its
    // first second.
    dialog->setOpenedAt(juce::Time::currentTimeMillis() - 2000);
    dialog->inputAttemptWhenModal();
    const auto target = window.getScreenBounds();
    // The dialog keeps its size and is centred on the clicked window.
    EXPECT_EQ(dialog->getScreenPosition(),
              juce::Point<int>(target.getCentreX() - size.getWidth() / 2, target.getCentreY() - size.getHeight() / 2));
    dialog->exitModalState(0);
    EXPECT_TRUE(runMessagesUntil([&dialog] { return dialog == nullptr; }));
}

} // namespace
