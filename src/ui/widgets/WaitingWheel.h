/*
 * Reports when a component starts or stops showing, and uses that to run a busy wheel's timer only
 * when needed. The base listens along the whole parent chain and compares the showing state with
 * the last one it saw; the wheel puts its timer check into the callback.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qx
{

// Tells a component when it comes on screen or leaves it: watches itself and every ancestor for visibility
// changes, and re-registers whenever its hierarchy changes.
template <typename Base>
class WithLambdaOnShowingChange;

template <>
class WithLambdaOnShowingChange<juce::Component> : public juce::Component
{
public:
    using juce::Component::Component;
    // Ancestors can outlive this component, so they must drop the listener before it is destroyed.
    ~WithLambdaOnShowingChange() override { unwatch(); }

    void parentHierarchyChanged() override
    {
        // After a move the former ancestors can be reached only through the watched list, so they
        // are released before it is refilled. Being moved can itself change the showing state,
        // hence the check here as well.
        unwatch();
        checkShowing();
        for (juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener(&visibilityListener);
            watched.emplace_back(c);
        }
        juce::Component::parentHierarchyChanged();
    }

    std::function<void()> onShowingChange;

protected:
    void checkShowing()
    {
        // Several watched components may report for one change, but the callback runs only when
        // the result flips. As wasShowing starts false, a component that is never shown reports
        // nothing.
        const bool showing = isShowing();
        if (showing == wasShowing)
            return;
        wasShowing = showing;
        if (onShowingChange)
            onShowingChange();
    }

private:
    struct CustomVisibilityListener : juce::ComponentListener
    {
        explicit CustomVisibilityListener(WithLambdaOnShowingChange& o) : owner(o) {}
        void componentVisibilityChanged(juce::Component&) override { owner.checkShowing(); }
        WithLambdaOnShowingChange& owner;
    };

    void unwatch()
    {
        for (auto& c : watched)
            if (auto* alive = c.get())
                alive->removeComponentListener(&visibilityListener);
        watched.clear();
    }

    bool wasShowing = false;
    // Weak, since an ancestor may be deleted first; its entry then reads as null and is skipped
    // when unwatching.
    std::vector<juce::WeakReference<juce::Component>> watched;
    CustomVisibilityListener visibilityListener{*this};
};

// A spinning busy wheel that only animates while it is on screen.
class WaitingWheel : public WithLambdaOnShowingChange<juce::Component>, private juce::Timer
{
public:
    explicit WaitingWheel(const juce::String& name);
    ~WaitingWheel() override;

    void start();
    void updateTimer();
    void paint(juce::Graphics& g) override;

    bool isTicking() const { return isTimerRunning(); }
    int getPhase() const { return phase; }

    int numSpokes = 12;
    juce::Colour spokeColour = juce::Colours::white;
    juce::Colour backgroundColour = juce::Colours::transparentBlack;
    float radius = 0.0f; // 0 fits the component

private:
    void timerCallback() override;

    bool spinning = false;
    int phase = 0;
};

} // namespace qx
