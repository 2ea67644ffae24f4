#pragma once

#include "core/util/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace qx
{

// The user's machine-wide settings as numbered preferences, each with a storage key, a default and a current value
// of any type. Stored as JSON texts in an XML properties file; saved on request, after a delay or on destruction.
// Message thread only.
class PreferencesSet : private juce::Timer
{
public:
    // The framework's own ids; the product line's start at 0x2000000, the product's are small numbers.
    enum Id : int
    {
        confirmOverwritingPreset = 0x1000000,
        confirmLosingChanges = 0x1000001,
        lastDialogDirectory = 0x1000002,
        showTooltips = 0x1000003,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void preferenceChanged(PreferencesSet* set, int id) = 0;
    };

    // Binds one preference set to something that follows it. Construction does not push the value: the owner calls
    // `refresh` once.
    class Carer : public Listener
    {
    public:
        explicit Carer(PreferencesSet& set);
        ~Carer() override;

        void refresh() { applyPreferenceValue(); }
        void setSaveImmediately(bool immediately) { saveImmediately = immediately; }

    protected:
        virtual void applyPreferenceValue() = 0;
        [[nodiscard]] int saveDelay() const { return saveImmediately ? 0 : -1; }

        PreferencesSet& set;
        bool saveImmediately = false;
    };

    class SinglePreferenceCarer : public Carer
    {
    public:
        SinglePreferenceCarer(PreferencesSet& set, int preferenceId);
        void preferenceChanged(PreferencesSet* changedSet, int id) override;
        [[nodiscard]] int getPreferenceId() const { return preferenceId; }

    protected:
        int preferenceId = 0;
    };

    // Selects the item at the preference's index (or with its id) and stores the user's choice.
    class ComboBoxCarer : public SinglePreferenceCarer, private juce::ComboBox::Listener
    {
    public:
        ComboBoxCarer(PreferencesSet& set, int preferenceId, juce::ComboBox& comboBox);
        ~ComboBoxCarer() override;

        void setStoresItemId(bool storesId) { storesItemId = storesId; }

    protected:
        void applyPreferenceValue() override;

    private:
        void comboBoxChanged(juce::ComboBox*) override;

        juce::ComboBox& comboBox;
        bool storesItemId = false;
    };

    // Follows a toggle button: the on value turns it on, the off value off, anything else leaves it alone.
    class SwitchCarer : public SinglePreferenceCarer, private juce::Button::Listener
    {
    public:
        SwitchCarer(PreferencesSet& set, int preferenceId, juce::Button& button);
        ~SwitchCarer() override;

    protected:
        void applyPreferenceValue() override;

    private:
        void buttonClicked(juce::Button*) override;

        juce::Button& button;
        juce::var offValue{false};
        juce::var onValue{true};
    };

    class LambdaPreferenceCarer : public SinglePreferenceCarer
    {
    public:
        LambdaPreferenceCarer(PreferencesSet& set, int preferenceId, std::function<void()> onChange = {});

        std::function<void()> onChange;

    protected:
        void applyPreferenceValue() override;
    };

    PreferencesSet();
    ~PreferencesSet() override;

    PreferencesSet(const PreferencesSet&) = delete;
    PreferencesSet& operator=(const PreferencesSet&) = delete;

    // Registers (or registers again) an id with its key and default.
    void addPreference(int id, const juce::String& key, const juce::var& defaultValue, bool saveNow);
    [[nodiscard]] bool isRegistered(int id) const { return values.count(id) != 0; }

    // False, without effect, for an unregistered id or a value equal in value and type. A delay of 0 saves now,
    // above 0 (re)starts the save timer, below 0 leaves saving to later.
    bool set(int id, const juce::var& value, int saveDelayMs, bool notify);
    bool set(int id, const juce::var& value, bool saveNow, bool notify);
    // A shared void value for an unregistered id.
    [[nodiscard]] const juce::var& get(int id) const;
    // The value as a whole number, for values that the file may hold in any JSON form: a number beyond int's range
    // is clamped to it, a text is read as a number, anything else (and a non-finite number) is 0.
    [[nodiscard]] int getInt(int id) const { return toInt(get(id)); }
    [[nodiscard]] static int toInt(const juce::var& value);

    // Binds a storage file (null: none), saving and releasing a bound one first. Nothing is loaded.
    void setFile(const juce::File* file);
    [[nodiscard]] juce::File getFile() const;
    void load();
    void save();

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

private:
    void timerCallback() override { save(); }

    std::map<int, juce::var> values;
    std::map<int, juce::String> keys;
    std::unique_ptr<SettingsFile> file;
    juce::ListenerList<Listener> listeners;
};

} // namespace qx
