/*
 * Holds preferences by id in memory and keeps them as JSON texts under their keys in a settings
 * file. Preferences are registered with defaults first, then a file is attached, then load
 * replaces the values that the file knows. Changes go through set, which stores the value, saves
 * it now, later or not at all, and tells the listeners. Carers are such listeners, each tying a
 * control or a function to one preference.
 */
#include "core/resources/PreferencesSet.h"

#include "core/util/JsonText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx
{

namespace
{

// Deeper than any preference of ours: such a text reads as not valid JSON, as do texts that JUCE's reader
// cannot take.
constexpr int maxPreferenceDepth = 32;

// juce::var's equality depends on which side asks (true equals 5, 5 does not equal true): ask both.
bool sameValue(const juce::var& a, const juce::var& b)
{
    return a == b && b == a;
}

} // namespace

PreferencesSet::Carer::Carer(PreferencesSet& preferences) : set(preferences)
{
    set.addListener(this);
}

// Calls back into the set, which must therefore outlive its carers.
PreferencesSet::Carer::~Carer()
{
    set.removeListener(this);
}

PreferencesSet::SinglePreferenceCarer::SinglePreferenceCarer(PreferencesSet& preferences, int id)
    : Carer(preferences)
    , preferenceId(id)
{
}

void PreferencesSet::SinglePreferenceCarer::preferenceChanged(PreferencesSet*, int id)
{
    if (id == preferenceId)
        refresh();
}

PreferencesSet::ComboBoxCarer::ComboBoxCarer(PreferencesSet& preferences, int id, juce::ComboBox& box)
    : SinglePreferenceCarer(preferences, id)
    , comboBox(box)
{
    comboBox.addListener(this);
}

PreferencesSet::ComboBoxCarer::~ComboBoxCarer()
{
    comboBox.removeListener(this);
}

// Applied without notification, so that showing a value does not come back through comboBoxChanged
// as a choice by the user.
void PreferencesSet::ComboBoxCarer::applyPreferenceValue()
{
    const int v = set.getInt(preferenceId);
    if (storesItemId)
        comboBox.setSelectedId(v, juce::dontSendNotification);
    else
        comboBox.setSelectedItemIndex(v, juce::dontSendNotification);
}

void PreferencesSet::ComboBoxCarer::comboBoxChanged(juce::ComboBox*)
{
    const int v = storesItemId ? comboBox.getSelectedId() : comboBox.getSelectedItemIndex();
    set.set(preferenceId, juce::var(v), saveDelay(), true);
}

PreferencesSet::SwitchCarer::SwitchCarer(PreferencesSet& preferences, int id, juce::Button& toggle)
    : SinglePreferenceCarer(preferences, id)
    , button(toggle)
{
    button.addListener(this);
}

PreferencesSet::SwitchCarer::~SwitchCarer()
{
    button.removeListener(this);
}

// A value that equals neither side leaves the button as it is.
void PreferencesSet::SwitchCarer::applyPreferenceValue()
{
    const auto& value = set.get(preferenceId);
    if (sameValue(value, onValue))
        button.setToggleState(true, juce::dontSendNotification);
    else if (sameValue(value, offValue))
        button.setToggleState(false, juce::dontSendNotification);
}

void PreferencesSet::SwitchCarer::buttonClicked(juce::Button*)
{
    set.set(preferenceId, button.getToggleState() ? onValue : offValue, saveDelay(), true);
}

PreferencesSet::LambdaPreferenceCarer::LambdaPreferenceCarer(PreferencesSet& preferences, int id,
                                                             std::function<void()> function)
    : SinglePreferenceCarer(preferences, id)
    , onChange(std::move(function))
{
}

void PreferencesSet::LambdaPreferenceCarer::applyPreferenceValue()
{
    if (onChange)
        onChange();
}

//==============================================================================
PreferencesSet::PreferencesSet() = default;

PreferencesSet::~PreferencesSet()
{
    save();
    file.reset();
}

// Puts the default in place even if the id already has a value, so register before load, not
// after.
void PreferencesSet::addPreference(int id, const juce::String& key, const juce::var& defaultValue, bool saveNow)
{
    keys[id] = key;
    values[id] = defaultValue;
    if (saveNow)
        save();
}

bool PreferencesSet::set(int id, const juce::var& value, int saveDelayMs, bool notify)
{
    const auto found = values.find(id);
    // Unknown ids are refused. The type counts too: storing 1 over true is a change. An equal
    // value stops here, which also ends any loop of listeners setting the same value again.
    if (found == values.end() || found->second.equalsWithSameType(value))
        return false;
    found->second = value;
    // A negative delay keeps the change in memory until some later save. A positive one restarts
    // the timer, so a quick run of changes is written once.
    if (saveDelayMs == 0)
        save();
    else if (saveDelayMs > 0)
        startTimer(saveDelayMs);
    if (notify)
        listeners.call([this, id](Listener& l) { l.preferenceChanged(this, id); });
    return true;
}

bool PreferencesSet::set(int id, const juce::var& value, bool saveNow, bool notify)
{
    return set(id, value, saveNow ? 0 : -1, notify);
}

int PreferencesSet::toInt(const juce::var& value)
{
    if (value.isInt() || value.isBool())
        return static_cast<int>(value);
    // JUCE converts other numbers with a plain cast, which is undefined beyond int's range.
    const double number = value.isDouble() || value.isInt64() || value.isString() ? static_cast<double>(value) : 0.0;
    // Must come before the clamp, which would let NaN through to the cast. Infinity gives 0 as
    // well, whereas 3000000000 is clamped to 2147483647.
    if (!std::isfinite(number))
        return 0;
    return static_cast<int>(
        std::clamp(number, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

const juce::var& PreferencesSet::get(int id) const
{
    static const juce::var none;
    const auto found = values.find(id);
    return found != values.end() ? found->second : none;
}

// Flushes what save had already handed to the old file, then switches. The new file is not read
// until load is called; null detaches the set from any file.
void PreferencesSet::setFile(const juce::File* newFile)
{
    if (file != nullptr)
    {
        file->saveIfNeeded().wasOk();
        file.reset();
    }
    if (newFile != nullptr)
        file = std::make_unique<SettingsFile>(*newFile);
}

juce::File PreferencesSet::getFile() const
{
    return file != nullptr ? file->getFile() : juce::File();
}

void PreferencesSet::load()
{
    if (file == nullptr)
        return;
    // Preferences whose key is not in the file keep their current value, and keys nobody
    // registered are ignored. Listeners are not told.
    for (const auto& [id, key] : keys)
        if (file->containsKey(key))
        {
            const auto text = file->getValue(key);
            values[id] = isReadableByJuceJson(text, maxPreferenceDepth) ? juce::JSON::fromString(text) : juce::var();
        }
}

void PreferencesSet::save()
{
    // This save covers every value, so a delayed one still waiting has nothing left to do.
    stopTimer();
    if (file == nullptr)
        return;
    for (const auto& [id, key] : keys)
        file->setValue(key, juce::JSON::toString(values[id], false, 15));
    // A file that cannot be written leaves the values in memory.
    file->saveIfNeeded().wasOk();
}

} // namespace qx
