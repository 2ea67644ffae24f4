/*
 * Defines a button that ignores the right mouse button, and a text button built on it that is set
 * up from an options struct and has an adjustable hit area.
 */
#pragma once

#include "core/util/SettableHitArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace qx
{

// A button that leaves the right mouse button to context menus: presses, drags and releases with it do nothing,
// while mouse listeners still hear them.
template <typename Base>
class WithRightButtonIgnored : public Base
{
public:
    using Base::Base;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isRightButtonDown())
            Base::mouseDown(e);
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!e.mods.isRightButtonDown())
            Base::mouseDrag(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        // JUCE's mouse-up event still carries the button being released in its modifiers, so the
        // same test works here as for presses and drags.
        if (!e.mods.isRightButtonDown())
            Base::mouseUp(e);
    }
    void focusGained(juce::Component::FocusChangeType cause) override
    {
        // A right press can bring keyboard focus with it, and this keeps the base from reacting to
        // that. Focus gained with no button held, by the Tab key for example, still reaches the
        // base.
        if (this->isMouseButtonDown() && juce::ModifierKeys::currentModifiers.isRightButtonDown())
            return;
        Base::focusGained(cause);
    }
};

class RichTextButton : public WithRightButtonIgnored<juce::TextButton>, public SettableHitArea
{
public:
    struct Options
    {
        bool clickingTogglesState = false;
        juce::LookAndFeel* lookAndFeel = nullptr;
        int radioGroupId = 0;
        std::map<int, juce::Colour> colours;
        juce::NamedValueSet properties;
        bool wantsKeyboardFocus = false;
    };

    RichTextButton(const juce::String& name, const Options& options);

    bool hitTest(int x, int y) override;
};

} // namespace qx
