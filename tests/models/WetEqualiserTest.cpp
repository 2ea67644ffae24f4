#include "models/common/WetEqualiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The wet equaliser of the echo and chorus models: the end positions of each Q row turn its bell into a shelf or a
// resonant pass filter. Expected levels are those of the analogue prototypes.

namespace
{

double responseDb(const WetEqualiser& eq, float hz)
{
    return 20.0 * std::log10(eq.lowSections[0].magnitudeAt(hz) * eq.highSections[0].magnitudeAt(hz));
}

TEST(WetEqualiser, RowEndsSelectShelvesAndPassFilters)
{
    struct Case
    {
        const char* what;
        WetEqualiser::Band low, high;
        float probeHz;
        double expectedDb;
    };
    const Case cases[] = {
        {"bell", {6.0f, 400.0f, 1.0f}, {0.0f, 2000.0f, 1.0f}, 400.0f, 6.0},
        {"low shelf", {6.0f, 400.0f, 0.0f}, {0.0f, 2000.0f, 1.0f}, 20.0f, 6.0},
        {"low shelf leaves the top", {6.0f, 400.0f, 0.0f}, {0.0f, 2000.0f, 1.0f}, 15000.0f, 0.0},
        // Damping 0.707 at 0 dB: 1 / 0.707 (+3 dB) at the corner, 40 dB down a decade below.
        {"high-pass corner", {0.0f, 400.0f, 1000.0f}, {0.0f, 2000.0f, 1.0f}, 400.0f, -20.0 * std::log10(0.707)},
        {"high-pass decade", {0.0f, 400.0f, 1000.0f}, {0.0f, 2000.0f, 1.0f}, 40.0f, -40.0},
        {"high shelf", {0.0f, 400.0f, 1.0f}, {-6.0f, 2000.0f, 0.0f}, 18000.0f, -6.0},
        // +15 dB sets damping 0.707 · 10^-0.5: the corner rises to 1 / damping.
        {"resonant low-pass",
         {0.0f, 400.0f, 1.0f},
         {15.0f, 2000.0f, 1000.0f},
         2000.0f,
         -20.0 * std::log10(0.707 * std::pow(10.0, -0.5))},
    };
    for (const Case& c : cases)
    {
        WetEqualiser eq;
        eq.on = true;
        eq.low = c.low;
        eq.high = c.high;
        eq.setSampleRate(96000.0f); // far from Nyquist, so the bilinear transform stays close to the prototype
        EXPECT_NEAR(responseDb(eq, c.probeHz), c.expectedDb, 0.3) << c.what;
    }
}

TEST(WetEqualiserOff, IsExactlyTransparent)
{
    WetEqualiser eq;
    eq.low = {12.0f, 400.0f, 1.0f};
    eq.high = {-12.0f, 2000.0f, 0.0f};
    eq.setSampleRate(44100.0f);
    float block[blockSize];
    for (int i = 0; i < blockSize; ++i)
        block[i] = std::sin(0.3f * static_cast<float>(i));
    float original[blockSize];
    std::copy(std::begin(block), std::end(block), original);
    for (int channel : {0, 1})
        eq.process(block, channel);
    for (int i = 0; i < blockSize; ++i)
        EXPECT_EQ(block[i], original[i]);
}

} // namespace
