/*
 * Runs a GainCore through its state, undo, parameter, gesture, audio and file paths, and checks
 * what the core, its engine and its listeners report afterwards. The fixture builds an environment
 * and then a core. Tests of refused input call makeHistory, take a snapshot, attempt the load and
 * compare, so a partial change shows up as a difference. Recorder adds the view of a listener, and
 * the engine's fields show which values really reached the audio side. Cores are also built
 * locally where a test needs a second one, other settings or no resources.
 */
#include "core/TestProduct.h"

#include "support/AllocationGuard.h"

#include "core/processor/PluginHooks.h"
#include "core/resources/PreferencesSet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

using namespace qor::test;

// Counts what the core tells its listeners.
struct Recorder : qx::PluginCore::Listener
{
    // The reference is used again in the destructor, so a recorder has to be destroyed before its
    // core. Locals declared after the core, as in the round-trip test, meet that.
    explicit Recorder(qx::PluginCore& c) : core(c) { core.addListener(this); }
    ~Recorder() override { core.removeListener(this); }

    void stateApplied(qx::PluginCore*, int) override { ++applied; }
    // Start and end are kept in order as 0 and 1, so one load reads {0, 1} and a doubled
    // notification would be visible.
    void stateLoading(qx::PluginCore*, bool finished) override { loading.add(finished ? 1 : 0); }
    void setupDirtyChanged(qx::PluginCore*) override { ++dirtyChanges; }
    void sourcePresetChanged(qx::PluginCore*) override { ++sourceChanges; }
    void undoHistoryChanged(qx::PluginCore*) override { ++undoChanges; }
    void parameterChanged(qx::PluginCore*, const qx::ParameterAddress& address) override
    {
        changed.add(address.parameterName);
    }
    void bpmChanged(qx::PluginCore*) override { ++bpmChanges; }

    qx::PluginCore& core;
    int applied = 0;
    juce::Array<int> loading;
    int dirtyChanges = 0;
    int sourceChanges = 0;
    int undoChanges = 0;
    int bpmChanges = 0;
    juce::StringArray changed;
};

class Core : public testing::Test
{
protected:
    // A core whose resources failed has no set-up; say why instead of crashing on it.
    void SetUp() override { ASSERT_NE(core->setup(), nullptr) << qx::PluginResources::getLoadErrorMessage(); }

    // Captures the core as it is now. Take the first snapshot after makeHistory, or a reset to the
    // defaults could pass for no change.
    CoreSnapshot snapshot() { return CoreSnapshot{*core}; }
    void expectUnchanged(const CoreSnapshot& before) { snapshot().expectSameAs(before); }

    // A modified state with a source preset and two undo steps, so that a reset would show.
    void makeHistory()
    {
        // The id is numeric text, so the round-trip test can check it both as "42" and as the
        // number 42.
        core->setSourcePreset("Bank", "Warm", "42", false);
        // A normalised 0.75 is 12 dB in the engine, while the default of 0.5 is 0 dB. Together
        // with the entry the core starts with, the two pushes below make a history of three.
        core->setParameterNormalised("gain", 0.75f, true);
        core->pushUndoSnapshot("Gain");
        core->setParameterBool("invert", true, true);
        core->pushUndoSnapshot("Invert");
    }

    // The parser's result is dereferenced unchecked, so the text must be well-formed XML. Text
    // that does not parse has to be framed by hand, as rawBlock does further down.
    juce::MemoryBlock stateBlock(const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xmlText), block);
        return block;
    }

    // Members are built in this order and destroyed in reverse, so the environment is there for
    // the whole life of the core.
    ProductEnvironment environment;
    std::unique_ptr<GainCore> core = std::make_unique<GainCore>();
};

TEST_F(Core, StartsWithOneUndoEntryAndTheDefaults)
{
    ASSERT_NE(core->setup(), nullptr);
    EXPECT_EQ(core->getEffectiveProcessor(), core.get());
    EXPECT_EQ(core->getUndoHistory().size(), 1);
    EXPECT_EQ(core->getUndoHistory().getDescription(0), "Default state");
    EXPECT_FALSE(core->isSetupDirty());
    EXPECT_EQ(core->getAutomationParameters().size(), 4u);
    EXPECT_EQ(core->getParameters()[0]->getName(100), "gain");
}

