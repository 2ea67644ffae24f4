#include "dsp/stages/Comp160Stage.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/SharedNoise.h"
#include "support/Signals.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr float rate = 48000.0f;

Comp160Stage stageAt(int channels, int mode)
{
    Comp160Stage stage;
    stage.init();
    stage.mode = mode;
    stage.setSampleRate(channels, rate);
    return stage;
}

// Runs both channels (the same input) and returns channel 0; checks that channel 1 came out identical.
std::vector<float> run(Comp160Stage& stage, const std::vector<float>& in, float drive)
{
    std::vector<float> out(in.size());
    BlockBuffer blocks[2];
    for (size_t pos = 0; pos < in.size(); pos += blockSize)
    {
        blockCopyToBuffer(&blocks[0], in.data() + pos);
        blockCopyToBuffer(&blocks[1], in.data() + pos);
        stage.process(blocks, drive);
        for (int i = 0; i < blockSize; ++i)
            EXPECT_EQ(blocks[1].data[i], blocks[0].data[i]);
        std::copy(blocks[0].data, blocks[0].data + blockSize, out.begin() + static_cast<long>(pos));
    }
    return out;
}

double gainDbAt(Comp160Stage& stage, double hz)
{
    const int length = 32 * 3000;
    const std::vector<float> in = qor::test::sine(hz, rate, length, 0.1);
    const std::vector<float> out = run(stage, in, 0.0f);
    const std::span<const float> settled(out.data() + length / 2, static_cast<size_t>(length / 2));
    return qor::test::gainToDb(qor::test::amplitudeAt(settled, hz, rate) / 0.1);
}

// |(s² + p·s + w²) / (s² + q·s + w²)| where the bilinear transform puts hz.
double bellMagnitude(double w, double p, double q, double hz)
{
    const std::complex<double> s(0.0, 2.0 * rate * std::tan(M_PI * hz / rate));
    return std::abs((s * s + p * s + w * w) / (s * s + q * s + w * w));
}

TEST(Comp160Stage, EmphasisAndDeEmphasisWithoutDrive)
{
    // With no drive only the emphasis pair shapes the signal: the shelves cancel, the bell and the dip do not.
    const double bell =
        bellMagnitude(2 * M_PI * 65, std::pow(10.0, 0.125) * 2 * M_PI * 65 / 0.7, 2 * M_PI * 65 / 0.7, 65.0);
    const double dip =
        bellMagnitude(2 * M_PI * 63, 2 * M_PI * 63 / 0.6, std::pow(10.0, 0.16) * 2 * M_PI * 63 / 0.6, 65.0);
    for (const auto& [mode, expectedDb] : {std::pair{1, 0.0}, {4, 0.0}, {3, 0.0}, {2, 20 * std::log10(bell * dip)}})
    {
        Comp160Stage stage = stageAt(2, mode);
        EXPECT_NEAR(gainDbAt(stage, 65.0), expectedDb, 0.02) << "mode " << mode;
    }
    EXPECT_LT(20 * std::log10(bell * dip), -0.3); // the pair is audibly not flat at 65 Hz
}

// An analogue prototype (b2·s² + b1·s + b0) / (a2·s² + a1·s + a0), evaluated where the bilinear transform at rate
// puts hz, so that a faithful digital section matches it up to float rounding.
struct Prototype
{
    double b2, b1, b0, a2, a1, a0;

    [[nodiscard]] double magnitudeAt(double hz) const
    {
        const std::complex<double> s(0.0, 2.0 * rate * std::tan(M_PI * hz / rate));
        return std::abs((b2 * s * s + b1 * s + b0) / (a2 * s * s + a1 * s + a0));
    }
};

// Low shelf of gainDb at 120 Hz with both q 0.7, in its boost or its cut form.
Prototype lowShelf(double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0), w = 2 * M_PI * 120, q = 0.7;
    if (a > 1)
        return {1, a * w / q, a * a * w * w, 1, w / q, w * w};
    return {a * a, a * a * w / q, a * a * w * w, a * a, a * w / q, w * w};
}

Prototype lowPass(double hz)
{
    const double w = 2 * M_PI * hz;
    return {0, 0, w * w, 1, 1.42 * w, w * w};
}

