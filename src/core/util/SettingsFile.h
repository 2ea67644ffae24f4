#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// A property set kept in an XML file of the form that juce::PropertiesFile writes: a "PROPERTIES" root with one
// "VALUE" element per key, the value in its "val" attribute or, when the value is XML, as its child. Unlike
// juce::PropertiesFile it reads the file through the checked reader for outside XML (JUCE's own reader runs past
// the end of malformed UTF-8), and it writes by replacing the file whole, so that a crash or a full disk leaves the
// old file. A file that cannot be read counts as empty; it is replaced only when the set is saved.
class SettingsFile : public juce::PropertySet
{
public:
    explicit SettingsFile(juce::File fileToUse);

    [[nodiscard]] const juce::File& getFile() const noexcept { return file; }

    // Whether the file was missing or read; false when it was there but could not be read.
    [[nodiscard]] bool isValidFile() const noexcept { return loadedOk; }

    // Writes when a value changed since the last load or save; the result says whether the file holds the values.
    [[nodiscard]] juce::Result saveIfNeeded();
    [[nodiscard]] juce::Result save();

private:
    void propertyChanged() override { needsWriting = true; }
    bool load();

    juce::File file;
    bool loadedOk = false;
    bool needsWriting = false;
};

} // namespace qx