// Saves from one core and loads into a fresh one, so a value that survives can only have come
// through the block.
TEST_F(Core, HostStateRoundTripsThroughABlock)
{
    makeHistory();
    core->getUndoableProperties().set("zoom", 150);
    core->getHostStoredProperties().setProperty("window", "wide", nullptr);
    juce::MemoryBlock block;
    core->getStateInformation(block, static_cast<int>(qx::StateMode::host));

    GainCore other;
    Recorder recorder{other};
    EXPECT_TRUE(other.setStateFromBinary(block.getData(), static_cast<int>(block.getSize()), 0).wasOk());
    EXPECT_FLOAT_EQ(other.setup()->getEffect().findParameter("gain")->getNormalisedValue(), 0.75f);
    EXPECT_FLOAT_EQ(other.setup()->engine.gainDb.load(), 12);
    // The saved set-up had been modified by makeHistory, and that flag travels with host state.
    EXPECT_TRUE(other.isSetupDirty());
    EXPECT_EQ(other.getCurrentSetup()->getSourcePresetId(), "42");
    EXPECT_EQ(other.getCurrentSetup()->getSourcePresetNumber(), 42);
    EXPECT_EQ(static_cast<int>(other.getUndoableProperties()["zoom"]), 150);
    EXPECT_EQ(other.getHostStoredProperties()["window"].toString(), "wide");
    // The three entries of the saving core are not carried over: the load starts a new history
    // whose single entry is the loaded state.
    EXPECT_EQ(other.getUndoHistory().size(), 1);
    EXPECT_EQ(other.getUndoHistory().getDescription(0), "State loaded from host");
    EXPECT_EQ(recorder.applied, 1);
    EXPECT_EQ(other.lastAppliedMode, 0);
    // The parameter the host sees has to follow the load too, or it would go on showing the old
    // value.
    EXPECT_FLOAT_EQ(other.automation("gain")->getValue(), 0.75f);
}

TEST_F(Core, APresetStateHoldsTheSetupAlone)
{
    makeHistory();
    const auto xml = core->createStateXml(static_cast<int>(qx::StateMode::preset));
    EXPECT_FALSE(xml->hasAttribute("setup_dirty"));
    EXPECT_FALSE(xml->hasAttribute("core_bpm"));
    EXPECT_EQ(xml->getChildByName("undoable_properties"), nullptr);
    // Undo state sits between the other two: it keeps the tempo, so a step can restore it, but
    // leaves out the source preset's name.
    const auto undo = core->createStateXml(static_cast<int>(qx::StateMode::undo));
    EXPECT_TRUE(undo->hasAttribute("core_bpm"));
    EXPECT_FALSE(undo->hasAttribute("source_preset_name"));
}

// Three loads fail at different depths: on the block itself, on the version, and halfway through
// the parameters. The last is the hardest, since valid values have been read by the time the error
// appears.
TEST_F(Core, FailedLoadsChangeNothing)
{
    makeHistory();
    Recorder recorder{*core};
    const auto before = snapshot();

    const char garbage[] = "no state at all";
    EXPECT_EQ(core->setStateFromBinary(garbage, sizeof(garbage), 1).getErrorMessage(), "Invalid data");
    expectUnchanged(before);

    // Version 2 is accepted elsewhere in these tests, so 3 is the nearest version that has to be
    // refused.
    const auto newer = stateBlock("<setup version=\"3\"><effect id=\"TEST_GAIN\"/></setup>");
    EXPECT_EQ(core->setStateFromBinary(newer.getData(), static_cast<int>(newer.getSize()), 0).getErrorMessage(),
              "The preset has been created with a newer version and cannot be loaded");
    expectUnchanged(before);

    // Good parameters first, then one without a name; the set-up tempo is read before the effect too.
    const auto nameless = stateBlock("<setup version=\"2\" setup_bpm=\"90\" setup_dirty=\"0\" source_preset_name=\"X\">"
                                     "<effect id=\"TEST_GAIN\"><parameters>"
                                     "<parameter name=\"gain\" user_value=\"-24\"/>"
                                     "<parameter name=\"mode\" user_value=\"0\"/>"
                                     "<parameter user_value=\"1\"/>"
                                     "</parameters></effect></setup>");
    // The same block is tried in each mode, because a rollback that worked in one could be missing
    // in another.
    for (const int mode : {0, 1, 2})
    {
        EXPECT_TRUE(core->setStateFromBinary(nameless.getData(), static_cast<int>(nameless.getSize()), mode).failed());
        expectUnchanged(before);
        // The block asks for 90, so 120 shows that the tempo was not applied ahead of the failing
        // effect.
        EXPECT_FLOAT_EQ(core->getCurrentSetup()->getBpm(), 120);
        EXPECT_FLOAT_EQ(core->setup()->engine.modeFactor.load(), 1);
    }
    // Listeners must hear nothing either; an announcement followed by a rollback would leave them
    // showing a state that was never kept.
    EXPECT_EQ(recorder.applied, 0);
    EXPECT_EQ(recorder.dirtyChanges, 0);
    EXPECT_EQ(recorder.undoChanges, 0);
}