TEST(Comp160Stage, EachModeDesignsItsEmphasisAndLowPass)
{
    const Prototype flat{0, 0, 1, 0, 0, 1};
    const double w65 = 2 * M_PI * 65, w63 = 2 * M_PI * 63;
    const Prototype bell{1, std::pow(10.0, 0.125) * w65 / 0.7, w65 * w65, 1, w65 / 0.7, w65 * w65};
    const Prototype dip{1, w63 / 0.6, w63 * w63, 1, std::pow(10.0, 0.16) * w63 / 0.6, w63 * w63};
    struct Case
    {
        int mode;
        Prototype boost, cut, lowPass;
    };
    const Case cases[] = {
        {0, flat, flat, lowPass(3000)}, {1, lowShelf(4), lowShelf(-4), lowPass(3000)}, {2, bell, dip, lowPass(3000)},
        {3, flat, flat, lowPass(3000)}, {4, lowShelf(5), lowShelf(-5), lowPass(2000)},
    };
    for (const Case& c : cases)
    {
        const Comp160Stage stage = stageAt(2, c.mode);
        for (const double hz : {20.0, 63.0, 65.0, 120.0, 400.0, 2000.0, 3000.0, 8000.0})
        {
            const auto dbOf = [hz](double gain) { return 20 * std::log10(gain); };
            EXPECT_NEAR(dbOf(stage.boost[0].magnitudeAt(static_cast<float>(hz))), dbOf(c.boost.magnitudeAt(hz)), 0.01)
                << "mode " << c.mode << ", boost at " << hz << " Hz";
            EXPECT_NEAR(dbOf(stage.cut[0].magnitudeAt(static_cast<float>(hz))), dbOf(c.cut.magnitudeAt(hz)), 0.01)
                << "mode " << c.mode << ", cut at " << hz << " Hz";
            EXPECT_NEAR(dbOf(stage.lowPass[0].magnitudeAt(static_cast<float>(hz))), dbOf(c.lowPass.magnitudeAt(hz)),
                        0.01)
                << "mode " << c.mode << ", low-pass at " << hz << " Hz";
        }
    }
}

TEST(Comp160Stage, AddsTheHighPassedKneeResidueOfTheDrivenLowPass)
{
    // Mode 3 has flat emphasis, so the output is x + highpass(knee(lowpass(x·drive))), with the knee's residue
    // -y²/64 above zero and y²/48 below.
    Comp160Stage stage = stageAt(2, 3);
    BiquadSection lowPass;
    lowPass.sampleRate = rate;
    const double w = 2 * M_PI * 3000;
    lowPass.setAnalog(0, 0, static_cast<float>(w * w), 1, static_cast<float>(1.42 * w), static_cast<float>(w * w));
    OnePoleSection highPass;
    highPass.sampleRate = rate;
    highPass.setHighPass(16.0f);

    const float drive = 4.0f;
    const std::vector<float> in = qor::test::sine(200.0, rate, 32 * 50, 1.0);
    const std::vector<float> out = run(stage, in, drive);
    double worst = 0.0, largestResidue = 0.0;
    for (size_t pos = 0; pos < in.size(); pos += blockSize)
    {
        float residue[blockSize];
        for (int i = 0; i < blockSize; ++i)
            residue[i] = in[pos + static_cast<size_t>(i)] * drive;
        lowPass.processInPlace(residue);
        for (float& y : residue)
            y = y > 0 ? -y * y / 64 : y * y / 48;
        highPass.processInPlace(residue);
        for (int i = 0; i < blockSize; ++i)
        {
            const size_t n = pos + static_cast<size_t>(i);
            worst = std::max(worst, std::fabs(static_cast<double>(out[n]) - (in[n] + residue[i])));
            largestResidue = std::max(largestResidue, std::fabs(static_cast<double>(residue[i])));
        }
    }
    EXPECT_LT(worst, 1e-5);
    EXPECT_GT(largestResidue, 0.1);
}

TEST(Comp160Stage, BlocksBeyondTheChannelCountAreLeftAlone)
{
    // The second channel's sections carry the first's design; one channel processes one block, and a count
    // beyond the two channels the stage has processes two.
    for (const auto& [channels, processed] : {std::pair{1, 1}, {2, 2}, {3, 2}})
    {
        Comp160Stage stage = stageAt(channels, 1);
        EXPECT_EQ(stage.boost[1].b0, stage.boost[0].b0);
        EXPECT_EQ(stage.cut[1].a2, stage.cut[0].a2);
        EXPECT_EQ(stage.lowPass[1].sampleRate, rate);
        BlockBuffer blocks[3];
        for (BlockBuffer& block : blocks)
            blockFill(&block, BlockFill::ones);
        stage.process(blocks, 2.0f);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(blocks[c].data[31] != 1.0f, c < processed) << channels << " channels, block " << c;
    }
}

} // namespace
