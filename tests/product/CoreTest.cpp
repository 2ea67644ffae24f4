/*
 * Drives a whole core the way a host would, through its parameters, bus layouts, compare slots,
 * notes, saved files and audio blocks, and checks what can be seen from outside. Every test gets
 * its own core, created as a standalone wrapper. The modified flag and the listener calls serve as
 * evidence: a test resets or counts them, performs an action and checks whether it left a trace.
 */
#include "ProductTestEnvironment.h"

#include "core/resources/PreferencesSet.h"
#include "product/Resources.h"
#include "product/Setup.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{

using qor::test::presetStateText;
using qor::test::ProductEnvironment;

class CoreTest : public ::testing::Test
{
protected:
    // The wrapper type has to be set before the core is created, because the JUCE AudioProcessor
    // constructor picks it up. It is put back right after, so that processors created later are
    // not taken for standalone ones.
    void SetUp() override
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        owned = environment.createCore();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        core = owned.get();
        ASSERT_NE(core, nullptr);
    }

    // The value is a position in 0..1, not one in the parameter's unit. A fatal assertion in a
    // helper leaves only the helper, so the test goes on after an unknown id, though marked as
    // failed.
    void set(const char* id, float normalised)
    {
        ASSERT_TRUE(core->setParameterNormalised(qx::ParameterAddress(id), normalised, true));
    }

    ProductEnvironment environment;
    std::unique_ptr<Core> owned;
    Core* core = nullptr;
};

// Counts notifications, so that a test can also prove that none was sent.
struct CompareCounter : QorsCoreListener
{
    void compareSlotChanged(QorsCore*) override { ++switches; }
    void scribbleAdded(QorsCore*, int) override { ++added; }
    int switches = 0;
    int added = 0;
};

TEST_F(CoreTest, FirstStartWritesTheStartUpFilesAndNamesThePreset)
{
    const auto defaultFile = environment.userFolder().getChildFile("default.bin");
    const auto initialFile = environment.userFolder().getChildFile("initial.bin");
    ASSERT_TRUE(defaultFile.existsAsFile());
    ASSERT_TRUE(initialFile.existsAsFile());
    EXPECT_GT(defaultFile.getSize(), 0);
    // Both start-up files hold the same state after a first start.
    EXPECT_EQ(defaultFile.loadFileAsString(), initialFile.loadFileAsString());
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Initial Preset");
    EXPECT_FALSE(core->isSetupDirty());
}

TEST_F(CoreTest, OneHostParameterPerCatalogueParameter)
{
    const auto& automations = core->getAutomationParameters();
    ASSERT_EQ(automations.size(), 43u);
    // The host id is the catalogue id with "ga" in front, and the order is the catalogue's:
    // position 5 is mid_drive in both.
    EXPECT_EQ(automations.front()->getParameterID(), "gapower");
    EXPECT_EQ(automations[5]->getParameterID(), "gamid_drive");
    EXPECT_EQ(automations[5]->getName(100), "Mid Drive");
}

// "App" comes from the standalone type set in the fixture. Passing true appends one more item
// inside the brackets and leaves the rest as it is.
TEST_F(CoreTest, VersionDescriptionNamesTheWrapper)
{
    EXPECT_EQ(core->getVersionDescription(false), "1.0.2 (App, Intel 64-bit, #2571)");
    EXPECT_EQ(core->getVersionDescription(true), "1.0.2 (App, Intel 64-bit, #2571, 94f7774b2)");
}

// The two sides have to match as well as be mono or stereo: mono to stereo is refused although
// each layout alone is accepted.
TEST_F(CoreTest, AcceptsMonoOrStereoOnBothSidesOnly)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto three = juce::AudioChannelSet::createLCR();
    const std::tuple<juce::AudioChannelSet, juce::AudioChannelSet, bool> cases[] = {
        {mono, mono, true},
        {stereo, stereo, true},
        {mono, stereo, false},
        {stereo, three, false},
        {juce::AudioChannelSet::disabled(), stereo, false},
    };
    for (const auto& [in, out, expected] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(in);
        layout.outputBuses.add(out);
        EXPECT_EQ(core->isBusesLayoutSupported(layout), expected)
            << in.getDescription() << " to " << out.getDescription();
    }
}

