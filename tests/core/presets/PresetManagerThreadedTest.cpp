#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Queries from another thread while the message thread edits: each answer comes from one whole cache.
TEST(PresetManagerThreaded, QueriesDuringEditsSeeWholeStates)
{
    qor::test::TemporaryFolder folder;
    auto manager = qor::test::createOpenManager(folder.file("presets.db"), 4);
    ASSERT_TRUE(manager->insertBank(-1, "bank", "", false));

    std::atomic<bool> editing{true};
    std::atomic<int> oddAnswers{0};
    std::thread reader(
        [&]
        {
            while (editing.load())
                for (int b = 0; b < 4; ++b)
                {
                    const auto name = manager->getBankName(b);
                    if (name.isNotEmpty() && name != "bank")
                        ++oddAnswers;
                    // Each answer on its own is whole: a bank has all four slots, or there is no bank there (an edit
                    // may move banks between two questions, so no answer is checked against another).
                    const int slots = manager->getNumPresets(b);
                    if (slots != 0 && slots != 4)
                        ++oddAnswers;
                    juce::MemoryBlock content;
                    if (manager->getPresetContent(b, 1, content) && content.getSize() != 3)
                        ++oddAnswers;
                }
        });

    const juce::MemoryBlock content("abc", 3);
    for (int i = 0; i < 40; ++i)
    {
        ASSERT_TRUE(manager->insertBank(0, "bank", "", false));
        ASSERT_TRUE(manager->setPresetContent(0, 1, content, false));
        ASSERT_TRUE(manager->moveBank(0, manager->getNumBanks() - 1, false));
        if (manager->getNumBanks() > 3)
        {
            ASSERT_TRUE(manager->deleteBank(1, false));
        }
    }
    editing = false;
    reader.join();
    EXPECT_EQ(oddAnswers.load(), 0);
}
