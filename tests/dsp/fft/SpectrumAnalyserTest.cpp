#include "dsp/fft/SpectrumAnalyser.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The vocal processor's settings.
SpectrumAnalyser makeAnalyser()
{
    return SpectrumAnalyser(2048, 1, 325, 2, 20000.0f);
}

void feed(SpectrumAnalyser& analyser, const std::vector<float>& left, const std::vector<float>& right, int block)
{
    BlockBuffer in[2];
    for (int i = 0; i < blockSize; ++i)
    {
        in[0].data[i] = left[static_cast<size_t>(block * blockSize + i)];
        in[1].data[i] = right[static_cast<size_t>(block * blockSize + i)];
    }
    analyser.process(in);
}

// The band whose bin lies nearest to hz.
int bandNear(const SpectrumAnalyser& analyser, double hz)
{
    int best = 0;
    for (int k = 1; k < analyser.bandCount(); ++k)
        if (std::abs(analyser.bandBin(k) * 44100.0 / 2048.0 - hz) <
            std::abs(analyser.bandBin(best) * 44100.0 / 2048.0 - hz))
            best = k;
    return best;
}

} // namespace

TEST(SpectrumAnalyser, DecimatesAboveFortyEightKilohertzOnAFixedAxis)
{
    auto reference = makeAnalyser();
    for (const auto& [rate, factor] :
         {std::pair{44100.0f, 1}, {48000.0f, 1}, {88200.0f, 2}, {96000.0f, 2}, {192000.0f, 4}, {384000.0f, 4}})
    {
        auto analyser = makeAnalyser();
        analyser.prepare(2, rate);
        EXPECT_EQ(analyser.decimationFactor(), factor) << rate;
        EXPECT_EQ(analyser.analysisRate(), 44100.0f) << rate;
        ASSERT_EQ(analyser.bandCount(), reference.bandCount()) << rate;
        for (int k = 0; k < analyser.bandCount(); ++k)
            ASSERT_EQ(analyser.bandBin(k), reference.bandBin(k)) << rate;
    }
}

TEST(SpectrumAnalyser, BandMapStartsWithSingleBinsAndStaysOnTheAxis)
{
    const auto analyser = makeAnalyser();
    // Bin b sits at 325·ln(b)/ln(20000 Hz / 21.533 Hz) = 47.557·ln(b) display points.
    EXPECT_EQ(analyser.bandPosition(0), 0);
    EXPECT_EQ(analyser.bandPosition(1), 32);
    EXPECT_EQ(analyser.bandPosition(2), 52);
    EXPECT_EQ(analyser.bandPosition(3), 65);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(analyser.bandBin(k), k + 1) << k;
    for (int k = 1; k < analyser.bandCount(); ++k)
    {
        EXPECT_GT(analyser.bandPosition(k), analyser.bandPosition(k - 1)) << k;
        EXPECT_GE(analyser.bandBin(k), analyser.bandBin(k - 1)) << k;
    }
    EXPECT_LT(analyser.bandPosition(analyser.bandCount() - 1), 325);
    // The top band lies within two points of the top of the axis: 20 kHz · 928.8^(-2/325) = 19.18 kHz.
    const double topHz = analyser.bandBin(analyser.bandCount() - 1) * 44100.0 / 2048.0;
    EXPECT_GT(topHz, 19100.0);
    EXPECT_LT(topHz, 20000.0);
}

TEST(SpectrumAnalyser, LevelsAppearTwelveBlocksAfterAHop)
{
    auto analyser = makeAnalyser();
    analyser.prepare(2, 44100.0f);
    const int band = bandNear(analyser, 2000.0);
    const int bin = analyser.bandBin(band); // the tone lies exactly on it
    const auto tone = qor::test::sine(bin * 44100.0 / 2048.0, 44100.0, 128 * blockSize);

    // The hop is 1024 samples: the ring is first copied out in block 31, the levels follow in block 43.
    for (int block = 0; block < 43; ++block)
    {
        feed(analyser, tone, tone, block);
        ASSERT_FALSE(analyser.levelsReady()) << block;
    }
    feed(analyser, tone, tone, 43);
    ASSERT_TRUE(analyser.levelsReady());
    analyser.markLevelsRead();

    // A full-scale tone in both channels through a window of mean 0.5 gives |X| = N/4 per channel. The first
    // analysis saw the tone in the newer half of the buffer only, which holds half the window's weight.
    const double fullDb = 10.0 * std::log10(2.0 * 512.0 * 512.0) - 16.0;
    EXPECT_NEAR(analyser.bandLevelDb(band), fullDb - 6.02, 0.3);

    for (int block = 44; block < 76; ++block)
        feed(analyser, tone, tone, block);
    ASSERT_TRUE(analyser.levelsReady());
    EXPECT_NEAR(analyser.bandLevelDb(band), fullDb, 0.1);
}

