/*
 * Opens real standalone windows against a test installation and checks what they read from and
 * write to their settings file. Tests that need a certain starting state call writeSettings before
 * creating a window, since the saved values are taken up during construction. The session is
 * written when a window is destroyed, so tests put the window in an inner scope and read
 * savedSettings after it. The message loop is run by hand wherever the audio settings dialog needs
 * time to appear or go away.
 */
#include "core/TestProduct.h"

#include "core/processor/PluginCore.h"
#include "core/processor/PluginSetup.h"
#include "core/standalone/PluginStandaloneWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Windows need a display; the program tests run these under their virtual one.
namespace
{

using qor::test::ProductEnvironment;

// GoogleTest builds a new fixture for each test, so each one starts with its own
// ProductEnvironment. Skipping inside SetUp keeps the test body from running at all.
class StandaloneWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test program names a display that never answers when none was given.
        if (std::getenv("QOR_TEST_NO_DISPLAY") != nullptr)
            GTEST_SKIP() << "no display";
    }

    // Lies below the user folder of the test installation, and has to match the place where the
    // window keeps its settings.
    juce::File settingsFile() const
    {
        return environment.installation.userBase.getChildFile("Tarnwick/Qor PLIX/standalone.xml");
    }

    // Gives null when the file is missing or is not well-formed XML, so callers assert on it
    // before reading values.
    [[nodiscard]] std::unique_ptr<juce::XmlElement> savedSettings() const { return juce::parseXML(settingsFile()); }

    // Looks through the VALUE children for the one with this name. An absent key and an empty
    // value both come back as an empty string.
    [[nodiscard]] static juce::String valueOf(const juce::XmlElement& settings, const juce::String& key)
    {
        for (const auto* value : settings.getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == key)
                return value->getStringAttribute("val");
        return {};
    }

    // The values go into the file as they are, so they must already be valid XML. A failed
    // assertion in here ends only this method, not the test that called it.
    void writeSettings(const juce::String& values) const
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE(settingsFile().replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values +
                                                   "</PROPERTIES>\n"));
    }

    ProductEnvironment environment;
};

TEST_F(StandaloneWindowTest, SavesItsSessionAndQuitsCleanlyWithTheDialogOpen)
{
    {
        qx::PluginStandaloneWindow window("Qor PLIX", juce::Colour(0xffadd8e6), {});
        ASSERT_NE(window.getProcessor(), nullptr);
        EXPECT_NE(window.getContentComponent(), nullptr);
        window.setAudioSettingsDialogColour(juce::Colours::black);
        // The dialog's colour was set just before, and must not have changed the window's own
        // background.
        EXPECT_EQ(window.findColour(juce::ResizableWindow::backgroundColourId), juce::Colour(0xffadd8e6));
        // The dialog refers to the window's device manager, which the window deletes.
        window.showAudioSettingsDialog(nullptr, nullptr);
        // Gives the dialog a moment on the message loop, so that it is really open when the window
        // is destroyed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    const auto settings = savedSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(valueOf(*settings, "filterState").isNotEmpty());
    EXPECT_TRUE(valueOf(*settings, "windowX").isNotEmpty());
    // The flag is stored as text, with 0 for a window that is not maximised.
    EXPECT_EQ(valueOf(*settings, "windowMaximised"), "0");
}

TEST_F(StandaloneWindowTest, AWindowSavedOnAVanishedDisplayComesBackKeepingItsSize)
{
    // Far to the left of and far below any usual screen, so both coordinates have to be corrected.
    writeSettings("<VALUE name=\"windowX\" val=\"-30000\"/><VALUE name=\"windowY\" val=\"25000\"/>");
    qx::PluginStandaloneWindow window("Qor PLIX", juce::Colour(0xffadd8e6), {});
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    EXPECT_TRUE(area.contains(window.getBounds())) << window.getBounds().toString() << " in " << area.toString();
    // Each coordinate moves only as far as needed: -30000 ends at the left edge, and 25000 ends
    // with the window's bottom on the lower edge.
    EXPECT_EQ(window.getX(), area.getX());
    EXPECT_EQ(window.getBottom(), area.getBottom());
}

// Searches JUCE's list of top-level windows by title and returns null when no such dialog is open.
// The caller does not own the result.
juce::DocumentWindow* findAudioSettingsDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(juce::TopLevelWindow::getTopLevelWindow(i));
            window != nullptr && window->getName() == "Audio Settings")
            return window;
    return nullptr;
}

