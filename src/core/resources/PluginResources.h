#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qx
{

class PluginCatalog;
class PreferencesSet;
class PresetManager;
class StuffRepository;

// What every plug-in instance and editor shares: the product's folders, the installation check, the UI resource
// repository, the preferences, the effect catalogue, the two preset databases and the tooltip window. One per
// process; the product derives its own and fills the hooks.
class PluginResources
{
public:
    struct Settings
    {
        Settings();

        Settings& withPresetsPerBank(int count);
        Settings& withUserDatabaseSeeding(bool seed);
        Settings& withBaseFolder(const juce::File& folder);
        Settings& withSystemFolder(const juce::File& folder);

        // The user data folder: base folder / company / product.
        [[nodiscard]] juce::File getUserDataFolder() const;
        // False when the user data folder is the installed data folder or inside it: the user's files would be
        // written among the installed ones, and removing the installation would take them.
        [[nodiscard]] bool keepsUserDataApart() const;

        // Base of the user data folder (the platform's user data location by default).
        juce::File baseFolder;
        // The machine-wide, read-only data folder itself (the installation's data folder by default).
        juce::File systemFolder;
        juce::String companyName;
        juce::String productName;
        // Non-zero: a shared folder is required as well.
        int useCommonFolder = 0;
        // 0 or less: banks of any size.
        int presetsPerBank = 128;
        // Copy the factory database over a missing or empty user database.
        bool seedUserDatabase = false;
        bool checkInstallation = true;
        juce::String factoryDatabaseName;
        juce::String userDatabaseName;
    };

    explicit PluginResources(const Settings& settings);
    virtual ~PluginResources();

    PluginResources(const PluginResources&) = delete;
    PluginResources& operator=(const PluginResources&) = delete;

    // The hooks, in the order initialisation calls them.
    [[nodiscard]] virtual bool loadRepository(StuffRepository*) { return true; }
    virtual void onRepositoryLoaded(StuffRepository*) {}
    virtual void onRepositoryReady(StuffRepository*) {}
    virtual void registerPreferences(PreferencesSet*) {}
    [[nodiscard]] virtual std::unique_ptr<PluginCatalog> createCatalog();
    [[nodiscard]] virtual bool finishInitialise() { return true; }

    // Checks and creates the folders and the installation, then builds the owned objects. On failure the reason is
    // in `getLoadErrorMessage`. Does nothing and answers false when already loaded.
    bool initialise();
    [[nodiscard]] bool isLoaded() const { return loaded; }

    // The first resources object constructed, until it is destroyed.
    [[nodiscard]] static PluginResources* getInstance();
    [[nodiscard]] static bool isInstanceLoaded();
    // The text of the last failure.
    [[nodiscard]] static juce::String& getLoadErrorMessage();

    [[nodiscard]] const Settings& getSettings() const { return settings; }
    [[nodiscard]] juce::File getUserDataFolder() const;
    [[nodiscard]] juce::File getSystemDataFolder() const;
    [[nodiscard]] juce::File getCommonDataFolder() const;
    [[nodiscard]] juce::File getCompanyDataFolder() const;
    [[nodiscard]] juce::File getInstallationRecordFile() const;

    [[nodiscard]] StuffRepository* getStuffRepository() const { return repository.get(); }
    [[nodiscard]] PluginCatalog* getCatalog() const { return catalog.get(); }
    [[nodiscard]] PreferencesSet* getPreferences() const { return preferences.get(); }
    [[nodiscard]] PresetManager* getUserPresetManager() const { return userPresetManager.get(); }
    [[nodiscard]] PresetManager* getFactoryPresetManager() const { return factoryPresetManager.get(); }

    void setTooltipsEnabled(bool enabled, juce::LookAndFeel* lookAndFeel);
    [[nodiscard]] bool areTooltipsEnabled() const { return tooltipWindow != nullptr; }

    // The running version that the installation record must name.
    [[nodiscard]] static juce::String getRunningVersion();

private:
    [[nodiscard]] bool load();
    [[nodiscard]] bool fail(const juce::String& message);
    void moveOlderUserData();
    [[nodiscard]] bool checkInstallation();
    void registerFrameworkPreferences();
    void seedUserDatabase(const juce::File& factoryFile, const juce::File& userFile);
    void openPresetDatabases();

    Settings settings;
    bool loaded = false;
    std::unique_ptr<StuffRepository> repository;
    std::unique_ptr<PluginCatalog> catalog;
    std::unique_ptr<PreferencesSet> preferences;
    std::unique_ptr<PresetManager> userPresetManager;
    std::unique_ptr<PresetManager> factoryPresetManager;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
};

} // namespace qx
