/*
 * Measures steady sine tones through the complete effect and holds their gain, harmonics and
 * aliases against fixed figures for 48 kHz. Each case builds its own processor from the catalogue
 * defaults plus a few changed rows, runs two seconds of tone in blocks of 512 and analyses the
 * last second of the left channel. Since no state passes between cases, they can be reordered or
 * extended freely.
 */
#include "dsp/effect/TPublicEffect.h"
#include "product/engine/EffectFactory.h"
#include "product/engine/QorPlixDSP.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{

using Row = QorPlixDSP::Row;
constexpr double rate = 48000.0;

// The plain values that the product's parameters start from.
const std::pair<Row, float> catalogueDefaults[] = {
    {QorPlixDSP::midInputTrim, 0},
    {QorPlixDSP::midHighPass, 0},
    {QorPlixDSP::midFat, 0},
    {QorPlixDSP::midDriveOn, 0},
    {QorPlixDSP::midDrive, 0},
    {QorPlixDSP::midDensity, 5},
    {QorPlixDSP::midEqOn, 0},
    {QorPlixDSP::midLowFreq, 50},
    {QorPlixDSP::midLowGain, 0},
    {QorPlixDSP::midHighFreq, 16000},
    {QorPlixDSP::midHighGain, 0},
    {QorPlixDSP::midHfSmootherOn, 0},
    {QorPlixDSP::midThreshold, 0},
    {QorPlixDSP::midCrossover, 5000},
    {QorPlixDSP::midOutputTrim, 0},
    {QorPlixDSP::sideInputTrim, 0},
    {QorPlixDSP::sideHighPass, 0},
    {QorPlixDSP::sideFat, 0},
    {QorPlixDSP::sideDriveOn, 0},
    {QorPlixDSP::sideDrive, 0},
    {QorPlixDSP::sideDensity, 5},
    {QorPlixDSP::sideEqOn, 0},
    {QorPlixDSP::sideLowFreq, 50},
    {QorPlixDSP::sideLowGain, 0},
    {QorPlixDSP::sideHighFreq, 16000},
    {QorPlixDSP::sideHighGain, 0},
    {QorPlixDSP::sideHfSmootherOn, 0},
    {QorPlixDSP::sideThreshold, 0},
    {QorPlixDSP::sideCrossover, 5000},
    {QorPlixDSP::sideOutputTrim, 0},
    {QorPlixDSP::masterInputTrim, 0},
    {QorPlixDSP::midSideMode, 0},
    {QorPlixDSP::stereoOn, 0},
    {QorPlixDSP::shuffle, 220},
    {QorPlixDSP::space, 0},
    {QorPlixDSP::width, 0},
    {QorPlixDSP::transformerOn, 0},
    {QorPlixDSP::outputTrim, 0},
    {QorPlixDSP::lfExtend, 0},
    {QorPlixDSP::transformerShine, 100},
    {QorPlixDSP::transformerAmount, 100},
    {QorPlixDSP::transformerMix, 100},
    {QorPlixDSP::meterCalibration, -14},
};

// The defaults go in first, so a case's own rows override them. A row missing from the table, such
// as midDriveMix, keeps its value from prepare unless a case sets it. The reset comes last, once
// all rows are in place and before any audio.
std::unique_ptr<TPublicEffect> makeProcessor(std::initializer_list<std::pair<Row, float>> settings)
{
    auto wrapper = std::make_unique<TPublicEffect>(createEffectModel(QorPlixDSP::effectId));
    wrapper->prepare(2, 2, static_cast<float>(rate));
    for (const auto& [row, value] : catalogueDefaults)
        wrapper->setParameter(row, false, value);
    for (const auto& [row, value] : settings)
        wrapper->setParameter(row, false, value);
    wrapper->reset();
    return wrapper;
}

struct Output
{
    std::vector<float> left, right;
};

// The level is the sine's peak against full scale: 0 dB is an amplitude of 1 and -20 dB is 0.1.
// With opposite phase the right channel is the negated left, so the mid is zero and only the side
// carries signal, which is what the space, width and side strip cases need.
Output runSine(TPublicEffect& processor, double hz, double levelDb, bool oppositePhase = false)
{
    // A whole number of blocks: the loop below has no short last block and would read past the end
    // without this.
    const int length = 512 * 188; // two seconds
    std::vector<float> left = qor::test::sine(hz, rate, length, qor::test::dbToGain(levelDb));
    std::vector<float> right = left;
    if (oppositePhase)
        for (float& s : right)
            s = -s;
    Output out{std::vector<float>(left.size()), std::vector<float>(left.size())};
    for (int pos = 0; pos < length; pos += 512)
    {
        const float* inputs[2] = {left.data() + pos, right.data() + pos};
        float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
        processor.process(outputs, inputs, 512);
    }
    return out;
}

// The last second, once every smoother and filter has settled.
std::span<const float> settled(const std::vector<float>& signal)
{
    // The span only points into the vector, which must outlive it.
    return std::span<const float>(signal).subspan(signal.size() / 2);
}

double gainDb(const Output& out, double hz, double levelDb)
{
    return qor::test::levelDbAt(settled(out.left), hz, rate) - levelDb;
}

struct Figure
{
    const char* setting;
    // An initializer list does not own its elements; their array lives as long as the table in
    // which the figure is written, so a Figure must not be kept beyond it.
    std::initializer_list<std::pair<Row, float>> rows;
    double hz;
    double levelDb;
    bool oppositePhase;
    // The gain from input to output, not the output level.
    double expectedDb;
};