TEST_F(StandaloneWindowTest, ClosingTheAudioSettingsDialogDeletesIt)
{
    qx::PluginStandaloneWindow window("Qor PLIX", juce::Colour(0xffadd8e6), {});
    window.setAudioSettingsDialogColour(juce::Colours::darkgrey);
    window.showAudioSettingsDialog(nullptr, nullptr);
    auto* dialog = findAudioSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getBackgroundColour(), juce::Colours::darkgrey);
    ASSERT_NE(dialog->getContentComponent(), nullptr);
    EXPECT_EQ(dialog->getContentComponent()->getWidth(), 500); // the selector keeps its width, fits its height

    dialog->closeButtonPressed();
    // The dialog may be deleted while the loop runs, so the old pointer must not be used from here
    // on; the check searches the window list again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(findAudioSettingsDialog(), nullptr);
}

TEST_F(StandaloneWindowTest, ResizingWithoutContentDoesNothing)
{
    qx::PluginStandaloneWindow window("Qor PLIX", juce::Colour(0xffadd8e6), {});
    window.clearContentComponent();
    // setSize leads straight into the window's resize handling, which now finds no content
    // component.
    window.setSize(400, 300);
    EXPECT_EQ(window.getContentComponent(), nullptr);
}

TEST_F(StandaloneWindowTest, ADamagedSavedStateIsIgnored)
{
    // The saved state's text begins with the size of what it holds; a damaged one may claim any size.
    for (const char* damaged : {"-1.AAAA", "1000000000.AAAA", "12345678901234567890123.AAAA", "+4.AAAA", "x.AAAA"})
    {
        writeSettings(juce::String("<VALUE name=\"filterState\" val=\"") + damaged + "\"/>");
        {
            qx::PluginStandaloneWindow window("Qor PLIX", juce::Colour(0xffadd8e6), {});
            ASSERT_NE(window.getProcessor(), nullptr) << damaged;
        }
        const auto settings = savedSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_NE(valueOf(*settings, "filterState"), damaged) << "the session is saved again at the end";
    }

    // A sound one still reads: what one window saved, the next one takes up.
    {
        // The scope matters: the changed parameter reaches the settings file when this window is
        // destroyed, and only then may the second one be created.
        qx::PluginStandaloneWindow first("Qor PLIX", juce::Colour(0xffadd8e6), {});
        auto* core = dynamic_cast<qx::PluginCore*>(first.getProcessor());
        ASSERT_NE(core, nullptr);
        EXPECT_TRUE(core->setParameterBool({"invert"}, true, false));
    }
    qx::PluginStandaloneWindow second("Qor PLIX", juce::Colour(0xffadd8e6), {});
    auto* core = dynamic_cast<qx::PluginCore*>(second.getProcessor());
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(core->getCurrentSetup()->getParameterBool({"invert"}));
}

TEST_F(StandaloneWindowTest, AFailedStartKeepsTheLastSession)
{
    // Any recognisable text will do, since the test only asks whether it is still there
    // afterwards.
    writeSettings("<VALUE name=\"filterState\" val=\"kept\"/>");
    // Resources that fail to load: the window gets the placeholder, which has no state to give.
    auto& factory = qor::test::resourcesFactory();
    factory = [] { return std::unique_ptr<qx::PluginResources>(); };
    ::setenv("XDG_DATA_HOME", environment.installation.userBase.getFullPathName().toRawUTF8(), 1);
    {
        qx::PluginStandaloneWindow window("Qor PLIX", juce::Colour(0xffadd8e6), {});
        ASSERT_NE(window.getProcessor(), nullptr);
    }
    const auto settings = savedSettings();
    ASSERT_NE(settings, nullptr);
    // Writing an empty state over the old one would lose the user's session because of a single
    // failed start.
    EXPECT_EQ(valueOf(*settings, "filterState"), "kept");
}

} // namespace
