/*
 * Applies long runs of random edits to a preset manager and to a simple in-memory model, and
 * checks that the two agree. For each edit the model predicts whether the manager accepts it, the
 * manager's answer is compared with that, and the model follows only if the edit was valid. After
 * each round the full contents are compared twice, first with the manager that made the edits and
 * then with a new one that has read the file. The model lives on across the reopening, so it holds
 * what the file should contain.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using qor::test::productName;

namespace
{
// The manager's behaviour written the plain way: banks as a list, slots as a list.
struct Model
{
    // The default values describe an empty slot, so assigning {} clears one.
    struct Slot
    {
        bool used = false;
        juce::String name;
        int flag = 0;
        std::string content; // bytes
    };
    struct Bank
    {
        juce::String name;
        std::vector<Slot> slots;
    };

    // Zero lets banks grow and shrink by single presets; a positive number gives each bank that
    // many slots for good.
    int presetsPerBank = 0;
    std::vector<Bank> banks;

    bool validBank(int b) const { return b >= 0 && b < int(banks.size()); }
    // The bank is checked first, because the size of its slots can be read only if it exists.
    bool validSlot(int b, int p) const { return validBank(b) && p >= 0 && p < int(banks[size_t(b)].slots.size()); }
    // Does no range check; call it only after validSlot has returned true.
    Slot& slot(int b, int p) { return banks[size_t(b)].slots[size_t(p)]; }

    // Negative means at the end, and anything past the end is cut back to it. With three items, -1
    // gives 3, 1 gives 1 and 5 gives 3.
    static int clampedInsertion(int position, int size) { return position < 0 ? size : std::min(position, size); }

    // The target is the index the item has afterwards, when it has already been taken out. Moving
    // 0 to 2 in A B C leaves B C, then gives B C A. Both indices must be in range.
    template <typename T>
    static void move(std::vector<T>& items, int from, int to)
    {
        T item = std::move(items[size_t(from)]);
        items.erase(items.begin() + from);
        items.insert(items.begin() + to, std::move(item));
    }
};

class RandomEdits
{
public:
    // The seed fixes the sequence of numbers, so a failing run can be repeated with the same
    // standard library; the standard does not prescribe how the distribution maps them.
    RandomEdits(unsigned seed, int presetsPerBank) : random(seed) { model.presetsPerBank = presetsPerBank; }

    // Positions range one past each end, so that refusals are exercised too.
    int anyBank() { return pick(-1, int(model.banks.size())); }
    // Without a valid bank there is no size to go by, so a small range serves; the edit has to be
    // refused anyway.
    int anySlot(int b) { return pick(-1, model.validBank(b) ? int(model.banks[size_t(b)].slots.size()) : 1); }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    juce::String anyName()
    {
        // Quotes, SQL, non-ASCII letters, a line break and a format specifier must all come back
        // unchanged. The upper bound of the pick below has to match the number of entries.
        static const char* const parts[] = {
            "Warm", "O'Brien'); DROP TABLE presets;--", "\xc3\xa9t\xc3\xa9", "", "Bus \"glue\"", "\n", "%s", "Loud"};
        return juce::String::fromUTF8(parts[pick(0, 7)]) + juce::String(pick(0, 3));
    }

    std::string anyContent()
    {
        std::string bytes;
        // One block in four is empty; the others have 1 to 200 bytes of any value, zero bytes
        // included.
        const int size = pick(0, 3) == 0 ? 0 : pick(1, 200);
        for (int i = 0; i < size; ++i)
            bytes += char(pick(0, 255));
        return bytes;
    }

    static juce::MemoryBlock block(const std::string& bytes) { return juce::MemoryBlock(bytes.data(), bytes.size()); }

    static std::string bytesOf(const juce::MemoryBlock& content)
    {
        // An empty block may have no data pointer, and a string must not be built from a null one.
        return content.isEmpty() ? std::string()
                                 : std::string(static_cast<const char*>(content.getData()), content.getSize());
    }

    // Applies one random edit to both and checks that they agree on its result.
    void step(qx::PresetManager& manager)
    {
        const bool fixed = model.presetsPerBank > 0;
        const int b = anyBank();
        // Bank and slot are drawn before the kind of edit is known, and edits that need neither
        // ignore them.
        const int p = anySlot(b);
        auto& banks = model.banks;

        // Storing has two of the fourteen numbers and so comes up twice as often as each other
        // edit.
        switch (pick(0, 13))
        {
        case 0:
        {
            const auto name = anyName();
            // Goes one further than the other positions: insertion accepts anything and clamps it,
            // so it must succeed even there.
            const int at = pick(-1, int(banks.size()) + 1);
            ASSERT_TRUE(manager.insertBank(at, name, "", false));
            Model::Bank bank{name, std::vector<Model::Slot>(size_t(std::max(0, model.presetsPerBank)))};
            banks.insert(banks.begin() + Model::clampedInsertion(at, int(banks.size())), bank);
            break;
        }
        case 1:
            // Deletion goes ahead in one of three draws and only with three banks or more, so it
            // never leaves fewer than two.
            if (pick(0, 2) != 0 || banks.size() < 3)
                return; // keeps the banks from running out
            // The expected result is taken from the model before the model changes; after the
            // erase the same index could mean another bank.
            ASSERT_EQ(manager.deleteBank(b, false), model.validBank(b));
            if (model.validBank(b))
                banks.erase(banks.begin() + b);
            break;
        case 2:
        {
            const auto name = anyName();
            ASSERT_EQ(manager.renameBank(b, name, false), model.validBank(b));
            if (model.validBank(b))
                banks[size_t(b)].name = name;
            break;
        }
        case 3:
        {
            const int to = anyBank();
            const bool valid = model.validBank(b) && model.validBank(to) && b != to;
            ASSERT_EQ(manager.moveBank(b, to, false), valid);
            if (valid)
                Model::move(banks, b, to);
            break;
        }
        case 4:
        case 5:
        {
            const qx::PresetData data{anyName(), pick(0, 3), block(anyContent()), productName};
            const bool insert = pick(0, 1) == 0;
            // An insertion needs only the bank, as its position is clamped, while a replacement
            // needs an existing slot. In a bank of three slots, p = 3 appends when inserting and
            // is refused when replacing.
            const bool valid = insert ? !fixed && model.validBank(b) : model.validSlot(b, p);
            ASSERT_EQ(manager.storePreset(insert, b, p, data, false), valid);
            if (!valid)
                break;
            const Model::Slot slot{true, data.name, data.flag, bytesOf(data.content)};
            if (insert)
            {
                auto& slots = banks[size_t(b)].slots;
                slots.insert(slots.begin() + Model::clampedInsertion(p, int(slots.size())), slot);
            }
            else
                model.slot(b, p) = slot;
            break;
        }
        case 6:
        {
            const bool valid = !fixed && model.validBank(b);
            ASSERT_EQ(manager.insertEmptyPreset(b, p, false), valid);
            if (valid)
            {
                auto& slots = banks[size_t(b)].slots;
                slots.insert(slots.begin() + Model::clampedInsertion(p, int(slots.size())), Model::Slot{});
            }
            break;
        }
        case 7:
        {
            const bool valid = !fixed && model.validSlot(b, p);
            ASSERT_EQ(manager.deletePreset(b, p, false), valid);
            if (valid)
                banks[size_t(b)].slots.erase(banks[size_t(b)].slots.begin() + p);
            break;
        }
        case 8:
        {
            const auto content = anyContent();
            ASSERT_EQ(manager.setPresetContent(b, p, block(content), false), model.validSlot(b, p));
            if (model.validSlot(b, p))
            {
                // Content alone turns an empty slot into a used one, which then has an empty name
                // and flag 0. A used slot keeps its name and flag.
                model.slot(b, p).used = true;
                model.slot(b, p).content = content;
            }
            break;
        }
        case 9:
        {
            const auto name = anyName();
            // An empty slot has no name to change, so the manager must refuse although the
            // position exists.
            const bool valid = model.validSlot(b, p) && model.slot(b, p).used;
            ASSERT_EQ(manager.renamePreset(b, p, name, false), valid);
            if (valid)
                model.slot(b, p).name = name;
            break;
        }
        case 10:
        {
            const int flag = pick(0, 3);
            const bool valid = model.validSlot(b, p) && model.slot(b, p).used;
            ASSERT_EQ(manager.setPresetFlag(b, p, flag, false), valid);
            if (valid)
                model.slot(b, p).flag = flag;
            break;
        }
        case 11:
            // Clearing a slot that is already empty counts as a success; only a bad position is
            // refused.
            ASSERT_EQ(manager.clearPreset(b, p, false), model.validSlot(b, p));
            if (model.validSlot(b, p))
                model.slot(b, p) = {};
            break;
        case 12:
        {
            const int to = anySlot(b);
            const bool valid = model.validSlot(b, p) && model.validSlot(b, to) && p != to;
            ASSERT_EQ(manager.movePreset(b, p, to, false), valid);
            if (valid)
                Model::move(banks[size_t(b)].slots, p, to);
            break;
        }
        case 13:
        {
            const bool valid = model.validSlot(b, p);
            const auto content = anyContent();
            const bool withContent = pick(0, 1) == 0;
            const auto name = anyName();
            // The call gets a pointer to this block, so it has to be a named object that lives
            // until the call returns.
            const auto stored = block(content);
            ASSERT_EQ(manager.replacePreset(b, p, name, 2, withContent ? &stored : nullptr, true, false), valid);
            // A null content empties the slot, and the name and flag passed along are dropped.
            if (valid)
                model.slot(b, p) = withContent ? Model::Slot{true, name, 2, content} : Model::Slot{};
            break;
        }
        }
    }

    void expectSame(const qx::PresetManager& manager) const
    {
        // The sizes are compared before the contents, since the loops index the model with the
        // manager's counts.
        ASSERT_EQ(manager.getNumBanks(), int(model.banks.size()));
        for (int b = 0; b < manager.getNumBanks(); ++b)
        {
            const auto& bank = model.banks[size_t(b)];
            ASSERT_EQ(manager.getBankName(b), bank.name) << "bank " << b;
            ASSERT_EQ(manager.getNumPresets(b), int(bank.slots.size())) << "bank " << b;
            for (int p = 0; p < manager.getNumPresets(b); ++p)
            {
                const auto& slot = bank.slots[size_t(p)];
                ASSERT_EQ(manager.isPresetEmpty(b, p), !slot.used) << b << " " << p;
                ASSERT_EQ(manager.getPresetName(b, p), slot.used ? slot.name : juce::String()) << b << " " << p;
                ASSERT_EQ(manager.getPresetFlag(b, p), slot.used ? slot.flag : 0) << b << " " << p;
                juce::MemoryBlock content;
                // For an empty slot the read must fail, and then the block is not looked at.
                ASSERT_EQ(manager.getPresetContent(b, p, content), slot.used);
                if (slot.used)
                {
                    ASSERT_EQ(bytesOf(content), slot.content) << b << " " << p;
                }
            }
        }
    }

private:
    std::mt19937 random;
    Model model;
};

struct PresetManagerModel : testing::TestWithParam<int>
{
    qor::test::TemporaryFolder folder;
    juce::File database = folder.file("presets.db");
};
} // namespace

TEST_P(PresetManagerModel, RandomEditsMatchAPlainModelAcrossReopening)
{
    const int presetsPerBank = GetParam();
    for (const unsigned seed : {1u, 2u, 3u})
    {
        database.deleteFile();
        auto manager = qor::test::createOpenManager(database, presetsPerBank);
        RandomEdits edits(seed, presetsPerBank);

        for (int round = 0; round < 8; ++round)
        {
            for (int i = 0; i < 60; ++i)
            {
                // Names the seed, round and edit in a failure message, which is enough to find the
                // step again.
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round << ", edit " << i);
                edits.step(*manager);
                // A failed ASSERT leaves only step itself, so the test has to stop here before the
                // two drift further apart.
                if (HasFatalFailure())
                    return;
            }
            edits.expectSame(*manager);

            // The assignment destroys the old manager before the new one opens the file, so the
            // next comparison sees only what was stored.
            manager = std::make_unique<qx::PresetManager>(productName, presetsPerBank, database);
            ASSERT_TRUE(manager->openPresetDatabase(true, false));
            edits.expectSame(*manager);
            if (HasFatalFailure())
                return;
        }
    }
}

// Any value other than 0 is named FixedSize. A second such value would need a name of its own,
// because test names must be unique.
INSTANTIATE_TEST_SUITE_P(BankSizes, PresetManagerModel, testing::Values(0, 6),
                         [](const auto& param) { return param.param == 0 ? "AnySize" : "FixedSize"; });
