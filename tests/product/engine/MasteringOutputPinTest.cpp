#include "dsp/block/SharedNoise.h"
#include "dsp/effect/TPublicEffect.h"
#include "product/engine/EffectFactory.h"
#include "product/engine/QorPlixDSP.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

// Pins the processor's output on a busy programme: every section on, noise and tones loud enough to drive the
// saturators and the HF smoother, and the controls moving while it plays. The figures below were recorded from the
// processor before its loops were rearranged for speed. Rearranging operations may change rounding and nothing
// else, so each figure must hold to a few parts in a million of the segment's level; a changed coefficient, a
// skipped stage or a sample out of place moves them by far more.
namespace
{

constexpr float rate = 48000.0f;
constexpr int hostBlock = 128;
constexpr int hostBlocks = 320;
constexpr int length = hostBlock * hostBlocks;
constexpr int segments = 4;
constexpr int segmentLength = length / segments;

using Setting = std::pair<int, float>;

const std::vector<Setting> busySetting = {
    {QorPlixDSP::midHighPass, 2},
    {QorPlixDSP::midDriveOn, 1},
    {QorPlixDSP::midDrive, 8},
    {QorPlixDSP::midDensity, 6},
    {QorPlixDSP::midDriveMix, 80},
    {QorPlixDSP::midEqOn, 1},
    {QorPlixDSP::midLowGain, 5},
    {QorPlixDSP::midHighGain, -3},
    {QorPlixDSP::midHfSmootherOn, 1},
    {QorPlixDSP::midThreshold, -8},
    {QorPlixDSP::sideHighPass, 3},
    {QorPlixDSP::sideFat, 1},
    {QorPlixDSP::sideDriveOn, 1},
    {QorPlixDSP::sideDrive, 5},
    {QorPlixDSP::sideEqOn, 1},
    {QorPlixDSP::sideLowGain, -4},
    {QorPlixDSP::sideHighGain, 6},
    {QorPlixDSP::sideHfSmootherOn, 1},
    {QorPlixDSP::sideThreshold, -6},
    {QorPlixDSP::stereoOn, 1},
    {QorPlixDSP::space, 5},
    {QorPlixDSP::width, 2},
    {QorPlixDSP::transformerOn, 1},
    {QorPlixDSP::transformerAmount, 160},
    {QorPlixDSP::transformerShine, 120},
    {QorPlixDSP::transformerMix, 90},
};

// Every 40 host blocks one of these moves, so that the gains glide and the filters are redesigned mid-stream.
const std::vector<Setting> changes = {
    {QorPlixDSP::midDrive, 11},       {QorPlixDSP::lfExtend, 1},      {QorPlixDSP::midLowFreq, 70},
    {QorPlixDSP::sideThreshold, -10}, {QorPlixDSP::midDriveMix, 100}, {QorPlixDSP::transformerAmount, 60},
    {QorPlixDSP::midFat, 1},          {QorPlixDSP::outputTrim, -3},
};

// A 55 Hz and a 3.1 kHz tone, apart on the two sides, over noise; louder in the second half.
std::array<std::vector<float>, 2> programme()
{
    std::array<std::vector<float>, 2> in{std::vector<float>(length), std::vector<float>(length)};
    std::uint32_t state = 7;
    const auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    };
    for (int i = 0; i < length; ++i)
    {
        const double t = i / static_cast<double>(rate);
        const float level = i < length / 2 ? 0.25f : 0.7f;
        const auto low = static_cast<float>(std::sin(2.0 * std::numbers::pi * 55.0 * t));
        const auto high = static_cast<float>(std::sin(2.0 * std::numbers::pi * 3100.0 * t));
        in[0][static_cast<size_t>(i)] = level * (0.6f * low + 0.2f * high + 0.2f * noise());
        in[1][static_cast<size_t>(i)] = level * (0.5f * low - 0.3f * high + 0.2f * noise());
    }
    return in;
}

