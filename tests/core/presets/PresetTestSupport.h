#pragma once

#include "core/presets/PresetManager.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace qor::test
{

inline const juce::String productName = "Qor PLIX";

// A folder of its own for each test, removed afterwards.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    [[nodiscard]] juce::File file(const juce::String& name) const { return folder.getChildFile(name); }

private:
    juce::File folder;
};

// Every row of the three tables, in key order, as text: two files hold the same presets when their dumps match.
[[nodiscard]] juce::String dumpDatabase(const juce::File& database);

// Runs SQL on a connection of its own, as another program would.
void executeSql(const juce::File& database, const char* sql);

// Records the listener calls and the action messages of one manager, in order.
class Recorder final : public qx::PresetManager::Listener, public juce::ActionListener
{
public:
    explicit Recorder(qx::PresetManager& manager);
    ~Recorder() override;

    // Delivers the action messages that are waiting on the message thread.
    juce::StringArray messages();
    juce::StringArray calls;

    void databaseOpened(qx::PresetManager*) override { calls.add("databaseOpened"); }
    void databaseClosed(qx::PresetManager*) override { calls.add("databaseClosed"); }
    void bankInserted(qx::PresetManager*, int bank) override { calls.add("bankInserted " + juce::String(bank)); }
    void bankDeleted(qx::PresetManager*, int bank) override { calls.add("bankDeleted " + juce::String(bank)); }
    void bankRenamed(qx::PresetManager*, int bank) override { calls.add("bankRenamed " + juce::String(bank)); }
    void bankMoved(qx::PresetManager*, int from, int to) override;
    void presetInserted(qx::PresetManager*, int bank, int preset) override;
    void presetDeleted(qx::PresetManager*, int bank, int preset) override;
    void presetChanged(qx::PresetManager*, int bank, int preset) override;
    void presetMoved(qx::PresetManager*, int bank, int from, int to) override;
    void bankAllowanceChanged(qx::PresetManager*) override { calls.add("bankAllowanceChanged"); }

private:
    void actionListenerCallback(const juce::String& message) override { received.add(message); }

    qx::PresetManager& manager;
    juce::StringArray received;
};

// A content in the form the processor stores: a state element in binary XML.
[[nodiscard]] juce::MemoryBlock stateContent(const juce::String& value);

// A fresh database file, opened writable by a manager.
[[nodiscard]] std::unique_ptr<qx::PresetManager> createOpenManager(const juce::File& database, int presetsPerBank);

} // namespace qor::test
