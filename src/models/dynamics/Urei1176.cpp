/*
 * Models a feedback limiter whose gain cell is driven by a capacitor voltage, and wraps it for
 * stereo or mid/side use with a parallel dry path. A stage scales its input, lets the cell's
 * output charge the envelope that sets the next sample's gain, then applies output gain and an
 * output stage. Knob changes are stored in the stages and turned into coefficients by update(),
 * which also needs the sample rate. processCore() picks the stereo or the mid/side route and
 * blends in the dry signal.
 */
#include "models/dynamics/Urei1176.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "models/common/ControlLaws.h"
#include "models/common/Gains.h"
#include "models/common/MidSide.h"
#include "models/common/ParallelMix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr float sideScale = 0.5f;
// Input knob levels are referred to the unit's nominal level.
constexpr float inputReferenceDb = 24.0f;
// Lower knob values are held here, so the main stages are never set below -76 dB once the
// reference is added.
constexpr float lowestInputDb = -100.0f;

// The envelope's target is (level + offset) * scale, so the negative offset acts as a threshold:
// with the first row a level of 0.32 gives 0, and anything quieter leaves the cell to recover.
struct RatioDetector
{
    float offset, scale;
};

// Where the cell starts to act, and how hard, for each ratio button.
const RatioDetector ratioDetectors[5] = {
    {-0.32f, 1.0f},
    {-0.38f, decibelsToGain(6.0f)},
    {-0.41f, decibelsToGain(10.0f)},
    {-0.48f, decibelsToGain(14.0f)},
    {-0.53f, decibelsToGain(21.0f)},
};

// Fixed resistance in the attack path, indexed by revision; a smaller value shortens the attack.
constexpr float seriesOhms[3] = {1680.0f, 680.0f, 280.0f};

// A corner prewarped to land where the analogue one does.
float prewarped(float rate, float hz)
{
    const float pi = std::numbers::pi_v<float>;
    // The limit of 0.495 of the rate keeps the tangent's argument below a quarter turn, where it
    // would blow up and change sign. At 44100 Hz, a 9000 Hz corner becomes about 10.5 kHz.
    return rate / pi * std::tan(pi * std::min(0.495f * rate, hz) / rate);
}

// The knob's taper onto its pot, kept off both ends.
float knobPosition(float x)
{
    return potLaw(x, 30.0f) * 0.98f + 0.01f;
}

} // namespace

// Sets controls and state only. The time constants and output stage filters come from update(),
// which prepare() calls.
void Urei1176Stage::init()
{
    ratioIndex = 0;
    revision = 1;
    attack = release = 0.5f;
    lfSensitivityDb = 0.0f;
    inputGain = SmoothedGain{};
    outputGain = SmoothedGain{};
    gainReduction = 1.0f;
    envelope = 0.0;
    for (AnalogOutputStage& stage : outputStage)
        stage.init();
}

void Urei1176Stage::prepare(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    for (AnalogOutputStage& stage : outputStage)
        stage.setSampleRate(rate);
    for (OnePoleSection& shelf : detectorShelf)
        shelf.sampleRate = rate;
    // Must follow the rate changes above, because the time constants and filters are worked out
    // from the new rate. The detector shelf is rebuilt separately, as update() does not touch it.
    update();
    setLfSensitivity(lfSensitivityDb);
}

void Urei1176Stage::reset()
{
    envelope = 0.0;
    gainReduction = 1.0f;
    for (OnePoleSection& shelf : detectorShelf)
        shelf.clear();
    for (AnalogOutputStage& stage : outputStage)
        stage.reset();
}