// A preset's content comes from whatever file it was imported from.
TEST_F(Core, StateBlocksAreReadWithTheGuardedParser)
{
    makeHistory();
    const auto before = snapshot();
    // Frames text by hand in the layout copyXmlToBinary writes: two integers, the second being the
    // length, then the text and a zero byte. No parser runs here, so text that stateBlock could
    // not take still gets as far as the loader.
    const auto rawBlock = [](const std::string& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out(block, false);
        out.writeInt(0x21324356);
        out.writeInt(static_cast<int>(text.size()));
        out.write(text.data(), text.size());
        out.writeByte(0);
        // Flushing trims the block to the bytes written. The stream's destructor does that as
        // well, but it runs after the return value is formed, which could then keep spare capacity
        // at its end.
        out.flush();
        return block;
    };

    // Opens 200,000 elements and closes none. A parser that recursed once per level could run out
    // of stack before it noticed the missing end tags.
    std::string deep = "<setup version=\"2\"><effect id=\"TEST_GAIN\">";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    // Apart from its entity the first text is an ordinary state: with &g; expanded it would set
    // the gain to -24. The refusal is therefore about the document type, not the content.
    const std::string hostile[] = {
        "<!DOCTYPE setup [<!ENTITY g \"-24\">]><setup version=\"2\"><effect id=\"TEST_GAIN\"><parameters>"
        "<parameter name=\"gain\" user_value=\"&g;\"/></parameters></effect></setup>",
        deep,
    };
    for (const auto& text : hostile)
    {
        const auto block = rawBlock(text);
        EXPECT_EQ(core->setStateFromBinary(block.getData(), static_cast<int>(block.getSize()), 1).getErrorMessage(),
                  "Invalid data");
        expectUnchanged(before);
    }
}

// Both inputs count as success although nothing is loaded, so a caller cannot take an ok result as
// proof that the state was replaced.
TEST_F(Core, TheNoDataMarkerAppliesNothing)
{
    makeHistory();
    const auto before = snapshot();
    // Text follows the marker on purpose: the start of the block decides, not an exact match of
    // the whole.
    const char marked[] = "QX_NODATA and whatever follows";
    EXPECT_TRUE(core->setStateFromBinary(marked, sizeof(marked), 0).wasOk());
    EXPECT_TRUE(core->setStateFromBinary(nullptr, 0, 0).wasOk());
    expectUnchanged(before);
}

TEST_F(Core, HostStateDirtyFlagFallsBackToTheOldAttribute)
{
    const char* setup = "<effect id=\"TEST_GAIN\"/>";
    // The old attribute alone decides the first case, setup_dirty wins when both are present, and
    // with neither the set-up counts as unmodified.
    for (const auto& [attributes, dirty] :
         {std::pair{"_statedirty=\"1\"", true}, {"setup_dirty=\"0\" _statedirty=\"1\"", false}, {"", false}})
    {
        // Starting from the opposite value makes the load write the flag; the last case, for
        // instance, begins dirty and has to end clean.
        core->setSetupDirty(!dirty, false);
        const auto xml = juce::parseXML(juce::String("<setup version=\"2\" _statename=\"Old\" ") + attributes + ">" +
                                        setup + "</setup>");
        EXPECT_TRUE(core->applyStateXml(*xml, 0).wasOk());
        EXPECT_EQ(core->isSetupDirty(), dirty) << attributes;
        EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Old");
    }
}

