/*
 * Builds the fixtures for the preset tests: a temporary folder, a text dump of a database, raw SQL
 * execution, a recorder of notifications and an opened manager. The dump and the SQL helper each
 * open a connection of their own, so they work on the file and not on a manager's memory. The
 * recorder keeps direct listener calls apart from action messages, because the latter reach it
 * through the message loop.
 */
#include "PresetTestSupport.h"

#include "core/util/ForeignXml.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <utility>

namespace qor::test
{

// createTempFile picks an unused name without creating anything, so the folder has to be made in
// the body.
TemporaryFolder::TemporaryFolder() : folder(juce::File::createTempFile("presets"))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

juce::String dumpDatabase(const juce::File& database)
{
    qx::sqlite::Connection connection;
    if (connection.open(database, qx::sqlite::OpenMode::readOnly) != SQLITE_OK)
        return "cannot open";

    juce::String dump;
    for (const char* sql :
         {"SELECT bankid, bankindex, name, created_with_version_code, allow_condition FROM banks "
          "ORDER BY bankid",
          "SELECT presetid, bankid, presetindex, name, flag, contentid FROM presets ORDER BY presetid",
          "SELECT contentid, hex(content) FROM presetcontents ORDER BY contentid", "PRAGMA user_version"})
    {
        qx::sqlite::Statement query(connection, sql);
        while (query.nextRow())
        {
            for (int column = 0; column < query.getColumnCount(); ++column)
                dump << (column > 0 ? "|" : "") << query.getText(column);
            dump << "\n";
        }
        // The row loop ends both after the last row and on an error, so this check keeps a partial
        // dump from passing as a complete one.
        if (!query.succeeded())
            return "cannot read";
        // Marks the end of each query's rows, so a row can't seem to belong to the next table.
        dump << "--\n";
    }
    return dump;
}

void executeSql(const juce::File& database, const char* sql)
{
    qx::sqlite::Connection connection;
    // A failed ASSERT leaves this function but not the calling test, which carries on.
    ASSERT_EQ(connection.open(database, qx::sqlite::OpenMode::readWriteCreate), SQLITE_OK);
    ASSERT_EQ(connection.execute(sql), SQLITE_OK) << sql << ": " << connection.lastErrorMessage();
}

Recorder::Recorder(qx::PresetManager& managerToRecord) : manager(managerToRecord)
{
    manager.addListener(this);
    manager.addActionListener(this);
}

Recorder::~Recorder()
{
    manager.removeActionListener(this);
    manager.removeListener(this);
}

juce::StringArray Recorder::messages()
{
    // The dispatch loop runs for 20 ms, so this must be called on the message thread. The exchange
    // then empties the list, and the next call returns just what came in since.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return std::exchange(received, {});
}

void Recorder::bankMoved(qx::PresetManager*, int from, int to)
{
    calls.add("bankMoved " + juce::String(from) + " " + juce::String(to));
}

void Recorder::presetInserted(qx::PresetManager*, int bank, int preset)
{
    calls.add("presetInserted " + juce::String(bank) + " " + juce::String(preset));
}

void Recorder::presetDeleted(qx::PresetManager*, int bank, int preset)
{
    calls.add("presetDeleted " + juce::String(bank) + " " + juce::String(preset));
}

void Recorder::presetChanged(qx::PresetManager*, int bank, int preset)
{
    calls.add("presetChanged " + juce::String(bank) + " " + juce::String(preset));
}

void Recorder::presetMoved(qx::PresetManager*, int bank, int from, int to)
{
    calls.add("presetMoved " + juce::String(bank) + " " + juce::String(from) + " " + juce::String(to));
}

juce::MemoryBlock stateContent(const juce::String& value)
{
    juce::XmlElement state("state");
    state.setAttribute("value", value);
    juce::MemoryBlock block;
    qx::writeXmlBinary(state, block);
    return block;
}

std::unique_ptr<qx::PresetManager> createOpenManager(const juce::File& database, int presetsPerBank)
{
    // EXPECT is used because ASSERT needs a function that returns void. After a failure here the
    // caller still gets a manager.
    EXPECT_TRUE(qx::PresetManager::createPresetDatabase(database));
    auto manager = std::make_unique<qx::PresetManager>(productName, presetsPerBank, database);
    EXPECT_TRUE(manager->openPresetDatabase(true, false));
    return manager;
}

} // namespace qor::test
