#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

// A filled dot shown beside the preset name while the set-up differs from its preset; its owner shows or hides it.
class PresetDirtyIndicator : public juce::Component, public juce::SettableTooltipClient
{
public:
    // The dot's colour, looked up through the component, its parents and the look-and-feel.
    static constexpr int dotColourId = 0x20002390;

    explicit PresetDirtyIndicator(const juce::String& name);

    void setJustification(juce::Justification newPlacement);
    [[nodiscard]] juce::Justification getJustification() const { return placement; }

    // Where the dot sits: a circle of the smaller side, placed by the justification.
    [[nodiscard]] juce::Rectangle<int> getDotBounds() const;

    void paint(juce::Graphics& g) override;

private:
    juce::Justification placement{juce::Justification::topLeft};
};

} // namespace qx
