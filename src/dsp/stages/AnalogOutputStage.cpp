/*
 * Adds generated harmonics to a signal, one block at a time. The signal passes the input filter,
 * the drive gain moves one step, and the mode decides how the scratch block is filled from the
 * driven signal. That block is then filtered, added to the signal, and the sum goes through the
 * output filter. setMode must agree with process: it sets the clipper and pre-filter for the
 * branch that process will take.
 */
#include "dsp/stages/AnalogOutputStage.h"

#include "dsp/block/BlockOps.h"

#include <initializer_list>
#include <utility>

namespace
{

// The pre-filter corners as the stage has always designed them, with their squares as stored.
constexpr double lowCornerRadians = 34557.51953125; // 5500 Hz
constexpr double lowCornerSquared = 1194222208.0;
constexpr double highCornerRadians = 50265.484375; // 8000 Hz
constexpr double highCornerSquared = 2526618880.0;

constexpr float meterFloor = 1e-7f;

// Describes squared / (s² + damping·radians·s + squared). The same square above and below gives a
// gain of one at DC, and a larger damping gives a softer corner.
void designLowPass(BiquadSection& section, double radians, double squared, double damping)
{
    section.setAnalog(0.0f, 0.0f, static_cast<float>(squared), 1.0f, static_cast<float>(damping * radians),
                      static_cast<float>(squared));
}

} // namespace

void AnalogOutputStage::init()
{
    // Sets the mode, clipper and pre-filter directly, with the same values as the kneeResidue case
    // of setMode; the two must be changed together. sampleRate and meter are left alone.
    mode = kneeResidue;
    clipper.setup(ClipCurve::quadraticKnee, 16.0f, -12.0f, 0.0f, 0.0f);
    drive = SmoothedGain{};
    driveScale = 1.0f;
    setShaper(0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (OnePoleSection* section : {&harmonicsFilter, &inputFilter, &outputFilter})
    {
        section->setIdentity();
        section->clear();
    }
    preFilter.clear();
    designLowPass(preFilter, lowCornerRadians, lowCornerSquared, 1.42);
}

void AnalogOutputStage::setSampleRate(float rate)
{
    sampleRate = rate;
    harmonicsFilter.sampleRate = rate;
    inputFilter.sampleRate = rate;
    outputFilter.sampleRate = rate;
    preFilter.sampleRate = rate;
    // Designs the pre-filter again now that its rate has changed. The three first-order sections
    // only receive the rate here; their coefficients are the owner's to set.
    setMode(mode);
}

void AnalogOutputStage::setMode(int newMode)
{
    mode = newMode;
    switch (mode)
    {
    case clippedEven:
        clipper.setup(ClipCurve::quadraticKnee, 1.3f, -1.3f, 0.7f, -0.7f);
        designLowPass(preFilter, lowCornerRadians, lowCornerSquared, 1.42);
        break;
    case kneeResidue:
        clipper.setup(ClipCurve::quadraticKnee, 16.0f, -12.0f, 0.0f, 0.0f);
        designLowPass(preFilter, lowCornerRadians, lowCornerSquared, 1.42);
        break;
    default:
        clipper.setup(ClipCurve::quadraticKnee, 1.7f, -1.7f, 1.5f, -1.5f);
        designLowPass(preFilter, highCornerRadians, highCornerSquared, 1.7);
        break;
    }
}

void AnalogOutputStage::setShaper(float s0, float s1, float s2, float s3, float s4, float s5)
{
    shaper[0] = s0;
    shaper[1] = s1;
    shaper[2] = s2;
    shaper[3] = s3;
    shaper[4] = s4;
    shaper[5] = s5;
}

void AnalogOutputStage::copyFrom(const AnalogOutputStage& other)
{
    sampleRate = other.sampleRate;
    clipper = other.clipper;
    for (auto [to, from] : {std::pair{&harmonicsFilter, &other.harmonicsFilter},
                            {&inputFilter, &other.inputFilter},
                            {&outputFilter, &other.outputFilter}})
    {
        to->sampleRate = from->sampleRate;
        to->copyCoefficientsFrom(*from);
    }
    preFilter.sampleRate = other.preFilter.sampleRate;
    preFilter.copyCoefficientsFrom(other.preFilter);
    mode = other.mode;
    for (int i = 0; i < 6; ++i)
        shaper[i] = other.shaper[i];
    // Applies in full from the next block, whereas the drive itself is only given a new target.
    driveScale = other.driveScale;
    drive.setTargetLinear(other.drive.target);
}

// Clears signal memory and the meter only; coefficients, mode, shaper and drive stay as set.
void AnalogOutputStage::reset()
{
    harmonicsFilter.clear();
    inputFilter.clear();
    outputFilter.clear();
    preFilter.clear();
    meter = 0.0f;
}

void AnalogOutputStage::process(BlockBuffer* io, BlockBuffer* scratch)
{
    float* signal = io->data;
    float* harmonics = scratch->data;
    inputFilter.processInPlace(signal);
    drive.step();
    // One gain holds for the whole block, since the drive steps once per call.
    const float gain = drive.current * driveScale;
    const float* s = shaper;

    switch (mode)
    {
    case clippedEven:
        blockScale(harmonics, signal, gain);
        clipper.processInPlace(harmonics, blockSize);
        preFilter.processInPlace(harmonics);
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = harmonics[i];
            // The factor x² leaves no constant or linear term, so silence adds nothing. With s0 =
            // 0.2, the others zero and x = 0.5, the result is 0.05.
            harmonics[i] = ((s[2] * x + s[1]) * x + s[0]) * x * x;
        }
        break;
    case kneeResidue:
        blockScale(harmonics, signal, gain);
        // Here the low-pass comes before the clipper, so the knee residue itself is not smoothed
        // by it. The shaper coefficients play no part in this mode.
        preFilter.processInPlace(harmonics);
        clipper.processKnee(harmonics, blockSize);
        break;
    default:
        // Unlike the other modes, this scales the signal itself, so the drive also changes the
        // level of the direct part of the sum.
        blockScaleInPlace(signal, gain);
        clipper.processInPlace(signal, blockSize);
        preFilter.process(harmonics, signal);
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = harmonics[i];
            harmonics[i] = (((((s[5] * x + s[4]) * x + s[3]) * x + s[2]) * x + s[1]) * x + s[0]) * x * x;
        }
        break;
    }

    harmonicsFilter.processInPlace(harmonics);
    blockAddInPlace(signal, harmonics);
    outputFilter.processInPlace(signal);
}

void AnalogOutputStage::processWithMeter(BlockBuffer* io, BlockBuffer* scratch)
{
    process(io, scratch);
    // The factor applies per block, and blocks are shorter in time at higher rates, hence the
    // slower fall there.
    const float fall = sampleRate <= 48000.0f ? 0.995f : 0.9978f;
    // This accumulates rather than holding the peak: with a steady peak of 1 and fall 0.995 the
    // meter settles at 0.995 · 0.5 / 0.005 = 99.5.
    meter = (blockPeak(io->data) * 0.5f + meter) * fall;
    if (meter < meterFloor)
        meter = 0.0f;
}

float AnalogOutputStage::fallMeter()
{
    meter = meter - 0.02f * meter;
    // Without the floor the proportional fall would creep on through ever smaller values; with it,
    // a meter at 1 reaches exact zero after about 800 calls.
    if (meter < meterFloor)
        meter = 0.0f;
    return meter;
}
