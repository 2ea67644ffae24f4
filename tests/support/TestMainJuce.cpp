#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's tests need a message manager on the main thread; no window is opened unless a test asks for one.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