TEST(MasteringSound, LevelsAt48k)
{
    // The linear cases can be worked out by hand. High-pass 3 has its corner at 14 + 3 * 10 = 44
    // Hz; with FAT its resonance gives 1.94 at 50 Hz and the first-order part 0.78, together 1.52
    // or 3.65 dB. The drive, smoother and transformer figures hold only at the level given,
    // because their gain depends on it.
    const Figure figures[] = {
        {"high-pass 3", {{QorPlixDSP::midHighPass, 3}}, 30, -20, false, -11.95},
        {"high-pass 3, FAT", {{QorPlixDSP::midHighPass, 3}, {QorPlixDSP::midFat, 1}}, 50, -20, false, 3.65},
        {"drive on, 11", {{QorPlixDSP::midDriveOn, 1}, {QorPlixDSP::midDrive, 11}}, 1000, -6, false, -1.94},
        {"drive on, 11, density 10, mix 50",
         {{QorPlixDSP::midDriveOn, 1},
          {QorPlixDSP::midDrive, 11},
          {QorPlixDSP::midDensity, 10},
          {QorPlixDSP::midDriveMix, 50}},
         1000,
         -6,
         false,
         -0.80},
        {"EQ on, low gain +9", {{QorPlixDSP::midEqOn, 1}, {QorPlixDSP::midLowGain, 9}}, 50, -20, false, 8.47},
        {"HF smoother on, threshold -10",
         {{QorPlixDSP::midHfSmootherOn, 1}, {QorPlixDSP::midThreshold, -10}},
         8000,
         -6,
         false,
         -11.09},
        {"transformer on, amount 200",
         {{QorPlixDSP::transformerOn, 1}, {QorPlixDSP::transformerAmount, 200}},
         50,
         0,
         false,
         -4.69},
        {"stereo on, space +12", {{QorPlixDSP::stereoOn, 1}, {QorPlixDSP::space, 12}}, 100, -20, true, 9.61},
        {"stereo on, shuffle 400, space +12, width -6",
         {{QorPlixDSP::stereoOn, 1}, {QorPlixDSP::shuffle, 400}, {QorPlixDSP::space, 12}, {QorPlixDSP::width, -6}},
         300,
         -20,
         true,
         5.93},
        // The side strip works 2.5 times hotter, so its HF smoother bites harder than the stereo one above.
        {"mid/side, side HF smoother on, threshold -10",
         {{QorPlixDSP::midSideMode, 1}, {QorPlixDSP::sideHfSmootherOn, 1}, {QorPlixDSP::sideThreshold, -10}},
         8000,
         -6,
         true,
         -12.53},
    };
    for (const Figure& f : figures)
    {
        auto processor = makeProcessor(f.rows);
        const Output out = runSine(*processor, f.hz, f.levelDb, f.oppositePhase);
        EXPECT_NEAR(gainDb(out, f.hz, f.levelDb), f.expectedDb, 0.1) << f.setting;
    }
}

TEST(MasteringSound, HarmonicsAt48k)
{
    {
        auto processor = makeProcessor({{QorPlixDSP::midDriveOn, 1}, {QorPlixDSP::midDrive, 11}});
        const Output out = runSine(*processor, 1000, -6);
        // A curve that treats both polarities alike makes odd harmonics only, so a second harmonic
        // at this level shows that the drive is slightly asymmetric.
        EXPECT_NEAR(qor::test::harmonicDbc(settled(out.left), 1000, 2, rate), -34.6, 0.5) << "drive, 2nd";
        EXPECT_NEAR(qor::test::harmonicDbc(settled(out.left), 1000, 3, rate), -13.5, 0.5) << "drive, 3rd";
    }
    {
        // Full density starts the knee far below its limit; half of the signal stays clean.
        auto processor = makeProcessor({{QorPlixDSP::midDriveOn, 1},
                                        {QorPlixDSP::midDrive, 11},
                                        {QorPlixDSP::midDensity, 10},
                                        {QorPlixDSP::midDriveMix, 50}});
        const Output out = runSine(*processor, 1000, -6);
        EXPECT_NEAR(qor::test::harmonicDbc(settled(out.left), 1000, 3, rate), -22.02, 0.5) << "dense drive, 3rd";
    }
    {
        auto processor = makeProcessor({{QorPlixDSP::midDriveOn, 1}, {QorPlixDSP::midDrive, 11}});
        const Output out = runSine(*processor, 10000, -9);
        // The drive changes the tone's own level, so the aliases are measured against the
        // fundamental at the output.
        const double fundamental = qor::test::levelDbAt(settled(out.left), 10000, rate);
        // Harmonics above 24 kHz fold back: the third, at 30 kHz, lands on 48 - 30 = 18 kHz, and
        // the fifth, at 50 kHz, on 2 kHz. No true harmonic of 10 kHz lies on either, so whatever
        // is found there is aliasing.
        for (double alias : {2000.0, 18000.0})
            EXPECT_LT(qor::test::levelDbAt(settled(out.left), alias, rate) - fundamental, -69.0) << alias << " Hz";
    }
    {
        auto processor = makeProcessor({{QorPlixDSP::transformerOn, 1}, {QorPlixDSP::transformerAmount, 200}});
        const Output out = runSine(*processor, 50, 0);
        // About 40 % of the fundamental.
        EXPECT_NEAR(qor::test::harmonicDbc(settled(out.left), 50, 3, rate), -7.9, 0.5) << "transformer, 3rd";
    }
}

} // namespace
