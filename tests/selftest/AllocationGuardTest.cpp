/*
 * Checks the test helpers themselves: the allocation count against known allocations, and the
 * level measurements against tones of known amplitude.
 */
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

TEST(AllocationGuard, SeesMallocAndNew)
{
    {
        qor::test::AllocationGuard guard;
        // The volatile pointer keeps the compiler from removing the malloc and free pair.
        void* volatile block = std::malloc(64);
        std::free(block);
        EXPECT_EQ(guard.count(), 1);
    }
    {
        qor::test::AllocationGuard guard;
        // One allocation for the vector object, one for its 100 elements.
        auto owned = std::make_unique<std::vector<int>>(100);
        EXPECT_EQ(guard.count(), 2);
    }
    {
        qor::test::AllocationGuard guard;
        int local[16] = {};
        local[3] = 1;
        EXPECT_EQ(guard.count(), 0) << local[3];
    }
}

TEST(Signals, AmplitudeOfToneAndHarmonic)
{
    constexpr double rate = 48000;
    auto tone = qor::test::sine(1000, rate, 9600, 0.5);
    const auto third = qor::test::sine(3000, rate, 9600, 0.005);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] += third[i];
    EXPECT_NEAR(qor::test::levelDbAt(tone, 1000, rate), -6.0206, 0.01);
    // The amplitude ratio 0.005 / 0.5 is 0.01, which is -40 dB.
    EXPECT_NEAR(qor::test::harmonicDbc(tone, 1000, 3, rate), -40.0, 0.05);
    EXPECT_LT(qor::test::harmonicDbc(tone, 1000, 2, rate), -120.0);
}

} // namespace
