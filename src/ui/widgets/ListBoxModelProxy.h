/*
 * Lets one delegate stand behind several list box models by handing it the calling proxy as the
 * first argument. A new proxy has no delegate and has clicks disabled, so its owner must set both
 * before user actions get through. The privately inherited timer, together with the last clicked
 * row, separates a slow second click from a double click.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qx
{

// The model of several list boxes at once: forwards every call to one delegate with itself first, can stop
// forwarding user actions, and reports a slow second click on the same row.
class ListBoxModelProxy : public juce::ListBoxModel, private juce::Timer
{
public:
    // Just the row count and painting must be implemented. The other calls default to doing
    // nothing or to an empty result.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual int getNumRows(juce::ListBoxModel* proxy) = 0;
        virtual void paintListBoxItem(juce::ListBoxModel* proxy, int row, juce::Graphics& g, int width, int height,
                                      bool selected) = 0;
        virtual void selectedRowsChanged(juce::ListBoxModel*, int) {}
        virtual void backgroundClicked(juce::ListBoxModel*, const juce::MouseEvent&) {}
        virtual void listBoxItemClicked(juce::ListBoxModel*, int, const juce::MouseEvent&) {}
        // Comes from the timer after the double-click time has passed, not from the click itself,
        // so there is no mouse event to hand over.
        virtual void listBoxItemClickedAgain(juce::ListBoxModel*, int) {}
        virtual void listBoxItemDoubleClicked(juce::ListBoxModel*, int, const juce::MouseEvent&) {}
        virtual void deleteKeyPressed(juce::ListBoxModel*, int) {}
        virtual void returnKeyPressed(juce::ListBoxModel*, int) {}
        virtual juce::var getDragSourceDescription(juce::ListBoxModel*, const juce::SparseSet<int>&) { return {}; }
        virtual juce::String getTooltipForRow(juce::ListBoxModel*, int) { return {}; }
    };

    ListBoxModelProxy() = default;
    ~ListBoxModelProxy() override { stopTimer(); }

    void setClicksEnabled(bool enabled);
    bool areClicksEnabled() const { return clicksEnabled; }
    int getLastClickedRow() const { return lastClickedRow; }
    // True from the repeated click until the timer fires, or until a double click or another
    // action cancels it.
    bool isWaitingForSecondClick() const { return isTimerRunning(); }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& e) override;
    void backgroundClicked(const juce::MouseEvent& e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    void listWasScrolled() override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;
    juce::String getTooltipForRow(int row) override;

    // Not owned. Null is allowed and gives an empty list; otherwise the delegate must stay alive
    // for as long as it is set here.
    Delegate* delegate = nullptr;

private:
    void timerCallback() override;
    void forgetClick();

    bool clicksEnabled = false;
    // -1 means that no click is remembered, so the next left click counts as a first one.
    int lastClickedRow = -1;
};

} // namespace qx
