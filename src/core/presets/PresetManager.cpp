/*
 * Keeps banks of presets in an SQLite file and answers queries by position from an in-memory cache
 * that holds everything except the preset contents. Opening checks the file, migrates and mends a
 * writable one, and fills the cache. Edits of banks and presets run through modify_, which
 * executes their statements in one transaction, rereads the cache when asked, commits, swaps the
 * new cache in and then announces the change. Banks and presets also travel as exchange XML, which
 * importFactoryBanks uses to copy banks from a second manager. One re-entrant read-write lock
 * guards the connection and the cache, and the lower-level helpers count on their caller to hold
 * it.
 */
#include "core/presets/PresetManager.h"

#include "core/util/Base64.h"
#include "core/util/DelimitedMessage.h"
#include "core/util/ForeignXml.h"

#include <algorithm>
#include <sqlite3.h>

namespace qx
{
namespace
{
// A locked or busy database waits this long before an operation gives up.
constexpr int busyTimeoutMs = 2000;

// An edit can place a slot at most this far beyond the presets that a bank file holds.
constexpr juce::int64 maxIndexBeyondPresets = 4096;

// Stands for "the file breaks the manager's invariants" when no SQLite call failed.
constexpr int invariantBroken = SQLITE_CORRUPT;

// The edits lean on three properties of these tables. The foreign keys are deferred, so contents
// may be deleted before the preset that refers to them, as long as all agrees at commit. Neither
// bankindex nor presetindex is unique, so rows may share an index while a shift is under way. A
// NULL contentid marks an empty preset and is exempt from the foreign key.
const char* const schema[] = {
    "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,name VARCHAR(255) NOT NULL,"
    "created_with_version_code INTEGER NOT NULL,allow_condition TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL)",
    "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,presetindex INTEGER NOT NULL,"
    "name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,contentid INTEGER,"
    "FOREIGN KEY(bankid) REFERENCES banks(bankid) DEFERRABLE INITIALLY DEFERRED,"
    "FOREIGN KEY(contentid) REFERENCES presetcontents(contentid) DEFERRABLE INITIALLY DEFERRED)",
};

namespace xml
{
// These names are the exchange format itself: presetDataToXml and createBankXml write them and the
// validate and parse methods look for them, so changing one makes XML written earlier unreadable.
const char* const preset = "preset";
const char* const bank = "bank";
const char* const formatVersion = "manager_format_version";
const char* const name = "name";
const char* const flag = "flag";
const char* const index = "index";
const char* const productName = "product_name";
const char* const createdWith = "created_with";
const char* const allowCondition = "allow_condition";
const char* const content = "content";
// The reader accepts every version below firstUnknownFormatVersion, so the two constants must move
// together. Raising only the written version to 2 would make hasKnownFormatVersion refuse the
// manager's own output, including the XML that importFactoryBanks passes through.
constexpr int writtenFormatVersion = 1;
constexpr int firstUnknownFormatVersion = 2;
} // namespace xml

// The first child that is an element and not text.
juce::XmlElement* firstElementChild(juce::XmlElement& element)
{
    // JUCE keeps text between tags as child nodes too, so the first child may be text and has to
    // be passed over to reach the inlined state.
    for (auto* child : element.getChildIterator())
        if (!child->isTextElement())
            return child;
    return nullptr;
}

// Tags compare exactly: JUCE's own tag tests ignore case.
bool isTagged(const juce::XmlElement& element, const char* tag)
{
    return element.getTagName() == tag;
}

// The first child with exactly this tag.
juce::XmlElement* firstChildTagged(juce::XmlElement& element, const char* tag)
{
    for (auto* child : element.getChildIterator())
        if (isTagged(*child, tag))
            return child;
    return nullptr;
}

// A missing attribute reads as 0 and counts as known, as does 1, while 2 and above are refused.
// The value is read as 64 bits so that a huge number does not wrap into the known range:
// 4294967297 cut to 32 bits would be 1.
bool hasKnownFormatVersion(const juce::XmlElement& element)
{
    return element.getStringAttribute(xml::formatVersion).getLargeIntValue() < xml::firstUnknownFormatVersion;
}
} // namespace

PresetManager::PresetManager(juce::String productNameToUse, int presetsPerBankToUse, juce::File databaseFileToUse)
    : productName(std::move(productNameToUse))
    , presetsPerBank(presetsPerBankToUse)
    , databaseFile(std::move(databaseFileToUse))
{
}

// Closing here calls databaseClosed on listeners that are still registered, with a manager that is
// being destroyed but whose members all still exist. By then the connection is closed and the
// cache empty, so a query made from that callback gets the answers of a closed database.
PresetManager::~PresetManager()
{
    converters.clear();
    closePresetDatabase(true);
    allowConditionEvaluator.reset();
}

//==============================================================================
// Lifecycle

bool PresetManager::createPresetDatabase(const juce::File& file)
{
    // Works on a connection of its own and leaves the manager's open database alone. The schema
    // statements have no IF NOT EXISTS, so a file that already holds these tables makes this
    // return false.
    sqlite::Connection created;
    if (created.open(file, sqlite::OpenMode::readWriteCreate) != SQLITE_OK)
        return false;

    for (const char* statement : {"PRAGMA foreign_keys = 1", "PRAGMA user_version = 0"})
        if (created.execute(statement) != SQLITE_OK)
            return false;
    for (const char* statement : schema)
        if (created.execute(statement) != SQLITE_OK)
            return false;
    return true;
}

// Closes whatever was open, then brings the file into the state the other methods rely on, in an
// order that matters because the later steps use what the earlier ones set up. Any failing step
// leaves the manager closed, with the kind of failure kept for getLastOpenFailure.
bool PresetManager::openPresetDatabase(bool shouldBeWritable, bool notify)
{
    const juce::ScopedWriteLock writeLock(lock);
    closeConnection_();
    lastOpenFailure = OpenFailure::none;

    // Every failure after this point must leave through here: it sorts the error code into damaged
    // or unavailable and closes the connection, so that no half-checked database stays open behind
    // an empty cache.
    const auto fail = [this](int errorCode)
    {
        lastOpenFailure = sqlite::meansDamaged(errorCode) ? OpenFailure::damaged : OpenFailure::unavailable;
        closeConnection_();
        return false;
    };

    if (!databaseFile.existsAsFile())
        return fail(SQLITE_CANTOPEN);
    if (const int opened =
            connection.open(databaseFile, shouldBeWritable ? sqlite::OpenMode::readWrite : sqlite::OpenMode::readOnly);
        opened != SQLITE_OK)
        return fail(opened);
    connection.setBusyTimeout(busyTimeoutMs);

    // Set before the steps below because migrateColumns_, checkFixedSizeBanks_ and readCache_ all
    // read it to decide whether they may change the file. A later failure resets it through
    // closeConnection_.
    writable = shouldBeWritable;
    // Here -1 means not read yet. It makes importFactoryBanks read the version of the newly opened
    // file instead of using the one remembered from the file before.
    userVersion = -1;

    int errorCode = SQLITE_OK;
    const int storedVersion = readUserVersion_(errorCode);
    // A negative result has two sources: the query failed and errorCode says why, or the file
    // really stores a negative version. The second leaves errorCode at SQLITE_OK, so it is
    // reported as a broken invariant.
    if (storedVersion < 0)
        return fail(errorCode == SQLITE_OK ? invariantBroken : errorCode);

    if (writable)
    {
        // SQLite may open a write-protected file for reading only even when asked for both, so a
        // successful open does not show that the file can be written.
        if (!databaseFile.hasWriteAccess())
            return fail(SQLITE_READONLY);
        // A write probe: a locked or read-only file shows itself here, before anything else is written.
        if (!writeUserVersion_(storedVersion, errorCode))
            return fail(errorCode);
    }

    // The columns come first because readCache_ selects both of them by name. The highest ids must
    // be known before checkFixedSizeBanks_, which takes new preset ids from them when it fills
    // missing slots.
    if (!migrateColumns_(errorCode) || !readHighestIds_(errorCode))
        return fail(errorCode);
    if (presetsPerBank > 0 && !checkFixedSizeBanks_(errorCode))
        return fail(errorCode);
    // SQLite keeps this setting per connection and not in the file, so it is needed at each open.
    // It has no effect inside a transaction, which is why it runs before the one below begins.
    if (const int pragma = connection.execute("PRAGMA foreign_keys = 1"); pragma != SQLITE_OK)
        return fail(pragma);

    // Declared outside the block so that the new cache outlives the transaction and is installed
    // only after the commit. Installed earlier, it could show bank positions that a failed commit
    // has undone.
    std::optional<Cache> fresh;
    {
        // The reload may renumber bank positions; in a transaction, so that it lands whole or not at all.
        std::optional<sqlite::Transaction> transaction;
        if (writable)
        {
            transaction.emplace(connection);
            if (!transaction->isActive())
                return fail(connection.lastErrorCode());
        }
        fresh = readCache_(errorCode);
        if (!fresh)
            return fail(errorCode);
        if (transaction && !transaction->commit())
            return fail(connection.lastErrorCode());
    }
    installCache_(std::move(*fresh));

    // The announcement is made while the write lock is still held. A listener on this thread may
    // query the manager, because the lock is re-entrant, but other threads wait until all
    // listeners have returned.
    if (notify)
        announce_("pm_do", {}, [this](Listener& l) { l.databaseOpened(this); });
    return true;
}

void PresetManager::closePresetDatabase(bool notify)
{
    const juce::ScopedWriteLock writeLock(lock);
    closeConnection_();
    if (notify)
        announce_("pm_dc", {}, [this](Listener& l) { l.databaseClosed(this); });
}

// The caller holds the write lock. The cache goes together with the connection because its entries
// describe that file only; pointers handed out by bankAt_ and slotAt_ are dead after this.
void PresetManager::closeConnection_()
{
    writable = false;
    connection.close();
    cache = {};
}

PresetManager::OpenFailure PresetManager::getLastOpenFailure() const
{
    const juce::ScopedReadLock readLock(lock);
    return lastOpenFailure;
}

int PresetManager::readUserVersion_(int& errorCode) const
{
    sqlite::Statement query(connection, "PRAGMA user_version;");
    if (query.nextRow())
        return query.getInt(0);
    errorCode = query.resultCode() == SQLITE_DONE ? invariantBroken : query.resultCode();
    return -1;
}

bool PresetManager::writeUserVersion_(int versionCode, int& errorCode)
{
    // A plain number from this program, not a value from outside: PRAGMA takes no bound values.
    const auto statement = "PRAGMA user_version = " + juce::String(versionCode);
    errorCode = connection.execute(statement.toRawUTF8());
    return errorCode == SQLITE_OK;
}

int PresetManager::getUserVersion()
{
    const juce::ScopedReadLock readLock(lock);
    int errorCode = SQLITE_OK;
    return readUserVersion_(errorCode);
}

bool PresetManager::setUserVersion(int versionCode)
{
    const juce::ScopedWriteLock writeLock(lock);
    int errorCode = SQLITE_OK;
    return writeUserVersion_(versionCode, errorCode);
}

// Finds a missing column by preparing a SELECT that names it: SQLite resolves column names while
// preparing, so the statement is invalid when the column is absent. The additions carry defaults
// because SQLite can add a NOT NULL column only with a default that is not NULL.
bool PresetManager::migrateColumns_(int& errorCode)
{
    struct Column
    {
        const char* probe;
        const char* addition;
    };
    static constexpr Column columns[] = {
        {"SELECT created_with_version_code FROM banks",
         "ALTER TABLE banks ADD COLUMN created_with_version_code INTEGER NOT NULL DEFAULT '65538'"},
        {"SELECT allow_condition FROM banks", "ALTER TABLE banks ADD COLUMN allow_condition TEXT NOT NULL DEFAULT ''"},
    };

    for (const auto& column : columns)
    {
        if (sqlite::Statement(connection, column.probe).isValid())
            continue;
        // A read-only file keeps its old columns; a writable one must gain them.
        const int added = connection.execute(column.addition);
        if (writable && added != SQLITE_OK)
        {
            errorCode = added;
            return false;
        }
    }
    return true;
}

// Loads the counters from which new rows get their ids. MAX over an empty table gives one row
// holding NULL, which reads as 0, so the first id handed out is 1. That keeps 0 free to mean no
// preset in a slot and no contents in a preset.
bool PresetManager::readHighestIds_(int& errorCode)
{
    const std::pair<const char*, juce::int64*> tables[] = {
        {"SELECT MAX(bankid) FROM banks", &highestBankId},
        {"SELECT MAX(presetid) FROM presets", &highestPresetId},
        {"SELECT MAX(contentid) FROM presetcontents", &highestContentId},
    };
    for (const auto& [sql, highest] : tables)
    {
        sqlite::Statement query(connection, sql);
        if (!query.nextRow())
        {
            errorCode = query.resultCode();
            return false;
        }
        *highest = std::max(juce::int64(0), query.getInt64(0));
    }
    return true;
}

// Makes each bank hold exactly one row for every index from 0 to presetsPerBank - 1. With four
// slots and rows at 0, 1, 1 and 7, the second row at 1 and the row at 7 are bad, and slots 2 and 3
// are missing: two empty rows are inserted and two rows deleted. A file opened read-only has to be
// right already.
bool PresetManager::checkFixedSizeBanks_(int& errorCode)
{
    const auto failWith = [&errorCode](int code)
    {
        errorCode = code;
        return false;
    };

    sqlite::Statement banks(connection, "SELECT bankid FROM banks");
    if (!banks.isValid())
        return failWith(banks.resultCode());

    // The ids are collected first, so the banks query has run to its end before the presets are
    // examined. The repairs are only gathered in the loop below and written afterwards, so no row
    // changes under a statement that is still reading.
    std::vector<juce::int64> bankIds;
    while (banks.nextRow())
        bankIds.push_back(banks.getInt64(0));
    if (!banks.succeeded())
        return failWith(banks.resultCode());

    std::vector<juce::int64> badRows;
    std::vector<std::pair<juce::int64, int>> missingSlots;
    for (const auto bankId : bankIds)
    {
        sqlite::Statement rows(connection, "SELECT presetid, presetindex, contentid FROM presets WHERE bankid = ?1");
        rows.bind(1, bankId);
        if (!rows.isValid())
            return failWith(rows.resultCode());

        std::vector<bool> seen(size_t(presetsPerBank), false);
        while (rows.nextRow())
        {
            // Read as 64 bits and range-checked before it is used as a subscript, since the file
            // may hold any number. Of several rows with one index, the first that the query
            // returns keeps the slot.
            const auto index = rows.getInt64(1);
            if (index < 0 || index >= presetsPerBank || seen[size_t(index)])
                badRows.push_back(rows.getInt64(0));
            else
                seen[size_t(index)] = true;
        }
        if (!rows.succeeded())
            return failWith(rows.resultCode());

        for (int index = 0; index < presetsPerBank; ++index)
            if (!seen[size_t(index)])
                missingSlots.emplace_back(bankId, index);
    }

    if (badRows.empty() && missingSlots.empty())
        return true;
    // The factory file must be well formed: a read-only file cannot be mended.
    if (!writable)
        return failWith(invariantBroken);

    // The contents of deleted rows stay in place.
    sqlite::Transaction transaction(connection);
    // All repairs share one transaction, so a failure halfway leaves the file as it was found and
    // not with some banks mended.
    if (!transaction.isActive())
        return failWith(connection.lastErrorCode());
    for (const auto& [bankId, index] : missingSlots)
        if (!insertPresetRow_(bankId, index, {}, 0, 0))
            return failWith(connection.lastErrorCode());
    for (const auto presetId : badRows)
        if (!runWithIds_("DELETE FROM presets WHERE presetid = ?1", {presetId}))
            return failWith(connection.lastErrorCode());
    if (!transaction.commit())
        return failWith(connection.lastErrorCode());
    return true;
}

bool PresetManager::isOpen() const
{
    const juce::ScopedReadLock readLock(lock);
    return connection.isOpen();
}

bool PresetManager::isWritable() const
{
    const juce::ScopedReadLock readLock(lock);
    return connection.isOpen() && writable;
}

void PresetManager::addListener(Listener* listener)
{
    listeners.add(listener);
}

void PresetManager::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void PresetManager::registerContentConverter(const juce::String& foreignProductName,
                                             std::unique_ptr<ContentConverter> converter)
{
    // Registering a second converter under the same foreign product name replaces and destroys the
    // first.
    const juce::ScopedWriteLock writeLock(lock);
    converters[foreignProductName] = std::move(converter);
}

// Changes no bank by itself: the allowed flags follow the new evaluator at the next
// updateBankAllowance, which also runs each time a cache is installed. A null evaluator allows
// every bank.
void PresetManager::setAllowConditionEvaluator(std::unique_ptr<AllowConditionEvaluator> evaluator)
{
    const juce::ScopedWriteLock writeLock(lock);
    allowConditionEvaluator = std::move(evaluator);
}

//==============================================================================
// The cache

std::optional<PresetManager::Cache> PresetManager::readCache_(int& errorCode)
{
    const auto failWith = [&errorCode](int code) -> std::optional<Cache>
    {
        // A query that merely stopped short reports SQLITE_OK or SQLITE_DONE, which says nothing
        // about a failure. Those two become invariantBroken so that the caller gets an error code
        // whenever it gets no cache.
        errorCode = code != SQLITE_OK && code != SQLITE_DONE ? code : invariantBroken;
        return std::nullopt;
    };

    Cache fresh;
    {
        sqlite::Statement count(connection, "SELECT COUNT(1) FROM banks");
        if (!count.nextRow())
            return failWith(count.resultCode());
        fresh.bankOrder.reserve(size_t(std::max(juce::int64(0), count.getInt64(0))));
    }

    sqlite::Statement banks(connection, "SELECT bankid, bankindex, name, created_with_version_code, allow_condition "
                                        "FROM banks ORDER BY bankindex, bankid");
    if (!banks.isValid())
        return failWith(banks.resultCode());

    // A bank's position is its rank in the sorted query, not its stored index. Stored indexes 0, 2
    // and 5 become positions 0, 1 and 2, so the second and third banks are noted for rewriting.
    // shiftBanks_ depends on this, because it compares stored indexes with positions. A read-only
    // file keeps its numbers and only the cache has the dense order.
    std::vector<std::pair<juce::int64, int>> renumbered;
    while (banks.nextRow())
    {
        const auto bankId = banks.getInt64(0);
        const int position = int(fresh.bankOrder.size());
        if (writable && banks.getInt64(1) != position)
            renumbered.emplace_back(bankId, position);

        fresh.banks.emplace(bankId, BankEntry{banks.getText(2), banks.getInt(3), banks.getText(4), true, {}});
        fresh.bankOrder.push_back(bankId);
        highestBankId = std::max(highestBankId, bankId);
    }
    if (!banks.succeeded())
        return failWith(banks.resultCode());

    // The updates wait until the banks query has reached its end, so that bankindex, the column it
    // sorts by, does not change while it is being read.
    std::sort(renumbered.begin(), renumbered.end());
    for (const auto& [bankId, position] : renumbered)
        if (!runWithIds_("UPDATE banks SET bankindex = ?1 WHERE bankid = ?2", {position, bankId}))
            return failWith(connection.lastErrorCode());

    // One pass over the presets: a bank of any size has as many slots as it has rows, so the rows are counted
    // first and placed after.
    struct Row
    {
        juce::int64 presetId, bankId, index;
    };
    std::vector<Row> rows;
    std::unordered_map<juce::int64, juce::int64> rowsPerBank;

    sqlite::Statement presets(connection, "SELECT presetid, bankid, presetindex, name, contentid, flag FROM presets");
    if (!presets.isValid())
        return failWith(presets.resultCode());
    while (presets.nextRow())
    {
        const Row row{presets.getInt64(0), presets.getInt64(1), presets.getInt64(2)};
        // A NULL contentid becomes 0, the cache's mark for an empty preset. No real contents can
        // be mistaken for it, as insertContent_ hands out ids from 1 upwards.
        const auto contentId = presets.isNull(4) ? 0 : presets.getInt64(4);
        highestPresetId = std::max(highestPresetId, row.presetId);

        PresetEntry entry;
        entry.contentId = contentId;
        // An empty preset keeps the default name and flag whatever its row holds, so the queries
        // do not show a name left behind without contents.
        if (contentId != 0)
        {
            entry.name = presets.getText(3);
            entry.flag = presets.getInt(5);
        }
        fresh.presets.insert_or_assign(row.presetId, std::move(entry));
        rows.push_back(row);
        ++rowsPerBank[row.bankId];
    }
    if (!presets.succeeded())
        return failWith(presets.resultCode());

    // Slots start at 0, which means no preset. In banks of any size the number of rows sets the
    // number of slots: rows at 0, 1 and 5 give three slots, the row at 5 falls outside and slot 2
    // stays 0. A bank without rows gets no slots, because the map lookup adds a count of 0.
    for (auto& [bankId, bank] : fresh.banks)
        bank.presetIds.assign(size_t(presetsPerBank > 0 ? juce::int64(presetsPerBank) : rowsPerBank[bankId]), 0);

    // A row whose bank is unknown or whose index lies outside the bank's slots is left out.
    for (const auto& row : rows)
    {
        const auto bank = fresh.banks.find(row.bankId);
        if (bank != fresh.banks.end() && row.index >= 0 && row.index < juce::int64(bank->second.presetIds.size()))
            bank->second.presetIds[size_t(row.index)] = row.presetId;
    }
    return fresh;
}

void PresetManager::installCache_(Cache&& fresh)
{
    // Replacing the cache destroys the old entries, so pointers from bankAt_ or slotAt_ must not
    // be used past this line. Freshly read banks are marked as allowed until the evaluator has
    // been asked, which is why the allowance is worked out at once.
    cache = std::move(fresh);
    updateBankAllowance(true);
}

// Needed after edits that were made with reload set to false, since those leave the cache behind
// the file. On failure the old cache stays. A writable file gets a transaction because readCache_
// may renumber the banks.
bool PresetManager::reloadCache()
{
    const juce::ScopedWriteLock writeLock(lock);
    std::optional<sqlite::Transaction> transaction;
    if (writable)
    {
        transaction.emplace(connection);
        if (!transaction->isActive())
            return false;
    }
    int errorCode = SQLITE_OK;
    auto fresh = readCache_(errorCode);
    if (!fresh || (transaction && !transaction->commit()))
        return false;
    installCache_(std::move(*fresh));
    return true;
}

// Asks the evaluator about every bank and returns whether any flag differs from the one in the
// cache. Listeners hear of it once, after all flags are set, so a callback does not see a
// half-updated list.
bool PresetManager::updateBankAllowance(bool notify)
{
    const juce::ScopedWriteLock writeLock(lock);
    bool changed = false;
    for (auto& [id, bank] : cache.banks)
    {
        const bool allowed =
            allowConditionEvaluator == nullptr || allowConditionEvaluator->isAllowed(bank.allowCondition);
        changed = changed || allowed != bank.allowed;
        bank.allowed = allowed;
    }
    if (changed && notify)
        listeners.call([this](Listener& l) { l.bankAllowanceChanged(this); });
    return changed;
}

//==============================================================================
// Queries

const PresetManager::BankEntry* PresetManager::bankAt_(int bank, juce::int64* bankId) const
{
    // Turns a position into a bank id through bankOrder and then into its entry. The pointer leads
    // into the cache, so the caller must hold the lock and drop it before a new cache is
    // installed. bankId is written only on success, and getBankId relies on that.
    if (!connection.isOpen() || bank < 0 || bank >= int(cache.bankOrder.size()))
        return nullptr;
    const auto id = cache.bankOrder[size_t(bank)];
    const auto found = cache.banks.find(id);
    if (found == cache.banks.end())
        return nullptr;
    if (bankId != nullptr)
        *bankId = id;
    return &found->second;
}

// Gives either a complete slot or a default one, never a bank without its preset, so callers need
// to test only the preset pointer. A slot holding 0 has no row in the cache and therefore comes
// back as absent, while a preset that has a row but no contents is found, with contentId 0.
PresetManager::Slot PresetManager::slotAt_(int bank, int preset) const
{
    Slot slot;
    slot.bank = bankAt_(bank, &slot.bankId);
    if (slot.bank == nullptr || preset < 0 || preset >= int(slot.bank->presetIds.size()))
        return {};
    const auto found = cache.presets.find(slot.bank->presetIds[size_t(preset)]);
    if (found == cache.presets.end())
        return {};
    slot.presetId = found->first;
    slot.preset = &found->second;
    return slot;
}

int PresetManager::getNumBanks() const
{
    const juce::ScopedReadLock readLock(lock);
    return connection.isOpen() ? int(cache.bankOrder.size()) : 0;
}

juce::int64 PresetManager::getBankId(int bank) const
{
    const juce::ScopedReadLock readLock(lock);
    juce::int64 id = -1;
    return bankAt_(bank, &id) != nullptr ? id : -1;
}

juce::String PresetManager::getBankName(int bank) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto* entry = bankAt_(bank);
    return entry != nullptr ? entry->name : juce::String();
}

