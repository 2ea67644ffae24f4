/*
 * Tests the preset manager's edits, queries and imports one at a time on a small database in a
 * temporary folder. Most tests fill it through the fixture, attach a recorder, make edits and then
 * compare three things: the manager's answers, the calls and text messages the recorder collected,
 * and sometimes a dump of the file. The recorder is attached after the filling, so its lists hold
 * only the edits under test. Edits that are refused or change nothing are expected to leave those
 * lists as they were.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using qor::test::dumpDatabase;
using qor::test::productName;
using qor::test::stateContent;

namespace
{
struct PresetManagerFixture : testing::Test
{
    // Declared before the file, whose path is built from it.
    qor::test::TemporaryFolder folder;
    juce::File database = folder.file("presets.db");

    // Banks "A", "B", "C"; bank 0 holds presets "p0" to "p<count - 1>".
    std::unique_ptr<qx::PresetManager> makeManager(int presetsPerBank, int presetCount)
    {
        auto manager = qor::test::createOpenManager(database, presetsPerBank);
        for (const char* name : {"A", "B", "C"})
            EXPECT_TRUE(manager->insertBank(-1, name, "", false));
        for (int i = 0; i < presetCount; ++i)
        {
            // The flags alternate, so p0 has 0, p1 has 1 and p2 has 0; some tests rely on p1
            // already having flag 1.
            const qx::PresetData data{"p" + juce::String(i), i % 2, stateContent(juce::String(i)), productName};
            // Banks of any size grow by insertion, with i always at the current end. Fixed-size
            // banks refuse insertion, so there the existing slot is replaced, and presetCount must
            // not exceed the number of slots.
            EXPECT_TRUE(manager->storePreset(presetsPerBank <= 0, 0, i, data, false));
        }
        return manager;
    }

    static juce::StringArray bankNames(const qx::PresetManager& manager)
    {
        juce::StringArray names;
        for (int b = 0; b < manager.getNumBanks(); ++b)
            names.add(manager.getBankName(b));
        return names;
    }

    // An empty slot appears as an empty string, so the list has one entry for each slot.
    static juce::StringArray presetNames(const qx::PresetManager& manager, int bank)
    {
        juce::StringArray names;
        for (int p = 0; p < manager.getNumPresets(bank); ++p)
            names.add(manager.getPresetName(bank, p));
        return names;
    }
};
} // namespace

TEST_F(PresetManagerFixture, InsertsBanksAtTheClampedPositionAndTellsBothWays)
{
    auto manager = makeManager(0, 0);
    qor::test::Recorder recorder(*manager);

    // With A, B and C present, -1 lands at 3, 99 is cut back to 4, and 1 puts F between A and B.
    ASSERT_TRUE(manager->insertBank(-1, "D", "", true));
    ASSERT_TRUE(manager->insertBank(99, "E", "", true));
    ASSERT_TRUE(manager->insertBank(1, "F", "", true));
    EXPECT_EQ(bankNames(*manager), juce::StringArray({"A", "F", "B", "C", "D", "E"}));
    EXPECT_EQ(manager->getBankCreatedWith(1), 65538);
    // Listeners get the position actually used, not the one asked for: 99 is reported as 4. Each
    // is the position at the time of its insertion, so D is still reported as 3 although F later
    // moves it to 4.
    EXPECT_EQ(recorder.calls, juce::StringArray({"bankInserted 3", "bankInserted 4", "bankInserted 1"}));
    EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_bi;3", "pm_bi;4", "pm_bi;1"}));
}

TEST_F(PresetManagerFixture, FixedSizeBanksHaveTheirSlotsFromTheStart)
{
    auto manager = makeManager(128, 0);
    // A bank without a name, needed below to tell the two kinds of emptiness apart.
    ASSERT_TRUE(manager->insertBank(-1, "", "", false));
    EXPECT_EQ(manager->getNumPresets(3), 128);
    // With true as the second argument a name also counts as use. The unnamed bank is empty either
    // way, while bank A is empty only by its slots.
    EXPECT_TRUE(manager->isBankEmpty(3, false));
    EXPECT_TRUE(manager->isBankEmpty(3, true));
    EXPECT_TRUE(manager->isBankEmpty(0, false));
    EXPECT_FALSE(manager->isBankEmpty(0, true)) << "a named bank is in use";

    qor::test::Recorder recorder(*manager);
    const qx::PresetData data{"Loud", 1, stateContent("loud"), productName};
    // Bank and position are valid here, so the refusals come from the fixed size alone.
    EXPECT_FALSE(manager->storePreset(true, 0, 5, data, true)) << "no insertion into fixed-size banks";
    EXPECT_FALSE(manager->insertEmptyPreset(0, 5, true));
    EXPECT_FALSE(manager->deletePreset(0, 5, true));
    EXPECT_TRUE(recorder.calls.isEmpty());

    // Replacing is the way to fill a slot of a fixed-size bank; the number of slots stays at 128.
    ASSERT_TRUE(manager->storePreset(false, 0, 5, data, true));
    EXPECT_EQ(manager->getNumPresets(0), 128);
    EXPECT_EQ(manager->getPresetName(0, 5), "Loud");
    EXPECT_EQ(manager->getPresetFlag(0, 5), 1);
    EXPECT_FALSE(manager->isBankEmpty(0, false));
    EXPECT_EQ(recorder.calls, juce::StringArray({"presetChanged 0 5"}));
    EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_ph;0;5"}));
}

TEST_F(PresetManagerFixture, EditsOfSlotsAndTheirNoChangeCases)
{
    auto manager = makeManager(0, 3);
    // Appends an empty slot after p0 to p2, so position 3 exists but holds no preset.
    ASSERT_TRUE(manager->insertEmptyPreset(0, 3, false));
    qor::test::Recorder recorder(*manager);

    EXPECT_FALSE(manager->renamePreset(0, 3, "name", true)) << "an empty slot has no name to change";
    EXPECT_FALSE(manager->setPresetFlag(0, 3, 1, true));
    EXPECT_TRUE(manager->clearPreset(0, 3, true)) << "an empty slot stays empty";
    // Setting a value that is already there succeeds without a notification. Bank 0 is already A,
    // and p1 has its name and flag 1 from the fixture.
    EXPECT_TRUE(manager->renameBank(0, "A", true));
    EXPECT_TRUE(manager->renamePreset(0, 1, "p1", true));
    EXPECT_TRUE(manager->setPresetFlag(0, 1, 1, true));
    EXPECT_TRUE(recorder.calls.isEmpty());

    // From here on each edit changes something and must be reported once.
    ASSERT_TRUE(manager->renamePreset(0, 1, "renamed", true));
    ASSERT_TRUE(manager->setPresetFlag(0, 1, 7, true));
    ASSERT_TRUE(manager->clearPreset(0, 2, true));
    ASSERT_TRUE(manager->renameBank(2, "Z", true));
    EXPECT_EQ(manager->getPresetName(0, 1), "renamed");
    EXPECT_EQ(manager->getPresetFlag(0, 1), 7);
    EXPECT_TRUE(manager->isPresetEmpty(0, 2));
    EXPECT_EQ(manager->getPresetName(0, 2), "");
    EXPECT_EQ(manager->getPresetFlag(0, 2), 0);
    EXPECT_EQ(manager->getBankName(2), "Z");
    // Renaming a preset, changing its flag and clearing it are all reported as the same event, so
    // slot 0 1 appears twice, in the order of the edits.
    EXPECT_EQ(recorder.calls,
              juce::StringArray({"presetChanged 0 1", "presetChanged 0 1", "presetChanged 0 2", "bankRenamed 2"}));
    EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_ph;0;1", "pm_ph;0;1", "pm_ph;0;2", "pm_bh;2"}));

    manager->closePresetDatabase(false);
    EXPECT_FALSE(dumpDatabase(database).contains("|3C7374617465")) << "the cleared content row is gone"; // "<state"
}

TEST_F(PresetManagerFixture, MovesBanksAndPresets)
{
    auto manager = makeManager(0, 6);
    qor::test::Recorder recorder(*manager);

    // A move to its own position is refused, unlike a renaming to the same name, which counts as a
    // success.
    EXPECT_FALSE(manager->moveBank(1, 1, true));
    // The target is the position in the finished list: A goes to 2 and ends up last, and B and C
    // move up.
    ASSERT_TRUE(manager->moveBank(0, 2, true));
    EXPECT_EQ(bankNames(*manager), juce::StringArray({"B", "C", "A"}));
    ASSERT_TRUE(manager->moveBank(2, 0, true));
    EXPECT_EQ(bankNames(*manager), juce::StringArray({"A", "B", "C"}));

    EXPECT_FALSE(manager->movePreset(0, 2, 2, true));
    // Moving down the indices pushes p1 to p4 one place back; the next move goes the other way and
    // pulls the presets in between forward.
    ASSERT_TRUE(manager->movePreset(0, 5, 1, true));
    EXPECT_EQ(presetNames(*manager, 0), juce::StringArray({"p0", "p5", "p1", "p2", "p3", "p4"}));
    ASSERT_TRUE(manager->movePreset(0, 0, 5, true));
    EXPECT_EQ(presetNames(*manager, 0), juce::StringArray({"p5", "p1", "p2", "p3", "p4", "p0"}));

    // Both positions of a move are reported as they were passed in, and the two refused moves
    // leave no entry.
    EXPECT_EQ(recorder.calls,
              juce::StringArray({"bankMoved 0 2", "bankMoved 2 0", "presetMoved 0 5 1", "presetMoved 0 0 5"}));
    EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_bm;0;2", "pm_bm;2;0", "pm_pm;0;5;1", "pm_pm;0;0;5"}));
}

TEST_F(PresetManagerFixture, DeletesBanksWithTheirContents)
{
    auto manager = makeManager(0, 3);
    qor::test::Recorder recorder(*manager);
    ASSERT_TRUE(manager->deleteBank(0, true));
    EXPECT_EQ(bankNames(*manager), juce::StringArray({"B", "C"}));
    // Bank B has taken position 0, so this also shows that A's presets are not left behind under
    // that index.
    EXPECT_FALSE(manager->deletePreset(0, 0, true)) << "bank B has no presets";
    EXPECT_EQ(recorder.calls, juce::StringArray({"bankDeleted 0"}));
    EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_bd;0"}));

    manager->closePresetDatabase(false);
    // B and C keep 2 and 3 in the first column and have moved up to 0 and 1 in the second. Nothing
    // of A or of p0 to p2 appears in the dump.
    EXPECT_EQ(dumpDatabase(database), "2|0|B|65538|\n3|1|C|65538|\n--\n--\n--\n0\n--\n");
}

TEST_F(PresetManagerFixture, PositionsOutOfRangeGiveDefaultsAndChangeNothing)
{
    auto manager = makeManager(0, 2);
    const auto before = dumpDatabase(database);
    qor::test::Recorder recorder(*manager);
    const auto content = stateContent("x");
    const qx::PresetData data{"n", 0, content, productName};

    // Bank 0 has two presets and banks 1 and 2 none. The pairs are a bank before the first and one
    // past the last, a slot before the first and one past the last, and slot 0 of a bank without
    // presets.
    for (const auto& [bank, preset] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {1, 0}})
    {
        EXPECT_EQ(manager->getPresetName(bank, preset), "");
        EXPECT_EQ(manager->getPresetId(bank, preset), -1);
        EXPECT_EQ(manager->getPresetFlag(bank, preset), 0);
        EXPECT_TRUE(manager->isPresetEmpty(bank, preset));
        juce::MemoryBlock out;
        EXPECT_FALSE(manager->getPresetContent(bank, preset, out));
        EXPECT_EQ(manager->createPresetXml(bank, preset, false), nullptr);

        // These edits ask for notification, so the check for empty lists at the end covers each of
        // them.
        EXPECT_FALSE(manager->deletePresetAt(bank, preset, true, true)) << bank << " " << preset;
        EXPECT_FALSE(manager->replacePreset(bank, preset, "n", 0, &content, true, true));
        EXPECT_FALSE(manager->storePreset(false, bank, preset, data, true));
        EXPECT_FALSE(manager->setPresetContent(bank, preset, content, true));
        EXPECT_FALSE(manager->renamePreset(bank, preset, "x", true));
        EXPECT_FALSE(manager->setPresetFlag(bank, preset, 3, true));
        EXPECT_FALSE(manager->clearPreset(bank, preset, true));
        // The bad position is used first as the source of the move and then as its target.
        EXPECT_FALSE(manager->movePreset(bank, preset, 0, true));
        EXPECT_FALSE(manager->movePreset(bank, 0, preset, true));
    }
    for (const int bank : {-1, 3})
    {
        EXPECT_EQ(manager->getBankName(bank), "");
        EXPECT_EQ(manager->getBankId(bank), -1);
        EXPECT_EQ(manager->getBankCreatedWith(bank), -1);
        EXPECT_EQ(manager->getNumPresets(bank), 0);
        // A bank that does not exist counts as empty but not as allowed.
        EXPECT_TRUE(manager->isBankEmpty(bank, true));
        EXPECT_FALSE(manager->isBankAllowed(bank));
        EXPECT_FALSE(manager->deleteBank(bank, true));
        EXPECT_FALSE(manager->renameBank(bank, "x", true));
        EXPECT_FALSE(manager->moveBank(bank, 0, true));
        EXPECT_FALSE(manager->moveBank(0, bank, true));
        EXPECT_FALSE(manager->insertPreset(bank, 0, "x", 0, &content, true, true));
    }
    // This call takes a bank's id, not its position, so it needs a number that no bank has as its
    // id.
    EXPECT_EQ(manager->createBankXml(12345, false), nullptr);

    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_TRUE(recorder.messages().isEmpty());
    EXPECT_EQ(dumpDatabase(database), before);
}

TEST_F(PresetManagerFixture, AClosedOrReadOnlyManagerAnswersWithDefaults)
{
    {
        // The inner scope ends this manager before the read-only one opens the same file.
        auto manager = makeManager(0, 2);
        qor::test::Recorder recorder(*manager);
        manager->closePresetDatabase(true);
        EXPECT_EQ(recorder.calls, juce::StringArray({"databaseClosed"}));
        EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_dc"}));

        // Closing drops the cached banks too, so the queries below find nothing rather than old
        // data.
        EXPECT_EQ(manager->getNumBanks(), 0);
        EXPECT_EQ(manager->getPresetId(0, 0), -1);
        EXPECT_FALSE(manager->insertBank(-1, "x", "", true));
        EXPECT_FALSE(manager->insertPreset(0, 0, "x", 0, nullptr, true, true));
        EXPECT_FALSE(manager->reloadCache());
    }

    qx::PresetManager readOnly(productName, 0, database);
    qor::test::Recorder recorder(readOnly);
    // The first argument asks for write access and the second for a notification.
    ASSERT_TRUE(readOnly.openPresetDatabase(false, true));
    EXPECT_EQ(recorder.calls, juce::StringArray({"databaseOpened"}));
    EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_do"}));
    EXPECT_FALSE(readOnly.isWritable());
    EXPECT_EQ(readOnly.getPresetName(0, 1), "p1");

    const auto before = dumpDatabase(database);
    const auto content = stateContent("x");
    EXPECT_FALSE(readOnly.insertBank(-1, "x", "", true));
    EXPECT_FALSE(readOnly.renamePreset(0, 0, "x", true));
    EXPECT_FALSE(readOnly.insertPreset(0, 0, "x", 0, &content, true, true)) << "SQLite refuses the write";
    EXPECT_FALSE(readOnly.deletePresetAt(0, 0, true, true));
    EXPECT_EQ(dumpDatabase(database), before);
    // The one entry is the opening; the refused edits have added nothing.
    EXPECT_EQ(recorder.calls.size(), 1);
}

TEST_F(PresetManagerFixture, NamesWithQuotesAndSqlRoundTrip)
{
    // Put into SQL text unescaped, the quote would end the literal and the rest would run as a
    // statement that drops the table.
    const juce::String hostile = "O'Brien'); DROP TABLE presets;--";
    // The byte c3 announces a second byte, but 28 cannot continue a sequence, so this is not valid
    // UTF-8. The test requires only that the string made from it comes back the same.
    const auto invalidUtf8 = juce::String::fromUTF8("\xc3\x28' OR '1'='1");
    {
        auto manager = makeManager(0, 1);
        // The third argument is the bank's condition, which is read back at the end through the
        // XML attribute allow_condition.
        ASSERT_TRUE(manager->insertBank(-1, hostile, hostile, false));
        ASSERT_TRUE(manager->renamePreset(0, 0, hostile, false));
        ASSERT_TRUE(manager->renameBank(1, invalidUtf8, false));
        const qx::PresetData data{invalidUtf8 + hostile, 0, stateContent(hostile), productName};
        ASSERT_TRUE(manager->storePreset(true, 3, 0, data, false));
    }

    // The first manager is gone at the end of its scope, so this one has to get every name from
    // the file.
    qx::PresetManager manager(productName, 0, database);
    ASSERT_TRUE(manager.openPresetDatabase(true, false));
    ASSERT_EQ(manager.getNumBanks(), 4);
    EXPECT_EQ(manager.getBankName(3), hostile);
    EXPECT_EQ(manager.getPresetName(0, 0), hostile);
    EXPECT_EQ(manager.getBankName(1), invalidUtf8);
    EXPECT_EQ(manager.getPresetName(3, 0), invalidUtf8 + hostile);

    auto xml = manager.createBankXml(manager.getBankId(3), false);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("allow_condition"), hostile);
}

TEST_F(PresetManagerFixture, EmptyContentIsStoredAsAnEmptyBlock)
{
    auto manager = makeManager(0, 0);
    const juce::MemoryBlock empty;
    // A pointer to an empty block still makes the slot a used one, with content of size zero.
    ASSERT_TRUE(manager->insertPreset(0, 0, "silent", 0, &empty, true, false));
    EXPECT_FALSE(manager->isPresetEmpty(0, 0));

    // Starts with five bytes, so the size check fails if the read succeeds without clearing the
    // block.
    juce::MemoryBlock out("stale", 5);
    ASSERT_TRUE(manager->getPresetContent(0, 0, out));
    EXPECT_EQ(out.getSize(), size_t(0));
    ASSERT_TRUE(manager->setPresetContent(0, 0, {}, false));
}

TEST_F(PresetManagerFixture, AMissingContentRowIsAFailedRead)
{
    auto manager = makeManager(0, 1);
    // With foreign keys off, the content rows can go while the preset rows stay. The manager is
    // not told and still takes the slot for a used one.
    qor::test::executeSql(database, "PRAGMA foreign_keys = 0; DELETE FROM presetcontents");
    juce::MemoryBlock out;
    // The failure must be reported and not passed off as empty content, which is a valid value.
    EXPECT_FALSE(manager->getPresetContent(0, 0, out));
    EXPECT_EQ(manager->createPresetXml(0, 0, true), nullptr);
    // One preset that cannot be read makes the XML of the whole bank fail, rather than being left
    // out of it.
    EXPECT_EQ(manager->createBankXml(manager->getBankId(0), true), nullptr);
}

TEST_F(PresetManagerFixture, FindsPresetsById)
{
    auto manager = makeManager(0, 3);
    // A value that is neither a position nor the -1 used for missing ids, so it shows whether the
    // call wrote to the variables.
    int bank = -7, preset = -7;
    ASSERT_TRUE(manager->findPresetPosition(manager->getPresetId(0, 2), bank, preset));
    EXPECT_EQ(bank, 0);
    EXPECT_EQ(preset, 2);
    bank = preset = -7;
    // An unknown id must leave the output variables untouched.
    EXPECT_FALSE(manager->findPresetPosition(99999, bank, preset));
    EXPECT_EQ(bank, -7);

    // A gap in a bank's indices leaves a slot without a preset row; no id, 0 included, finds it.
    qor::test::executeSql(database, "UPDATE presets SET presetindex = 5 WHERE presetindex = 1");
    // The update went past the manager, so its cache has to be read again. The indices are now 0,
    // 5 and 2, which leaves position 1 without a row while the bank still shows three slots.
    ASSERT_TRUE(manager->reloadCache());
    ASSERT_EQ(manager->getNumPresets(0), 3);
    EXPECT_FALSE(manager->findPresetPosition(0, bank, preset));
    EXPECT_EQ(bank, -7);
}

TEST_F(PresetManagerFixture, ImportsNewFactoryBanksOnce)
{
    const auto factoryFile = folder.file("factory-presets.db");
    {
        auto factory = qor::test::createOpenManager(factoryFile, 0);
        ASSERT_TRUE(factory->insertBank(-1, "Factory 1", "", false));
        ASSERT_TRUE(factory->insertBank(-1, "Factory 2", "", false));
        const qx::PresetData data{"Factory preset", 1, stateContent("f"), productName};
        // Position -1 appends the preset to Factory 2, the bank that is going to be imported.
        ASSERT_TRUE(factory->storePreset(true, 1, -1, data, false));
    }
    // Makes Factory 1 older than any version the import looks for, so that only Factory 2 counts
    // as new.
    qor::test::executeSql(factoryFile, "UPDATE banks SET created_with_version_code = 0 WHERE name = 'Factory 1'");

    qx::PresetManager factory(productName, 0, factoryFile);
    // Read access is enough for the source of an import.
    ASSERT_TRUE(factory.openPresetDatabase(false, false));
    auto user = makeManager(0, 0);
    qor::test::Recorder recorder(*user);

    // The result is the number of banks added. The new bank goes after the user's own, with its
    // preset.
    ASSERT_EQ(user->importFactoryBanks(factory, 65538, true), 1);
    EXPECT_EQ(user->getUserVersion(), 65538);
    EXPECT_EQ(bankNames(*user), juce::StringArray({"A", "B", "C", "Factory 2"}));
    EXPECT_EQ(user->getPresetName(3, 0), "Factory preset");
    EXPECT_EQ(recorder.calls, juce::StringArray({"bankInserted 3"}));
    EXPECT_EQ(recorder.messages(), juce::StringArray({"pm_bi;3"}));

    // The first import stored 65538 as the user version, so the same call now finds nothing new
    // and returns 0.
    EXPECT_EQ(user->importFactoryBanks(factory, 65538, true), 0);
    // A version below the stored one is refused with -1, which is distinct from the 0 for nothing
    // to do.
    EXPECT_EQ(user->importFactoryBanks(factory, 0, true), -1);

    qx::PresetManager readOnlyUser(productName, 0, database);
    ASSERT_TRUE(readOnlyUser.openPresetDatabase(false, false));
    // The version is higher than the stored one, so the refusal comes from the missing write
    // access.
    EXPECT_EQ(readOnlyUser.importFactoryBanks(factory, 65539, true), -1);
}
