/*
 * Checks how the shared plugin resources start up on temporary installations: the version record,
 * the system and user folders, the preferences and the two preset databases. Tests of a failure
 * mostly go through loadError(), which runs one initialisation that must fail and returns the
 * message it left. Tests of a success keep the resources object alive while they read from it. The
 * load error and the instance pointer are static, so they are shared by all resource objects in
 * the process.
 */
#include "core/TestProduct.h"

#include "core/presets/PresetManager.h"
#include "core/processor/PluginHooks.h"
#include "core/resources/PreferencesSet.h"
#include "core/util/UserDialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <new>

namespace
{

using namespace qor::test;

// Initialises resources on the installation and answers the load error.
juce::String loadError(const TestInstallation& installation)
{
    // The message outlives the resources object that set it, so it is cleared first; otherwise the
    // text of an earlier failure could pass for this one.
    qx::PluginResources::getLoadErrorMessage() = {};
    GainResources resources{installation.settings()};
    EXPECT_FALSE(resources.initialise());
    EXPECT_FALSE(resources.isLoaded());
    return qx::PluginResources::getLoadErrorMessage();
}

TEST(Resources, TheInstallationRecordMustNameThisVersion)
{
    const juce::String corrupted = "Installation seems to be corrupted.\nRe-run the installer to fix the problem.";
    // The running version is fixed at 1.0.2. The arguments are the version found in the record and
    // the version of the installer to run, which may differ.
    const auto versionText = [](const char* installed, const char* installer)
    {
        return juce::String("Qor PLIX cannot be loaded because this is version 1.0.2, while the latest version "
                            "installed on your system is ") +
               installed + ".\n\nRun the Qor PLIX " + installer + " installer to fix the problem.";
    };

    TestInstallation missing{false};
    EXPECT_EQ(loadError(missing), corrupted);

    TestInstallation installation;
    installation.writeRecord("this is no XML <");
    EXPECT_EQ(loadError(installation), corrupted);
    // Malformed UTF-8 made JUCE's reader run past the end of the text (found by fuzzing the preferences).
    const char malformed[] = "<?xml vers<?xml ver3ion=\"1.0\" encodin\xff\xff\xffg=\"UTF-8\"?>\r\n<installation";
    // Written as raw bytes because the text is deliberately not valid UTF-8. The literal's closing
    // zero is left out, so that the file ends in the middle of a tag.
    ASSERT_TRUE(
        installation.system.getChildFile("installation-info.xml").replaceWithData(malformed, sizeof(malformed) - 1));
    EXPECT_EQ(loadError(installation), corrupted);
    installation.writeRecord("<installation installedVersion=\"1.0.3\"/>");
    // The message names the installer of the newer version: here the recorded 1.0.3 is above
    // 1.0.2, while the older 1.0.1 below leads to the installer of 1.0.2.
    EXPECT_EQ(loadError(installation), versionText("1.0.3", "1.0.3"));
    installation.writeRecord("<installation installedVersion=\"1.0.1\"/>");
    EXPECT_EQ(loadError(installation), versionText("1.0.1", "1.0.2"));
    installation.writeRecord("<installation/>");
    // Well-formed XML without the attribute is not treated as corrupted. It counts as an empty
    // version, so nothing stands before the full stop of the first sentence.
    EXPECT_EQ(loadError(installation), versionText("", "1.0.2"));
    // Equal by number is still a different installation.
    installation.writeRecord("<installation installedVersion=\"1.0.2.0\"/>");
    // The record is not accepted although both versions have the same rank, and in such a tie the
    // message names the recorded one as the installer.
    EXPECT_EQ(loadError(installation), versionText("1.0.2.0", "1.0.2.0"));
}

TEST(Resources, AMissingSystemFolderAsksForAReinstallation)
{
    TestInstallation installation;
    installation.system.deleteRecursively();
    EXPECT_EQ(loadError(installation), "Unable to access this folder:\n" + installation.system.getFullPathName() +
                                           "\nRepeat installation to fix the problem");
}

TEST(Resources, AFileWhereTheUserFolderBelongsIsReplacedOnlyWithConsent)
{
    TestInstallation installation;
    // The user folder is the base folder plus company and product. Only its parent is created as a
    // folder; a plain file then takes the last place in the path.
    const auto userFolder = installation.userBase.getChildFile("Tarnwick").getChildFile("Qor PLIX");
    userFolder.getParentDirectory().createDirectory();
    userFolder.replaceWithText("in the way");
    qx::ScriptedDialogs dialogs;
    // With this scripted answer the file is kept and the load fails, after a single question. The
    // dialogs must exist before the load that asks it.
    dialogs.answers = {1};
    EXPECT_EQ(loadError(installation), "Unable to create or access this folder:\n" + userFolder.getFullPathName());
    EXPECT_TRUE(userFolder.existsAsFile());
    ASSERT_EQ(dialogs.questions.size(), 1u);
}

TEST(Resources, AFailedLoadGivesASilentPlaceholder)
{
    auto processor = createWithoutInstallationRecord();
    ASSERT_NE(processor, nullptr);
    // The host still gets a processor, but it is not a plugin core, and no resources object is
    // left behind as the instance.
    EXPECT_EQ(dynamic_cast<qx::PluginCore*>(processor.get()), nullptr);
    EXPECT_EQ(qx::PluginResources::getInstance(), nullptr);
    EXPECT_EQ(processor->getName(), "");

    juce::AudioBuffer<float> buffer(2, 64);
    // Both channels start at full level, so a magnitude of 0 shows that the placeholder writes
    // silence and does not just pass its input through.
    for (int i = 0; i < 64; ++i)
        buffer.setSample(0, i, 1), buffer.setSample(1, i, -1);
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 64), 0);

    juce::MemoryBlock block{4, true};
    processor->getStateInformation(block);
    EXPECT_EQ(block.getSize(), 4u) << "the block is left as it was";
}

