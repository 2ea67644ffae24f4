/*
 * Splits text at a separator character into a list of items and joins such a list back into text.
 * Nothing is escaped, so an item that contains the separator comes back as several.
 */
#include "core/util/DelimitedMessage.h"

namespace qx
{

DelimitedMessage::DelimitedMessage(juce::juce_wchar separatorCharacter)
    : separator(juce::String::charToString(separatorCharacter))
{
}

DelimitedMessage::DelimitedMessage(const juce::String& text, juce::juce_wchar separatorCharacter)
    : DelimitedMessage(separatorCharacter)
{
    // Without this the loop would add one empty item.
    if (text.isEmpty())
        return;

    int start = 0;
    for (;;)
    {
        const int next = text.indexOfChar(start, separatorCharacter);
        if (next < 0)
        {
            items.add(text.substring(start));
            return;
        }
        items.add(text.substring(start, next));
        // "a;;b" gives "a", "" and "b".
        start = next + 1;
    }
}

void DelimitedMessage::add(const juce::String& item)
{
    items.add(item);
}

void DelimitedMessage::add(int number)
{
    items.add(juce::String(number));
}

juce::String DelimitedMessage::get(int index) const
{
    return items[index];
}

juce::String DelimitedMessage::toString() const
{
    return items.joinIntoString(separator);
}

} // namespace qx