TEST_F(Core, NestedApplicationsRaiseLoadingOnceAroundTheOutermost)
{
    struct Nesting : Recorder
    {
        using Recorder::Recorder;
        void stateApplied(qx::PluginCore* c, int mode) override
        {
            Recorder::stateApplied(c, mode);
            // Ends the recursion. The outer load raises applied to 1 and starts a second load from
            // inside the callback; that one raises it to 2 and goes no further.
            if (applied == 1)
                c->applyStateXml(*c->createStateXml(2), 2).wasOk();
        }
    } recorder{*core};
    EXPECT_TRUE(core->applyStateXml(*core->createStateXml(0), 0).wasOk());
    EXPECT_EQ(recorder.applied, 2);
    // Had each load announced itself, this would read {0, 0, 1, 1}.
    EXPECT_EQ(recorder.loading, juce::Array<int>({0, 1}));
}

TEST_F(Core, TheFirstSnapshotAfterAHostLoadHoldsTheLoadedTempo)
{
    auto xml = core->createStateXml(0);
    xml->setAttribute("core_bpm", 97.0);
    xml->setAttribute("bpm_source", 1);
    EXPECT_TRUE(core->applyStateXml(*xml, 0).wasOk());
    EXPECT_EQ(core->getBpmSource(), qx::BpmSource::stored);
    // The tempo must be in place before the first snapshot is taken, or undoing back to that entry
    // would restore the tempo from before the load.
    EXPECT_DOUBLE_EQ(core->getUndoHistory().getSnapshot(0)->getDoubleAttribute("core_bpm"), 97.0);
    // 7 is not a source the core accepts, so it falls back to the host instead of keeping the
    // stored source set just above.
    xml->setAttribute("bpm_source", 7);
    EXPECT_TRUE(core->applyStateXml(*xml, 0).wasOk());
    EXPECT_EQ(core->getBpmSource(), qx::BpmSource::host);
}

TEST_F(Core, UndoAndRedoWalkTheSnapshotsAndMarkTheSetupModified)
{
    makeHistory();
    // Cleared so that the flag seen after the first undo can only come from the undo itself.
    core->setSetupDirty(false, false);
    auto& history = core->getUndoHistory();
    // Entries 0 to 2 are the default state, Gain and Invert, with the position at 2. Two undos
    // lead to 0, a third is refused, and the redo stops at 1.
    ASSERT_EQ(history.size(), 3);
    EXPECT_TRUE(core->undo());
    EXPECT_TRUE(core->isSetupDirty());
    EXPECT_FALSE(core->setup()->getEffect().findParameter("invert")->getBoolValue());
    EXPECT_TRUE(core->undo());
    EXPECT_FLOAT_EQ(core->setup()->engine.gainDb.load(), 0);
    EXPECT_FALSE(core->undo()) << "nothing before the first snapshot";
    EXPECT_TRUE(core->redo());
    EXPECT_FLOAT_EQ(core->setup()->engine.gainDb.load(), 12);
    EXPECT_EQ(history.getPosition(), 1);

    // Pushing at position 1 drops Invert and puts New in its place at 2, so the size stays 3 and
    // there is nothing left to redo.
    core->pushUndoSnapshot("New");
    EXPECT_EQ(history.size(), 3) << "the redo tail went";
    EXPECT_EQ(history.getDescription(2), "New");
    EXPECT_FALSE(core->redo());
}

TEST_F(Core, ParameterSettersReportChangesAndMarkTheSetupModified)
{
    Recorder recorder{*core};
    // An unchanged value and an unknown name both return false and notify nobody, so false alone
    // does not tell them apart.
    EXPECT_FALSE(core->setParameterNormalised("gain", 0.5f, true)) << "the default already";
    EXPECT_FALSE(core->setParameterNormalised("missing", 0.1f, true));
    EXPECT_EQ(recorder.changed.size(), 0);

    // The change reaches the engine and the listeners but not the modified flag, because this
    // parameter is not part of what a preset restores.
    EXPECT_TRUE(core->setParameterBool("power", false, true));
    EXPECT_FALSE(core->isSetupDirty()) << "a parameter that presets leave alone";
    EXPECT_FALSE(core->setup()->engine.power.load());

    EXPECT_TRUE(core->setParameterIndex("mode", 1, true));
    EXPECT_TRUE(core->isSetupDirty());
    EXPECT_FLOAT_EQ(core->setup()->engine.modeFactor.load(), 0.5f);
    // Two parameters changed but the flag flipped once, on mode.
    EXPECT_EQ(recorder.dirtyChanges, 1);
    EXPECT_EQ(recorder.changed, juce::StringArray({"power", "mode"}));
}

