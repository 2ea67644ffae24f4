#pragma once

#include "core/parameters/PluginCatalog.h"
#include "core/processor/PluginAutomation.h"
#include "core/processor/PluginCore.h"
#include "core/processor/PluginSetup.h"
#include "core/resources/PluginResources.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

// A small gain product on the framework: a continuous gain in dB, an "invert" switch, a "mode" list and a "power"
// switch that presets leave alone. It implements the framework's three hooks.
namespace qor::test
{

inline constexpr const char* gainEffectId = "TEST_GAIN";
inline constexpr int gainTypeId = 7;
// The engine indexes; "power" switches the whole engine.
enum GainRow
{
    gainRow = 0,
    powerRow = 1,
    invertRow = 2,
    modeRow = 3,
};
inline constexpr float minGainDb = -24;
inline constexpr float maxGainDb = 24;

// Multiplies by the gain (halved in mode "Soft", zero in mode "Off"), inverts when asked, passes through when off.
class GainEngine : public qx::PluginSetup::Engine
{
public:
    void process(float* const* outputs, float* const* inputs, int numSamples) override;
    void prepare(int numInputs, int numOutputs, float rate) override;
    void setSideChainChannels(int n) override { sideChainChannels = n; }
    void setTempo(float bpm) override { tempo.store(bpm); }
    void setPlayPosition(double wholeNotes) override { playPosition.store(wholeNotes); }
    int getLatencySamples(int) override { return latency; }
    float setParameter(const qx::ParameterAddress&, int engineIndex, float value) override;
    void tickMeters(int) override {}

    std::atomic<float> gainDb{0};
    std::atomic<bool> power{true};
    std::atomic<bool> invert{false};
    std::atomic<float> modeFactor{1};
    std::atomic<float> tempo{0};
    std::atomic<double> playPosition{-1};
    int inputs = 0;
    int outputs = 0;
    float sampleRate = 0;
    int sideChainChannels = -1;
    int prepareCount = 0;
    int latency = 0;
    int pushes = 0;
};

class GainSetup : public qx::PluginSetup
{
public:
    GainSetup();
    ~GainSetup() override;

    qx::Parameter* findParameter(const qx::ParameterAddress& address, bool) override;
    std::unique_ptr<juce::XmlElement> createXml() override;
    juce::Result loadFromXml(const juce::XmlElement& element, int mode) override;
    Engine* getEngine() override { return &engine; }
    bool hasTailEnded(float seconds) override { return seconds >= tailSeconds; }
    void retire() override { retired = true; }

    qx::Effect& getEffect() { return *effect; }

    GainEngine engine;
    std::unique_ptr<qx::Effect> effect;
    // Long enough that no tail ends during a test unless it asks.
    float tailSeconds = 1000;
    bool retired = false;
    const int serial = ++created;
    static std::atomic<int> created;
    // Counts the set-ups alive, to see where they are deleted.
    static std::atomic<int> alive;
    static std::atomic<int> deletedOffMessageThread;
};

class GainCatalog : public qx::PluginCatalog
{
public:
    GainCatalog();
};

class GainResources : public qx::PluginResources
{
public:
    using qx::PluginResources::PluginResources;
    std::unique_ptr<qx::PluginCatalog> createCatalog() override { return std::make_unique<GainCatalog>(); }
};

// The host's view of one parameter.
class GainAutomation : public qx::PluginAutomation
{
public:
    GainAutomation(qx::PluginCore* core, const juce::String& parameterId, float initialValue);

    bool isBoundTo(const qx::ParameterAddress& address) const override { return address == bound; }
    void refreshFromCore() override;
    void applyHostValue(bool changed) override;

    qx::ParameterAddress bound;
    int applied = 0;
};

class GainCore : public qx::PluginCore
{
public:
    explicit GainCore(const Settings& settings = Settings().withUndoSnapshotPerGesture(false));

    void afterStateApplied(int mode) override { lastAppliedMode = mode; }
    void setupSwapped(int, qx::PluginSetup*) override { ++swaps; }

    [[nodiscard]] GainSetup* setup() const { return dynamic_cast<GainSetup*>(getCurrentSetup()); }
    [[nodiscard]] GainAutomation* automation(const juce::String& parameterId) const;

    int lastAppliedMode = -1;
    int swaps = 0;
};

// Folders of one test's installation, removed with it. Tests never touch the real home.
class TestInstallation
{
public:
    // Writes an installation record naming the running version unless told otherwise.
    explicit TestInstallation(bool writeRecord = true);
    ~TestInstallation();

    void writeRecord(const juce::String& content) const;
    [[nodiscard]] qx::PluginResources::Settings settings() const;

    juce::File root;
    juce::File userBase;
    juce::File system;
};

// What `createPluginResources` builds; the tests set it.
std::function<std::unique_ptr<qx::PluginResources>()>& resourcesFactory();

// The usual test set-up: an installation, and resources on it while it lives.
class ProductEnvironment
{
public:
    explicit ProductEnvironment(int presetsPerBank = 128);
    ~ProductEnvironment();

    TestInstallation installation;
};

// Everything that a failed load or save must leave as it was.
struct CoreSnapshot
{
    explicit CoreSnapshot(GainCore& core);
    // Adds a test failure for every difference.
    void expectSameAs(const CoreSnapshot& before) const;

    juce::String state;
    bool dirty = false;
    juce::String sourceName;
    juce::String sourceId;
    int undoSize = 0;
    int undoPosition = 0;
    float engineGain = 0;
};

// The processor that `createPluginCore` hands over when the installation has no record: the placeholder.
std::unique_ptr<juce::AudioProcessor> createWithoutInstallationRecord();

// Runs the message loop until the condition holds or the time is up.
bool runMessagesUntil(const std::function<bool()>& condition, int timeoutMs = 2000);

} // namespace qor::test