TEST(Resources, ThePlaceholderEditorShowsTheErrorOnceAndOnEveryClick)
{
    auto processor = createWithoutInstallationRecord();

    // Created before the editor, so that the alert the editor raises is recorded here.
    qx::ScriptedDialogs dialogs;
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor->createEditorIfNeeded()};
    EXPECT_EQ(editor->getWidth(), 300);
    EXPECT_EQ(editor->getHeight(), 200);
    // The alert does not come while the editor is being created but through the message loop,
    // which therefore has to run until it arrives.
    EXPECT_TRUE(runMessagesUntil([&] { return !dialogs.alerts.empty(); }));
    // The condition is never true, so this runs messages for the full 50 ms and gives an unwanted
    // second alert the time to show up.
    runMessagesUntil([] { return false; }, 50);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Qor PLIX Error");
    EXPECT_EQ(dialogs.alerts[0].message,
              "Installation seems to be corrupted.\nRe-run the installer to fix the problem.");
    EXPECT_EQ(dialogs.alerts[0].icon, qx::UserDialogs::Icon::warning);

    const juce::MouseEvent click{juce::Desktop::getInstance().getMainMouseSource(),
                                 {},
                                 {},
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 editor.get(),
                                 editor.get(),
                                 juce::Time::getCurrentTime(),
                                 {},
                                 juce::Time::getCurrentTime(),
                                 1,
                                 false};
    // The handler is called directly and no messages run before the check, so a click has to raise
    // its alert at once.
    editor->mouseUp(click);
    EXPECT_EQ(dialogs.alerts.size(), 2u);

    // Painted across its size; a sliver stays unpainted.
    juce::Image image{juce::Image::ARGB, 300, 200, true};
    {
        juce::Graphics g{image};
        editor->paintEntireComponent(g, false);
    }
    EXPECT_EQ(image.getPixelAt(150, 1).getAlpha(), 255);
    // Too narrow to paint: at a width of 9 even the middle column must stay transparent.
    editor->setSize(9, 100);
    juce::Image sliver{juce::Image::ARGB, 9, 100, true};
    {
        juce::Graphics g{sliver};
        editor->paint(g);
    }
    EXPECT_EQ(sliver.getPixelAt(4, 50).getAlpha(), 0);
}

TEST(Resources, OnlyTheFirstObjectIsTheInstance)
{
    TestInstallation installation;
    {
        GainResources first{installation.settings()};
        {
            // The second object must neither take over the instance pointer while it lives nor
            // clear it when it is destroyed at the end of this scope. Only the end of the first
            // object resets the pointer to null.
            GainResources second{installation.settings()};
            EXPECT_EQ(qx::PluginResources::getInstance(), &first);
        }
        EXPECT_EQ(qx::PluginResources::getInstance(), &first);
    }
    EXPECT_EQ(qx::PluginResources::getInstance(), nullptr);
}

