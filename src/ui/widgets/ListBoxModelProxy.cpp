/*
 * Passes list box calls on to the delegate and works out when a row is clicked a second time
 * without a double click. The last clicked row and a timer carry that state: a repeated click
 * starts the timer, a double click stops it, and actions such as scrolling or a changed selection
 * forget the row as well. User actions reach the delegate only while clicks are enabled, whereas
 * the row count and painting pass regardless.
 */
#include "ui/widgets/ListBoxModelProxy.h"

namespace qx
{

void ListBoxModelProxy::setClicksEnabled(bool enabled)
{
    // Only a real change drops a pending second click; setting the same value again leaves it
    // waiting.
    if (enabled != clicksEnabled)
        forgetClick();
    clicksEnabled = enabled;
}

void ListBoxModelProxy::forgetClick()
{
    stopTimer();
    lastClickedRow = -1;
}

int ListBoxModelProxy::getNumRows()
{
    return delegate != nullptr ? delegate->getNumRows(this) : 0;
}

void ListBoxModelProxy::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask to paint rows beyond the last one to fill its area; the delegate is
    // spared those.
    if (delegate != nullptr && row >= 0 && row < getNumRows())
        delegate->paintListBoxItem(this, row, g, width, height, selected);
}

void ListBoxModelProxy::listBoxItemClicked(int row, const juce::MouseEvent& e)
{
    if (!clicksEnabled)
        return;
    if (delegate != nullptr)
        delegate->listBoxItemClicked(this, row, e);
    if (!e.mods.isLeftButtonDown())
    {
        // A running timer is left to expire. With -1 stored, timerCallback() then reports nothing.
        lastClickedRow = -1;
        return;
    }
    // The first click on row 3 just stores 3; the next one starts the timer. The extra 100 ms let
    // a double click arrive first and stop it: a timeout of 500 ms makes a wait of 600.
    if (row == lastClickedRow)
        startTimer(juce::MouseEvent::getDoubleClickTimeout() + 100);
    // Every left click is remembered, so that the next one on the same row counts as the second.
    lastClickedRow = row;
}

void ListBoxModelProxy::listBoxItemDoubleClicked(int row, const juce::MouseEvent& e)
{
    stopTimer();
    lastClickedRow = row;
    if (clicksEnabled && delegate != nullptr)
        delegate->listBoxItemDoubleClicked(this, row, e);
}

void ListBoxModelProxy::backgroundClicked(const juce::MouseEvent& e)
{
    forgetClick();
    if (clicksEnabled && delegate != nullptr)
        delegate->backgroundClicked(this, e);
}

void ListBoxModelProxy::selectedRowsChanged(int lastRowSelected)
{
    forgetClick();
    if (clicksEnabled && delegate != nullptr)
        delegate->selectedRowsChanged(this, lastRowSelected);
}

void ListBoxModelProxy::deleteKeyPressed(int lastRowSelected)
{
    forgetClick();
    if (clicksEnabled && delegate != nullptr)
        delegate->deleteKeyPressed(this, lastRowSelected);
}

void ListBoxModelProxy::returnKeyPressed(int lastRowSelected)
{
    forgetClick();
    if (clicksEnabled && delegate != nullptr)
        delegate->returnKeyPressed(this, lastRowSelected);
}

void ListBoxModelProxy::listWasScrolled()
{
    forgetClick();
}

juce::var ListBoxModelProxy::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    forgetClick();
    if (clicksEnabled && delegate != nullptr)
        return delegate->getDragSourceDescription(this, rows);
    return {};
}

juce::String ListBoxModelProxy::getTooltipForRow(int row)
{
    if (clicksEnabled && delegate != nullptr)
        return delegate->getTooltipForRow(this, row);
    return {};
}

void ListBoxModelProxy::timerCallback()
{
    // JUCE timers repeat, so this makes it fire once. The row is checked again because the list
    // may have shrunk during the wait.
    stopTimer();
    if (clicksEnabled && delegate != nullptr && lastClickedRow >= 0 && lastClickedRow < getNumRows())
        delegate->listBoxItemClickedAgain(this, lastClickedRow);
}

} // namespace qx