int PresetManager::getBankCreatedWith(int bank) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto* entry = bankAt_(bank);
    return entry != nullptr ? entry->createdWith : -1;
}

bool PresetManager::isBankAllowed(int bank) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto* entry = bankAt_(bank);
    return entry != nullptr && entry->allowed;
}

// A position without a bank counts as empty. A bank of any size is empty only when it has no
// slots, so one holding a single empty preset counts as used. In a fixed-size bank the slots are
// always there, so it is empty when none of them has contents.
bool PresetManager::isBankEmpty(int bank, bool namedCountsAsUsed) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto* entry = bankAt_(bank);
    if (entry == nullptr)
        return true;
    if (namedCountsAsUsed && entry->name.isNotEmpty())
        return false;
    if (presetsPerBank == 0)
        return entry->presetIds.empty();
    return std::none_of(entry->presetIds.begin(), entry->presetIds.end(),
                        [this](juce::int64 id)
                        {
                            const auto found = cache.presets.find(id);
                            return found != cache.presets.end() && found->second.contentId != 0;
                        });
}

int PresetManager::getNumPresets(int bank) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto* entry = bankAt_(bank);
    return entry != nullptr ? int(entry->presetIds.size()) : 0;
}

juce::String PresetManager::getPresetName(int bank, int preset) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto slot = slotAt_(bank, preset);
    return slot.preset != nullptr ? slot.preset->name : juce::String();
}

