#include "VocalHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The mic pre's gain rows: the input gain runs 3 dB above its row and the output level 3 dB below, so that both at
// 0 dB pass the voice unchanged; the polarity glides through zero instead of jumping.

namespace
{

using namespace qor::test;

// The gain of one block of a constant input through the soloed mic pre.
float blockGain(Vocal& chain)
{
    BlockBuffer in, out[1];
    std::fill_n(in.data, blockSize, 0.25f);
    chain.process(out, &in, 0);
    return out[0].data[blockSize - 1] / 0.25f;
}

TEST(VocalMicPre, GainAndLevelRowsSetTheirOffsetGains)
{
    struct Case
    {
        float gainDb;
        float levelDb;
    };
    for (const Case& c :
         {Case{0.0f, 0.0f}, Case{15.0f, 0.0f}, Case{-30.0f, 0.0f}, Case{0.0f, -15.0f}, Case{-12.0f, 15.0f}})
    {
        SCOPED_TRACE(testing::Message() << "gain " << c.gainDb << " dB, level " << c.levelDb << " dB");
        Vocal chain;
        soloOnly(chain, Vocal::micPreModule);
        set(chain, Vocal::micGain, c.gainDb);
        set(chain, Vocal::micLevel, c.levelDb);
        // Both set before the first block, so they hold from the start: 10^((g + 3) / 20) · 10^((l - 3) / 20).
        const double expected = std::pow(10.0, (c.gainDb + 3.0) / 20.0) * std::pow(10.0, (c.levelDb - 3.0) / 20.0);
        for (int block = 0; block < 4; ++block)
            EXPECT_NEAR(blockGain(chain), expected, 1e-5 * expected) << "block " << block;
    }
}

TEST(VocalMicPre, ThePhaseGlidesThroughZeroToTheOtherPolarity)
{
    Vocal chain;
    soloOnly(chain, Vocal::micPreModule);
    set(chain, Vocal::micGain, 0.0f);
    set(chain, Vocal::micLevel, 0.0f);
    ASSERT_NEAR(blockGain(chain), 1.0, 1e-5);

    // Each block covers 8 % of what is left: after k blocks the gain is -1 + 2 · 0.92^k.
    set(chain, Vocal::micPhase, 1.0f);
    bool crossedZero = false;
    for (int k = 1; k <= 80; ++k)
    {
        const float gain = blockGain(chain);
        EXPECT_NEAR(gain, -1.0 + 2.0 * std::pow(0.92, k), 1e-4) << "block " << k;
        crossedZero = crossedZero || std::fabs(gain) < 0.05f;
    }
    EXPECT_TRUE(crossedZero);

    set(chain, Vocal::micPhase, 0.0f);
    EXPECT_LT(blockGain(chain), 0.0f) << "the way back glides too";
}

TEST(VocalMicPre, EachVoicingHoldsTheDcGainOfItsShelves)
{
    // The low shelves set the gain at DC and the high shelves leave it; what the stage adds is high-passed. So a
    // small constant settles at the product of the voicing's low-shelf gains.
    const double dcGains[] = {1.0, 1.0715193, 0.96605086, 1.1481537, 1.678804 * 1.5848932};
    for (int voicing = 0; voicing < 5; ++voicing)
    {
        SCOPED_TRACE(testing::Message() << "voicing " << voicing);
        Vocal chain;
        soloOnly(chain, Vocal::micPreModule);
        set(chain, Vocal::micPreModel, static_cast<float>(voicing));
        BlockBuffer in, out[1];
        std::fill_n(in.data, blockSize, 0.01f);
        for (int block = 0; block < 44100 / blockSize; ++block)
            chain.process(out, &in, 0);
        EXPECT_NEAR(out[0].data[blockSize - 1] / 0.01, dcGains[voicing], 1e-3 * dcGains[voicing]);
    }
}

} // namespace
