#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// A list of text items joined by a one-character separator, with no quoting: "pm_pi;2;3".
class DelimitedMessage
{
public:
    explicit DelimitedMessage(juce::juce_wchar separatorCharacter);

    // An empty text gives no items; otherwise n separators give n + 1 items, empty ones included.
    DelimitedMessage(const juce::String& text, juce::juce_wchar separatorCharacter);

    void add(const juce::String& item);
    void add(int number);

    // The item, or an empty string when the index is out of range.
    [[nodiscard]] juce::String get(int index) const;
    [[nodiscard]] int size() const noexcept { return items.size(); }

    [[nodiscard]] juce::String toString() const;

    juce::String separator;
    juce::StringArray items;
};

} // namespace qx
