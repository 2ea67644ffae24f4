/*
 * Tests small interface helpers one by one: sizing a parent to its children, classifying mouse
 * clicks, building labels, scaling images and settable hit areas. The expected numbers are worked
 * out from the geometry, so a change in rounding or in how edges are treated shows up here.
 */
#include "core/util/ComponentHelpers.h"
#include "core/util/SettableHitArea.h"

#include <gtest/gtest.h>

TEST(ComponentSizing, FitsChildrenWithMirroredMargins)
{
    juce::Component parent, child, hidden, empty;
    child.setBounds(10, 20, 100, 50);
    // Never made visible, and JUCE components start out hidden, so it only counts when hidden
    // children are asked for.
    hidden.setBounds(0, 0, 300, 300);
    // Has no width and must be left out in both modes; otherwise the bounds would stretch to 500.
    empty.setBounds(500, 500, 0, 10);
    child.setVisible(true);
    parent.addChildComponent(child);
    parent.addChildComponent(hidden);
    parent.addChildComponent(empty);

    EXPECT_EQ(qx::getChildrenBounds(parent, false), juce::Rectangle<int>(10, 20, 100, 50));
    EXPECT_EQ(qx::getChildrenBounds(parent, true), juce::Rectangle<int>(0, 0, 300, 300));

    qx::setSizeToFitChildren(parent, false, true, true);
    // The child's left and top gaps are repeated on the other side: 10 + 100 + 10 = 120 and 20 +
    // 50 + 20 = 90.
    EXPECT_EQ(parent.getWidth(), 120);
    EXPECT_EQ(parent.getHeight(), 90);
    qx::setSizeToFitChildren(parent, false, false, false);
    // Without mirroring, the size ends at the child's far edges: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(parent.getWidth(), 110);
    EXPECT_EQ(parent.getHeight(), 70);

    juce::Component lonely;
    EXPECT_EQ(qx::getChildrenBounds(lonely, true), juce::Rectangle<int>());
}

TEST(ModifierTests, PlainAndMenuClicks)
{
    using M = juce::ModifierKeys;
    // The modifier flags of one click and the answer expected from each of the two functions. Both
    // may be false, but no case has both true.
    struct Case
    {
        int flags;
        bool plain;
        bool menu;
    };
    // A Ctrl-click is a menu click on every platform, the same rule as the notes' and lists' menus follow.
    for (const auto [flags, plain, menu] : {
             Case{M::leftButtonModifier, true, false},
             {M::leftButtonModifier | M::altModifier | M::shiftModifier, true, false},
             {M::leftButtonModifier | M::ctrlModifier, false, true},
             {M::leftButtonModifier | M::ctrlModifier | M::shiftModifier, false, true},
             {M::rightButtonModifier, false, true},
             {M::rightButtonModifier | M::shiftModifier, false, true},
             {M::shiftModifier, false, false},
             {M::ctrlModifier, false, false},
             {M::middleButtonModifier | M::ctrlModifier, false, false},
         })
    {
        EXPECT_EQ(qx::isPlainLeftClick(M(flags)), plain) << flags;
        EXPECT_EQ(qx::isPopupMenuClick(M(flags)), menu) << flags;
    }
#if JUCE_MAC
    // Only where command is a key of its own.
    EXPECT_TRUE(qx::isPlainLeftClick(M(M::leftButtonModifier | M::commandModifier)));
#endif
}

TEST(Labels, TakeTheirOptions)
{
    qx::LabelOptions options;
    options.justification = juce::Justification::centredRight;
    options.font = juce::Font(13.0f);
    options.interceptsMouseClicks = true;
    options.colours[juce::Label::textColourId] = juce::Colours::red;
    const auto label = qx::createLabel("name", "text", options);
    EXPECT_EQ(label->getName(), "name");
    EXPECT_EQ(label->getText(), "text");
    EXPECT_EQ(label->getJustificationType(), juce::Justification(juce::Justification::centredRight));
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::red);
    // Both start as false, so a true result must come from the label.
    bool self = false, children = false;
    label->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
}

TEST(ScaledCopies, LandTheOriginOnAPixelCentre)
{
    juce::Image source(juce::Image::ARGB, 10, 4, true);
    // Without a position there is no offset to add, and the size is simply doubled.
    const auto doubled = qx::createScaledImage(source, nullptr, 2.0f);
    EXPECT_EQ(doubled.getWidth(), 20);
    EXPECT_EQ(doubled.getHeight(), 8);
    EXPECT_EQ(doubled.getFormat(), juce::Image::ARGB);

    // q = 1.2 * 2 = 2.4: offset (2 + 0.5 - 2.4) / 2 = 0.05, so the width grows to ceil(10.05 * 2) = 21.
    const juce::Point<float> position{1.2f, 0.0f};
    const auto shifted = qx::createScaledImage(source, &position, 2.0f);
    EXPECT_EQ(shifted.getWidth(), 21);
    // The height grows although y is 0: the offset is (0 + 0.5 - 0) / 2 = 0.25, and ceil(4.25 * 2)
    // = 9.
    EXPECT_EQ(shifted.getHeight(), 9);

    EXPECT_TRUE(qx::isNullImage(juce::Image()));
    EXPECT_FALSE(qx::isNullImage(source));
}

namespace
{

// A look that carries a hit area of its own, for widgets that hand the question on to their look.
struct AreaLook : juce::LookAndFeel_V2, qx::SettableHitArea
{
};

// Both bases have a hitTest, so the calls below must name SettableHitArea to say which one is
// meant.
struct AreaWidget : juce::Component, qx::SettableHitArea
{
};

} // namespace

TEST(SettableHitAreas, RectangleCircleAndLookAndFeel)
{
    AreaWidget widget;
    EXPECT_TRUE(widget.qx::SettableHitArea::hitTest(-100, -100)); // whole component

    widget.setHitRectangle({10, 10, 5, 5});
    EXPECT_TRUE(widget.qx::SettableHitArea::hitTest(10, 10));
    // The right and bottom edges lie outside: a start of 10 and a size of 5 cover 10 to 14.
    EXPECT_TRUE(widget.qx::SettableHitArea::hitTest(14, 14));
    EXPECT_FALSE(widget.qx::SettableHitArea::hitTest(15, 14));

    widget.setHitCircle({0.0f, 0.0f}, 5.0f);
    // 3 * 3 + 4 * 4 = 25 equals the squared radius and counts as inside; (4, 4) gives 32 and does
    // not.
    EXPECT_TRUE(widget.qx::SettableHitArea::hitTest(3, 4)); // exactly on the rim
    EXPECT_FALSE(widget.qx::SettableHitArea::hitTest(4, 4));

    widget.setHitAreaToLookAndFeel();
    EXPECT_TRUE(widget.qx::SettableHitArea::hitTest(100, 100)); // the default look has no hit area

    AreaLook look;
    look.setHitRectangle({0, 0, 2, 2});
    // The new look is used without another call to setHitAreaToLookAndFeel.
    widget.setLookAndFeel(&look);
    EXPECT_TRUE(widget.qx::SettableHitArea::hitTest(1, 1));
    EXPECT_FALSE(widget.qx::SettableHitArea::hitTest(2, 1));
    // The look is declared after the widget and so is destroyed first; it has to be detached
    // before that.
    widget.setLookAndFeel(nullptr);
}