TEST(SpectrumAnalyser, OneChannelReadsOnlyItsOwnSpectrum)
{
    auto analyser = makeAnalyser();
    analyser.prepare(1, 44100.0f);
    const int band = bandNear(analyser, 4000.0);
    const auto tone = qor::test::sine(analyser.bandBin(band) * 44100.0 / 2048.0, 44100.0, 128 * blockSize);
    const std::vector<float> loud(tone.size(), 1.0f); // a second channel that must not count
    for (int block = 0; block < 76; ++block)
        feed(analyser, tone, loud, block);
    EXPECT_NEAR(analyser.bandLevelDb(band), 10.0 * std::log10(512.0 * 512.0) - 16.0, 0.1);
}

TEST(SpectrumAnalyser, LevelsFallSlowlyInFallModeAndSilenceFloors)
{
    for (bool falling : {true, false})
    {
        auto analyser = makeAnalyser();
        analyser.prepare(2, 44100.0f);
        analyser.setFallMode(falling);
        const int band = bandNear(analyser, 2000.0);
        auto signal = qor::test::sine(analyser.bandBin(band) * 44100.0 / 2048.0, 44100.0, 256 * blockSize);
        // Silence from the block after the second hop: the third analysis sees half tone, the fourth none.
        std::fill(signal.begin() + 64 * blockSize, signal.end(), 0.0f);

        std::vector<float> updates;
        for (int block = 0; block < 256; ++block)
        {
            feed(analyser, signal, signal, block);
            if (analyser.levelsReady())
            {
                updates.push_back(analyser.bandLevelDb(band));
                analyser.markLevelsRead();
            }
        }
        // Updates in blocks 43, 75, 107, ...
        ASSERT_GE(updates.size(), 6u);
        for (size_t u = 2; u < updates.size(); ++u)
        {
            if (falling)
            {
                EXPECT_NEAR(updates[u], updates[1] - 1.4f * static_cast<float>(u - 1), 1e-3) << u;
            }
            else if (u == 2)
            {
                EXPECT_NEAR(updates[u], updates[1] - 6.02f, 0.3) << u;
            }
            else
            {
                EXPECT_EQ(updates[u], SpectrumAnalyser::noLevelDb) << u;
            }
        }
    }
}

TEST(SpectrumAnalyser, ResetForgetsLevelsAndWaitsForTheNextHop)
{
    auto analyser = makeAnalyser();
    analyser.prepare(2, 44100.0f);
    const auto tone = qor::test::sine(1000.0, 44100.0, 128 * blockSize);
    for (int block = 0; block < 76; ++block)
        feed(analyser, tone, tone, block);
    analyser.reset();
    EXPECT_FALSE(analyser.levelsReady());
    for (int k = 0; k < analyser.bandCount(); ++k)
        ASSERT_EQ(analyser.bandLevelDb(k), SpectrumAnalyser::noLevelDb) << k;
    for (int block = 0; block < 43; ++block)
    {
        feed(analyser, tone, tone, block);
        ASSERT_FALSE(analyser.levelsReady()) << block;
    }
}

TEST(SpectrumAnalyser, DecimationKeepsEveryFactorthSample)
{
    // Above 48 kHz the ring holds every second or fourth sample, a 48 kHz stream either way: a tone on a bin of that
    // stream reads at the one-channel full level, |X| = N/4.
    for (float rate : {96000.0f, 192000.0f})
    {
        auto analyser = makeAnalyser();
        analyser.prepare(1, rate);
        const int factor = analyser.decimationFactor();
        const int band = bandNear(analyser, 6000.0);
        const int bin = analyser.bandBin(band);
        const int blocks = 3 * 2048 * factor / blockSize;
        const auto tone = qor::test::sine(bin * 48000.0 / 2048.0, rate, blocks * blockSize);
        for (int block = 0; block < blocks; ++block)
            feed(analyser, tone, tone, block);
        EXPECT_NEAR(analyser.bandLevelDb(band), 10.0 * std::log10(512.0 * 512.0) - 16.0, 0.1) << rate;
    }
}
