/*
 * Checks how PresetManager creates, opens, upgrades and repairs its SQLite file. Tests prepare a
 * file through a manager or with raw SQL, open it with a fresh manager, and compare what that
 * manager reports with a text dump of the tables. A manager is closed before the file is dumped or
 * changed from outside. The second constructor argument sets the bank size: 0 lets banks have any
 * number of slots, another value fixes it.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using qor::test::dumpDatabase;
using qor::test::executeSql;
using qor::test::productName;
using Failure = qx::PresetManager::OpenFailure;

namespace
{
struct PresetDatabase : testing::Test
{
    qor::test::TemporaryFolder folder;
    // Only a path: no file exists until a test makes one, and the test for an unavailable file
    // relies on that.
    juce::File database = folder.file("presets.db");
};
} // namespace

TEST_F(PresetDatabase, CreatesAnEmptySchema)
{
    ASSERT_TRUE(qx::PresetManager::createPresetDatabase(database));
    // Each "--" closes a section of the dump. Banks come first and contents third; in a new file
    // the first three sections are empty.
    EXPECT_EQ(dumpDatabase(database), "--\n--\n--\n0\n--\n");

    qx::PresetManager manager(productName, 128, database);
    ASSERT_TRUE(manager.openPresetDatabase(true, false));
    EXPECT_EQ(manager.getNumBanks(), 0);
    EXPECT_EQ(manager.getUserVersion(), 0);
    EXPECT_TRUE(manager.isWritable());

    // The parent folders are not created on the way, so this fails.
    EXPECT_FALSE(qx::PresetManager::createPresetDatabase(folder.file("no/such/folder/presets.db")));
}

TEST_F(PresetDatabase, OldFilesGainTheNewBankColumns)
{
    // The banks table in its old form, without the two columns that hold the created-with number
    // and the allow condition.
    executeSql(database, "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,"
                         "name VARCHAR(255) NOT NULL)");
    executeSql(database, "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL)");
    executeSql(database, "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,"
                         "presetindex INTEGER NOT NULL,name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,"
                         "contentid INTEGER)");
    executeSql(database, "INSERT INTO banks VALUES (1, 0, 'Old bank')");
    executeSql(database, "INSERT INTO presetcontents VALUES (1, x'0102')");
    executeSql(database, "INSERT INTO presets VALUES (1, 1, 0, 'Old preset', 1, 1)");

    qx::PresetManager readOnly(productName, 0, database);
    // The missing columns can't be added without writing, so the open fails rather than going on
    // without them.
    EXPECT_FALSE(readOnly.openPresetDatabase(false, false)) << "a read-only file keeps its old columns";

    qx::PresetManager manager(productName, 0, database);
    ASSERT_TRUE(manager.openPresetDatabase(true, false));
    ASSERT_EQ(manager.getNumBanks(), 1);
    EXPECT_EQ(manager.getBankName(0), "Old bank");
    // A bank from before the column existed gets 65538, the same number that the newly inserted
    // bank shows in the dump below.
    EXPECT_EQ(manager.getBankCreatedWith(0), 65538);
    EXPECT_EQ(manager.getPresetName(0, 0), "Old preset");
    // Position -1 appends, so the new bank gets index 1 after the old one at 0.
    EXPECT_TRUE(manager.insertBank(-1, "New", "cond", false));
    manager.closePresetDatabase(false);

    // Columns are id, index, name, created-with number and condition. The old bank's condition is
    // empty, hence the bare "|" at its end.
    EXPECT_TRUE(dumpDatabase(database).startsWith("1|0|Old bank|65538|\n2|1|New|65538|cond\n"));
}

TEST_F(PresetDatabase, RepairsFixedSizeBanksOnlyWhenWritable)
{
    constexpr int slots = 4;
    {
        // Inserting a bank of fixed size also adds a row for each of its slots, here indices 0 to
        // 3. The SQL below then breaks that one-row-per-index rule in each possible way.
        auto manager = qor::test::createOpenManager(database, slots);
        ASSERT_TRUE(manager->insertBank(0, "Bank", "", false));
    }
    // Index 1 twice, index 4 (= N) and -1; index 3 missing.
    executeSql(database, "DELETE FROM presets WHERE presetindex = 3");
    // Content 40 belongs only to the duplicate row, which shows further down that the repair
    // deletes preset rows but not their contents.
    executeSql(database, "INSERT INTO presetcontents VALUES (40, x'AA')");
    executeSql(database, "INSERT INTO presets VALUES (50, 1, 1, 'duplicate', 0, 40)");
    executeSql(database, "INSERT INTO presets VALUES (51, 1, 4, 'too far', 0, NULL)");
    executeSql(database, "INSERT INTO presets VALUES (52, 1, -1, 'negative', 0, NULL)");

    qx::PresetManager readOnly(productName, slots, database);
    EXPECT_FALSE(readOnly.openPresetDatabase(false, false));
    EXPECT_EQ(readOnly.getLastOpenFailure(), Failure::damaged);

    qx::PresetManager manager(productName, slots, database);
    ASSERT_TRUE(manager.openPresetDatabase(true, false));
    ASSERT_EQ(manager.getNumPresets(0), slots);
    // The duplicate at index 1 had content, so an empty slot 1 means that the original row was
    // kept and the later one dropped.
    for (int slot = 0; slot < slots; ++slot)
        EXPECT_TRUE(manager.isPresetEmpty(0, slot));
    manager.closePresetDatabase(false);

    const auto dump = dumpDatabase(database);
    EXPECT_FALSE(dump.contains("duplicate") || dump.contains("too far") || dump.contains("negative"));
    EXPECT_TRUE(dump.contains("40|AA")) << "the contents of deleted rows stay";
    // The same manager object that failed before the repair can be opened again now.
    EXPECT_TRUE(readOnly.openPresetDatabase(false, false)) << "the repaired file is well formed";
}

TEST_F(PresetDatabase, AFailedRepairLeavesTheFileAsItWas)
{
    {
        auto manager = qor::test::createOpenManager(database, 4);
        ASSERT_TRUE(manager->insertBank(0, "Bank", "", false));
    }
    executeSql(database, "DELETE FROM presets WHERE presetindex = 3");
    executeSql(database, "INSERT INTO presets VALUES (50, 1, 1, 'duplicate', 0, NULL)");
    // The trigger makes every deletion from presets fail. The repair first adds the missing slot 3
    // and then fails when it deletes the duplicate, so it stops with one change already made.
    executeSql(database, "CREATE TRIGGER forced BEFORE DELETE ON presets BEGIN SELECT RAISE(ABORT, 'forced'); END");
    const auto before = dumpDatabase(database);

    qx::PresetManager manager(productName, 4, database);
    EXPECT_FALSE(manager.openPresetDatabase(true, false));
    // Equal dumps show that the repair runs as one transaction: without it, the new row for index
    // 3 would remain.
    EXPECT_EQ(dumpDatabase(database), before) << "the slot added for index 3 went with the failed deletion";

    executeSql(database, "DROP TRIGGER forced");
    ASSERT_TRUE(manager.openPresetDatabase(true, false));
    EXPECT_EQ(manager.getNumPresets(0), 4);
}

TEST_F(PresetDatabase, TellsADamagedFileFromAnUnavailableOne)
{
    // Opening for writing doesn't create a missing file; that takes createPresetDatabase.
    qx::PresetManager missing(productName, 0, database);
    EXPECT_FALSE(missing.openPresetDatabase(true, false));
    EXPECT_EQ(missing.getLastOpenFailure(), Failure::unavailable);

    ASSERT_TRUE(database.replaceWithText("This is not a database, though it is long enough to look like one.\n"));
    qx::PresetManager garbage(productName, 0, database);
    EXPECT_FALSE(garbage.openPresetDatabase(true, false));
    EXPECT_EQ(garbage.getLastOpenFailure(), Failure::damaged);

    const auto tableless = folder.file("tableless.db");
    // This is a valid SQLite file, but without the preset tables it counts as damaged just like
    // the text file above.
    executeSql(tableless, "CREATE TABLE other(x)");
    qx::PresetManager noTables(productName, 0, tableless);
    EXPECT_FALSE(noTables.openPresetDatabase(false, false));
    EXPECT_EQ(noTables.getLastOpenFailure(), Failure::damaged);
}

TEST_F(PresetDatabase, ALockedFileIsUnavailableNotDamaged)
{
    {
        auto manager = qor::test::createOpenManager(database, 0);
        ASSERT_TRUE(manager->insertBank(0, "Kept", "", false));
    }

    // Another program writes: the manager's write probe waits its time-out, then gives up.
    qx::sqlite::Connection other;
    ASSERT_EQ(other.open(database, qx::sqlite::OpenMode::readWrite), SQLITE_OK);
    // EXCLUSIVE takes the lock at once. A plain BEGIN would wait for the first statement, and the
    // manager would find the file free.
    ASSERT_EQ(other.execute("BEGIN EXCLUSIVE"), SQLITE_OK);

    qx::PresetManager manager(productName, 0, database);
    EXPECT_FALSE(manager.openPresetDatabase(true, false));
    EXPECT_EQ(manager.getLastOpenFailure(), Failure::unavailable);
    EXPECT_FALSE(manager.isOpen());

    ASSERT_EQ(other.execute("ROLLBACK"), SQLITE_OK);
    // A manager that failed on a lock can be opened again once the lock is gone, and success
    // resets the recorded failure to none.
    ASSERT_TRUE(manager.openPresetDatabase(true, false));
    EXPECT_EQ(manager.getLastOpenFailure(), Failure::none);
    EXPECT_EQ(manager.getBankName(0), "Kept");
}

// SQLite by itself gives a new row the highest id plus one, so deleting the newest row would free
// its id for the next. The test therefore deletes the last bank and the last preset, the case
// where an id could come back.
TEST_F(PresetDatabase, NeverHandsOutAnIdTwice)
{
    auto manager = qor::test::createOpenManager(database, 0);
    ASSERT_TRUE(manager->insertBank(0, "A", "", false));
    ASSERT_TRUE(manager->insertBank(1, "B", "", false));
    const auto deletedBank = manager->getBankId(1);
    ASSERT_TRUE(manager->deleteBank(1, false));
    ASSERT_TRUE(manager->insertBank(1, "C", "", false));
    // C must lie above the id that B had, although B's row is gone.
    EXPECT_GT(manager->getBankId(1), deletedBank);

    const auto content = qor::test::stateContent("x");
    ASSERT_TRUE(manager->insertPreset(0, 0, "P", 0, &content, true, false));
    ASSERT_TRUE(manager->insertPreset(0, 1, "Q", 0, &content, true, false));
    const auto deletedPreset = manager->getPresetId(0, 1);
    ASSERT_TRUE(manager->deletePreset(0, 1, false));
    ASSERT_TRUE(manager->insertPreset(0, 1, "R", 0, &content, true, false));
    EXPECT_GT(manager->getPresetId(0, 1), deletedPreset);

    // A preset replaced twice keeps exactly one content row, each time under a new id.
    ASSERT_TRUE(manager->setPresetContent(0, 0, qor::test::stateContent("y"), false));
    ASSERT_TRUE(manager->setPresetContent(0, 0, qor::test::stateContent("z"), false));
    manager->closePresetDatabase(false);
    const auto dump = dumpDatabase(database);
    // Skips the first two sections and stops at the next "--", which leaves the content rows, one
    // per line.
    const auto contents = juce::StringArray::fromLines(dump.fromFirstOccurrenceOf("--\n", false, false)
                                                           .fromFirstOccurrenceOf("--\n", false, false)
                                                           .upToFirstOccurrenceOf("--\n", false, false)
                                                           .trim());
    // Contents get ids in order: P 1, Q 2, R 3, then P again 4 and 5. Q's row went with its
    // preset, and rows 1 and 4 went when P's content was replaced, so 3 and 5 remain.
    ASSERT_EQ(contents.size(), 2);
    EXPECT_TRUE(contents[0].startsWith("3|")) << "R's content";
    EXPECT_TRUE(contents[1].startsWith("5|")) << "P's third content";
}

TEST_F(PresetDatabase, RenumbersBankPositionsOnReload)
{
    {
        auto manager = qor::test::createOpenManager(database, 0);
        for (const char* name : {"first", "second", "third"})
            ASSERT_TRUE(manager->insertBank(-1, name, "", false));
    }
    // Leaves the indices 0, 5, 5: a gap and a tie at once. The tied banks come back in the order
    // of their ids.
    executeSql(database, "UPDATE banks SET bankindex = 5 WHERE bankid IN (2, 3)");

    qx::PresetManager manager(productName, 0, database);
    ASSERT_TRUE(manager.openPresetDatabase(true, false));
    EXPECT_EQ(manager.getBankName(1), "second");
    EXPECT_EQ(manager.getBankName(2), "third");
    manager.closePresetDatabase(false);
    // The new positions 1 and 2 were also written to the file, not just used in memory.
    EXPECT_TRUE(dumpDatabase(database).startsWith("1|0|first|65538|\n2|1|second|65538|\n3|2|third|65538|\n"));
}
