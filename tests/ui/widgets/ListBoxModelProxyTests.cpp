/*
 * Checks a list box model that passes its calls on to a delegate and reports a slow second click
 * on the same row. The first click on a row is remembered, a second one starts a timer, and the
 * delegate hears of it only if the timer runs out undisturbed. Tests call the model's methods
 * directly, so no list box is involved, but the message loop must run for the timer to fire.
 */
#include "ui/widgets/ListBoxModelProxy.h"

#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

namespace
{

// Gives fixed answers and keeps the rows it is called with. With five rows, 4 is the last valid
// index and 5 the first one past the end.
struct Recorder : qx::ListBoxModelProxy::Delegate
{
    int getNumRows(juce::ListBoxModel*) override { return 5; }
    void paintListBoxItem(juce::ListBoxModel*, int row, juce::Graphics&, int, int, bool) override
    {
        painted.push_back(row);
    }
    void listBoxItemClicked(juce::ListBoxModel*, int row, const juce::MouseEvent&) override { clicked.push_back(row); }
    void listBoxItemClickedAgain(juce::ListBoxModel* proxy, int row) override
    {
        again.push_back(row);
        againFrom = proxy;
    }
    void listBoxItemDoubleClicked(juce::ListBoxModel*, int row, const juce::MouseEvent&) override
    {
        doubled.push_back(row);
    }
    void deleteKeyPressed(juce::ListBoxModel*, int) override { ++deletes; }
    juce::String getTooltipForRow(juce::ListBoxModel*, int row) override { return "row " + juce::String(row); }
    juce::var getDragSourceDescription(juce::ListBoxModel*, const juce::SparseSet<int>&) override { return "drag"; }

    std::vector<int> painted, clicked, again, doubled;
    juce::ListBoxModel* againFrom = nullptr;
    int deletes = 0;
};

struct ProxyFixture : testing::Test
{
    ProxyFixture()
    {
        proxy.delegate = &recorder;
        proxy.setClicksEnabled(true);
    }

    // Calls the model as a list box would, with an event made up for the host component; the row
    // is passed separately and does not follow from the position.
    void click(int row, int buttons = juce::ModifierKeys::leftButtonModifier)
    {
        proxy.listBoxItemClicked(row, fixtures::mouseEvent(host, {1, 1}, buttons, {1, 1}, false));
    }

    // Waits past the second-click time and lets the timer fire; a loaded machine may fire it late.
    void waitOut()
    {
        auto* messages = juce::MessageManager::getInstance();
        messages->runDispatchLoopUntil(juce::MouseEvent::getDoubleClickTimeout() + 150);
        // The extra steps of 20 ms run only while the timer is still pending, and give up after 5
        // seconds so that a wait that never ends cannot hang the test.
        for (int waited = 0; proxy.isWaitingForSecondClick() && waited < 5000; waited += 20)
            messages->runDispatchLoopUntil(20);
    }

    juce::Component host;
    Recorder recorder;
    qx::ListBoxModelProxy proxy;
};

} // namespace

TEST_F(ProxyFixture, ASlowSecondClickOnTheSameRowComesBack)
{
    click(3);
    waitOut();
    click(3);
    EXPECT_TRUE(proxy.isWaitingForSecondClick());
    waitOut();
    // Both clicks are passed on as ordinary clicks as well; the second-click report comes in
    // addition and does not replace one.
    EXPECT_EQ(recorder.clicked, (std::vector<int>{3, 3}));
    EXPECT_EQ(recorder.again, std::vector<int>{3});
    EXPECT_EQ(recorder.againFrom, &proxy);
}

TEST_F(ProxyFixture, OtherEventsCancelTheSecondClick)
{
    click(3);
    click(4);
    EXPECT_FALSE(proxy.isWaitingForSecondClick());

    click(3);
    // The right click makes the proxy forget the row, so the left click after it counts as a first
    // one and starts no wait.
    click(3, juce::ModifierKeys::rightButtonModifier);
    click(3);
    EXPECT_FALSE(proxy.isWaitingForSecondClick());

    // Three pairs of clicks each start a wait, and scrolling, a selection change and a double
    // click end them in turn. The single waitOut at the end gives any wait left over the time to
    // report itself.
    click(3);
    click(3);
    proxy.listWasScrolled();
    click(2);
    click(2);
    proxy.selectedRowsChanged(2);
    click(1);
    click(1);
    proxy.listBoxItemDoubleClicked(1, fixtures::mouseEvent(host, {1, 1}, 0, {1, 1}, false));
    waitOut();
    EXPECT_TRUE(recorder.again.empty());
    EXPECT_EQ(recorder.doubled, std::vector<int>{1});
}

TEST_F(ProxyFixture, DisabledClicksStillCountAndPaint)
{
    // With clicks disabled the list still shows its rows; clicks, the delete key, tooltips and
    // drag descriptions do not reach the delegate.
    proxy.setClicksEnabled(false);
    EXPECT_EQ(proxy.getNumRows(), 5);
    juce::Image canvas(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(canvas);
    proxy.paintListBoxItem(2, g, 4, 4, false);
    proxy.paintListBoxItem(5, g, 4, 4, false); // past the last row: not painted
    EXPECT_EQ(recorder.painted, std::vector<int>{2});

    click(1);
    click(1);
    proxy.deleteKeyPressed(1);
    EXPECT_TRUE(recorder.clicked.empty());
    EXPECT_EQ(recorder.deletes, 0);
    EXPECT_TRUE(proxy.getTooltipForRow(1).isEmpty());
    EXPECT_TRUE(proxy.getDragSourceDescription({}).isVoid());

    proxy.setClicksEnabled(true);
    EXPECT_EQ(proxy.getTooltipForRow(1), "row 1");
    EXPECT_EQ(proxy.getDragSourceDescription({}).toString(), "drag");
}

TEST(ListBoxModelProxy, WorksWithoutADelegate)
{
    qx::ListBoxModelProxy proxy;
    // Clicks are enabled so that the calls below get past that switch and meet the null delegate
    // itself.
    proxy.setClicksEnabled(true);
    juce::Component host;
    EXPECT_EQ(proxy.getNumRows(), 0);
    proxy.listBoxItemClicked(0,
                             fixtures::mouseEvent(host, {1, 1}, juce::ModifierKeys::leftButtonModifier, {1, 1}, false));
    proxy.deleteKeyPressed(0);
    EXPECT_TRUE(proxy.getTooltipForRow(0).isEmpty());
}