void Urei1176Stage::update()
{
    // An index outside 1 to 4 falls back to the first row, so the table is never read past its
    // end.
    const RatioDetector& detector = ratioDetectors[ratioIndex >= 1 && ratioIndex <= 4 ? ratioIndex : 0];
    detectorOffset = detector.offset;
    detectorScale = detector.scale;

    const float pa = knobPosition(attack);
    const float ra = 25000.0f - 25000.0f * pa;
    // One part of the 25k pot is in series and the rest is in parallel with 470 ohms. With pa =
    // 0.5 and revision 1 that is 12500 + 453 + 680, about 13.6k; with 2.2e-7 farads it gives 3 ms,
    // or a coefficient near 0.0076 at 44100 Hz. A higher knob position therefore means a slower
    // attack.
    const float attackOhms = 25000.0f * pa + (ra * 470.0f) / (ra + 470.0f) + seriesOhms[std::clamp(revision, 0, 2)];
    const float pr = knobPosition(release);
    const float rr = 5000000.0f - 5000000.0f * pr;
    const float releaseOhms = 5000000.0f * pr + (rr * 270000.0f) / (rr + 270000.0f);
    // The last ratio uses a capacitor a quarter smaller, which shortens attack and release alike.
    const float capacitance = ratioIndex == 4 ? 1.65e-7f : 2.2e-7f;
    attackCoefficient = 1.0 / static_cast<double>(attackOhms * capacitance * sampleRate);
    releaseCoefficient = 1.0 / static_cast<double>(releaseOhms * capacitance * sampleRate);

    // Only the first output stage is set up by revision; the copy at the end gives the second
    // channel the same sound, so new settings belong before it.
    AnalogOutputStage& first = outputStage[0];
    switch (revision)
    {
    case 0:
        first.setMode(AnalogOutputStage::kneeResidue);
        first.harmonicsFilter.setHighPass(35.0f);
        first.inputFilter.setLowShelf(46.0f, 1.6f);
        first.outputFilter.setHighShelf(prewarped(sampleRate, 9000.0f), 0.6f);
        first.driveScale = 3.0f;
        break;
    case 2:
        first.setMode(AnalogOutputStage::kneeResidue);
        first.harmonicsFilter.setHighPass(9.23f);
        first.inputFilter.setLowPassCorrected(20000.0f);
        first.outputFilter.setHighShelf(prewarped(sampleRate, 3000.0f), 1.23f);
        first.driveScale = 1.0f;
        break;
    default:
        first.setMode(AnalogOutputStage::clippedEven);
        first.setShaper(0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        first.harmonicsFilter.setHighPass(9.23f);
        first.inputFilter.setHighPass(9.23f);
        first.outputFilter.setLowPassCorrected(17000.0f);
        first.driveScale = 0.7f;
        break;
    }
    outputStage[1].copyFrom(first);
}

void Urei1176Stage::setHarmonicsGain(float gain)
{
    for (AnalogOutputStage& stage : outputStage)
        stage.drive.setTargetLinear(gain);
}

void Urei1176Stage::setLfSensitivity(float db)
{
    lfSensitivityDb = db;
    // The gain is negated, so a positive setting turns down the lows the detector hears and the
    // bass limits less. The second channel takes the same coefficients to keep the linked detector
    // balanced.
    detectorShelf[0].setLowShelf(90.0f, decibelsToGain(-db));
    detectorShelf[1].copyCoefficientsFrom(detectorShelf[0]);
}

void Urei1176Stage::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    const float gIn = inputGain.step();
    const bool linked = channels == 2;

    BlockBuffer detector[2];
    // The shelf runs ahead of the sample loop and the cell's gain is applied to its result there.
    // An external key is scaled by that gain too, so it also works in a feedback loop.
    detectorShelf[0].process(detector[0].data, inputs[detectorInput(channels, sideChainCount, 0)].data);
    if (linked)
        detectorShelf[1].process(detector[1].data, inputs[detectorInput(channels, sideChainCount, 1)].data);

    double e = envelope;
    float cell = 1.0f;
    for (int i = 0; i < blockSize; ++i)
    {
        const float ef = static_cast<float>(e);
        // The gain comes from the envelope left by the previous sample, which is what lets the
        // loop be computed without solving for itself. An envelope of 0.1 halves the signal and
        // 0.3 cuts it to a tenth.
        cell = ef <= 0.0f ? 1.0f : 1.0f / (100.0f * ef * ef + 1.0f);
        const float g = cell * gIn;
        for (int c = 0; c < channels; ++c)
            outputs[c].data[i] = inputs[c].data[i] * g;
        // The detector hears the cell's own output: a feedback limiter.
        float level = std::fabs(detector[0].data[i] * g);
        // Both channels feed one envelope through the mean of their levels and get the same gain,
        // so limiting does not shift the stereo image.
        if (linked)
            level = (level + std::fabs(detector[1].data[i] * g)) * 0.5f;
        const double d = (level + detectorOffset) * detectorScale;
        // The release leak also runs while charging, like a resistor across the capacitor, so a
        // steady level settles a little below d.
        if (d > e)
            e = e + (d - e) * attackCoefficient - releaseCoefficient * e;
        else
            e = e - releaseCoefficient * e;
    }
    envelope = e;
    // Runs once per block, and blocks pass faster at high rates, hence the smaller step above 48
    // kHz.
    gainReduction += (cell - gainReduction) * (sampleRate <= 48000.0f ? 0.02f : 0.01f);

    const float gOut = outputGain.step();
    BlockBuffer scratch;
    for (int c = 0; c < channels; ++c)
    {
        // The output gain comes before the output stage, so it also sets how hard that stage is
        // driven.
        blockScaleInPlace(outputs[c].data, gOut);
        outputStage[c].processWithMeter(&outputs[c], &scratch);
    }
}

