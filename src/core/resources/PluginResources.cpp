/*
 * Brings up the resources shared within the process and takes them down again. The settings are
 * copied at construction, which touches no files; initialise then checks the folders and the
 * installation, and builds the repository, the preferences, the catalogue and the preset managers
 * in that order, calling the product's hooks in between. A failed check stops the sequence, with
 * its reason in one shared message text. A preset database that does not open is no such failure:
 * its manager stays, closed.
 */
#include "core/resources/PluginResources.h"

#include "core/parameters/PluginCatalog.h"
#include "core/platform/DataFolders.h"
#include "core/resources/PreferencesSet.h"
#include "ProductInfo.h"

#include "core/platform/FileReplacement.h"
#include "core/presets/PresetManager.h"
#include "core/resources/StuffRepository.h"
#include "core/util/Folders.h"
#include "core/util/ForeignXml.h"
#include "core/util/Versions.h"

#include <new>

namespace qx
{

namespace
{

// Set by the first object constructed and cleared only by that object's destructor. A second
// object never takes its place, not even one that outlives the first.
PluginResources* instance = nullptr;

// A database file that is missing or holds nothing.
bool isMissingOrEmpty(const juce::File& file)
{
    return !file.existsAsFile() || file.getSize() == 0;
}

} // namespace

PluginResources::Settings::Settings()
    : baseFolder(platform::getUserDataBaseFolder())
    , systemFolder(
          platform::getSystemDataFolder(qor::build::companyName, qor::build::productName, qor::build::programName))
    , companyName(qor::build::companyName)
    , productName(qor::build::productName)
    , factoryDatabaseName("factory-presets.db")
    , userDatabaseName("presets.db")
{
}

PluginResources::Settings& PluginResources::Settings::withPresetsPerBank(int count)
{
    presetsPerBank = count;
    return *this;
}

PluginResources::Settings& PluginResources::Settings::withUserDatabaseSeeding(bool seed)
{
    seedUserDatabase = seed;
    return *this;
}

PluginResources::Settings& PluginResources::Settings::withBaseFolder(const juce::File& folder)
{
    baseFolder = folder;
    return *this;
}

PluginResources::Settings& PluginResources::Settings::withSystemFolder(const juce::File& folder)
{
    systemFolder = folder;
    return *this;
}

juce::File PluginResources::Settings::getUserDataFolder() const
{
    return baseFolder.getChildFile(companyName).getChildFile(productName);
}

// With a system folder of /opt/p and a base folder of /opt/p/data, the user folder lies inside the
// installation and the answer is false. load refuses to go on in that case.
bool PluginResources::Settings::keepsUserDataApart() const
{
    return !platform::isSameOrInside(getUserDataFolder(), systemFolder);
}

//==============================================================================
PluginResources::PluginResources(const Settings& settings_) : settings(settings_)
{
    if (instance == nullptr)
        instance = this;
}

PluginResources::~PluginResources()
{
    // Cleared before the members go, so that getInstance already answers null while they are being
    // destroyed.
    if (instance == this)
        instance = nullptr;
    tooltipWindow.reset();
    factoryPresetManager.reset();
    userPresetManager.reset();
    // This also writes the preferences: the destructor of the set saves it to its file.
    preferences.reset();
    catalog.reset();
    repository.reset();
}

// Without an override there is no catalogue, and getCatalog answers null even after a successful
// load.
std::unique_ptr<PluginCatalog> PluginResources::createCatalog()
{
    return nullptr;
}

PluginResources* PluginResources::getInstance()
{
    return instance;
}

bool PluginResources::isInstanceLoaded()
{
    return instance != nullptr && instance->isLoaded();
}

// A function-local static, so the text exists before any resources object does and survives its
// destruction. That lets a caller read why loading failed after dropping the object.
juce::String& PluginResources::getLoadErrorMessage()
{
    static juce::String message;
    return message;
}

juce::String PluginResources::getRunningVersion()
{
    return qor::build::productVersion;
}

juce::File PluginResources::getUserDataFolder() const
{
    return settings.getUserDataFolder();
}

juce::File PluginResources::getCompanyDataFolder() const
{
    return settings.baseFolder.getChildFile(settings.companyName);
}

juce::File PluginResources::getSystemDataFolder() const
{
    return settings.systemFolder;
}

// Answers an empty File when no shared folder is in use, so check the setting before building
// paths from it.
juce::File PluginResources::getCommonDataFolder() const
{
    if (settings.useCommonFolder == 0)
        return {};
    return platform::getCommonDocumentsFolder().getChildFile(settings.companyName).getChildFile(settings.productName);
}

juce::File PluginResources::getInstallationRecordFile() const
{
    return getSystemDataFolder().getChildFile("installation-info.xml");
}

// Always answers false, so that a check can record its reason and leave in one return statement.
bool PluginResources::fail(const juce::String& message)
{
    getLoadErrorMessage() = message;
    return false;
}

//==============================================================================
bool PluginResources::initialise()
{
    if (loaded)
        return false;
    // The archives and artwork are read here; without the memory for them the program says so rather than ending.
    try
    {
        return load();
    }
    catch (const std::bad_alloc&)
    {
        // Drops whatever load had built before memory ran out. The loaded flag is still false at
        // this point, so initialise may be called again and starts from the beginning.
        factoryPresetManager.reset();
        userPresetManager.reset();
        catalog.reset();
        preferences.reset();
        repository.reset();
        return fail("There is not enough memory to load " + settings.productName + ".");
    }
}

bool PluginResources::load()
{
    // Before anything is made or moved there.
    const auto userFolder = getUserDataFolder();
    if (!settings.keepsUserDataApart())
        return fail("The folder for your own files is the folder of the installed program, or lies inside it:\n" +
                    userFolder.getFullPathName() + "\nYour presets would be removed with the program. Point " +
                    "XDG_DATA_HOME elsewhere, or install the program under another prefix.");

    // Has to come before the user folder is created below: the move gives up as soon as that
    // folder exists, and the older data would stay behind.
    moveOlderUserData();

    if (!ensureWritableFolder(userFolder, settings.productName))
        return fail("Unable to create or access this folder:\n" + userFolder.getFullPathName());
    // A save that was killed half-way leaves its unfinished copy beside the file it was replacing.
    removeAbandonedReplacements(userFolder);
    if (settings.useCommonFolder != 0 && !ensureWritableFolder(getCommonDataFolder(), settings.productName))
        return fail("Unable to create or access this folder:\n" + getCommonDataFolder().getFullPathName());
    // The system folder is only looked for, never created, since it comes with the installation.
    if (!getSystemDataFolder().isDirectory())
        return fail("Unable to access this folder:\n" + getSystemDataFolder().getFullPathName() +
                    "\nRepeat installation to fix the problem");
    // checkInstallation has already recorded its own message.
    if (settings.checkInstallation && !checkInstallation())
        return false;

    repository = std::make_unique<StuffRepository>();
    // A false answer from this hook sets no message here. An override that refuses should write
    // its reason through getLoadErrorMessage, because fail is private.
    if (!loadRepository(repository.get()))
    {
        repository.reset();
        return false;
    }
    onRepositoryLoaded(repository.get());
    onRepositoryReady(repository.get());

    preferences = std::make_unique<PreferencesSet>();
    // Registration comes before load, which reads only the keys it knows. The product registers
    // second, so using a framework id again replaces that preference's key and default. Saving
    // straight after loading puts the defaults of keys the file lacked into it.
    registerFrameworkPreferences();
    registerPreferences(preferences.get());
    const auto preferencesFile = getUserDataFolder().getChildFile("preferences.xml");
    preferences->setFile(&preferencesFile);
    preferences->load();
    preferences->save();

    // The repository and the preferences are in place by now, so an override can reach both
    // through their getters.
    catalog = createCatalog();
    openPresetDatabases();

    // The hook runs with everything built but isLoaded still false. If it answers false, the
    // objects stay until the next initialise replaces them or the destructor frees them.
    loaded = finishInitialise();
    return loaded;
}

void PluginResources::moveOlderUserData()
{
    // Only a sandboxed macOS build left data under another home; elsewhere this never runs.
    if constexpr (platform::canMoveOlderUserData())
    {
        const auto userFolder = getUserDataFolder();
        const auto accountHome = getAccountHomeFolder();
        const auto frameworkHome = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        // An existing user folder is never merged with or overwritten. Equal homes mean there is
        // nothing to move, and a folder outside the account's home has no counterpart under the
        // other one.
        if (userFolder.exists() || accountHome == frameworkHome || !userFolder.isAChildOf(accountHome))
            return;
        // For example, /Users/u/Library/C/P under the home /Users/u becomes /box/Library/C/P when
        // the framework's home is /box.
        const auto old = frameworkHome.getChildFile(userFolder.getRelativePathFrom(accountHome));
        if (!old.isDirectory())
            return;
        // The old folder is deleted only once the whole copy has succeeded.
        if (old.copyDirectoryTo(userFolder))
            old.deleteRecursively();
        else
            userFolder.deleteRecursively(); // a partial copy would pass for the real data next time
    }
}

bool PluginResources::checkInstallation()
{
    const auto corrupted = "Installation seems to be corrupted.\nRe-run the installer to fix the problem.";
    const auto record = getInstallationRecordFile();
    if (!record.existsAsFile())
        return fail(corrupted);
    // Read as any file from outside: JUCE's own reader runs past the end of malformed UTF-8.
    const auto xml = readForeignXmlFile(record).element;
    if (xml == nullptr)
        return fail(corrupted);

    const auto installed = xml->getStringAttribute("installedVersion");
    const auto running = getRunningVersion();
    // The two texts must match exactly. The comparison below only chooses which installer the
    // message names.
    if (installed == running)
        return true;
    // Names the newer of the two: running 1.2 with 1.3 installed asks for the 1.3 installer,
    // running 1.4 with 1.3 installed asks for 1.4.
    const auto installer = compareVersionStrings(running, installed) <= 0 ? installed : running;
    return fail(settings.productName + " cannot be loaded because this is version " + running +
                ", while the latest version installed on your system is " + installed + ".\n\nRun the " +
                settings.productName + " " + installer + " installer to fix the problem.");
}

void PluginResources::registerFrameworkPreferences()
{
    preferences->addPreference(PreferencesSet::confirmOverwritingPreset, "confirmOverwritingPreset", true, false);
    preferences->addPreference(PreferencesSet::confirmLosingChanges, "confirmLosingChanges", true, false);
    preferences->addPreference(PreferencesSet::lastDialogDirectory, "lastDialogDirectory",
                               juce::File::getSpecialLocation(juce::File::userDesktopDirectory).getFullPathName(),
                               false);
    preferences->addPreference(PreferencesSet::showTooltips, "showTooltips", true, false);
}

// Tries up to five times and judges success by the file itself, which is why the result of each
// copy is ignored. Failure is not passed on: the caller goes on to create or open whatever is
// there.
void PluginResources::seedUserDatabase(const juce::File& factoryFile, const juce::File& userFile)
{
    // Copied beside and renamed into place, so that an interrupted copy never leaves a partial database. A new copy
    // takes the user's umask, not the factory file's mode; an empty file that stood there keeps its own.
    for (int attempt = 0; attempt < 5 && isMissingOrEmpty(userFile); ++attempt)
        juce::ignoreUnused(replaceFileWithCopy(factoryFile, userFile));
    if (isMissingOrEmpty(userFile))
    {
        DBG("Failed restoring the user preset database: " + userFile.getFullPathName());
    }
}

void PluginResources::openPresetDatabases()
{
    const auto factoryFile = getSystemDataFolder().getChildFile(settings.factoryDatabaseName);
    const auto userFile = getUserDataFolder().getChildFile(settings.userDatabaseName);
    // A user database with any content is never replaced by the factory one.
    if (settings.seedUserDatabase && isMissingOrEmpty(userFile))
        seedUserDatabase(factoryFile, userFile);

    factoryPresetManager = std::make_unique<PresetManager>(settings.productName, settings.presetsPerBank, factoryFile);
    // The manager is kept after a failed open, so getFactoryPresetManager is not null once loading
    // is done; it then holds a closed database.
    if (!factoryPresetManager->openPresetDatabase(false, true))
        factoryPresetManager->closePresetDatabase(true);

    // Comes after the seeding, so an empty database is created only when no file was copied into
    // place.
    userPresetManager = std::make_unique<PresetManager>(settings.productName, settings.presetsPerBank, userFile);
    // A file that cannot be created fails the open below, which is what the editor reports.
    if (!userFile.existsAsFile())
        juce::ignoreUnused(PresetManager::createPresetDatabase(userFile));
    if (!userPresetManager->openPresetDatabase(true, true))
        userPresetManager->closePresetDatabase(true);
}

void PluginResources::setTooltipsEnabled(bool enabled, juce::LookAndFeel* lookAndFeel)
{
    // Nothing to do when the state already matches; a different look-and-feel passed while
    // tooltips are on is therefore ignored.
    if (enabled == (tooltipWindow != nullptr))
        return;
    if (!enabled)
    {
        tooltipWindow.reset();
        return;
    }
    // With no parent component the window sits on the desktop and serves all editors; tips appear
    // after 700 ms.
    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 700);
    // The component does not own its look-and-feel, so the one passed in must outlive the window
    // or be detached first.
    if (lookAndFeel != nullptr)
        tooltipWindow->setLookAndFeel(lookAndFeel);
    tooltipWindow->setOpaque(false);
}

} // namespace qx