// Two controls may hold the same parameter at once. The host should see one gesture that lasts
// until the last of them lets go.
TEST_F(Core, OverlappingGesturesOnOneAddressCloseTogether)
{
    auto* gain = core->automation("gain");
    core->beginParameterGesture("gain", true);
    core->beginParameterGesture("gain", true);
    EXPECT_EQ(gain->getGestureCount(), 1);
    core->endParameterGesture("gain", true);
    EXPECT_TRUE(core->isGestureOpen("gain"));
    EXPECT_EQ(gain->getGestureCount(), 1);
    core->endParameterGesture("gain", true);
    EXPECT_FALSE(core->isGestureOpen("gain"));
    EXPECT_EQ(gain->getGestureCount(), 0);
    EXPECT_TRUE(gain->willApplyNextHostValue());
    // One end too many must be ignored; passed on, it would take the count to -1.
    core->endParameterGesture("gain", true);
    EXPECT_EQ(gain->getGestureCount(), 0);
}

TEST_F(Core, HostValuesDuringAGestureAreTheCoresOwnEcho)
{
    auto* gain = core->automation("gain");
    core->beginParameterGesture("gain", false);
    EXPECT_TRUE(core->setParameterNormalised("gain", 0.9f, true));
    EXPECT_FLOAT_EQ(gain->getValue(), 0.9f) << "refreshed from the core";
    // Some hosts send values back while a control is being dragged. Applied here, this would pull
    // the parameter from 0.9 to 0.2 under the user's hand.
    gain->setValue(0.2f);
    EXPECT_FLOAT_EQ(core->getCurrentSetup()->getParameterNormalised("gain"), 0.9f);
    core->endParameterGesture("gain", false);

    // Right after the gesture the same host value is applied once, then ignored.
    gain->setValue(0.2f);
    EXPECT_FLOAT_EQ(core->getCurrentSetup()->getParameterNormalised("gain"), 0.2f);
    // The counter is needed because the value would read 0.2 either way; only the count shows that
    // the repeat was dropped.
    const int applied = gain->applied;
    gain->setValue(0.2f);
    EXPECT_EQ(gain->applied, applied);
}

TEST_F(Core, SnapshotPerGestureIsNamedAfterTheParameter)
{
    GainCore snapshotting{qx::PluginCore::Settings()};
    snapshotting.beginParameterGesture("gain", false);
    snapshotting.setParameterNormalised("gain", 0.1f, true);
    snapshotting.endParameterGesture("gain", false);
    // pushUndoSnapshot is not called here: the second entry comes from ending the gesture, after
    // the value has changed.
    EXPECT_EQ(snapshotting.getUndoHistory().size(), 2);
    EXPECT_EQ(snapshotting.getUndoHistory().getDescription(1), "Gain");
}

TEST_F(Core, TwoCoresShareOneResourcesObject)
{
    auto* resources = qx::PluginResources::getInstance();
    ASSERT_NE(resources, nullptr);
    {
        GainCore second;
        EXPECT_EQ(qx::PluginResources::getInstance(), resources);
        EXPECT_EQ(qx::PluginCore::getNumLiveCores(), 2);
    }
    EXPECT_EQ(qx::PluginResources::getInstance(), resources);
    // Drops the last live core. The resources last as long as some core does, so the instance is
    // gone even though the environment still stands.
    core.reset();
    EXPECT_EQ(qx::PluginResources::getInstance(), nullptr);
}

TEST_F(Core, TheHookHandsOverTheCoreItself)
{
    auto processor = qx::createPluginCore();
    EXPECT_NE(dynamic_cast<GainCore*>(processor.get()), nullptr);
}

// Asks for the effective processor before it has been built.
struct Early : qx::PluginCore
{
    // The question comes before markConstructed, when the core cannot yet settle on a placeholder,
    // so the answer has to be the core itself.
    Early() : qx::PluginCore(Settings())
    {
        early = getEffectiveProcessor();
        markConstructed();
    }
    juce::AudioProcessor* early = nullptr;
};

TEST_F(Core, AskingDuringConstructionDecidesNothing)
{
    Early early;
    EXPECT_EQ(early.early, &early);
    // Asking again after construction shows that the early answer did not settle the matter.
    EXPECT_EQ(early.getEffectiveProcessor(), &early);
}

