#include "core/util/JsonText.h"

namespace qx
{

bool isReadableByJuceJson(const juce::String& text, int maxDepth)
{
    constexpr int maxDigits = 18;
    int depth = 0, digits = 0;
    bool inString = false, escaped = false;
    for (const auto c : text)
    {
        if (inString)
        {
            inString = escaped || c != '"';
            escaped = !escaped && c == '\\';
            continue;
        }
        digits = juce::CharacterFunctions::isDigit(c) ? digits + 1 : 0;
        if (digits > maxDigits)
            return false;
        if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > maxDepth)
            return false;
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

} // namespace qx
