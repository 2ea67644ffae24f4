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

juce::File nameForDamaged(const juce::File& file, const std::function<bool(const juce::File&)>& isFree)
{
    const auto folder = file.getParentDirectory();
    const auto stem = "malformed_" + file.getFileNameWithoutExtension();
    auto target = folder.getChildFile(stem + file.getFileExtension());
    for (int number = 2; !isFree(target); ++number)
        target = folder.getChildFile(stem + " (" + juce::String(number) + ")" + file.getFileExtension());
    return target;
}

juce::File moveDamagedAside(const juce::File& file)
{
    const auto target = nameForDamaged(file, [](const juce::File& candidate) { return !candidate.exists(); });
    // A rename: the bytes stay as they were found.
    return file.moveFileTo(target) ? target : juce::File();
}

} // namespace qx