// Uses no fixture, as an environment would supply the resources this test has to do without.
TEST(CoreWithoutResources, AskingDuringConstructionMakesNoPlaceholderYet)
{
    ASSERT_FALSE(resourcesFactory()) << "no resources, so the core cannot load";
    auto core = std::make_unique<Early>();
    // Kept for comparison, since the unique_ptr is moved away below. The core is still called
    // through it afterwards, so releasing the processor must not destroy the core.
    auto* raw = core.get();
    EXPECT_EQ(raw->early, raw);

    const auto processor = qx::PluginCore::releaseEffectiveProcessor(std::move(core));
    ASSERT_NE(processor, nullptr);
    EXPECT_NE(processor.get(), raw) << "once built, the placeholder stands in for it";
    EXPECT_EQ(raw->getEffectiveProcessor(), processor.get());
    EXPECT_EQ(processor->getName(), "");
}

TEST_F(Core, ProcessesInPlaceWithoutAllocating)
{
    core->setPlayConfigDetails(2, 2, 48000, 256);
    core->prepareToPlay(48000, 256);
    core->setParameterNormalised("gain", 0.625f, false); // +6 dB
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize(256);
    for (int block = 0; block < 3; ++block)
    {
        // Refilled for each block because the core works in place: without this the gain would
        // pile up, and 0.25 would be about 1.99 after three blocks instead of 0.5.
        for (int i = 0; i < 256; ++i)
            buffer.setSample(0, i, 0.25f), buffer.setSample(1, i, -0.25f);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60 + block, 0.5f), block);
        // Created after the buffers are filled, so that addEvent's own allocations are not counted
        // against processBlock.
        const qor::test::AllocationGuard guard;
        core->processBlock(buffer, midi);
        EXPECT_EQ(guard.count(), 0) << "block " << block;
    }
    EXPECT_NEAR(buffer.getSample(0, 100), 0.25f * std::pow(10.0f, 6.0f / 20), 1e-5f);
    EXPECT_NEAR(buffer.getSample(1, 100), -0.25f * std::pow(10.0f, 6.0f / 20), 1e-5f);
    EXPECT_TRUE(midi.isEmpty()) << "the block's MIDI went to the queue";
    EXPECT_EQ(core->setup()->engine.sampleRate, 48000);
}

// Writing a second channel that is not there would run past the buffer, so the block is silenced.
// The 0.5 put in first shows that it was really cleared.
TEST_F(Core, ABufferNarrowerThanTheLayoutGetsSilence)
{
    core->setPlayConfigDetails(2, 2, 44100, 16);
    juce::AudioBuffer<float> mono(1, 16);
    for (int i = 0; i < 16; ++i)
        mono.setSample(0, i, 0.5f);
    juce::MidiBuffer midi;
    core->processBlock(mono, midi);
    EXPECT_EQ(mono.getMagnitude(0, 16), 0);
}

