/*
 * Scans a text once, character by character, and gives up at the first digit run or opening
 * bracket that breaks a limit. It builds nothing and does not match brackets against each other,
 * so a pass says nothing about whether the text is valid JSON.
 */
#include "core/util/JsonText.h"

namespace qx
{

bool isReadableByJuceJson(const juce::String& text, int maxDepth)
{
    // The integer part is added up in 64 bits and an exponent in 32.
    constexpr int maxDigits = 18;
    constexpr int maxExponentDigits = 9;
    int depth = 0, digits = 0;
    bool inString = false, escaped = false, exponentNext = false, inExponent = false;
    juce::juce_wchar previous = 0;
    for (const auto c : text)
    {
        if (inString)
        {
            // The quote is judged by the flag that the character before it left, so the flag is
            // updated afterwards. After two backslashes the flag is clear again and a quote ends
            // the string.
            inString = escaped || c != '"';
            escaped = !escaped && c == '\\';
            continue;
        }
        if (juce::CharacterFunctions::isDigit(c))
        {
            inExponent = digits == 0 ? exponentNext : inExponent;
            if (++digits > (inExponent ? maxExponentDigits : maxDigits))
                return false;
        }
        else
        {
            digits = 0;
            inExponent = false;
        }
        // In 1e-12 the e follows a digit and the sign follows that e, so the run 12 falls under
        // the exponent limit. The e of true follows a letter and starts nothing.
        const bool afterNumber = juce::CharacterFunctions::isDigit(previous) || previous == '.';
        exponentNext = ((c == 'e' || c == 'E') && afterNumber) ||
                       ((c == '+' || c == '-') && exponentNext && (previous == 'e' || previous == 'E'));
        previous = c;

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