juce::String PresetManager::getPresetNameRef(int bank, int preset) const
{
    return getPresetName(bank, preset);
}

juce::int64 PresetManager::getPresetId(int bank, int preset) const
{
    const juce::ScopedReadLock readLock(lock);
    return slotAt_(bank, preset).presetId;
}

int PresetManager::getPresetFlag(int bank, int preset) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto slot = slotAt_(bank, preset);
    return slot.preset != nullptr ? slot.preset->flag : 0;
}

bool PresetManager::isPresetEmpty(int bank, int preset) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto slot = slotAt_(bank, preset);
    return slot.preset == nullptr || slot.preset->contentId == 0;
}

// Contents are not cached: each call reads the blob from the file. It returns false both when the
// query fails and when there is no such row.
bool PresetManager::readContent_(juce::int64 contentId, juce::MemoryBlock& out) const
{
    sqlite::Statement query(connection, "SELECT content FROM presetcontents WHERE contentid = ?1");
    query.bind(1, contentId);
    if (!query.nextRow())
        return false;
    query.getBlob(0, out);
    return true;
}

bool PresetManager::getPresetContent(int bank, int preset, juce::MemoryBlock& out) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto slot = slotAt_(bank, preset);
    if (slot.preset == nullptr || slot.preset->contentId == 0)
        return false;
    return readContent_(slot.preset->contentId, out);
}

