/*
 * Checks that an edit of a preset database that fails part way changes neither the file nor what
 * the manager shows, and that no listener hears of it. Each test fills a small database, sets up a
 * cause of failure on the same file from outside the manager, and passes the edit and a way to
 * remove the cause to one shared check. That check compares snapshots from before and after the
 * edit. It then removes the cause, makes another edit and reopens the file, so a transaction left
 * open by the failure would show up as well.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using qor::test::dumpDatabase;
using qor::test::executeSql;
using qor::test::productName;
using qor::test::stateContent;

namespace
{
// What the manager shows: bank and preset names, flags and emptiness.
juce::String view(const qx::PresetManager& manager)
{
    juce::String text;
    for (int b = 0; b < manager.getNumBanks(); ++b)
    {
        text << manager.getBankName(b) << ":";
        // A used slot adds its name and flag, so p0 with flag 1 reads as p01; an empty slot adds a
        // dash in place of the name.
        for (int p = 0; p < manager.getNumPresets(b); ++p)
            text << " " << (manager.isPresetEmpty(b, p) ? "-" : manager.getPresetName(b, p))
                 << manager.getPresetFlag(b, p);
        text << "\n";
    }
    return text;
}

std::unique_ptr<juce::XmlElement> bankXml(int presets)
{
    auto bank = std::make_unique<juce::XmlElement>("bank");
    bank->setAttribute("name", "Imported");
    bank->setAttribute("product_name", productName);
    for (int i = 0; i < presets; ++i)
    {
        const qx::PresetData data{"i" + juce::String(i), 0, stateContent("i"), productName};
        auto preset = qx::PresetManager::presetDataToXml(data, false);
        // Three presets get the indices 0 to 2, the fewest that reach the trigger condition on
        // index 2 in the import case.
        preset->setAttribute("index", i);
        // The bank element takes ownership of the released pointer and deletes it with its other
        // children.
        bank->addChildElement(preset.release());
    }
    return bank;
}

struct FailureCase
{
    const char* name;
    const char* trigger; // the event and table, and a condition, of an aborting trigger
    // True means that the edit went through. The second manager is the source for the factory
    // import; the other cases ignore it.
    std::function<bool(qx::PresetManager&, qx::PresetManager& factory)> edit;
};

struct ForcedFailure : testing::Test
{
    qor::test::TemporaryFolder folder;
    juce::File database = folder.file("presets.db");
    juce::File factoryFile = folder.file("factory-presets.db");

    // Banks A, B, C; bank 0 holds p0 to p3.
    std::unique_ptr<qx::PresetManager> makeManager()
    {
        // Each case starts from a new file, so no trigger or edit of the case before carries over.
        // The earlier manager is local to the loop body and already gone.
        database.deleteFile();
        auto manager = qor::test::createOpenManager(database, 0);
        for (const char* name : {"A", "B", "C"})
            EXPECT_TRUE(manager->insertBank(-1, name, "", false));
        for (int i = 0; i < 4; ++i)
        {
            const qx::PresetData data{"p" + juce::String(i), 1, stateContent(juce::String(i)), productName};
            EXPECT_TRUE(manager->storePreset(true, 0, i, data, false));
        }
        return manager;
    }

    std::unique_ptr<qx::PresetManager> makeFactory()
    {
        // The factory file is written once and kept for the later cases; filling it on each call
        // would add the two banks again.
        if (!factoryFile.existsAsFile())
        {
            auto factory = qor::test::createOpenManager(factoryFile, 0);
            for (const char* name : {"Factory 1", "Factory 2"})
                EXPECT_TRUE(factory->insertBank(-1, name, "", false));
        }
        auto factory = std::make_unique<qx::PresetManager>(productName, 0, factoryFile);
        EXPECT_TRUE(factory->openPresetDatabase(false, false));
        return factory;
    }

    // The edit under the failure: false, nothing stored, nobody told; then the next edit is stored for good.
    void expectCleanFailure(const std::function<bool()>& edit, qx::PresetManager& manager,
                            const std::function<void()>& removeCause)
    {
        // The cause of failure must be in place before this call, so that both snapshots are taken
        // under the same conditions.
        const auto fileBefore = dumpDatabase(database);
        const auto viewBefore = view(manager);
        qor::test::Recorder recorder(manager);

        EXPECT_FALSE(edit());
        EXPECT_EQ(dumpDatabase(database), fileBefore);
        EXPECT_EQ(view(manager), viewBefore);
        // The edits passed in ask for notification with their last argument, so an empty list
        // means that the failure suppressed it.
        EXPECT_TRUE(recorder.calls.isEmpty()) << recorder.calls.joinIntoString(", ");
        EXPECT_TRUE(recorder.messages().isEmpty());

        removeCause();
        ASSERT_TRUE(manager.renameBank(2, "after", false));
        // Reopening makes the manager read from the file, so the new name is found only if the
        // rename was committed. An ASSERT that fails here leaves just this function, and the loop
        // over the cases goes on.
        manager.closePresetDatabase(false);
        ASSERT_TRUE(manager.openPresetDatabase(true, false));
        EXPECT_EQ(manager.getBankName(2), "after");
        EXPECT_EQ(manager.getNumPresets(0), 4);
    }
};
} // namespace

// RAISE(ABORT) undoes the statement that fired the trigger but keeps the surrounding transaction
// open with its earlier changes. The edit passes only if the manager itself rolls back the rest.
TEST_F(ForcedFailure, AnAbortedStatementUndoesTheWholeEdit)
{
    using M = qx::PresetManager;
    // A case works only if its edit runs a statement that fires the trigger, so the table also
    // records which statements an edit needs: deletePreset(0, 0) is caught at the update of
    // presets, not at a deletion. The conditions let some rows through first. Factory 1 does not
    // match the last trigger, for example, so the failure comes at Factory 2. The import returns a
    // number, negative on failure, hence the comparison with 0.
    const FailureCase cases[] = {
        {"insertBank", "INSERT ON banks", [](M& m, M&) { return m.insertBank(0, "new", "", true); }},
        {"insertBankFromXml", "INSERT ON presets WHEN NEW.presetindex = 2",
         [](M& m, M&) { return m.insertBankFromXml(0, bankXml(3), "file.tbk", true); }},
        {"deleteBank", "DELETE ON banks", [](M& m, M&) { return m.deleteBank(0, true); }},
        {"renameBank", "UPDATE ON banks", [](M& m, M&) { return m.renameBank(1, "x", true); }},
        {"moveBank", "UPDATE ON banks WHEN OLD.bankindex = 0", [](M& m, M&) { return m.moveBank(0, 2, true); }},
        {"storePreset insert", "INSERT ON presets",
         [](M& m, M&) {
             return m.storePreset(true, 0, 1, {"n", 0, stateContent("n"), productName}, true);
         }},
        {"insertEmptyPreset", "INSERT ON presets", [](M& m, M&) { return m.insertEmptyPreset(0, 0, true); }},
        {"deletePreset", "UPDATE ON presets", [](M& m, M&) { return m.deletePreset(0, 0, true); }},
        {"storePreset replace", "UPDATE ON presets",
         [](M& m, M&) {
             return m.storePreset(false, 0, 1, {"n", 0, stateContent("n"), productName}, true);
         }},
        {"storePresetFromXml", "UPDATE ON presets",
         [](M& m, M&)
         {
             auto xml = M::presetDataToXml({"n", 0, stateContent("n"), productName}, true);
             return m.storePresetFromXml(false, 0, 1, std::move(xml), "n.tpr", true);
         }},
        {"setPresetContent", "DELETE ON presetcontents",
         [](M& m, M&) { return m.setPresetContent(0, 1, stateContent("new"), true); }},
        {"renamePreset", "UPDATE ON presets", [](M& m, M&) { return m.renamePreset(0, 1, "x", true); }},
        {"setPresetFlag", "UPDATE ON presets", [](M& m, M&) { return m.setPresetFlag(0, 1, 5, true); }},
        {"clearPreset", "DELETE ON presetcontents", [](M& m, M&) { return m.clearPreset(0, 1, true); }},
        {"movePreset", "UPDATE ON presets WHEN OLD.presetindex = 0",
         [](M& m, M&) { return m.movePreset(0, 0, 3, true); }},
        {"importFactoryBanks", "INSERT ON banks WHEN NEW.name = 'Factory 2'",
         [](M& m, M& factory) { return m.importFactoryBanks(factory, 65538, true) >= 0; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        auto factory = makeFactory();
        const auto trigger =
            juce::String("CREATE TRIGGER forced BEFORE ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'forced'); END";
        // The trigger comes after makeManager, since it would otherwise abort the inserts that
        // fill the database.
        executeSql(database, trigger.toRawUTF8());
        expectCleanFailure([&] { return c.edit(*manager, *factory); }, *manager,
                           [&] { executeSql(database, "DROP TRIGGER forced"); });
    }
}

// Each waits out the busy time-out once.
TEST_F(ForcedFailure, AnotherProgramsLockFailsTheEditCleanly)
{
    auto manager = makeManager();
    {
        // A reader keeps the commit from getting its exclusive lock; the commit fails and is rolled back.
        qx::sqlite::Connection reader;
        ASSERT_EQ(reader.open(database, qx::sqlite::OpenMode::readOnly), SQLITE_OK);
        // BEGIN alone takes no lock. The SELECT takes a shared one, which the open transaction
        // holds until the COMMIT below.
        ASSERT_EQ(reader.execute("BEGIN; SELECT COUNT(1) FROM banks"), SQLITE_OK);
        expectCleanFailure([&] { return manager->renameBank(0, "renamed", true); }, *manager,
                           [&] { ASSERT_EQ(reader.execute("COMMIT"), SQLITE_OK); });
    }
    {
        // A writer holds the file: the first write of the edit gives up.
        qx::sqlite::Connection writer;
        ASSERT_EQ(writer.open(database, qx::sqlite::OpenMode::readWrite), SQLITE_OK);
        // IMMEDIATE reserves the right to write at once, without a first write. Others can still
        // read, so the snapshots work while the lock is held.
        ASSERT_EQ(writer.execute("BEGIN IMMEDIATE"), SQLITE_OK);
        expectCleanFailure([&] { return manager->setPresetContent(0, 0, stateContent("late"), true); }, *manager,
                           [&] { ASSERT_EQ(writer.execute("ROLLBACK"), SQLITE_OK); });
    }
}