TEST(Resources, InitialisationWritesThePreferencesAndOpensBothDatabases)
{
    TestInstallation installation;
    GainResources resources{installation.settings()};
    ASSERT_TRUE(resources.initialise());
    // False does not always mean a failure: a repeated call is turned down, and the resources from
    // the first call stay usable, as the checks below show.
    EXPECT_FALSE(resources.initialise()) << "already loaded";
    EXPECT_EQ(resources.getUserDataFolder(), installation.userBase.getChildFile("Tarnwick/Qor PLIX"));
    const auto preferences = juce::parseXML(resources.getUserDataFolder().getChildFile("preferences.xml"));
    ASSERT_NE(preferences, nullptr);
    // No preference has been set by now, so the entries in the file were written by initialise()
    // itself.
    EXPECT_EQ(preferences->getNumChildElements(), 4);
    EXPECT_NE(resources.getCatalog(), nullptr);
    EXPECT_TRUE(resources.getUserPresetManager()->isWritable());
    EXPECT_FALSE(resources.getFactoryPresetManager()->isOpen()) << "the installation has no factory database";
    EXPECT_TRUE(resources.getUserDataFolder().getChildFile("presets.db").existsAsFile());

    resources.setTooltipsEnabled(true, nullptr);
    EXPECT_TRUE(resources.areTooltipsEnabled());
    resources.setTooltipsEnabled(false, nullptr);
    EXPECT_FALSE(resources.areTooltipsEnabled());
}

TEST(Resources, AnEmptyUserDatabaseIsSeededWithAWritableCopy)
{
    TestInstallation installation;
    const auto factoryFile = installation.system.getChildFile("factory-presets.db");
    ASSERT_TRUE(qx::PresetManager::createPresetDatabase(factoryFile));
    {
        // The inner scope destroys this manager before the file is made read-only and before the
        // resources open it for themselves.
        qx::PresetManager factory{"Qor PLIX", 0, factoryFile};
        ASSERT_TRUE(factory.openPresetDatabase(true, false));
        ASSERT_TRUE(factory.insertBank(-1, "Factory bank", "", false));
    }
    // The copy must not inherit this protection, or the user could not save a preset into it.
    factoryFile.setReadOnly(true);
    const auto userFile = installation.userBase.getChildFile("Tarnwick/Qor PLIX/presets.db");
    userFile.getParentDirectory().createDirectory();
    // An existing file of zero bytes is another case than a missing file: it has to be recognised
    // as empty and filled from the factory database.
    userFile.create();
    ASSERT_EQ(userFile.getSize(), 0);

    GainResources resources{installation.settings().withPresetsPerBank(0).withUserDatabaseSeeding(true)};
    ASSERT_TRUE(resources.initialise());
    auto* user = resources.getUserPresetManager();
    EXPECT_TRUE(user->isWritable());
    ASSERT_EQ(user->getNumBanks(), 1);
    EXPECT_EQ(user->getBankName(0), "Factory bank");
    EXPECT_TRUE(resources.getFactoryPresetManager()->isOpen());
    // The same resources open the factory database for reading only, while the copy made from it
    // takes writes.
    EXPECT_FALSE(resources.getFactoryPresetManager()->isWritable());
    factoryFile.setReadOnly(false);
}

// A new copy takes the mode that the user's umask leaves of 0666; an empty file that is already there keeps its own.
TEST(Resources, TheSeededCopyTakesTheUmaskAndAnExistingModeIsNeverWidened)
{
    struct Case
    {
        mode_t umask;
        int existingMode; // -1: no file yet
        int expectedMode;
    };
    // A new file gets 0666 without the bits of the umask: 0666 & ~022 = 0644 and 0666 & ~077 =
    // 0600. An existing file keeps its mode even where the umask would allow more: 0640 stays 0640
    // under umask 002, although a new file would get 0664.
    for (const auto& [mask, existingMode, expectedMode] :
         {Case{022, -1, 0644}, Case{077, -1, 0600}, Case{022, 0600, 0600}, Case{002, 0640, 0640}})
    {
        TestInstallation installation;
        const auto factoryFile = installation.system.getChildFile("factory-presets.db");
        ASSERT_TRUE(qx::PresetManager::createPresetDatabase(factoryFile));
        const auto userFile = installation.userBase.getChildFile("Tarnwick/Qor PLIX/presets.db");
        ASSERT_TRUE(userFile.getParentDirectory().createDirectory());
        if (existingMode >= 0)
        {
            ASSERT_TRUE(userFile.create());
            // The mode that create() gives depends on the umask of whoever runs the tests, so the
            // wanted one is set explicitly.
            ASSERT_EQ(::chmod(userFile.getFullPathName().toRawUTF8(), mode_t(existingMode)), 0);
        }

        // The umask belongs to the whole process, so it is changed only around the initialisation
        // and put back straight afterwards.
        const mode_t previous = ::umask(mask);
        {
            GainResources resources{installation.settings().withPresetsPerBank(0).withUserDatabaseSeeding(true)};
            // This must not be an ASSERT: that would return from the test on failure and leave the
            // changed umask in force for the tests that follow.
            EXPECT_TRUE(resources.initialise());
        }
        ::umask(previous);

        // The keyword struct is required, because the function stat() hides the type of the same
        // name.
        struct stat info
        {
        };
        ASSERT_EQ(::stat(userFile.getFullPathName().toRawUTF8(), &info), 0);
        // The mask drops the file type but keeps the set-user-ID, set-group-ID and sticky bits
        // along with the permissions, so an unexpected special bit fails the check too.
        EXPECT_EQ(int(info.st_mode & 07777), expectedMode)
            << "umask 0" << std::oct << mask << (existingMode < 0 ? ", new file" : ", existing file");
    }
}

