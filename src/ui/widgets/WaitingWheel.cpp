/*
 * Animates a ring of fading spokes with a timer that runs only while the wheel has been started
 * and is on screen. Starting the wheel, a change of showing state and each tick all go through the
 * same timer check.
 */
#include "ui/widgets/WaitingWheel.h"

namespace qx
{

WaitingWheel::WaitingWheel(const juce::String& name) : WithLambdaOnShowingChange<juce::Component>(name)
{
    setInterceptsMouseClicks(false, false);
    onShowingChange = [this] { updateTimer(); };
    updateTimer();
}

WaitingWheel::~WaitingWheel()
{
    stopTimer();
}

void WaitingWheel::start()
{
    spinning = true;
    updateTimer();
}

void WaitingWheel::updateTimer()
{
    if (!spinning)
    {
        stopTimer();
        return;
    }
    const bool showing = isShowing();
    // Acts only on a difference, because calling startTimer on a running timer would restart its
    // countdown.
    if (showing != isTimerRunning())
    {
        if (showing)
            startTimer(50);
        else
            stopTimer();
    }
}

void WaitingWheel::timerCallback()
{
    updateTimer();
    if (numSpokes > 0)
        phase = (phase + 1) % numSpokes;
    repaint();
}

void WaitingWheel::paint(juce::Graphics& g)
{
    if (!backgroundColour.isTransparent())
        g.fillAll(backgroundColour);

    if (numSpokes <= 0)
        return;

    // A unit-radius spoke pointing up, from 0.4 to 1 away from the centre.
    juce::Path spoke;
    spoke.addRoundedRectangle(-0.09f, -1.0f, 0.18f, 0.6f, 0.09f);

    const auto centre = getLocalBounds().toFloat().getCentre();
    float r = static_cast<float>(std::min(getWidth(), getHeight())) / 2.0f;
    if (radius > 0.0f)
        r = std::min(radius, r);

    for (int i = 0; i < numSpokes; ++i)
    {
        // Spoke i trails the leading one by i steps and fades with it: of 12 spokes, the first is
        // at full strength and the last at 1/12. Each tick advances the lead by one spoke, so a
        // turn takes about 0.6 s.
        const float fade = static_cast<float>(numSpokes - i) / static_cast<float>(numSpokes);
        g.setColour(spokeColour.withMultipliedAlpha(fade));
        const float angle =
            static_cast<float>(phase - i) * juce::MathConstants<float>::twoPi / static_cast<float>(numSpokes);
        g.fillPath(spoke, juce::AffineTransform::rotation(angle).scaled(r).translated(centre.x, centre.y));
    }
}

} // namespace qx
