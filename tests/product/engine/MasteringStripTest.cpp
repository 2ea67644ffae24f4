#include "product/engine/MasteringStrip.h"
#include "support/Signals.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

constexpr double rate = 48000.0;

// One channel of a strip that is neutral but for the given rows, its output trim in the channel section as the
// processor sets its front strips.
std::unique_ptr<MasteringStrip> makeStrip(std::initializer_list<std::pair<int, float>> rows)
{
    auto owned = std::make_unique<MasteringStrip>();
    MasteringStrip& strip = *owned;
    strip.prepare(1, -1, static_cast<float>(rate));
    strip.setParameter(MasteringStrip::stereoOn, false, 0);
    strip.setParameter(MasteringStrip::transformerOn, false, 0);
    strip.outputInChannelSection = true;
    for (const auto& [row, value] : rows)
        strip.setParameter(row, false, value);
    return owned;
}

std::vector<float> channelSection(MasteringStrip& strip, const std::vector<float>& in)
{
    std::vector<float> out(in.size());
    for (size_t pos = 0; pos + 32 <= in.size(); pos += 32)
    {
        BlockBuffer input, output;
        std::copy(in.begin() + static_cast<long>(pos), in.begin() + static_cast<long>(pos) + 32, input.data);
        strip.processChannelSection(&output, &input);
        std::copy(output.data, output.data + 32, out.begin() + static_cast<long>(pos));
    }
    return out;
}

// The analogue high-pass pair: s²/(s² + d·w·s + w²) at the corner, then s/(s + 0.9·w).
double highPassDb(double cornerHz, double damping, double hz)
{
    const double w = 2.0 * std::numbers::pi * cornerHz;
    const std::complex<double> s(0.0, 2.0 * rate * std::tan(std::numbers::pi * hz / rate));
    const std::complex<double> h = s * s / (s * s + damping * w * s + w * w) * (s / (s + 0.9 * w));
    return 20.0 * std::log10(std::abs(h));
}

TEST(MasteringStrip, HighPassPositions)
{
    const std::vector<float> tone30 = qor::test::sine(30, rate, 32 * 3000, 0.5);
    const std::vector<float> tone60 = qor::test::sine(60, rate, 32 * 3000, 0.5);
    const double operatingDb = qor::test::gainToDb(MasteringStrip::operatingLevel);
    for (int position : {0, 1, 2, 3})
        for (float fat : {0.0f, 1.0f})
            for (const std::vector<float>* tone : {&tone30, &tone60})
            {
                const double hz = tone == &tone30 ? 30.0 : 60.0;
                auto strip =
                    makeStrip({{MasteringStrip::highPass, static_cast<float>(position)}, {MasteringStrip::fat, fat}});
                const std::vector<float> out = channelSection(*strip, *tone);
                const std::span<const float> settled(out.data() + out.size() / 2, out.size() / 2);
                const double measured =
                    qor::test::levelDbAt(settled, hz, rate) - qor::test::gainToDb(0.5) - operatingDb;
                const double expected =
                    position == 0 ? 0.0 : highPassDb(14.0 + 10.0 * position, fat > 0 ? 0.5263158 : 1.4285715, hz);
                // The resonant FAT design is the more sensitive to its float coefficients.
                EXPECT_NEAR(measured, expected, fat > 0 ? 0.05 : 0.02)
                    << "position " << position << ", FAT " << fat << ", " << hz;
            }
}

TEST(MasteringStrip, DriveSwitchesWithoutAStep)
{
    // A quiet tone through the drive at 0 dB: the oversampled path and its bypass line up (to within the small
    // phase lead of the drive's DC blocker), and the bypass carries on from the samples the drive path left, so
    // switching the drive off leaves no step much larger than the tone's own. (Switching it on starts the
    // oversampling filters from silence, which the first samples of that block show.)
    auto owned = makeStrip({{MasteringStrip::drive, 1}});
    MasteringStrip& strip = *owned;
    const std::vector<float> tone = qor::test::sine(1000, rate, 32 * 400, 0.05);
    std::vector<float> out(tone.size());
    for (size_t pos = 0, block = 0; pos < tone.size(); pos += 32, ++block)
    {
        if (block % 7 == 0)
            strip.setParameter(MasteringStrip::driveOn, false, (block / 7) % 2 == 0 ? 1.0f : 0.0f);
        BlockBuffer input, output;
        std::copy(tone.begin() + static_cast<long>(pos), tone.begin() + static_cast<long>(pos) + 32, input.data);
        strip.processChannelSection(&output, &input);
        std::copy(output.data, output.data + 32, out.begin() + static_cast<long>(pos));
    }
    const double slope = 0.05 * MasteringStrip::operatingLevel * 2.0 * std::sin(std::numbers::pi * 1000.0 / rate);
    for (size_t i = 64; i < out.size(); ++i)
    {
        const size_t block = i / 32;
        if (block % 14 == 0)
            continue; // just switched on
        ASSERT_LT(std::fabs(out[i] - out[i - 1]), slope * 1.5) << i;
    }
}

TEST(MasteringStrip, DriveIndicatorWaitsForRealClipping)
{
    auto quiet = makeStrip({{MasteringStrip::driveOn, 1}, {MasteringStrip::drive, 11}});
    (void)channelSection(*quiet, qor::test::sine(1000, rate, 32 * 200, 0.01));
    EXPECT_EQ(quiet->getMeter(3), 0.0f);

    auto loud = makeStrip({{MasteringStrip::driveOn, 1}, {MasteringStrip::drive, 11}});
    (void)channelSection(*loud, qor::test::sine(1000, rate, 32 * 200, 1.0));
    const float first = loud->getMeter(3);
    EXPECT_GT(first, 0.0f);
    EXPECT_LE(first, 1.0f);
}

} // namespace