struct SegmentFigures
{
    double rms;
    double signedSum; // the mean of the samples against a fixed random sign sequence
};

using Figures = std::vector<SegmentFigures>; // channel by channel, segment by segment

Figures runBusyProgramme(int channels, bool midSide)
{
    sharedNoise::reseed();
    TPublicEffect processor(createEffectModel(QorPlixDSP::effectId));
    processor.prepare(channels, channels, rate);
    processor.setParameter(QorPlixDSP::midSideMode, false, midSide ? 1.0f : 0.0f);
    for (const auto& [row, value] : busySetting)
        processor.setParameter(row, false, value);

    const auto in = programme();
    std::array<std::vector<float>, 2> out{std::vector<float>(length), std::vector<float>(length)};
    for (int block = 0; block < hostBlocks; ++block)
    {
        if (block % 40 == 39)
        {
            const auto& [row, value] = changes[static_cast<size_t>(block / 40)];
            processor.setParameter(row, false, value);
        }
        const size_t at = static_cast<size_t>(block) * hostBlock;
        const float* inputs[2] = {in[0].data() + at, in[1].data() + at};
        float* outputs[2] = {out[0].data() + at, out[1].data() + at};
        processor.process(outputs, inputs, hostBlock);
    }

    Figures figures;
    for (int c = 0; c < channels; ++c)
    {
        std::uint32_t signs = 12345;
        for (int s = 0; s < segments; ++s)
        {
            double energy = 0.0, signedSum = 0.0;
            for (int i = s * segmentLength; i < (s + 1) * segmentLength; ++i)
            {
                const double x = out[static_cast<size_t>(c)][static_cast<size_t>(i)];
                signs = signs * 1664525u + 1013904223u;
                energy += x * x;
                signedSum += (signs & 0x80000000u) != 0 ? -x : x;
            }
            figures.push_back({std::sqrt(energy / segmentLength), signedSum / segmentLength});
        }
    }
    return figures;
}

struct PinnedCase
{
    const char* name;
    int channels;
    bool midSide;
    Figures expected;
};

TEST(MasteringOutputPin, ABusyProgrammeGivesTheRecordedOutput)
{
    const std::vector<PinnedCase> cases = {
        {"stereo",
         2,
         false,
         {{0.155989658, 0.00121710208},
          {0.190867587, -0.000292526988},
          {0.401650185, 0.00327017194},
          {0.444353783, 0.00343569768},
          {0.123049489, 0.00121007822},
          {0.143694293, -9.31004288e-05},
          {0.293172961, 0.00219017402},
          {0.343305019, 0.00446554754}}},
        {"mid/side",
         2,
         true,
         {{0.155250604, 0.00116548985},
          {0.188222428, -0.000793048051},
          {0.430476247, 0.00302005492},
          {0.486589854, 0.00266779749},
          {0.13291192, 0.00125025259},
          {0.157650996, 0.000126049684},
          {0.362751949, 0.00319836479},
          {0.410679471, 0.00529850414}}},
        {"mono",
         1,
         false,
         {{0.141735786, 0.00119308445},
          {0.173827382, -0.000324257743},
          {0.368291052, 0.00298506242},
          {0.413527805, 0.00349853518}}},
    };
    for (const PinnedCase& pinned : cases)
    {
        const Figures figures = runBusyProgramme(pinned.channels, pinned.midSide);
        ASSERT_EQ(figures.size(), pinned.expected.size()) << pinned.name;
        for (size_t k = 0; k < figures.size(); ++k)
        {
            // Rounding moves each figure by parts in ten million of the level; allow a few parts in a million.
            const double tolerance = 4e-6 * pinned.expected[k].rms;
            EXPECT_NEAR(figures[k].rms, pinned.expected[k].rms, tolerance) << pinned.name << ", figure " << k;
            EXPECT_NEAR(figures[k].signedSum, pinned.expected[k].signedSum, tolerance)
                << pinned.name << ", figure " << k;
        }
    }
}

} // namespace