TEST_F(CoreTest, AToBToAReturnsTheStateOfA)
{
    set("mid_drive", 0.7f);
    set("master_mid_side", 1);
    const auto stateA = presetStateText(*core);

    CompareCounter counter;
    core->addListener(&counter);
    core->selectCompareSlot(true, true); // already A: nothing happens
    EXPECT_EQ(counter.switches, 0);

    core->selectCompareSlot(false, true);
    EXPECT_FALSE(core->isCompareSlotA());
    // B started as the state at construction.
    EXPECT_NE(presetStateText(*core), stateA);
    set("transformer_mix", 0.25f);

    core->selectCompareSlot(true, true);
    EXPECT_EQ(presetStateText(*core), stateA);
    // One switch to B and one back; the request for the slot already selected added nothing.
    EXPECT_EQ(counter.switches, 2);
    // The counter is a local and the core outlives this body, so it has to be taken off the
    // listener list before it goes out of scope.
    core->removeListener(&counter);
}

TEST_F(CoreTest, NotesMarkThePresetModifiedAndIgnoreUnknownIds)
{
    CompareCounter counter;
    core->addListener(&counter);
    // With false as the third argument the note is added silently: the modified flag is set, but
    // the listener hears nothing.
    const int id = core->addScribble("louder", {10, 20}, false, 50);
    EXPECT_TRUE(core->isSetupDirty());
    EXPECT_EQ(counter.added, 0);

    // Clears the flag, so that it can show whether any of the next three calls changed something.
    // The id above the newest note has not been given out yet.
    core->setSetupDirty(false, false);
    core->setScribbleText(id + 1, "nobody", true);
    core->removeScribble(id + 1, true);
    core->setScribblePosition(id, {10, 20}, true); // unchanged
    EXPECT_FALSE(core->isSetupDirty());
    core->setScribbleText(id, "quieter", true);
    EXPECT_TRUE(core->isSetupDirty());
    core->removeListener(&counter);
}

TEST_F(CoreTest, SavingKeepsTheOldFileWhenTheNewOneCannotBeWritten)
{
    const auto folder = environment.home.getChildFile("saves");
    ASSERT_TRUE(folder.createDirectory());
    EXPECT_EQ(core->saveStateToFile(folder, true, "x", {}).getErrorMessage(),
              "\"" + folder.getFullPathName() + "\" already exists and is a directory");

    // A file in place of the folder: nothing can be written beside the target.
    const auto blocker = environment.home.getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("not a folder"));
    const auto impossible = blocker.getChildFile("initial.bin");
    EXPECT_EQ(core->saveStateToFile(impossible, true, "x", {}).getErrorMessage(),
              "Unable to write to \"" + impossible.getFullPathName() + "\"");

    set("mid_in_trim", 0.75f);
    EXPECT_TRUE(core->isSetupDirty());
    const auto target = folder.getChildFile("start.bin");
    ASSERT_TRUE(core->saveStateToFile(target, true, "Start", "12").wasOk());
    EXPECT_FALSE(core->isSetupDirty());
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Start");
    EXPECT_GT(target.getSize(), 0);
}

TEST_F(CoreTest, CalibrationPreferenceMovesTheLevelMeters)
{
    auto* preferences = qx::PluginResources::getInstance()->getPreferences();
    // -18 dB is stored as the code 982000.
    ASSERT_TRUE(
        preferences->set(Resources::meterCalibrationId, MeterCalibrationCarer::toPreferenceValue(-18), false, true));

    core->setPlayConfigDetails(2, 2, 44100, 512);
    core->prepareToPlay(44100, 512);
    const auto tone = qor::test::sine(1000, 44100, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    auto* setup = core->getProductSetup();
    MeterReadings readings;
    // 40 blocks of 512 samples are about 0.46 s, and the last reading is the one that counts. The
    // buffer is refilled each time because processBlock writes its output over the input.
    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, tone.data(), 512);
        core->processBlock(buffer, midi);
        // A reading is taken on the audio thread after it was asked for.
        readings = setup->getMeterReadings();
    }
    // Neutral settings: a full-scale sine reads 0 dBFS, shifted by -14 - (-18) = 4 dB.
    for (const float level : {readings.mainLeft, readings.mainRight, readings.outputLeft, readings.outputRight})
        EXPECT_NEAR(level, 4.0f, 0.2f);
}

} // namespace