bool PresetManager::findPresetPosition(juce::int64 presetId, int& bank, int& preset) const
{
    const juce::ScopedReadLock readLock(lock);
    // A slot without a preset row holds 0, which no search may find.
    if (!connection.isOpen() || cache.presets.count(presetId) == 0)
        return false;
    // Searches the banks in order, slot by slot, and writes bank and preset only when it finds the
    // id. The lookup with at() relies on readCache_ filling bankOrder and banks together. A preset
    // whose row was left out of the slots is in the cache but has no position, so the search ends
    // with false.
    for (size_t b = 0; b < cache.bankOrder.size(); ++b)
    {
        const auto& slots = cache.banks.at(cache.bankOrder[b]).presetIds;
        if (const auto found = std::find(slots.begin(), slots.end(), presetId); found != slots.end())
        {
            bank = int(b);
            preset = int(found - slots.begin());
            return true;
        }
    }
    return false;
}

//==============================================================================
// The modification frame

bool PresetManager::modify_(Requires requirement, bool reload, bool notify, const std::function<Change()>& statements,
                            const std::function<void()>& announce)
{
    // The frame for every edit of banks and presets: lock, check, run the statements in a
    // transaction, reread, commit, install, announce. Change::none counts as success, yet nothing
    // is reloaded or announced. Without reload the cache keeps describing the file as it was
    // before the edit, and later edits take their positions from it, so the caller must call
    // reloadCache before it relies on them.
    const juce::ScopedWriteLock writeLock(lock);
    if (!connection.isOpen() || (requirement == Requires::writable && !writable))
        return false;

    sqlite::Transaction transaction(connection);
    if (!transaction.isActive())
        return false;

    // The statements still see the old cache here, which is what lets them look up ids and
    // contents of the rows they change. They also work out final positions, which the announcement
    // then reads through shared references.
    const Change change = statements();
    if (change != Change::made)
        return change == Change::none; // rolled back: nothing was written

    // The reload reads inside the transaction, so a failure leaves both the file and the cache as they were.
    std::optional<Cache> fresh;
    if (reload)
    {
        int errorCode = SQLITE_OK;
        fresh = readCache_(errorCode);
        if (!fresh)
            return false;
    }
    if (!transaction.commit())
        return false;
    // Only a committed state reaches the cache. From here on the entries that the statements
    // looked at are gone, which is why the announcements carry positions and not entries.
    if (fresh)
        installCache_(std::move(*fresh));

    if (notify)
        announce();
    return true;
}

void PresetManager::announce_(const char* key, std::initializer_list<int> numbers,
                              const std::function<void(Listener&)>& call)
{
    // Sends the same event by two routes. Moving bank 2 to position 5 makes a message of the key
    // pm_bm, then 2, then 5, which JUCE posts to the action listeners for later delivery, while
    // the registered listeners are called directly before this returns.
    DelimitedMessage message(';');
    message.add(juce::String(key));
    for (const int number : numbers)
        message.add(number);
    sendActionMessage(message.toString());
    listeners.call(call);
}

void PresetManager::announcePresetChanged_(int bank, int preset)
{
    announce_("pm_ph", {bank, preset}, [&](Listener& l) { l.presetChanged(this, bank, preset); });
}

//==============================================================================
// Statements

bool PresetManager::runWithIds_(const char* sql, std::initializer_list<juce::int64> values)
{
    // Binds the values to ?1, ?2 and so on in the order given, so the list must follow the
    // numbering in the SQL and not the order in which the columns appear.
    sqlite::Statement statement(connection, sql);
    int position = 1;
    for (const auto value : values)
        statement.bind(position++, value);
    return statement.run();
}

