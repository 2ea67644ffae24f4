#pragma once

#include "core/presets/Sqlite.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qx
{

// One preset as it travels in the exchange XML.
struct PresetData
{
    juce::String name;
    int flag = 0;
    juce::MemoryBlock content;
    juce::String productName;
};

// Access to one preset database file: banks of preset slots, a cache of their names and ids, and every change as one
// transaction followed by a reload of the cache. Each change is told twice: at once to the listeners, and later on
// the message thread as an action message ("pm_bi;3").
//
// Positions are 0-based; out of range, a query gives its closed default and a modification false. With presets per
// bank N > 0 every bank has exactly N slots; with N <= 0 a bank has as many slots as it holds presets.
class PresetManager : public juce::ActionBroadcaster
{
public:
    // The code of this version: major, minor and patch in 8-bit fields (1.0.2 is 65538).
    static constexpr int thisVersionCode = QOR_VERSION_CODE;

    struct BankEntry
    {
        juce::String name;
        int createdWith = 0;
        juce::String allowCondition;
        bool allowed = true;
        std::vector<juce::int64> presetIds; // one per slot
    };

    struct PresetEntry
    {
        juce::String name;
        juce::int64 contentId = 0; // 0: an empty slot
        int flag = 0;
    };

    struct BankData
    {
        juce::String name;
        juce::String allowCondition;
        int createdWith = thisVersionCode;
        juce::String productName;
        std::map<int, PresetData> presets; // by slot index
    };

    // Every body is empty, so that a listener overrides only what it cares about.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void databaseOpened(PresetManager*) {}
        virtual void databaseClosed(PresetManager*) {}
        virtual void bankInserted(PresetManager*, int /*bank*/) {}
        virtual void bankDeleted(PresetManager*, int /*bank*/) {}
        virtual void bankChanged(PresetManager*, int /*bank*/) {} // no operation sends it yet
        virtual void bankRenamed(PresetManager*, int /*bank*/) {}
        virtual void bankMoved(PresetManager*, int /*from*/, int /*to*/) {}
        virtual void presetInserted(PresetManager*, int /*bank*/, int /*preset*/) {}
        virtual void presetDeleted(PresetManager*, int /*bank*/, int /*preset*/) {}
        virtual void presetChanged(PresetManager*, int /*bank*/, int /*preset*/) {}
        virtual void presetMoved(PresetManager*, int /*bank*/, int /*from*/, int /*to*/) {}
        virtual void bankAllowanceChanged(PresetManager*) {}
    };

    // Turns a content written by another product into one of this product.
    class ContentConverter
    {
    public:
        virtual ~ContentConverter() = default;
        [[nodiscard]] virtual bool convert(const juce::MemoryBlock& foreignContent, juce::MemoryBlock& out) = 0;
    };

    // Decides from a bank's allow-condition text whether the bank is allowed.
    class AllowConditionEvaluator
    {
    public:
        virtual ~AllowConditionEvaluator() = default;
        [[nodiscard]] virtual bool isAllowed(const juce::String& condition) = 0;
    };

    // Why the last open failed: a damaged file is not a usable database; an unavailable one is missing, locked,
    // read-only or out of reach, and may well be healthy.
    enum class OpenFailure
    {
        none,
        unavailable,
        damaged,
    };

    PresetManager(juce::String productName, int presetsPerBank, juce::File databaseFile);
    ~PresetManager() override;

    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // Lifecycle
    [[nodiscard]] static bool createPresetDatabase(const juce::File& file);
    bool openPresetDatabase(bool writable, bool notify);
    void closePresetDatabase(bool notify);
    [[nodiscard]] OpenFailure getLastOpenFailure() const;
    [[nodiscard]] int getUserVersion();
    [[nodiscard]] bool setUserVersion(int versionCode);

    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] bool isWritable() const;
    [[nodiscard]] int getPresetsPerBank() const noexcept { return presetsPerBank; }
    [[nodiscard]] const juce::String& getProductName() const noexcept { return productName; }
    [[nodiscard]] const juce::File& getDatabaseFile() const noexcept { return databaseFile; }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void registerContentConverter(const juce::String& foreignProductName, std::unique_ptr<ContentConverter> converter);
    void setAllowConditionEvaluator(std::unique_ptr<AllowConditionEvaluator> evaluator);

    // Queries
    [[nodiscard]] int getNumBanks() const;
    [[nodiscard]] juce::int64 getBankId(int bank) const; // -1 when there is no such bank
    [[nodiscard]] juce::String getBankName(int bank) const;
    [[nodiscard]] int getBankCreatedWith(int bank) const;
    [[nodiscard]] bool isBankAllowed(int bank) const;
    [[nodiscard]] bool isBankEmpty(int bank, bool namedCountsAsUsed) const;
    [[nodiscard]] int getNumPresets(int bank) const;
    [[nodiscard]] juce::String getPresetName(int bank, int preset) const;
    [[nodiscard]] juce::String getPresetNameRef(int bank, int preset) const; // a copy too: the cache is swapped
    [[nodiscard]] juce::int64 getPresetId(int bank, int preset) const;
    [[nodiscard]] int getPresetFlag(int bank, int preset) const;
    [[nodiscard]] bool isPresetEmpty(int bank, int preset) const;
    // False for an empty slot and when the content cannot be read.
    [[nodiscard]] bool getPresetContent(int bank, int preset, juce::MemoryBlock& out) const;
    [[nodiscard]] bool findPresetPosition(juce::int64 presetId, int& bank, int& preset) const;

    // Exchange XML
    [[nodiscard]] static std::unique_ptr<juce::XmlElement> presetDataToXml(const PresetData& data, bool inlineContent);
    [[nodiscard]] std::unique_ptr<juce::XmlElement> createPresetXml(int bank, int preset, bool inlineContent) const;
    [[nodiscard]] std::unique_ptr<juce::XmlElement> createBankXml(juce::int64 bankId, bool inlineContent) const;
    [[nodiscard]] std::optional<PresetData> parsePresetXml(std::unique_ptr<juce::XmlElement>& element,
                                                           const juce::String& sourceName) const;
    [[nodiscard]] std::optional<BankData> parseBankXml(std::unique_ptr<juce::XmlElement>& element,
                                                       const juce::String& sourceName, bool notify) const;

    // Modifications: each returns whether the change is stored. On any failure nothing is stored and nobody is told.
    bool insertBank(int position, const juce::String& name, const juce::String& allowCondition, bool notify);
    bool insertBankFromXml(int position, std::unique_ptr<juce::XmlElement> bankXml, const juce::String& sourceName,
                           bool notify);
    bool insertBankWithPresets(int position, const BankData& bank, bool notify);
    bool deleteBank(int bank, bool notify);
    bool renameBank(int bank, const juce::String& name, bool notify);
    bool moveBank(int from, int to, bool notify);

    bool insertPreset(int bank, int position, const juce::String& name, int flag, const juce::MemoryBlock* content,
                      bool reload, bool notify);
    bool insertEmptyPreset(int bank, int position, bool notify);
    bool deletePresetAt(int bank, int preset, bool reload, bool notify);
    bool deletePreset(int bank, int preset, bool notify);
    bool replacePreset(int bank, int preset, const juce::String& name, int flag, const juce::MemoryBlock* content,
                       bool reload, bool notify);
    bool storePreset(bool insert, int bank, int preset, const PresetData& data, bool notify);
    bool storePresetFromXml(bool insert, int bank, int preset, std::unique_ptr<juce::XmlElement> presetXml,
                            const juce::String& sourceName, bool notify);
    bool setPresetContent(int bank, int preset, juce::MemoryBlock content, bool notify);
    bool renamePreset(int bank, int preset, const juce::String& name, bool notify);
    bool setPresetFlag(int bank, int preset, int flag, bool notify);
    bool clearPreset(int bank, int preset, bool notify);
    bool movePreset(int bank, int from, int to, bool notify);

    // Copies the factory banks created after the user version; -1 on failure, else the number of banks copied.
    int importFactoryBanks(PresetManager& factory, int versionCode, bool notify);
    bool updateBankAllowance(bool notify);
    bool reloadCache();

