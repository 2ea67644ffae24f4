/*
 * Checks a button set up from an options struct and a container that registers components under
 * slash-separated paths. The button tests look at how clicks reach toggle state, radio groups and
 * mouse listeners. The container tests follow each component's parent, its path property and its
 * registration through adding, removing and destruction. They also fix who must delete a component
 * after each call, since the container can be built to delete its components or to leave them
 * alone.
 */
#include "ui/widgets/ComponentContainer.h"
#include "ui/widgets/RichTextButton.h"

#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

using juce::ModifierKeys;

namespace
{

// Counts presses and releases apart from the toggle state, so a test can tell an ignored click
// from one that was heard but did not toggle.
struct ClickCounter : juce::MouseListener
{
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    void mouseUp(const juce::MouseEvent&) override { ++ups; }
    int downs = 0, ups = 0;
};

} // namespace

TEST(RichTextButton, TheRightButtonNeverTogglesButListenersHearIt)
{
    if (!fixtures::hasDisplay())
        GTEST_SKIP() << "needs a display";

    qx::RichTextButton::Options options;
    options.clickingTogglesState = true;
    options.properties.set("row", 3);
    options.colours[juce::TextButton::buttonColourId] = juce::Colours::navy;
    qx::RichTextButton button("switch", options);
    // The name "switch" serves only as the component name and does not become the button's text.
    EXPECT_TRUE(button.getButtonText().isEmpty());
    EXPECT_EQ(static_cast<int>(button.getProperties()["row"]), 3);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), juce::Colours::navy);

    ClickCounter counter;
    button.addMouseListener(&counter, false);
    fixtures::OnScreen screen(button, 20, 20);

    screen.click({5, 5}, ModifierKeys::rightButtonModifier);
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(counter.downs, 1);
    EXPECT_EQ(counter.ups, 1);

    screen.click({5, 5}, ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(button.getToggleState());
    // The counter is destroyed before the button, which holds only a pointer to it, so it has to
    // be unregistered first.
    button.removeMouseListener(&counter);
}

TEST(RichTextButton, ARadioGroupTurnsTheOthersOff)
{
    qx::RichTextButton::Options options;
    options.clickingTogglesState = true;
    // JUCE looks for the other buttons of a group among the children of the same parent, so both
    // the shared id and the common parent are needed.
    options.radioGroupId = 17;
    juce::Component parent;
    qx::RichTextButton a("a", options), b("b", options);
    parent.addAndMakeVisible(a);
    parent.addAndMakeVisible(b);
    EXPECT_EQ(a.getRadioGroupId(), 17);

    // triggerClick only posts a message; the toggle state changes once the loop has run.
    a.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(a.getToggleState());
    b.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(a.getToggleState());
    EXPECT_TRUE(b.getToggleState());
}

namespace
{

// The caller receives ownership. A container that deletes its components takes it over on a
// successful add; a component that was not registered, or was removed without deletion, is deleted
// by the test.
juce::Component* named(const juce::String& name)
{
    return new juce::Component(name);
}

} // namespace

