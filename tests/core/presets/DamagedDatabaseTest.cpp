#include "PresetTestSupport.h"

#include "core/util/Versions.h"

#include <gtest/gtest.h>

#include <random>

using qor::test::productName;

// A preset file cut short or with bytes changed on the disk: whatever the manager makes of it, it never crashes,
// never removes the file, and leaves a file that it cannot open exactly as it was.
namespace
{
struct DamagedDatabase : testing::Test
{
    qor::test::TemporaryFolder folder;
    juce::File intact = folder.file("intact.db");
    juce::File damaged = folder.file("presets.db");
    juce::MemoryBlock intactBytes;

    void SetUp() override
    {
        // Contents large enough that the file spans many pages, so that cuts and flips land in every kind of page.
        auto manager = qor::test::createOpenManager(intact, 0);
        for (int bank = 0; bank < 3; ++bank)
        {
            ASSERT_TRUE(manager->insertBank(bank, "Bank " + juce::String(bank), "", false));
            for (int preset = 0; preset < 6; ++preset)
            {
                const auto content = qor::test::stateContent(juce::String::repeatedString("level ", 300 + preset));
                ASSERT_TRUE(manager->insertPreset(bank, preset, "Preset " + juce::String(preset), preset % 2, &content,
                                                  true, false));
            }
        }
        manager.reset();
        ASSERT_TRUE(intact.loadFileAsData(intactBytes));
        ASSERT_GT(intactBytes.getSize(), size_t(16384));
    }

    // Every query over every bank and slot, and one edit of each kind, on whatever the manager opened.
    static void useEverything(qx::PresetManager& manager)
    {
        for (int bank = 0; bank < manager.getNumBanks(); ++bank)
        {
            juce::ignoreUnused(manager.getBankName(bank), manager.isBankEmpty(bank, true),
                               manager.createBankXml(manager.getBankId(bank), false));
            for (int preset = 0; preset < manager.getNumPresets(bank); ++preset)
            {
                juce::MemoryBlock content;
                juce::ignoreUnused(manager.getPresetName(bank, preset), manager.getPresetFlag(bank, preset),
                                   manager.getPresetContent(bank, preset, content),
                                   manager.createPresetXml(bank, preset, true));
            }
        }
        juce::ignoreUnused(manager.insertBank(-1, "Added", "", true),
                           manager.setPresetContent(0, 0, qor::test::stateContent("new"), true),
                           manager.renamePreset(0, 1, "Renamed", true), manager.deletePreset(1, 0, true),
                           manager.moveBank(0, 1, true));
    }

    // Opens the damaged file both ways, as the program opens its two databases.
    void openAndUse(const juce::MemoryBlock& bytes, const juce::String& what)
    {
        SCOPED_TRACE(what);
        for (const bool writable : {false, true})
        {
            // (JUCE's replaceWithData deletes the file for an empty block.)
            ASSERT_TRUE(damaged.deleteFile() && damaged.create().wasOk());
            ASSERT_TRUE(bytes.getSize() == 0 || damaged.replaceWithData(bytes.getData(), bytes.getSize()));
            qx::PresetManager manager(productName, 0, damaged);
            if (manager.openPresetDatabase(writable, true))
                useEverything(manager);
            else
            {
                EXPECT_NE(manager.getLastOpenFailure(), qx::PresetManager::OpenFailure::none);
                EXPECT_EQ(manager.getNumBanks(), 0);
                EXPECT_FALSE(manager.insertBank(0, "Refused", "", true));
            }
            manager.closePresetDatabase(true);

            ASSERT_TRUE(damaged.existsAsFile()) << "the damaged file was removed";
            juce::MemoryBlock after;
            ASSERT_TRUE(damaged.loadFileAsData(after));
            if (!writable)
            {
                // (JUCE's own comparison hands memcmp null pointers for empty blocks.)
                EXPECT_EQ(qx::compareMemoryBlocks(after, bytes), 0) << "a read-only open changed the file";
            }
        }
    }
};
} // namespace

TEST_F(DamagedDatabase, CutShortAnywhere)
{
    // The 100-byte header, the first page's end, every page boundary and the middle of pages.
    std::vector<size_t> lengths{0, 1, 15, 16, 99, 100, 101};
    for (size_t length = 512; length < intactBytes.getSize(); length += 1536)
        lengths.push_back(length);
    lengths.push_back(intactBytes.getSize() - 1);

    for (const auto length : lengths)
    {
        juce::MemoryBlock cut(intactBytes.getData(), length);
        openAndUse(cut, "cut to " + juce::String(juce::int64(length)) + " bytes");
    }
}

TEST_F(DamagedDatabase, BytesChangedAnywhere)
{
    std::mt19937 random(20261229);
    std::uniform_int_distribution<size_t> anywhere(0, intactBytes.getSize() - 1);
    std::uniform_int_distribution<size_t> inHeader(0, 99);
    std::uniform_int_distribution<int> bits(1, 255);

    for (int variant = 0; variant < 120; ++variant)
    {
        juce::MemoryBlock bytes(intactBytes);
        auto* data = static_cast<unsigned char*>(bytes.getData());
        // A third of the variants hit the header, which says how to read everything else.
        const int flips = 1 + variant % 8;
        for (int i = 0; i < flips; ++i)
            data[variant % 3 == 0 ? inHeader(random) : anywhere(random)] ^= static_cast<unsigned char>(bits(random));
        openAndUse(bytes, "variant " + juce::String(variant) + " with " + juce::String(flips) + " bytes changed");
    }
}
