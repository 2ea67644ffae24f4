#include "core/util/FileNames.h"

namespace qx
{

juce::String fileNameFromName(const juce::String& name, const juce::String& extension)
{
    // JUCE reads a leading "~" as the home folder; a leading "." hides the file, and ".." is the parent.
    auto legal = juce::File::createLegalFileName(name);
    while (legal.startsWithChar('~') || legal.startsWithChar('.'))
        legal = legal.substring(1);
    if (legal.isEmpty())
        legal = "Untitled";
    return legal + (extension.startsWithChar('.') ? extension : "." + extension);
}

juce::File fileInFolderFromName(const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    const auto file = folder.getChildFile(fileNameFromName(name, extension));
    jassert(file.getParentDirectory() == folder);
    return file;
}

} // namespace qx
