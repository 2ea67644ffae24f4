/*
 * Sets mute and solo flags on a group of modules and checks the state derived for each. The
 * setters only record a wish, and `update()` turns all of them into states at once, so queries
 * show the old states until it has run.
 */
#include "dsp/effect/SoloMuteSet.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using State = SoloMuteSet::ModuleState;

TEST(SoloMuteSet, SoloSilencesTheOthersAndMuteAlwaysWins)
{
    struct Case
    {
        const char* name;
        std::vector<int> muted;
        std::vector<int> soloed;
        std::vector<State> expected; // for modules 0..4
    };
    const auto on = State::audible, off = State::muted, bySolo = State::silencedBySolo;
    // A muted solo still counts as a solo: in the "soloed and muted" row module 2 is muted and the
    // other four are silenced by it, so nothing is heard.
    const Case cases[] = {
        {"nothing set", {}, {}, {on, on, on, on, on}},
        {"one muted", {3}, {}, {on, on, on, off, on}},
        {"one soloed", {}, {1}, {bySolo, on, bySolo, bySolo, bySolo}},
        {"two soloed, one of them muted", {4}, {1, 4}, {bySolo, on, bySolo, bySolo, off}},
        {"soloed and muted", {2}, {2}, {bySolo, bySolo, off, bySolo, bySolo}},
        {"muted beside a solo", {0}, {3}, {off, bySolo, bySolo, on, bySolo}},
    };
    for (const Case& c : cases)
    {
        // Each case needs a fresh set, since flags persist from one update to the next.
        SoloMuteSet set(5);
        for (int i : c.muted)
            set.setMute(i, true);
        for (int i : c.soloed)
            set.setSolo(i, true);
        set.update();
        EXPECT_EQ(set.anySoloed(), !c.soloed.empty()) << c.name;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(set.getState(i), c.expected[static_cast<size_t>(i)]) << c.name << ", module " << i;
            EXPECT_EQ(set.isAudible(i), c.expected[static_cast<size_t>(i)] == State::audible) << c.name;
        }
    }
}

TEST(SoloMuteSet, ChangesTakeEffectAtUpdate)
{
    SoloMuteSet set(9);
    set.setSolo(4, true);
    EXPECT_TRUE(set.isAudible(0));
    set.update();
    EXPECT_FALSE(set.isAudible(0));
    set.setSolo(4, false);
    set.update();
    EXPECT_TRUE(set.isAudible(0));
    EXPECT_FALSE(set.anySoloed());

    // A set without modules must still accept an update.
    SoloMuteSet empty(0);
    empty.update();
    EXPECT_EQ(empty.count(), 0);
    EXPECT_FALSE(empty.anySoloed());
}

} // namespace