float Urei1176Stage::readOutputStageDb()
{
    float level = outputStage[0].fallMeter();
    if (channels == 2)
        level = std::max(level, outputStage[1].fallMeter());
    return harmonicLevelDb(level);
}

float Urei1176Stage::readGainReductionDb()
{
    const float reading = gainToDecibels(gainReduction);
    // Reading has a side effect: each read moves the meter 4% of the way back to no reduction, so
    // it falls at the pace of the reads even when no audio is processed.
    gainReduction += (1.0f - gainReduction) * 0.04f;
    return reading;
}

Urei1176::Urei1176() : MidSideDynamics(rows, sharedRowsOf<Urei1176>(ModeChange::preparesAgain))
{
    // Default controls go in before the prepare, since the stages compute their coefficients from
    // them.
    stages.forAll([&](Urei1176Stage& stage) { stage.init(); });
    MidSideDynamics::prepare(2, 2, 44100.0f);
    Urei1176::reset();
}

void Urei1176::applyOwnRow(int index, float value, float n)
{
    // Plain knobs go to the main stages, side knobs to the side stage alone, and revision,
    // harmonics and low-frequency sensitivity to all of them.
    switch (index)
    {
    case input:
    {
        const float level = std::max(value, lowestInputDb) + inputReferenceDb;
        stages.forMain([level](Urei1176Stage& s) { s.setInputDb(level); });
        // The meter is set 2 dB below the stage: a knob at -30 puts the stage at -6 dB and the
        // meter at -8 dB.
        meters.input[0].gain = decibelsToGain(level - 2.0f);
        break;
    }
    case sideInput:
    {
        // The side stage runs 6 dB hotter than its knob, and 6 dB lower at its output.
        const float level = std::max(value, lowestInputDb) + inputReferenceDb;
        stages.side.setInputDb(level + 6.0f);
        // Leaves out the stage's extra 6 dB, so equal knobs give equal mid and side meter gains.
        meters.input[1].gain = decibelsToGain(level - 2.0f);
        break;
    }
    case output:
        stages.forMain([value](Urei1176Stage& s) { s.setOutputDb(value); });
        // Kept for processCore(), which can give the dry signal the same output gain as the wet
        // one.
        dryOutput = decibelsToGain(value);
        break;
    case sideOutput:
        stages.side.setOutputDb(value - 6.0f);
        // Without the 6 dB cut, because the dry side signal never got the matching boost at the
        // input.
        drySideOutput = decibelsToGain(value);
        break;
    case attack:
        stages.forMain(
            [n](Urei1176Stage& s)
            {
                s.attack = n;
                s.update();
            });
        break;
    case release:
        stages.forMain(
            [n](Urei1176Stage& s)
            {
                s.release = n;
                s.update();
            });
        break;
    case ratio:
        stages.forMain(
            [value](Urei1176Stage& s)
            {
                s.ratioIndex = static_cast<int>(value);
                s.update();
            });
        break;
    case sideAttack:
        stages.side.attack = n;
        stages.side.update();
        break;
    case sideRelease:
        stages.side.release = n;
        stages.side.update();
        break;
    case sideRatio:
        stages.side.ratioIndex = static_cast<int>(value);
        stages.side.update();
        break;
    case revision:
        stages.forAll(
            [value](Urei1176Stage& s)
            {
                s.revision = static_cast<int>(value);
                s.update();
            });
        break;
    case harmonics:
    {
        // The bottom of the knob is pinned to a gain of 0.001. Elsewhere each unit is worth 0.7
        // dB, so 10 gives 7 dB, a gain of about 2.24.
        const float h = n < 0.001f ? 0.001f : decibelsToGain(0.7f * value);
        stages.forAll([h](Urei1176Stage& s) { s.setHarmonicsGain(h); });
        break;
    }
    case lfSensitivity:
        stages.forAll([value](Urei1176Stage& s) { s.setLfSensitivity(value); });
        break;
    case outLevelPostParallel:
        outLevelAfterMix = value > 0.5f;
        break;
    default:
        break;
    }
}