TEST(ComponentContainer, ChildrenAreFoundByPath)
{
    qx::ComponentContainer container("panel", true, true);
    auto* a = named("A");
    auto* b = named("B");
    container.addComponent(a, true);
    // The last argument is the path of the parent, so B becomes a child of A and is registered as
    // "A/B".
    container.addComponent(b, false, "A");

    EXPECT_EQ(b->getProperties()[qx::ComponentContainer::pathProperty].toString(), "A/B");
    EXPECT_EQ(container.findComponent("A/B"), b);
    EXPECT_EQ(container.findComponent("A"), a);
    EXPECT_EQ(b->getParentComponent(), a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(container.findComponent("A/C"), nullptr);
    // An empty path does not stand for the container itself.
    EXPECT_EQ(container.findComponent(""), nullptr);

    // A second child of the same name is attached but cannot be found.
    auto* twin = named("A");
    container.addComponent(twin, true);
    EXPECT_EQ(twin->getParentComponent(), &container);
    EXPECT_EQ(container.findComponent("A"), a);
    // The twin was attached but not registered, so JUCE's plain removal is enough, and the test
    // deletes it.
    container.removeChildComponent(twin);
    delete twin;

    // With a parent that does not exist, nothing is added.
    auto* orphan = named("O");
    container.addComponent(orphan, true, "nowhere");
    EXPECT_EQ(orphan->getParentComponent(), nullptr);
    delete orphan;
}

TEST(ComponentContainer, RemovingTakesTheSubtreeAlong)
{
    qx::ComponentContainer container("panel", true, true);
    auto* a = named("A");
    auto* b = named("B");
    container.addComponent(a, true);
    container.addComponent(b, true, "A");

    // Without deleting the children, B stays a child of A with its stale path, but is no longer registered.
    EXPECT_EQ(container.removeComponent(a, false, false), a);
    EXPECT_EQ(a->getParentComponent(), nullptr);
    EXPECT_EQ(b->getParentComponent(), a);
    EXPECT_EQ(b->getProperties()[qx::ComponentContainer::pathProperty].toString(), "A/B");
    // A loses its path property while B keeps its own; the steps below rely on this difference.
    EXPECT_FALSE(a->getProperties().contains(qx::ComponentContainer::pathProperty));
    EXPECT_EQ(container.findComponent("A/B"), nullptr);
    EXPECT_EQ(container.removeComponent(b, false, false), nullptr);

    // A later component under the same path must not be removed through B's stale path.
    auto* a2 = named("A");
    auto* b2 = named("B");
    container.addComponent(a2, true);
    container.addComponent(b2, true, "A");
    // B's stale path "A/B" now leads to b2. Removal has to compare the component as well as the
    // path, or this call would delete b2.
    EXPECT_EQ(container.removeComponent(b, true, true), nullptr);
    EXPECT_EQ(container.findComponent("A/B"), b2);
    // A JUCE component does not delete its children, so both need a delete; b detaches itself from
    // a as it goes.
    delete b;
    delete a;

    // With deleteChildren the subtree goes too.
    juce::Component::SafePointer<juce::Component> watchB2(b2);
    EXPECT_EQ(container.removeComponent(a2, true, true), nullptr);
    EXPECT_EQ(watchB2.getComponent(), nullptr);
    EXPECT_EQ(container.getNumChildComponents(), 0);
}

TEST(ComponentContainer, RemoveAllLeavesChildrenAliveWhenAsked)
{
    juce::Component a("A"), b("B"), c("C");
    {
        // Built not to delete its components, as these live on the stack and outlast it.
        qx::ComponentContainer container("panel", false, false);
        container.addComponent(&a, true);
        container.addComponent(&c, true);
        container.addComponent(&b, true, "A");
        container.removeAllComponents(false);
        EXPECT_EQ(container.getNumChildComponents(), 0);
        // B is detached from A too, not just dropped from the register along with it.
        EXPECT_EQ(b.getParentComponent(), nullptr);
        EXPECT_EQ(container.findComponent("A"), nullptr);
        EXPECT_FALSE(b.getProperties().contains(qx::ComponentContainer::pathProperty));
    }
    {
        // A container that keeps its children on destruction leaves them attached to it until it goes.
        qx::ComponentContainer container("panel", false, false);
        container.addComponent(&a, true);
    }
    EXPECT_EQ(a.getParentComponent(), nullptr); // JUCE detaches children of a deleted component
}

TEST(ComponentContainer, DestructionDeletesDeepestFirst)
{
    std::vector<juce::String> order;
    struct Recorder : juce::Component
    {
        Recorder(const juce::String& name, std::vector<juce::String>& log) : juce::Component(name), record(log) {}
        ~Recorder() override { record.push_back(getName()); }
        // A reference to the vector declared outside the block, so it is still there when the
        // container destroys the recorders.
        std::vector<juce::String>& record;
    };
    {
        qx::ComponentContainer container("panel", true, true);
        container.addComponent(new Recorder("A", order), true);
        container.addComponent(new Recorder("C", order), true);
        container.addComponent(new Recorder("B", order), true, "A");
    }
    // This is the reverse of the sorted paths A, A/B, C and not of the order of adding, which was
    // A, C, B. What matters for nesting is that B goes before its parent A.
    EXPECT_EQ(order, (std::vector<juce::String>{"C", "B", "A"}));
}

TEST(ComponentContainer, PaintingCanBeHandedToADelegate)
{
    struct Painter : qx::PaintableWithDelegate::Delegate
    {
        void paintComponent(juce::Component& component, juce::Graphics& g) override
        {
            painted = &component;
            g.fillAll(juce::Colours::blue);
        }
        juce::Component* painted = nullptr;
    } painter;

    qx::ComponentContainer container("panel", true, true);
    container.setSize(4, 4);
    // The painter is declared before the container and so outlives it; the container is given only
    // a pointer.
    container.paintDelegate = &painter;
    EXPECT_EQ(fixtures::paintOf(container).getPixelAt(2, 2), juce::Colours::blue);
    EXPECT_EQ(painter.painted, &container);
}
