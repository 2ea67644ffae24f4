/*
 * Prepares the preset databases when an editor opens and tells the user what is wrong with them.
 * The constructor may copy factory banks into the user database, then registers with the core and
 * queues one asynchronous check. That check runs later on the message thread: it reads the count
 * of copied banks the constructor left behind, raises the alerts and ends with startupFinished().
 * A damaged user database is renamed out of the way together with its SQLite companions. Two
 * process-wide flags keep the database alerts from repeating in further editors.
 */
#include "ui/shell/PluginSimpleEditorContent.h"

#include "core/platform/DesktopLauncher.h"
#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "core/util/FileNames.h"
#include "core/util/UserDialogs.h"

#include "ProductInfo.h"

#include <atomic>

namespace qx
{

namespace
{

// Each database alert is shown once per process, however many editors open.
std::atomic<bool> factoryAlertShown{false};
std::atomic<bool> userAlertShown{false};

juce::String errorTitle()
{
    return juce::String(qor::build::productName) + " error";
}

// The files beside a database that SQLite may still need to make sense of it.
constexpr const char* companionSuffixes[] = {"-journal", "-wal", "-shm"};

// SQLite appends the suffix to the whole file name, so "a.db" pairs with "a.db-wal"; replacing the
// extension would miss the file.
juce::File companion(const juce::File& database, const char* suffix)
{
    return juce::File(database.getFullPathName() + suffix);
}

// Moves a database with its companions to a name that no earlier move took. Either all of it moves, or nothing.
bool moveDatabaseAside(const juce::File& database, juce::File& movedTo)
{
    // A candidate is taken only if neither it nor one of its companions exists. A lone "-wal" left
    // at a candidate name would otherwise block the move or be paired with the wrong database.
    const auto target = nameForDamaged(database,
                                       [](const juce::File& candidate)
                                       {
                                           bool free = !candidate.exists();
                                           for (const auto* suffix : companionSuffixes)
                                               free = free && !companion(candidate, suffix).exists();
                                           return free;
                                       });

    juce::Array<std::pair<juce::File, juce::File>> moved;
    // Puts back the companions moved so far. A failure here is ignored, as the caller already
    // reports that the move failed.
    const auto undo = [&moved]
    {
        for (const auto& [from, to] : moved)
            juce::ignoreUnused(to.moveFileTo(from));
    };
    // The companions go first: a journal left behind would be rolled into the fresh database of the next start.
    for (const auto* suffix : companionSuffixes)
    {
        const auto from = companion(database, suffix);
        if (!from.exists())
            continue;
        const auto to = companion(target, suffix);
        if (!from.moveFileTo(to))
        {
            undo();
            return false;
        }
        moved.add({from, to});
    }
    // The database itself goes last, so a failure at this point leaves just the companions to put
    // back.
    if (!database.moveFileTo(target))
    {
        undo();
        return false;
    }
    // Written on success only; after a failure the caller's file is untouched.
    movedTo = target;
    return true;
}

} // namespace

PluginSimpleEditorContent::PluginSimpleEditorContent(PluginCore* coreToWatch, const Options& contentOptions)
    : core(coreToWatch)
    , options(contentOptions)
{
    auto* resources = PluginResources::getInstance();
    auto* user = resources != nullptr ? resources->getUserPresetManager() : nullptr;
    auto* factory = resources != nullptr ? resources->getFactoryPresetManager() : nullptr;
    if (options.importFactoryBanks && user != nullptr && factory != nullptr && user->isOpen() && factory->isOpen())
    {
        // A brand-new database takes all factory banks without news: they are no surprise.
        const bool brandNew = user->getNumBanks() == 0 && user->getUserVersion() == 0;
        // brandNew has to be worked out before this call, because the import itself adds banks.
        const int copied = user->importFactoryBanks(*factory, PresetManager::thisVersionCode, true);
        // With 3 banks copied into a database already in use, the check announces 3; a brand-new
        // database or a negative result gives 0 and no news.
        newFactoryBanks = brandNew ? 0 : juce::jmax(0, copied);
    }

    // The core is used without a null test here and again in the destructor, so it must be valid
    // and outlive this object.
    core->addListener(this);
    startupUpdater.function = [this] { runStartupCheck(); };
    // The check is deferred because it calls the virtual startupFinished() and casts this object
    // to a component. During this constructor the derived part does not exist yet, so both would
    // see the base class alone.
    startupUpdater.triggerAsyncUpdate();
}

PluginSimpleEditorContent::~PluginSimpleEditorContent()
{
    core->removeListener(this);
    // The queued function captures this object, so it must not run once destruction has begun.
    startupUpdater.cancelPendingUpdate();
}

void PluginSimpleEditorContent::stateApplied(PluginCore*, int)
{
    refreshAfterStateApplied(0);
}

juce::Component* PluginSimpleEditorContent::getAssociatedComponent()
{
    // This class is not a component itself. The cast finds one when the derived class also
    // inherits juce::Component, and gives null otherwise.
    return dynamic_cast<juce::Component*>(this);
}

juce::String PluginSimpleEditorContent::describeMissingFactoryDatabase(const juce::File& file)
{
    return juce::String("Installation corrupted! The database of factory presets is ") +
           (file.existsAsFile() ? "malformed" : "missing") + ".\n\nRe-run the installer to fix the problem";
}

juce::String PluginSimpleEditorContent::handleUnopenedUserDatabase(const PresetManager& user, juce::File& fileToShow)
{
    // This can rename files as well as build the text. Each way out sets fileToShow: to the moved
    // file after a successful move, otherwise to the database's folder.
    const auto& file = user.getDatabaseFile();
    const auto folder = file.getParentDirectory();
    const auto cannotBeCreated = [&folder, &fileToShow]
    {
        fileToShow = folder;
        return "The database of presets cannot be created.\n\nCheck that you have write permissions for the following "
               "folder:\n" +
               folder.getFullPathName();
    };

    // A locked or read-only file may be perfectly sound: only a damaged one is moved aside.
    if (!file.existsAsFile() || user.getLastOpenFailure() != PresetManager::OpenFailure::damaged)
        return cannotBeCreated();

    juce::File moved;
    if (!moveDatabaseAside(file, moved))
        return cannotBeCreated();
    fileToShow = moved;
    return "The database of presets is malformed.\n\nPlease send the following file to " +
           juce::String(qor::build::companyName) + " for investigation:\n" + moved.getFullPathName() + "\n\n" +
           "Restart " + qor::build::productName + " to rebuild a valid database";
}

void PluginSimpleEditorContent::resetAlertsShownForTesting()
{
    factoryAlertShown = false;
    userAlertShown = false;
}

void PluginSimpleEditorContent::runStartupCheck()
{
    auto* resources = PluginResources::getInstance();
    auto* user = resources != nullptr ? resources->getUserPresetManager() : nullptr;
    auto* factory = resources != nullptr ? resources->getFactoryPresetManager() : nullptr;
    auto& dialogs = UserDialogs::get();

    // The flag is tested last, so a factory database that opened properly does not use up the
    // alert. exchange() returns the old value, which lets a single caller through.
    if (factory != nullptr && !factory->isOpen() && !factoryAlertShown.exchange(true))
        dialogs.showAlertAsync(UserDialogs::Icon::none, errorTitle(),
                               describeMissingFactoryDatabase(factory->getDatabaseFile()), "OK",
                               getAssociatedComponent());

    if (user != nullptr && !user->isOpen())
    {
        juce::File fileToShow;
        // This runs on each check that finds the database closed, even when the alert has already
        // been shown; the flag below limits just the folder window and the message.
        const auto message = handleUnopenedUserDatabase(*user, fileToShow);
        if (!userAlertShown.exchange(true))
        {
            // Showing the folder is a courtesy; the alert names the place either way.
            juce::ignoreUnused(openFolder(fileToShow));
            dialogs.showAlertAsync(UserDialogs::Icon::none, errorTitle(), message, "OK", getAssociatedComponent());
        }
    }

    if (newFactoryBanks > 0)
    {
        const int count = newFactoryBanks;
        // Cleared before the alert, so that a further run of the check would not announce the same
        // banks again.
        newFactoryBanks = 0;
        dialogs.showAlertAsync(
            UserDialogs::Icon::none, "New banks added!",
            juce::String(count) +
                " new factory banks have been found and\nhave been added at the bottom of your bank list",
            "OK", getAssociatedComponent());
    }

    // Reached whether or not something was wrong.
    startupFinished();
}

} // namespace qx