TEST_F(Core, FollowsThePlayHead)
{
    struct Head : juce::AudioPlayHead
    {
        // The test changes position between blocks, and the core picks it up on its next
        // processBlock.
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        juce::Optional<PositionInfo> position;
    } head;
    core->setPlayConfigDetails(2, 2, 44100, 64);
    core->prepareToPlay(44100, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    const auto run = [&]
    {
        buffer.clear();
        core->processBlock(buffer, midi);
    };

    Recorder recorder{*core};
    run();
    EXPECT_FLOAT_EQ(core->getHostBpm(), 120) << "no play head";
    EXPECT_EQ(recorder.bpmChanges, 0);
    core->setPlayHead(&head);
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm(90);
    info.setPpqPosition(8);
    head.position = info;
    run();
    EXPECT_FLOAT_EQ(core->getHostBpm(), 90);
    EXPECT_FLOAT_EQ(core->setup()->engine.tempo.load(), 90);
    EXPECT_DOUBLE_EQ(core->getPlayPosition(), 0) << "a stopped transport";
    info.setIsPlaying(true);
    head.position = info;
    run();
    // The host counts in quarter notes and the core in units of four of them, so 8 becomes 2.
    EXPECT_DOUBLE_EQ(core->getPlayPosition(), 2);
    EXPECT_DOUBLE_EQ(core->setup()->engine.playPosition.load(), 2);
    // A host may leave out either value. The core then goes back to 120 and 0 rather than holding
    // on to the last ones it saw.
    info.setBpm({});
    info.setPpqPosition({});
    head.position = info;
    run();
    EXPECT_FLOAT_EQ(core->getHostBpm(), 120);
    EXPECT_DOUBLE_EQ(core->getPlayPosition(), 0);
    // Four blocks ran, but the one that repeated 90 caused no notification.
    EXPECT_EQ(recorder.bpmChanges, 2) << "to 90, then back to 120";
    // The head is a local and the fixture's core outlives it, so the pointer has to be taken back
    // before the test ends.
    core->setPlayHead(nullptr);
}

// Bypass still has to fill the output the input does not cover; otherwise a mono signal would be
// heard on the left alone.
TEST_F(Core, ABypassedMonoInputFeedsBothOutputs)
{
    struct Mono : GainCore
    {
        Mono()
            : GainCore(Settings().withBuses(BusesProperties()
                                                .withInput("Input", juce::AudioChannelSet::mono())
                                                .withOutput("Output", juce::AudioChannelSet::stereo())))
        {
        }
    } mono;
    juce::AudioBuffer<float> buffer(2, 8);
    buffer.clear();
    buffer.setSample(0, 3, 0.5f);
    juce::MidiBuffer midi;
    mono.processBlockBypassed(buffer, midi);
    EXPECT_FLOAT_EQ(buffer.getSample(1, 3), 0.5f);
}

TEST_F(Core, StateFilesNameWhatIsWrong)
{
    const auto folder = environment.installation.root;
    const auto quote = [](const juce::File& f) { return "\"" + f.getFullPathName() + "\""; };
    const auto missing = folder.getChildFile("missing.bin");
    const auto empty = folder.getChildFile("empty.bin");
    empty.create();
    EXPECT_EQ(core->loadStateFromFile(folder, "X", "").getErrorMessage(),
              "Cannot load from " + quote(folder) + " because it is a directory");
    EXPECT_EQ(core->loadStateFromFile(missing, "X", "").getErrorMessage(),
              "Cannot load from " + quote(missing) + " because it does not exist");
    EXPECT_EQ(core->loadStateFromFile(empty, "X", "").getErrorMessage(),
              "Cannot load from " + quote(empty) + " because it is empty");
    // Opened for reading, a FIFO would wait for a writer for good.
    const auto fifo = folder.getChildFile("fifo.bin");
    // mkfifo is a POSIX call, which ties this test to Unix-like platforms.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ(core->loadStateFromFile(fifo, "X", "").getErrorMessage(),
              "Cannot load from " + quote(fifo) + " because it is not a regular file");

    makeHistory();
    const auto before = snapshot();
    const auto garbage = folder.getChildFile("garbage.bin");
    garbage.replaceWithText("not a state");
    // This file passes the checks on the file itself and fails on its content. The name and id
    // given must not be taken over either.
    EXPECT_EQ(core->loadStateFromFile(garbage, "Garbage", "7").getErrorMessage(), "Invalid data");
    expectUnchanged(before);

    const auto good = folder.getChildFile("good.bin");
    juce::MemoryBlock block;
    core->getStateInformation(block, static_cast<int>(qx::StateMode::preset));
    good.replaceWithData(block.getData(), block.getSize());
    // The state was saved from a modified set-up, yet loading it as a preset leaves the set-up
    // unmodified and replaces the three undo entries with one named after the preset.
    EXPECT_TRUE(core->loadStateFromFile(good, "Good", "7").wasOk());
    EXPECT_FALSE(core->isSetupDirty());
    EXPECT_EQ(core->getCurrentSetup()->getSourcePresetName(), "Good");
    EXPECT_EQ(core->getCurrentSetup()->getSourceBankName(), "");
    EXPECT_EQ(core->getUndoHistory().size(), 1);
    EXPECT_EQ(core->getUndoHistory().getDescription(0), "Good");
}

TEST_F(Core, TheDefaultEditorContentIsALabel)
{
    // The content comes back as a raw pointer that the caller owns.
    std::unique_ptr<juce::Component> content{core->createEditorContent()};
    EXPECT_EQ(content->getName(), "editorContent");
    EXPECT_EQ(content->getWidth(), 300);
    EXPECT_EQ(content->getHeight(), 150);
    EXPECT_TRUE(core->shouldConfirmLosingChanges());
    qx::PluginResources::getInstance()->getPreferences()->set(qx::PreferencesSet::confirmLosingChanges, false, false,
                                                              false);
    EXPECT_FALSE(core->shouldConfirmLosingChanges());
}

} // namespace
