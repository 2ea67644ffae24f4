/*
 * Checks that the editor and its content keep each other's size in step, with the content's scale
 * taken into account, and that creating an editor ends a modal dialog already open.
 */
#include "core/TestProduct.h"

#include "core/processor/PluginEditorComponent.h"

#include <gtest/gtest.h>

namespace
{

using namespace qor::test;

TEST(PluginEditorComponent, FollowsItsContentAlsoWhenScaled)
{
    ProductEnvironment environment;
    GainCore core;
    qx::PluginEditorComponent editor{&core};
    auto* content = editor.getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(editor.getWidth(), 300);
    EXPECT_EQ(editor.getHeight(), 150);

    content->setTransform(juce::AffineTransform::scale(1.5f));
    // The editor takes the scaled size, 300 x 1.5 by 150 x 1.5, while the content keeps its own.
    EXPECT_EQ(editor.getWidth(), 450);
    EXPECT_EQ(editor.getHeight(), 225);
    EXPECT_EQ(content->getWidth(), 300) << "no size handed back to the content";
    content->setTransform(juce::AffineTransform::scale(0.75f));
    content->setSize(400, 200);
    // 400 x 0.75 is 300 and 200 x 0.75 is 150.
    EXPECT_EQ(editor.getWidth(), 300);
    EXPECT_EQ(editor.getHeight(), 150);
    EXPECT_EQ(content->getWidth(), 400);

    content->setTransform({});
    // Now the other way round: resizing the editor resizes the content.
    editor.setSize(500, 260);
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, 500, 260));
}

TEST(PluginEditorComponent, OpeningAnEditorDismissesOpenDialogs)
{
    ProductEnvironment environment;
    GainCore core;
    juce::Component dialog;
    dialog.enterModalState(false);
    ASSERT_TRUE(dialog.isCurrentlyModal());
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor{core.createEditor()};
        EXPECT_FALSE(dialog.isCurrentlyModal());
        EXPECT_NE(dynamic_cast<qx::PluginEditorComponent*>(editor.get()), nullptr);
    }
    // The condition never holds, so messages run for the full time and work left over from the
    // dialog is done before it is destroyed.
    runMessagesUntil([] { return false; }, 20);
}

} // namespace
