/*
 * Copies a set of options onto a JUCE text button once, at construction, and accepts a click only
 * where both base classes do.
 */
#include "ui/widgets/RichTextButton.h"

namespace qx
{

RichTextButton::RichTextButton(const juce::String& name, const Options& options)
    : WithRightButtonIgnored<juce::TextButton>(name)
{
    setHitAreaToLookAndFeel();
    // JUCE's button constructor also uses the name as the visible text, so the text is cleared
    // here while the component name stays.
    setButtonText({});
    for (int i = options.properties.size(); --i >= 0;)
        getProperties().set(options.properties.getName(i), *options.properties.getVarPointerAt(i));
    setClickingTogglesState(options.clickingTogglesState);
    setRadioGroupId(options.radioGroupId, juce::sendNotification);
    if (options.lookAndFeel != nullptr)
        setLookAndFeel(options.lookAndFeel);
    for (const auto& [id, colour] : options.colours)
        setColour(id, colour);
    setWantsKeyboardFocus(options.wantsKeyboardFocus);
}

bool RichTextButton::hitTest(int x, int y)
{
    return juce::TextButton::hitTest(x, y) && SettableHitArea::hitTest(x, y);
}

} // namespace qx
