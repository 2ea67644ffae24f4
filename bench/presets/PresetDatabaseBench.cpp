#include "core/presets/PresetManager.h"
#include "core/util/ForeignXml.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace
{
constexpr int presetCount = 1000;
const juce::String productName = "Qor PLIX";

// A state of a realistic size: the product's set-up holds a few dozen parameters.
juce::MemoryBlock typicalContent(int seed)
{
    juce::XmlElement state("setup");
    for (int i = 0; i < 48; ++i)
        state.setAttribute("parameter_" + juce::String(i), juce::String(seed * 0.001 + i * 0.37, 6));
    juce::MemoryBlock block;
    qx::writeXmlBinary(state, block);
    return block;
}

// One bank of a thousand presets in a fresh file, made once per process.
juce::File databaseWithOneLargeBank()
{
    static const juce::File file = []
    {
        auto made = juce::File::createTempFile("presets-bench.db");
        if (!qx::PresetManager::createPresetDatabase(made))
            return juce::File();
        qx::PresetManager manager(productName, 0, made);
        if (!manager.openPresetDatabase(true, false))
            return juce::File();
        qx::PresetManager::BankData bank;
        bank.name = "Large";
        bank.productName = productName;
        for (int i = 0; i < presetCount; ++i)
            bank.presets[i] = {"Preset " + juce::String(i), i % 2, typicalContent(i), productName};
        if (!manager.insertBankWithPresets(-1, bank, false))
            return juce::File();
        return made;
    }();
    return file;
}

void openingABankOf1000(benchmark::State& state)
{
    const auto file = databaseWithOneLargeBank();
    for (auto _ : state)
    {
        qx::PresetManager manager(productName, 0, file);
        if (!manager.openPresetDatabase(true, false) || manager.getNumPresets(0) != presetCount)
            state.SkipWithError("cannot open");
    }
}

void savingOnePresetInABankOf1000(benchmark::State& state)
{
    qx::PresetManager manager(productName, 0, databaseWithOneLargeBank());
    if (!manager.openPresetDatabase(true, false))
        state.SkipWithError("cannot open");
    const auto content = typicalContent(7);
    int slot = 0;
    for (auto _ : state)
        if (!manager.setPresetContent(0, slot++ % presetCount, content, false))
            state.SkipWithError("cannot save");
}

// The floor under saving: SQLite running the same three statements of a save and committing them, with nothing of
// the manager (checks, cache reload, ids) around it.
void sqliteCommitOfTheSameStatements(benchmark::State& state)
{
    qx::sqlite::Connection connection;
    if (connection.open(databaseWithOneLargeBank(), qx::sqlite::OpenMode::readWrite) != SQLITE_OK ||
        connection.execute("PRAGMA foreign_keys = 1") != SQLITE_OK)
        state.SkipWithError("cannot open");
    const auto content = typicalContent(7);
    juce::int64 presetId = 1;
    for (auto _ : state)
    {
        qx::sqlite::Transaction transaction(connection);
        juce::int64 oldContent = 0;
        {
            qx::sqlite::Statement old(connection, "SELECT contentid FROM presets WHERE presetid = ?1");
            old.bind(1, presetId);
            if (old.nextRow())
                oldContent = old.getInt64(0);
        }
        qx::sqlite::Statement insert(connection, "INSERT INTO presetcontents (content) VALUES (?1)");
        insert.bindBlob(1, content);
        const bool inserted = insert.run();
        qx::sqlite::Statement update(connection, "UPDATE presets SET contentid = ?1 WHERE presetid = ?2");
        update.bind(1, connection.lastInsertRowId()).bind(2, presetId);
        qx::sqlite::Statement remove(connection, "DELETE FROM presetcontents WHERE contentid = ?1");
        remove.bind(1, oldContent);
        if (!inserted || !update.run() || !remove.run() || !transaction.commit())
            state.SkipWithError("cannot commit");
        presetId = presetId % presetCount + 1;
    }
}

// Reading outside XML: a document of n elements with an attribute each, as a preset file with a large state would
// be. Every read of a file, the clipboard or a stored state goes through this check and parse.
void readingXmlOfElements(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    juce::String text("<preset name=\"Large\">");
    for (int i = 0; i < count; ++i)
        text << "<scribble id=\"" << i << "\" text=\"note\"/>";
    text << "</preset>";
    for (auto _ : state)
        if (!qx::parseForeignXml(text).wasOk())
            state.SkipWithError("refused");
    state.SetComplexityN(count);
}
} // namespace

BENCHMARK(readingXmlOfElements)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(openingABankOf1000)->Unit(benchmark::kMillisecond);
BENCHMARK(savingOnePresetInABankOf1000)->Unit(benchmark::kMillisecond);
BENCHMARK(sqliteCommitOfTheSameStatements)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
