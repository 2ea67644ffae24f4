/*
 * Checks that the A and B buttons and the two copy buttons stay in step with the compare slot of a
 * real core. The fixture hands four plain text buttons and the core to a QorsABWidgetsCarer; the
 * tests click through the message loop, then compare the buttons with the slot the core reports.
 * One trim parameter gets a different value in each slot, so its value shows which slot is active.
 */
#include "editor/toolbar/QorsABWidgetsCarer.h"

#include "product/ProductTestEnvironment.h"
#include "support/JuceFixtures.h"

#include <gtest/gtest.h>

using namespace qor::test;

namespace
{

struct CompareButtons : testing::Test
{
    void SetUp() override
    {
        core = environment.createCore();
        ASSERT_NE(core, nullptr);
        // In a radio group a click turns a button on but never off. These buttons have no parent,
        // so JUCE finds no siblings to switch off, and the other button's state has to come from
        // the carer.
        for (auto* button : {&a, &b})
        {
            button->setClickingTogglesState(true);
            button->setRadioGroupId(1);
        }
        carer =
            std::make_unique<QorsABWidgetsCarer>(QorsABWidgetsCarer::Widgets{core.get(), &a, &b, &copyToB, &copyToA});
        carer->update();
    }
    // The carer goes first, while the core and the buttons it points to still exist.
    void TearDown() override { carer.reset(); }

    // A click as the button delivers it, through the message loop.
    static void click(juce::Button& button)
    {
        bool clicked = false;
        button.onClick = [&clicked] { clicked = true; };
        button.triggerClick();
        fixtures::pumpUntil([&clicked] { return clicked; }, 2000);
        button.onClick = nullptr;
    }

    [[nodiscard]] float trim() const { return core->getCurrentSetup()->getParameterNormalised(trimAddress); }

    void expectSlotShown(bool slotA)
    {
        EXPECT_EQ(a.getToggleState(), slotA);
        EXPECT_EQ(b.getToggleState(), !slotA);
        EXPECT_EQ(copyToB.isVisible(), slotA);
        EXPECT_EQ(copyToA.isVisible(), !slotA);
    }

    const qx::ParameterAddress trimAddress{"mid_in_trim"};
    ProductEnvironment environment;
    std::unique_ptr<Core> core;
    juce::TextButton a{"A"}, b{"B"}, copyToB{"A>B"}, copyToA{"B>A"};
    std::unique_ptr<QorsABWidgetsCarer> carer;
};

TEST_F(CompareButtons, ClickingTheOtherSlotSwitchesStateAndButtons)
{
    expectSlotShown(true);
    core->setParameterNormalised(trimAddress, 0.7f, true);
    // A holds 0.7 here and B receives it. A then moves to 0.2, so reading 0.7 after the switch can
    // only come from the copy.
    click(copyToB);
    expectSlotShown(true);
    EXPECT_TRUE(core->isCompareSlotA()) << "a copy switches nothing";

    core->setParameterNormalised(trimAddress, 0.2f, true);
    click(b);
    EXPECT_FALSE(core->isCompareSlotA());
    expectSlotShown(false);
    EXPECT_FLOAT_EQ(trim(), 0.7f) << "B holds the copy";

    click(a);
    expectSlotShown(true);
    EXPECT_FLOAT_EQ(trim(), 0.2f);
}

TEST_F(CompareButtons, ACopyMakesBothSlotsAlike)
{
    core->setParameterNormalised(trimAddress, 0.4f, true);
    click(b);
    core->setParameterNormalised(trimAddress, 0.9f, true);
    click(copyToA);
    expectSlotShown(false);
    click(a);
    EXPECT_FLOAT_EQ(trim(), 0.9f);
    click(b);
    EXPECT_FLOAT_EQ(trim(), 0.9f);
}

TEST_F(CompareButtons, MissingButtonsAreSkipped)
{
    carer.reset();
    QorsABWidgetsCarer partial({core.get(), nullptr, &b, nullptr, &copyToA});
    partial.update();
    // The slot changes in the core without a click, and no update() follows, so the carer has to
    // notice it by itself.
    core->selectCompareSlot(false, true);
    EXPECT_TRUE(b.getToggleState());
    EXPECT_TRUE(copyToA.isVisible());
}

} // namespace