namespace
{
// "+ 1 WHERE 1 AND bankindex >= ?1 AND bankindex < ?2": only the operators vary; the bounds are bound values.
template <typename IndexRun>
juce::String shiftStatement(const char* table, const char* column, const char* filter, int delta, const IndexRun& run,
                            int firstBound)
{
    // A negative bound means that side is open and adds no condition. For presetindex with delta
    // -1, firstBound 2, a lower bound that is not inclusive and an upper one that is, the text
    // ends in "presetindex - 1 WHERE bankid = ?1 AND presetindex > ?2 AND presetindex <= ?3". The
    // number moves on only for a bound that is written, so with the upper bound alone that one
    // becomes ?2.
    juce::String sql;
    sql << "UPDATE " << table << " SET " << column << " = " << column << (delta > 0 ? " + 1" : " - 1") << filter;
    int bound = firstBound;
    if (run.lower >= 0)
        sql << " AND " << column << (run.lowerInclusive ? " >= ?" : " > ?") << bound++;
    if (run.upper >= 0)
        sql << " AND " << column << (run.upperInclusive ? " <= ?" : " < ?") << bound++;
    return sql;
}

// Must skip absent bounds exactly as shiftStatement does and start from the same firstBound,
// otherwise a value lands on the wrong parameter.
template <typename IndexRun>
void bindRun(sqlite::Statement& statement, int firstBound, const IndexRun& run)
{
    int position = firstBound;
    if (run.lower >= 0)
        statement.bind(position++, run.lower);
    if (run.upper >= 0)
        statement.bind(position++, run.upper);
}
} // namespace

bool PresetManager::shiftBanks_(int delta, IndexRun run)
{
    sqlite::Statement statement(connection,
                                shiftStatement("banks", "bankindex", " WHERE 1", delta, run, 1).toRawUTF8());
    bindRun(statement, 1, run);
    return statement.run();
}

bool PresetManager::shiftPresets_(juce::int64 bankId, int delta, IndexRun run)
{
    // The bank id takes ?1 in the filter, so the bounds start at 2, both in the text and in
    // bindRun. Without that filter the shift would move presets of every bank.
    sqlite::Statement statement(
        connection, shiftStatement("presets", "presetindex", " WHERE bankid = ?1", delta, run, 2).toRawUTF8());
    statement.bind(1, bankId);
    bindRun(statement, 2, run);
    return statement.run();
}

bool PresetManager::insertBankRow_(juce::int64 bankId, int position, const juce::String& name, int createdWith,
                                   const juce::String& allowCondition)
{
    sqlite::Statement statement(connection, "INSERT INTO banks (bankid, bankindex, name, created_with_version_code, "
                                            "allow_condition) VALUES (?1, ?2, ?3, ?4, ?5)");
    statement.bind(1, bankId).bind(2, position).bind(3, name).bind(4, createdWith).bind(5, allowCondition);
    return statement.run();
}

bool PresetManager::insertPresetRow_(juce::int64 bankId, int index, const juce::String& name, int flag,
                                     juce::int64 contentId)
{
    sqlite::Statement statement(connection, "INSERT INTO presets (presetid, bankid, presetindex, name, flag, "
                                            "contentid) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // The id is used up even if the insert fails or the transaction is rolled back. That only
    // leaves a gap, as the counter does not go back and so cannot hand out an id twice.
    statement.bind(1, ++highestPresetId).bind(2, bankId).bind(3, index).bind(4, name).bind(5, flag);
    // No contents must be stored as NULL: a 0 would refer to a contents row that does not exist,
    // and the foreign key would make the commit fail.
    if (contentId != 0)
        statement.bind(6, contentId);
    else
        statement.bindNull(6);
    return statement.run();
}

// Sets contentId before the insert is tried, so the value means something only when this returns
// true.
bool PresetManager::insertContent_(const juce::MemoryBlock& content, juce::int64& contentId)
{
    contentId = ++highestContentId;
    sqlite::Statement statement(connection, "INSERT INTO presetcontents (contentid, content) VALUES (?1, ?2)");
    statement.bind(1, contentId).bindBlob(2, content);
    return statement.run();
}

bool PresetManager::setPresetName_(juce::int64 presetId, const juce::String& name)
{
    sqlite::Statement statement(connection, "UPDATE presets SET name = ?1 WHERE presetid = ?2");
    statement.bind(1, name).bind(2, presetId);
    return statement.run();
}

// Writes a bank with all its slots inside the caller's transaction and replaces position by the
// place the bank really got. bankCount comes from the caller because the cache does not yet know
// of banks inserted earlier in the same transaction.
bool PresetManager::insertBankWithPresets_(int& position, const BankData& bank, int bankCount)
{
    const int count = bankCount;
    // A negative position appends and one past the end is pulled back. With five banks, -1 and 9
    // both become 5, while 2 stays 2.
    position = position < 0 ? count : std::min(position, count);

    // The presets are ordered by index, so the first and last keys bound all of them. Checking
    // before the first statement refuses a bank that does not fit without writing anything. An
    // empty bank gives 0 and -1 and passes.
    const auto firstIndex = bank.presets.empty() ? 0 : bank.presets.begin()->first;
    const auto lastIndex = bank.presets.empty() ? -1 : bank.presets.rbegin()->first;
    if (firstIndex < 0 || (presetsPerBank > 0 && lastIndex >= presetsPerBank))
        return false;

    const auto bankId = ++highestBankId;
    // Room is made before the bank goes in. The other way round, the shift would catch the new row
    // as well and leave its position vacant.
    if (!shiftBanks_(+1, IndexRun::from(position)) ||
        !insertBankRow_(bankId, position, bank.name, bank.createdWith, bank.allowCondition))
        return false;

    // Here next is the first index not yet written, and gaps are filled with empty rows. With four
    // slots and presets at 1 and 2, row 0 is written empty, then 1 and 2 with contents, and the
    // last loop adds an empty row 3. In banks of any size the last loop adds nothing, so the bank
    // ends with its last preset.
    int next = 0;
    for (const auto& [index, preset] : bank.presets)
    {
        for (; next < index; ++next)
            if (!insertPresetRow_(bankId, next, {}, 0, 0))
                return false;
        juce::int64 contentId = 0;
        if (!insertContent_(preset.content, contentId) ||
            !insertPresetRow_(bankId, index, preset.name, preset.flag, contentId))
            return false;
        next = index + 1;
    }
    for (; next < presetsPerBank; ++next)
        if (!insertPresetRow_(bankId, next, {}, 0, 0))
            return false;
    return true;
}

//==============================================================================
// Modifications of banks

bool PresetManager::insertBank(int position, const juce::String& name, const juce::String& allowCondition, bool notify)
{
    BankData bank;
    bank.name = name;
    bank.allowCondition = allowCondition;
    bank.createdWith = thisVersionCode;
    // Both lambdas share position by reference: the first turns -1 or a too large value into the
    // real place, and the second announces that place.
    return modify_(
        Requires::writable, true, notify,
        [&] { return insertBankWithPresets_(position, bank, getNumBanks()) ? Change::made : Change::failed; },
        [&] { announce_("pm_bi", {position}, [&](Listener& l) { l.bankInserted(this, position); }); });
}

bool PresetManager::insertBankFromXml(int position, std::unique_ptr<juce::XmlElement> bankXml,
                                      const juce::String& sourceName, bool notify)
{
    // Held over the check, the parsing and the insertion, so the database cannot be closed or
    // reopened in between by another thread. The inner calls take the lock again, which the same
    // thread may do.
    const juce::ScopedWriteLock writeLock(lock);
    if (!isWritable())
        return false;
    const auto bank = parseBankXml(bankXml, sourceName, notify);
    return bank.has_value() && insertBankWithPresets(position, *bank, notify);
}

bool PresetManager::insertBankWithPresets(int position, const BankData& bank, bool notify)
{
    return modify_(
        Requires::open, true, notify,
        [&] { return insertBankWithPresets_(position, bank, getNumBanks()) ? Change::made : Change::failed; },
        [&] { announce_("pm_bi", {position}, [&](Listener& l) { l.bankInserted(this, position); }); });
}

bool PresetManager::deleteBank(int bank, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            juce::int64 bankId = -1;
            const auto* entry = bankAt_(bank, &bankId);
            if (entry == nullptr)
                return Change::failed;
            // Contents are not removed along with their preset, so they are deleted one by one
            // with the ids from the cache. They may go before the presets that refer to them,
            // because the foreign keys are checked only at commit.
            for (const auto presetId : entry->presetIds)
                if (const auto found = cache.presets.find(presetId);
                    found != cache.presets.end() && found->second.contentId > 0 &&
                    !runWithIds_("DELETE FROM presetcontents WHERE contentid = ?1", {found->second.contentId}))
                    return Change::failed;
            // The banks behind close the gap as the last step. Deleting bank 2 of five moves the
            // banks at 3 and 4 to 2 and 3, which keeps stored indexes equal to positions.
            const bool deleted = runWithIds_("DELETE FROM presets WHERE bankid = ?1", {bankId}) &&
                                 runWithIds_("DELETE FROM banks WHERE bankid = ?1", {bankId}) &&
                                 shiftBanks_(-1, IndexRun::after(bank));
            return deleted ? Change::made : Change::failed;
        },
        [&] { announce_("pm_bd", {bank}, [&](Listener& l) { l.bankDeleted(this, bank); }); });
}