TEST(Resources, SeedingLeavesAUserDatabaseWithContentAlone)
{
    TestInstallation installation;
    const auto factoryFile = installation.system.getChildFile("factory-presets.db");
    ASSERT_TRUE(qx::PresetManager::createPresetDatabase(factoryFile));
    const auto userFile = installation.userBase.getChildFile("Tarnwick/Qor PLIX/presets.db");
    userFile.getParentDirectory().createDirectory();
    // Unlike the empty file in the seeding test, this is a real database. The factory database
    // gets no bank here, so the one bank found at the end has to be the user's own.
    ASSERT_TRUE(qx::PresetManager::createPresetDatabase(userFile));
    {
        qx::PresetManager user{"Qor PLIX", 0, userFile};
        ASSERT_TRUE(user.openPresetDatabase(true, false));
        ASSERT_TRUE(user.insertBank(-1, "Mine", "", false));
    }
    GainResources resources{installation.settings().withPresetsPerBank(0).withUserDatabaseSeeding(true)};
    ASSERT_TRUE(resources.initialise());
    ASSERT_EQ(resources.getUserPresetManager()->getNumBanks(), 1);
    EXPECT_EQ(resources.getUserPresetManager()->getBankName(0), "Mine");
}

// Removing the installation would take the user's presets with it: such a user folder is never used.
TEST(Resources, AUserFolderThatIsTheInstalledOneOrInsideItIsRefusedAndLeftUntouched)
{
    TestInstallation installation;
    const auto installed = installation.system;
    const auto link = installation.root.getChildFile("link");
    // Through the link the installed folder has a second path, so comparing paths as text would
    // not be enough to recognise it.
    ASSERT_TRUE(installed.createSymbolicLink(link, false));
    // Base folders whose <company>/<product> child is the installed folder, or lies inside it.
    const auto nest = [](const juce::File& folder) { return folder.getChildFile("Tarnwick/Qor PLIX"); };
    ASSERT_TRUE(nest(installation.root.getChildFile("viaLink")).getParentDirectory().createDirectory());
    ASSERT_TRUE(link.createSymbolicLink(nest(installation.root.getChildFile("viaLink")), false));
    // With the first two bases the user folder would lie inside the installed folder, directly or
    // through the link. With the third, its last component is a link to the link, so it is the
    // installed folder itself.
    for (const auto& base : {installed, link, installation.root.getChildFile("viaLink")})
    {
        // Counted before and after, because a folder created ahead of the refusal would already
        // have changed the installation.
        const auto before = installed.findChildFiles(juce::File::findFilesAndDirectories, true).size();
        GainResources resources{installation.settings().withBaseFolder(base)};
        // The settings alone can tell that the folders overlap, before initialise() is called.
        EXPECT_FALSE(resources.getSettings().keepsUserDataApart()) << base.getFullPathName();
        EXPECT_FALSE(resources.initialise()) << base.getFullPathName();
        EXPECT_TRUE(
            qx::PluginResources::getLoadErrorMessage().contains(resources.getUserDataFolder().getFullPathName()))
            << qx::PluginResources::getLoadErrorMessage();
        EXPECT_EQ(installed.findChildFiles(juce::File::findFilesAndDirectories, true).size(), before)
            << base.getFullPathName();
    }
    // Beside it, all is well.
    GainResources resources{installation.settings()};
    EXPECT_TRUE(resources.getSettings().keepsUserDataApart());
    EXPECT_TRUE(resources.initialise());
}

// Reading the archives may find no memory; the program then shows the failed-load message.
TEST(Resources, AFailedAllocationWhileLoadingIsAFailedLoad)
{
    // Stands in for a real shortage of memory by throwing where the repository is loaded.
    // initialise() has to catch the exception itself and turn it into a result of false and a
    // message.
    struct Starved : GainResources
    {
        using GainResources::GainResources;
        bool loadRepository(qx::StuffRepository*) override { throw std::bad_alloc(); }
    };
    TestInstallation installation;
    Starved resources{installation.settings()};
    EXPECT_FALSE(resources.initialise());
    EXPECT_FALSE(resources.isLoaded());
    EXPECT_EQ(qx::PluginResources::getLoadErrorMessage(), "There is not enough memory to load Qor PLIX.");
    // The failed load leaves no half-read repository behind.
    EXPECT_EQ(resources.getStuffRepository(), nullptr);
}

} // namespace
