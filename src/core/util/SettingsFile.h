#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// A property set kept in an XML file of the form that juce::PropertiesFile writes: a "PROPERTIES" root with one
// "VALUE" element per key, the value in its "val" attribute or, when the value is XML, as its child. Unlike
// juce::PropertiesFile it reads the file through the checked reader for outside XML (JUCE's own reader runs past
// the end of malformed UTF-8), and it writes by replacing the file whole, so that a crash or a full disk leaves the
// old file.
//
// A file that is there but cannot be read is never written over: a damaged one is moved aside (see
// moveDamagedAside) and the set starts empty; one that may not be read, or is no regular file, is left as it is,
// nothing is saved to it, and the user is told once.
class SettingsFile : public juce::PropertySet
{
public:
    explicit SettingsFile(juce::File fileToUse);

    [[nodiscard]] const juce::File& getFile() const noexcept { return file; }

    // Where a damaged file went; an empty File when none was moved.
    [[nodiscard]] const juce::File& getMovedAsideFile() const noexcept { return movedAside; }
    // Whether the file is left as it was found, and so never saved.
    [[nodiscard]] bool isLeftAlone() const noexcept { return leftAlone; }

    // Writes when a value changed since the last load or save; the result says whether the file holds the values.
    [[nodiscard]] juce::Result saveIfNeeded();
    [[nodiscard]] juce::Result save();

private:
    void propertyChanged() override { needsWriting = true; }
    void load();
    void leaveAlone(const juce::String& reason);

    juce::File file;
    juce::File movedAside;
    bool leftAlone = false;
    bool needsWriting = false;
};

} // namespace qx
