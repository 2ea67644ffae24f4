#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{

// Outside an application JUCE leaves Xlib's default error handler in place, which ends the process on any error,
// and a window torn down while the window manager still handles it makes one now and then (a query of its tree).
// The program runs with JUCE's own handler, which lets such errors pass; so do the tests.
int letXErrorsPass(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

// JUCE's tests need a message manager on the main thread; no window is opened unless a test asks for one.
int main(int argc, char** argv)
{
    // Without a display named, JUCE would attach to display :0, whoever's it is; name one that never answers.
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0')
    {
        setenv("QOR_TEST_NO_DISPLAY", "1", 1);
        setenv("DISPLAY", ":65534", 1);
    }
    XSetErrorHandler(letXErrorsPass);
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
