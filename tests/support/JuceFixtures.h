#pragma once

// Header-only helpers for the test programs that link JUCE.

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace fixtures
{

// Runs the message loop until the condition holds or the time is up.
template <typename Condition>
bool pumpUntil(Condition&& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// A one-glyph typeface in JUCE's serialised form, as archives carry fonts.
inline juce::MemoryBlock serialisedTypeface(const juce::String& name)
{
    juce::CustomTypeface typeface;
    typeface.setCharacteristics(name, 0.8f, false, false, ' ');
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 0.5f, 0.5f);
    typeface.addGlyph('A', square, 0.6f);
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    return out.getMemoryBlock();
}

} // namespace fixtures
