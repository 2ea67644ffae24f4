#include "core/util/FileNames.h"

namespace qx
{
namespace
{
constexpr int maxFileNameBytes = 255;

bool isDropped(juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           juce::String("/\\:*?\"<>|").containsChar(c);
}

bool isSpace(juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85;
}

// The longest start of text that fits the given number of UTF-8 bytes, cut between characters.
juce::String fittingStart(const juce::String& text, int maxBytes)
{
    int bytes = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p, ++characters)
    {
        bytes += int(juce::CharPointer_UTF8::getBytesRequiredFor(*p));
        if (bytes > maxBytes)
            return text.substring(0, characters);
    }
    return text;
}

juce::String cleanedExtension(const juce::String& extension)
{
    juce::String cleaned;
    for (auto p = extension.getCharPointer(); !p.isEmpty(); ++p)
        if (!isDropped(*p) && !isSpace(*p) && *p != '.')
            cleaned += *p;
    return cleaned.isEmpty() ? juce::String() : "." + fittingStart(cleaned, 32);
}

juce::String trimEnds(juce::String text)
{
    while (text.isNotEmpty() && (text[0] == '~' || text[0] == '.' || text[0] == ' '))
        text = text.substring(1);
    while (text.isNotEmpty() && (text.getLastCharacter() == '.' || text.getLastCharacter() == ' '))
        text = text.dropLastCharacters(1);
    return text;
}
} // namespace

juce::String fileNameFromName(const juce::String& name, const juce::String& extension)
{
    // Line breaks and tabs become single spaces; what file systems refuse goes.
    juce::String cleaned;
    bool lastWasSpace = false;
    int examined = 0;
    // Far more than fits a file name, even when most characters are dropped.
    for (auto p = name.getCharPointer(); !p.isEmpty() && examined < 4096; ++p, ++examined)
    {
        const auto c = *p;
        if (isSpace(c))
        {
            if (!lastWasSpace)
                cleaned += ' ';
            lastWasSpace = true;
        }
        else if (!isDropped(c))
        {
            cleaned += c;
            lastWasSpace = false;
        }
    }

    const auto suffix = cleanedExtension(extension);
    const int room = maxFileNameBytes - int(suffix.getNumBytesAsUTF8());
    cleaned = trimEnds(fittingStart(trimEnds(cleaned), room));

    if (cleaned.isEmpty())
        cleaned = "Untitled";
    return cleaned + suffix;
}

juce::File fileInFolderFromName(const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    const auto file = folder.getChildFile(fileNameFromName(name, extension));
    jassert(file.getParentDirectory() == folder);
    return file;
}

} // namespace qx