bool PresetManager::renameBank(int bank, const juce::String& name, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            juce::int64 bankId = -1;
            const auto* entry = bankAt_(bank, &bankId);
            if (entry == nullptr)
                return Change::failed;
            if (entry->name == name)
                return Change::none;
            sqlite::Statement statement(connection, "UPDATE banks SET name = ?1 WHERE bankid = ?2");
            statement.bind(1, name).bind(2, bankId);
            return statement.run() ? Change::made : Change::failed;
        },
        [&] { announce_("pm_bh", {bank}, [&](Listener& l) { l.bankRenamed(this, bank); }); });
}

bool PresetManager::moveBank(int from, int to, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            juce::int64 bankId = -1;
            if (from == to || bankAt_(from, &bankId) == nullptr || bankAt_(to) == nullptr)
                return Change::failed;
            // Only the banks between the two places move, by one towards the place that becomes
            // free. From 1 to 3, the banks at 2 and 3 go to 1 and 2; from 3 to 1, those at 1 and 2
            // go to 2 and 3. The moved bank is then placed by its id, since after the shift its
            // old index also belongs to a neighbour.
            const bool shifted = from < to ? shiftBanks_(-1, IndexRun::after(from).through(to))
                                           : shiftBanks_(+1, IndexRun::from(to).before(from));
            return shifted && runWithIds_("UPDATE banks SET bankindex = ?1 WHERE bankid = ?2", {to, bankId})
                       ? Change::made
                       : Change::failed;
        },
        [&] {
            announce_("pm_bm", {from, to}, [&](Listener& l) { l.bankMoved(this, from, to); });
        });
}

//==============================================================================
// Modifications of presets

bool PresetManager::insertPreset(int bank, int position, const juce::String& name, int flag,
                                 const juce::MemoryBlock* content, bool reload, bool notify)
{
    // Does not look at presetsPerBank. That fixed-size banks neither grow nor shrink is a rule
    // kept by insertEmptyPreset, storePreset and deletePreset, so a direct caller of this method
    // or of deletePresetAt has to keep it too.
    return modify_(
        Requires::open, reload, notify,
        [&]
        {
            juce::int64 bankId = -1;
            const auto* entry = bankAt_(bank, &bankId);
            if (entry == nullptr)
                return Change::failed;
            const int count = int(entry->presetIds.size());
            position = position < 0 ? count : std::min(position, count);

            juce::int64 contentId = 0;
            // The order matters: the shift frees the position before the new row takes it, and the
            // contents must exist first so that contentId is known. Without contents contentId
            // stays 0 and the row is stored as an empty preset.
            const bool inserted = shiftPresets_(bankId, +1, IndexRun::from(position)) &&
                                  (content == nullptr || insertContent_(*content, contentId)) &&
                                  insertPresetRow_(bankId, position, name, flag, contentId);
            return inserted ? Change::made : Change::failed;
        },
        [&] {
            announce_("pm_pi", {bank, position}, [&](Listener& l) { l.presetInserted(this, bank, position); });
        });
}

bool PresetManager::insertEmptyPreset(int bank, int position, bool notify)
{
    const juce::ScopedWriteLock writeLock(lock);
    // The check and the insertion happen under one lock, so the database cannot change from
    // writable to closed between them.
    return presetsPerBank <= 0 && isWritable() && insertPreset(bank, position, {}, 0, nullptr, true, notify);
}

bool PresetManager::deletePresetAt(int bank, int preset, bool reload, bool notify)
{
    return modify_(
        Requires::open, reload, notify,
        [&]
        {
            const auto slot = slotAt_(bank, preset);
            if (slot.preset == nullptr)
                return Change::failed;
            // Removes the row itself, so the presets behind it move up by one and the bank gets
            // shorter. clearPreset is the counterpart that keeps the slot.
            const bool deleted =
                (slot.preset->contentId <= 0 ||
                 runWithIds_("DELETE FROM presetcontents WHERE contentid = ?1", {slot.preset->contentId})) &&
                runWithIds_("DELETE FROM presets WHERE presetid = ?1", {slot.presetId}) &&
                shiftPresets_(slot.bankId, -1, IndexRun::after(preset));
            return deleted ? Change::made : Change::failed;
        },
        [&] {
            announce_("pm_pd", {bank, preset}, [&](Listener& l) { l.presetDeleted(this, bank, preset); });
        });
}

bool PresetManager::deletePreset(int bank, int preset, bool notify)
{
    const juce::ScopedWriteLock writeLock(lock);
    return presetsPerBank <= 0 && isWritable() && deletePresetAt(bank, preset, true, notify);
}

bool PresetManager::replacePreset(int bank, int preset, const juce::String& name, int flag,
                                  const juce::MemoryBlock* content, bool reload, bool notify)
{
    return modify_(
        Requires::open, reload, notify,
        [&]
        {
            // Overwrites the row in place, so the preset keeps its id and position, and no other
            // preset moves.
            const auto slot = slotAt_(bank, preset);
            if (slot.preset == nullptr)
                return Change::failed;
            if (slot.preset->contentId != 0 &&
                !runWithIds_("DELETE FROM presetcontents WHERE contentid = ?1", {slot.preset->contentId}))
                return Change::failed;

            juce::int64 contentId = 0;
            if (content != nullptr && !insertContent_(*content, contentId))
                return Change::failed;

            sqlite::Statement update(connection,
                                     "UPDATE presets SET contentid = ?1, name = ?2, flag = ?3 WHERE presetid = ?4");
            // Null contents turn the slot into an empty one, and the name and flag passed in are
            // then ignored. This agrees with readCache_, which shows no name or flag for a preset
            // without contents.
            if (content != nullptr)
                update.bind(1, contentId).bind(2, name).bind(3, flag);
            else
                update.bindNull(1).bind(2, juce::String()).bind(3, 0);
            update.bind(4, slot.presetId);
            return update.run() ? Change::made : Change::failed;
        },
        [&] { announcePresetChanged_(bank, preset); });
}

// Overwriting works in banks of either kind, while inserting would lengthen the bank and is
// therefore refused when the bank size is fixed.
bool PresetManager::storePreset(bool insert, int bank, int preset, const PresetData& data, bool notify)
{
    const juce::ScopedWriteLock writeLock(lock);
    if (!isWritable())
        return false;
    if (!insert)
        return replacePreset(bank, preset, data.name, data.flag, &data.content, true, notify);
    return presetsPerBank <= 0 && insertPreset(bank, preset, data.name, data.flag, &data.content, true, notify);
}