private:
    struct Cache
    {
        std::unordered_map<juce::int64, BankEntry> banks;
        std::unordered_map<juce::int64, PresetEntry> presets;
        std::vector<juce::int64> bankOrder;
    };

    struct Slot
    {
        juce::int64 bankId = -1;
        const BankEntry* bank = nullptr;
        juce::int64 presetId = -1;
        const PresetEntry* preset = nullptr;
    };

    enum class Change
    {
        failed,
        none,
        made,
    };

    enum class Requires
    {
        open,
        writable,
    };

    // The one frame of every modification: lock, check, transact, reload, notify.
    bool modify_(Requires requirement, bool reload, bool notify, const std::function<Change()>& statements,
                 const std::function<void()>& announce);
    void announce_(const char* key, std::initializer_list<int> numbers, const std::function<void(Listener&)>& call);
    // Every edit of one preset's name, flag or content is heard as a change of that preset.
    void announcePresetChanged_(int bank, int preset);

    [[nodiscard]] const BankEntry* bankAt_(int bank, juce::int64* bankId = nullptr) const;
    [[nodiscard]] Slot slotAt_(int bank, int preset) const;
    [[nodiscard]] bool readContent_(juce::int64 contentId, juce::MemoryBlock& out) const;

    [[nodiscard]] std::optional<Cache> readCache_(int& errorCode);
    void installCache_(Cache&& fresh);
    [[nodiscard]] bool readHighestIds_(int& errorCode);
    [[nodiscard]] bool migrateColumns_(int& errorCode);
    [[nodiscard]] bool checkFixedSizeBanks_(int& errorCode);
    [[nodiscard]] int readUserVersion_(int& errorCode) const;
    [[nodiscard]] bool writeUserVersion_(int versionCode, int& errorCode);
    void closeConnection_();

    // The indices that a shift moves: from or after a first index, up to the end or through or before a last one.
    struct IndexRun
    {
        int lower = -1;
        bool lowerInclusive = false;
        int upper = -1;
        bool upperInclusive = false;

        [[nodiscard]] static IndexRun from(int index) { return {index, true}; }
        [[nodiscard]] static IndexRun after(int index) { return {index, false}; }
        [[nodiscard]] IndexRun through(int index) const { return {lower, lowerInclusive, index, true}; }
        [[nodiscard]] IndexRun before(int index) const { return {lower, lowerInclusive, index, false}; }
    };

    // Statements that run inside a modification's transaction.
    [[nodiscard]] bool shiftBanks_(int delta, IndexRun run);
    [[nodiscard]] bool shiftPresets_(juce::int64 bankId, int delta, IndexRun run);
    [[nodiscard]] bool insertBankRow_(juce::int64 bankId, int position, const juce::String& name, int createdWith,
                                      const juce::String& allowCondition);
    [[nodiscard]] bool insertPresetRow_(juce::int64 bankId, int index, const juce::String& name, int flag,
                                        juce::int64 contentId);
    [[nodiscard]] bool insertContent_(const juce::MemoryBlock& content, juce::int64& contentId);
    [[nodiscard]] bool runWithIds_(const char* sql, std::initializer_list<juce::int64> values);
    [[nodiscard]] bool setPresetName_(juce::int64 presetId, const juce::String& name);
    [[nodiscard]] bool insertBankWithPresets_(int& position, const BankData& bank, int bankCount);

    [[nodiscard]] bool validatePresetXml(std::unique_ptr<juce::XmlElement>& element) const;
    [[nodiscard]] bool validateBankXml(std::unique_ptr<juce::XmlElement>& element) const;

    const juce::String productName;
    const int presetsPerBank;
    const juce::File databaseFile;

    sqlite::Connection connection;
    bool writable = false;
    int userVersion = -1;
    OpenFailure lastOpenFailure = OpenFailure::none;

    // New rows take the highest id seen since opening plus one: SQLite alone would hand out a deleted id again.
    juce::int64 highestBankId = 0;
    juce::int64 highestPresetId = 0;
    juce::int64 highestContentId = 0;

    Cache cache;
    mutable juce::ReadWriteLock lock;
    juce::ListenerList<Listener> listeners;
    std::map<juce::String, std::unique_ptr<ContentConverter>> converters;
    std::unique_ptr<AllowConditionEvaluator> allowConditionEvaluator;
};

} // namespace qx
