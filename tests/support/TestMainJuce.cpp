#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// JUCE's tests need a message manager on the main thread; no window is opened unless a test asks for one.
int main(int argc, char** argv)
{
    // Without a display named, JUCE would attach to display :0, whoever's it is; name one that never answers.
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0')
    {
        setenv("QOR_TEST_NO_DISPLAY", "1", 1);
        setenv("DISPLAY", ":65534", 1);
    }
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