bool PresetManager::storePresetFromXml(bool insert, int bank, int preset, std::unique_ptr<juce::XmlElement> presetXml,
                                       const juce::String& sourceName, bool notify)
{
    const juce::ScopedWriteLock writeLock(lock);
    if (!isWritable())
        return false;
    const auto data = parsePresetXml(presetXml, sourceName);
    return data.has_value() && storePreset(insert, bank, preset, *data, notify);
}

bool PresetManager::setPresetContent(int bank, int preset, juce::MemoryBlock content, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            const auto slot = slotAt_(bank, preset);
            if (slot.preset == nullptr)
                return Change::failed;
            juce::int64 contentId = 0;
            // Exchanges only the contents and leaves the name and flag alone. The new contents get
            // an id of their own and the preset is pointed at it before the old row goes. An empty
            // preset has contentId 0, so there is nothing to delete.
            const bool stored =
                insertContent_(content, contentId) &&
                runWithIds_("UPDATE presets SET contentid = ?1 WHERE presetid = ?2", {contentId, slot.presetId}) &&
                (slot.preset->contentId <= 0 ||
                 runWithIds_("DELETE FROM presetcontents WHERE contentid = ?1", {slot.preset->contentId}));
            return stored ? Change::made : Change::failed;
        },
        [&] { announcePresetChanged_(bank, preset); });
}

bool PresetManager::renamePreset(int bank, int preset, const juce::String& name, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            const auto slot = slotAt_(bank, preset);
            // An empty preset cannot be given a name, since readCache_ would not show it. The same
            // test in setPresetFlag does this for the flag.
            if (slot.preset == nullptr || slot.preset->contentId == 0)
                return Change::failed;
            if (slot.preset->name == name)
                return Change::none;
            return setPresetName_(slot.presetId, name) ? Change::made : Change::failed;
        },
        [&] { announcePresetChanged_(bank, preset); });
}

bool PresetManager::setPresetFlag(int bank, int preset, int flag, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            const auto slot = slotAt_(bank, preset);
            if (slot.preset == nullptr || slot.preset->contentId == 0)
                return Change::failed;
            if (slot.preset->flag == flag)
                return Change::none;
            return runWithIds_("UPDATE presets SET flag = ?1 WHERE presetid = ?2", {flag, slot.presetId})
                       ? Change::made
                       : Change::failed;
        },
        [&] { announcePresetChanged_(bank, preset); });
}

// Empties the slot but keeps its row, so the following presets stay where they are and a
// fixed-size bank keeps its full count. Clearing an empty slot succeeds without writing or
// announcing anything.
bool PresetManager::clearPreset(int bank, int preset, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            const auto slot = slotAt_(bank, preset);
            if (slot.preset == nullptr)
                return Change::failed;
            if (slot.preset->contentId == 0)
                return Change::none;
            sqlite::Statement update(connection,
                                     "UPDATE presets SET name = '', flag = 0, contentid = NULL WHERE presetid = ?1");
            update.bind(1, slot.presetId);
            const bool cleared = update.run() && runWithIds_("DELETE FROM presetcontents WHERE contentid = ?1",
                                                             {slot.preset->contentId});
            return cleared ? Change::made : Change::failed;
        },
        [&] { announcePresetChanged_(bank, preset); });
}

// Works like moveBank, but within one bank. Both places must hold a preset row, though either may
// be empty. Moving a preset from 1 to 3 shifts those at 2 and 3 down to 1 and 2 and then gives the
// moved row index 3.
bool PresetManager::movePreset(int bank, int from, int to, bool notify)
{
    return modify_(
        Requires::writable, true, notify,
        [&]
        {
            const auto slot = slotAt_(bank, from);
            if (from == to || slot.preset == nullptr || slotAt_(bank, to).preset == nullptr)
                return Change::failed;
            const bool shifted = from < to ? shiftPresets_(slot.bankId, -1, IndexRun::after(from).through(to))
                                           : shiftPresets_(slot.bankId, +1, IndexRun::from(to).before(from));
            return shifted &&
                           runWithIds_("UPDATE presets SET presetindex = ?1 WHERE presetid = ?2", {to, slot.presetId})
                       ? Change::made
                       : Change::failed;
        },
        [&] {
            announce_("pm_pm", {bank, from, to}, [&](Listener& l) { l.presetMoved(this, bank, from, to); });
        });
}

//==============================================================================
// Factory banks

int PresetManager::importFactoryBanks(PresetManager& factory, int versionCode, bool notify)
{
    // Returns the number of banks added, 0 when the file is already at this version or no bank is
    // new, and -1 on failure. With a stored version of 3 and versionCode 5, factory banks created
    // with 4 or 5 are copied and those created with 3 or less are skipped as already offered. A
    // bank the user has deleted therefore does not return.
    const juce::ScopedWriteLock writeLock(lock);
    if (!isWritable() || !factory.isOpen())
        return -1;

    if (userVersion == -1)
    {
        int errorCode = SQLITE_OK;
        userVersion = readUserVersion_(errorCode);
    }
    if (versionCode <= 0 || userVersion < 0)
        return -1;
    if (userVersion >= versionCode)
        return 0;

    // Every new bank and the new version go in together: a failure leaves the import to be tried again whole.
    std::vector<int> insertedAt;
    // The version is written inside the same transaction as the banks. Stored separately, a
    // failure between the two would either add the banks a second time on the next try or leave
    // them out for good.
    const bool imported = modify_(
        Requires::writable, true, notify,
        [&]
        {
            for (int i = 0; i < factory.getNumBanks(); ++i)
            {
                if (factory.getBankCreatedWith(i) <= userVersion)
                    continue;
                // Going through the XML gives the bank new ids and brings it under the same checks
                // as a bank from outside. If one of its presets cannot be read, createBankXml
                // gives null, parseBankXml refuses it and the whole import is rolled back.
                auto element = factory.createBankXml(factory.getBankId(i), false);
                const auto bank = parseBankXml(element, factory.getBankName(i), notify);
                // Appended one after another; the cache catches up once the whole import is in.
                int position = -1;
                // getNumBanks still gives the count from before the import, so the banks already
                // added are counted on top. With 10 banks in the cache the first new one goes to
                // 10 and the second to 11; without the addition both would aim for 10. The inner
                // method is used because the public one would commit each bank on its own.
                if (!bank || !insertBankWithPresets_(position, *bank, getNumBanks() + int(insertedAt.size())))
                    return Change::failed;
                insertedAt.push_back(position);
            }
            int errorCode = SQLITE_OK;
            return writeUserVersion_(versionCode, errorCode) ? Change::made : Change::failed;
        },
        [&]
        {
            for (const int position : insertedAt)
                announce_("pm_bi", {position}, [&](Listener& l) { l.bankInserted(this, position); });
        });
    if (!imported)
        return -1;

    // Remembered only after the commit. Set earlier, it would make the next call return 0 after a
    // failed import, as if the banks were there.
    userVersion = versionCode;
    return int(insertedAt.size());
}

//==============================================================================
// Exchange XML

std::unique_ptr<juce::XmlElement> PresetManager::presetDataToXml(const PresetData& data, bool inlineContent)
{
    auto element = std::make_unique<juce::XmlElement>(xml::preset);
    element->setAttribute(xml::formatVersion, xml::writtenFormatVersion);
    element->setAttribute(xml::name, data.name);
    element->setAttribute(xml::flag, data.flag);
    element->setAttribute(xml::productName, data.productName);

    // Contents that JUCE can read as binary XML become a child element and no content attribute is
    // written. Anything else falls through to base64 below, even when inlining was asked for. The
    // parser tells the two forms apart by whether the attribute is present.
    if (inlineContent)
        if (auto state = parseForeignXmlBinary(data.content); state.element != nullptr)
        {
            element->addChildElement(state.element.release());
            return element;
        }

    element->setAttribute(xml::content, base64Encode(data.content));
    return element;
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml(int bank, int preset, bool inlineContent) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto slot = slotAt_(bank, preset);
    if (slot.preset == nullptr || slot.preset->contentId == 0)
        return nullptr;

    // The name and flag come from the cache and the contents from the file, all under one read
    // lock, so the three belong to the same state of the preset.
    PresetData data{slot.preset->name, slot.preset->flag, {}, productName};
    if (!readContent_(slot.preset->contentId, data.content))
        return nullptr;
    return presetDataToXml(data, inlineContent);
}