void Urei1176::processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    // Stepped once, ahead of the branch, so mid and side share one pair of gains and the smoothing
    // does not advance twice.
    const MixGains mix = stepMixGains(parallelMix, masterOut);
    // The wet signal already carries its output gain from the stage. With the flag off the dry
    // signal gets it too, and the knob scales the whole mix; with it on, the knob moves the wet
    // part alone.
    const float f1 = outLevelAfterMix ? 1.0f : dryOutput;

    if (midSideActive())
    {
        const float f2 = outLevelAfterMix ? 1.0f : drySideOutput;
        runMidSide(outputs, inputs[0], inputs[1], inputs + 2, sideChainCount, sideScale,
                   [&](BlockBuffer(&w)[2], KeyedBlock& midIn, KeyedBlock& sideIn)
                   {
                       runMidSideStages(w, midIn, sideIn);
                       mixParallel(w[0], midIn.signal(), mix.wet, mix.dry * f1);
                       mixParallel(w[1], sideIn.signal(), mix.wet, mix.dry * f2);
                   });
        return;
    }

    runStereo(outputs, inputs,
              [&](BlockBuffer* o, const BlockBuffer* i)
              {
                  stages.stereo.process(o, i, sideChainCount);
                  // The dry signal is read from i after the stage has written o, so the two must
                  // not be the same buffers.
                  for (int c = 0; c < channels; ++c)
                      mixParallel(o[c], i[c], mix.wet, mix.dry * f1);
              });
}

void Urei1176::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    BlockBuffer scaled[OversamplingDriver::maxInputs];
    runWorkingPath(outputs, inputs, sideChainCount, masterIn.step(), scaled);
}

float Urei1176::getMeter(int index)
{
    // The main stage depends on the routing, so the meter follows the stage that is in use.
    Urei1176Stage& main = stages.main(midSideActive());
    switch (index)
    {
    case outputStageMeter:
        return main.readOutputStageDb();
    case sideOutputStageMeter:
        // The side stage has a reading only while mid/side is active.
        return midSideActive() ? stages.side.readOutputStageDb() : noMeterReading;
    default:
        return sharedMeter(index);
    }
}
