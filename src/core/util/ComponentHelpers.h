#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace qx
{

struct LabelOptions
{
    juce::Justification justification{juce::Justification::centredLeft};
    juce::Font font;
    float minimumHorizontalScale = 0.0f;
    bool interceptsMouseClicks = false;
    juce::BorderSize<int> border{1, 5, 1, 5};
    std::map<int, juce::Colour> colours;
    juce::LookAndFeel* lookAndFeel = nullptr;
};

// Union of the children's bounds in the parent; children without area are skipped.
juce::Rectangle<int> getChildrenBounds(const juce::Component& component, bool includeInvisibleChildren);
// Sizes the component to its children, mirroring the left and top margins on the far sides when asked.
void setSizeToFitChildren(juce::Component& component, bool includeInvisibleChildren, bool mirrorLeftMargin,
                          bool mirrorTopMargin);
void setLeft(juce::Component& component, int x);
void setWidth(juce::Component& component, int width);

// The caller owns the label.
std::unique_ptr<juce::Label> createLabel(const juce::String& name, const LabelOptions& options);
std::unique_ptr<juce::Label> createLabel(const juce::String& name, const juce::String& text,
                                         const LabelOptions& options);

void setModalId(juce::Component& component, int id);
void exitCurrentModalState(int result);
void exitAllModalStates(int result);

// Shift, option and command may be held; the right button, or the left with Ctrl, makes it a menu click.
bool isPlainLeftClick(const juce::ModifierKeys& modifiers);
bool isPopupMenuClick(const juce::ModifierKeys& modifiers);

// A copy scaled by scale; with a position, the copy is shifted so that the scaled origin falls on a pixel centre.
juce::Image createScaledImage(const juce::Image& source, const juce::Point<float>* position, float scale);
bool isNullImage(const juce::Image& image);

} // namespace qx