// Takes the bank's id and not its position. Empty slots are not written, and the index attribute
// keeps the gaps instead: with presets in slots 0 and 2 only, two elements with index 0 and 2 come
// out, and insertBankWithPresets_ puts the empty row 1 back.
std::unique_ptr<juce::XmlElement> PresetManager::createBankXml(juce::int64 bankId, bool inlineContent) const
{
    const juce::ScopedReadLock readLock(lock);
    const auto found = cache.banks.find(bankId);
    if (!connection.isOpen() || found == cache.banks.end())
        return nullptr;
    const auto& bank = found->second;

    auto element = std::make_unique<juce::XmlElement>(xml::bank);
    element->setAttribute(xml::formatVersion, xml::writtenFormatVersion);
    element->setAttribute(xml::name, bank.name);
    element->setAttribute(xml::productName, productName);
    element->setAttribute(xml::createdWith, bank.createdWith);
    element->setAttribute(xml::allowCondition, bank.allowCondition);

    for (size_t index = 0; index < bank.presetIds.size(); ++index)
    {
        const auto preset = cache.presets.find(bank.presetIds[index]);
        if (preset == cache.presets.end() || preset->second.contentId == 0)
            continue;

        PresetData data{preset->second.name, preset->second.flag, {}, productName};
        // A bank that leaves out a preset it could not read would lose it quietly.
        if (!readContent_(preset->second.contentId, data.content))
            return nullptr;
        auto child = presetDataToXml(data, inlineContent);
        child->setAttribute(xml::index, int(index));
        element->addChildElement(child.release());
    }
    return element;
}

// Besides checking, this may rewrite the element: a preset of another product is passed through
// the converter registered for that product and comes out as one of this manager's own. A product
// without a converter is refused.
bool PresetManager::validatePresetXml(std::unique_ptr<juce::XmlElement>& element) const
{
    if (element == nullptr || !hasKnownFormatVersion(*element) || !isTagged(*element, xml::preset) ||
        !element->hasAttribute(xml::name) || !element->hasAttribute(xml::flag) ||
        !element->hasAttribute(xml::productName))
        return false;

    const auto product = element->getStringAttribute(xml::productName);
    if (product == productName)
        return true;

    const auto converter = converters.find(product);
    if (converter == converters.end())
        return false;

    juce::MemoryBlock foreign;
    if (element->hasAttribute(xml::content))
        base64Decode(element->getStringAttribute(xml::content), foreign);
    else if (auto* state = firstElementChild(*element))
        writeXmlBinary(*state, foreign);

    juce::MemoryBlock converted;
    if (!converter->second->convert(foreign, converted))
        return false;
    // The element is changed only after the conversion has succeeded, so a refused preset stays as
    // it came. An inlined state may remain as a child, but the new content attribute takes
    // precedence over it in parsePresetXml.
    element->setAttribute(xml::productName, productName);
    element->setAttribute(xml::content, base64Encode(converted));
    return true;
}

// A bank of this manager's own product passes without a look at its presets, which parseBankXml
// checks one by one. In a bank of another product, a single preset that cannot be converted
// refuses the whole bank.
bool PresetManager::validateBankXml(std::unique_ptr<juce::XmlElement>& element) const
{
    if (element == nullptr || !hasKnownFormatVersion(*element) || !isTagged(*element, xml::bank) ||
        !element->hasAttribute(xml::name) || !element->hasAttribute(xml::productName))
        return false;

    const auto product = element->getStringAttribute(xml::productName);
    if (product == productName)
        return true;
    if (converters.find(product) == converters.end())
        return false;

    // Each preset is converted through the preset check, which rewrites its product and content.
    for (auto* child : element->getChildIterator())
    {
        if (!isTagged(*child, xml::preset))
            continue;
        // The child belongs to its parent, while validatePresetXml wants an owning pointer that it
        // may write through. It therefore works on a copy, whose result is assigned back into the
        // child in place.
        std::unique_ptr<juce::XmlElement> copy(new juce::XmlElement(*child));
        // A preset that names no product inherits the bank's; otherwise the lookup by product
        // would fail and the bank would be refused.
        if (copy->getStringAttribute(xml::productName).isEmpty())
            copy->setAttribute(xml::productName, product);
        if (!validatePresetXml(copy))
            return false;
        *child = *copy;
    }
    element->setAttribute(xml::productName, productName);
    return true;
}

std::optional<PresetData> PresetManager::parsePresetXml(std::unique_ptr<juce::XmlElement>& element,
                                                        const juce::String& /*sourceName*/) const
{
    const juce::ScopedReadLock readLock(lock);
    if (!validatePresetXml(element))
        return std::nullopt;

    PresetData data;
    data.name = element->getStringAttribute(xml::name);
    data.flag = element->getIntAttribute(xml::flag);
    data.productName = element->getStringAttribute(xml::productName);
    if (data.productName != productName)
        return std::nullopt;

    // The attribute is tried first, since a converted preset may carry both it and its old child
    // element. A preset with neither is accepted with empty contents.
    if (element->hasAttribute(xml::content))
        base64Decode(element->getStringAttribute(xml::content), data.content);
    else if (auto* state = firstElementChild(*element))
        writeXmlBinary(*state, data.content);
    return data;
}

std::optional<PresetManager::BankData> PresetManager::parseBankXml(std::unique_ptr<juce::XmlElement>& element,
                                                                   const juce::String& /*sourceName*/,
                                                                   bool /*notify*/) const
{
    const juce::ScopedReadLock readLock(lock);
    if (!validateBankXml(element))
        return std::nullopt;

    BankData bank;
    bank.name = element->getStringAttribute(xml::name);
    // A bank that does not say which version made it counts as made by the current one.
    bank.createdWith =
        element->hasAttribute(xml::createdWith) ? element->getIntAttribute(xml::createdWith) : thisVersionCode;
    bank.allowCondition = element->getStringAttribute(xml::allowCondition);
    bank.productName = element->getStringAttribute(xml::productName);
    if (bank.productName != productName)
        return std::nullopt;

    // Read as 64 bits, and bounded: an index far beyond the presets in the file would make that many empty slots.
    juce::int64 presetsInFile = 0;
    for (auto* child : element->getChildIterator())
        presetsInFile += isTagged(*child, xml::preset) ? 1 : 0;
    // With a fixed size of 128 the highest index is 127. In banks of any size, a file with 3
    // presets allows indexes up to 3 + 4096 = 4099, so it can cause at most that many rows plus
    // one.
    const auto highestIndex =
        presetsPerBank > 0 ? juce::int64(presetsPerBank) - 1 : presetsInFile + maxIndexBeyondPresets;

    // Each round takes the first remaining preset out of the bank, which is what ends the loop. It
    // also gives the child an owner of its own, as parsePresetXml requires.
    while (auto* found = firstChildTagged(*element, xml::preset))
    {
        // The false tells JUCE not to delete the element, which the unique_ptr on the next line
        // takes over. If it stayed in the parent, both would delete it.
        element->removeChildElement(found, false);
        std::unique_ptr<juce::XmlElement> child(found);
        if (!child->hasAttribute(xml::index))
            continue;
        const auto index = child->getStringAttribute(xml::index).getLargeIntValue();
        // The range is tested before the cast, so int(index) cannot turn a huge value into a valid
        // index. When two presets claim the same index, the first usable one in the file keeps it.
        if (index < 0 || index > highestIndex || bank.presets.count(int(index)) != 0)
            continue;
        // A preset that cannot be parsed is left out and the rest of the bank is still read. Its
        // index stays free, so a later preset with the same index can take it, and otherwise the
        // slot ends up empty or past the end of the bank.
        if (auto preset = parsePresetXml(child, {}))
            bank.presets.emplace(int(index), std::move(*preset));
    }
    return bank;
}

} // namespace qx
