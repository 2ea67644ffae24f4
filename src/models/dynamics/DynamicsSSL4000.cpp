/*
 * Compresses audio with a control voltage that is worked out sample by sample in a feedback loop,
 * then applied to the input as a gain curve. The channel's setters store curves, resistances and
 * per-sample coefficients; process reads them and carries the capacitor states from one block to
 * the next. The effect class passes parameter rows to the main strips, the side strip or all of
 * them. For each block it runs either the mid and side strips or the stereo one, then blends the
 * result with the dry signal.
 */
#include "models/dynamics/DynamicsSSL4000.h"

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

// Farads, paired with the resistances from the setters: 820 ohms into 4.7e-7 gives 0.385 ms and
// into 6.8e-6 about 5.6 ms, so the slow path charges some 14 times more slowly.
constexpr double fastCapacitance = 4.7e-7;
constexpr double slowCapacitance = 6.8e-6;
constexpr double slowReleaseSeconds = 0.6188;
// The detector loses 0.042 · 166 = 6.97 dB per unit of control, close to the 7.68 dB that the
// audio loses.
constexpr float detectorSlope = 0.042f;
// Bounds the target the capacitors charge towards; 11 units would be 84.5 dB of reduction.
constexpr float controlCeiling = 11.0f;
// -7.68 dB of audio gain per unit of control, as 10^(-0.384·y).
constexpr float dbPerControl = -7.68f;
constexpr float ln10 = std::numbers::ln10_v<float>;

// Below this the side-chain filter is off.
constexpr float sideChainOffHz = 20.0f;

} // namespace

void DynamicsSSL4000Channel::init()
{
    sampleRate = 44100.0f;
    channels = 2;
    gain = SmoothedGain{};
    makeUp = SmoothedGain{};
    sideChainHz = 10.0f;
    autoRelease = false;
    setThreshold(0.5f);
    setRatio(0.5f);
    // setAttack comes after setRelease, so its closing updateTimes sees both resistances set.
    setRelease(0.5f);
    setAttack(0.5f);
    controlSmoother.sampleRate = sampleRate;
    controlSmoother.setLowPassCorrected(15000.0f);
    updateSideChainFilter();
    reset();
}

// The capacitor states and the control survive, so starting from no reduction also takes a reset.
// The rate must be stored before the filter and time updates, which read it.
void DynamicsSSL4000Channel::prepare(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    controlSmoother.sampleRate = rate;
    controlSmoother.setLowPassCorrected(15000.0f);
    updateSideChainFilter();
    updateTimes();
}

void DynamicsSSL4000Channel::reset()
{
    controlSmoother.clear();
    for (OnePoleSection& filter : sideChainFilter)
        filter.clear();
    fastState = slowState = 0.0;
    control = 0.0f;
    gainReductionDb = 0.0f;
}

void DynamicsSSL4000Channel::setThreshold(float position)
{
    // process counts one unit of offset as 166 dB. Position 0 gives -0.0071, a lift of 1.2 dB, and
    // position 1 gives 0.229, a cut of 38 dB, so a higher position means less compression.
    detectorOffset = (std::pow(position, 1.1f) * 12.37f - 0.37f) * 0.25454545f * 0.075f;
}

void DynamicsSSL4000Channel::setRatio(float position)
{
    const StepPosition p = stepPosition(position, 1.998f);
    const float r = p.fraction;
    float limit = 0.0f;
    // The two segments meet: the lower one ends at a limit of 0.0035 · 20 = 0.07 and a factor of 7
    // + 7 = 14, where the upper one starts.
    if (p.step == 1)
    {
        limit = 0.12f * r + 0.07f;
        ratioFactor = 30.0f * r * r + 14.0f;
    }
    else
    {
        limit = 0.0035f * std::pow(20.0f, r);
        ratioFactor = 7.0f * r * r + 7.0f;
    }
    detectorRectifier.setup(ClipCurve::deadZone, limit, 0.0f, 0.6f * limit, 0.0f);
}

void DynamicsSSL4000Channel::setAttack(float position)
{
    struct AttackStep
    {
        float ohms, ohmsSpan, knee, kneeSpan;
    };
    // Each row ends where the next begins, as in 820 + 1880 = 2700 ohms and 0.6 - 0.05 = 0.55 of
    // knee. Changing one entry alone makes the sweep jump.
    static constexpr AttackStep steps[] = {
        {820.0f, 1880.0f, 0.6f, 0.05f},     {2700.0f, 5500.0f, 0.55f, 0.06f},    {8200.0f, 18800.0f, 0.49f, 0.06f},
        {27000.0f, 55000.0f, 0.43f, 0.06f}, {82000.0f, 188000.0f, 0.37f, 0.06f},
    };
    const StepPosition p = stepPosition(position, 4.995f);
    // A step outside the table falls back to the first row.
    const AttackStep& s = steps[p.step >= 1 && p.step <= 4 ? p.step : 0];
    attackOhms = s.ohms + s.ohmsSpan * p.fraction;
    const float knee = s.knee - s.kneeSpan * p.fraction;
    // The smallest knee is 0.37 - 0.06 = 0.31, so knee - 0.3 stays above zero over the whole
    // sweep.
    attackRectifier.setup(ClipCurve::deadZone, 2.0f * (knee - 0.3f), 0.0f, knee - 0.3f, 0.0f);
    updateTimes();
}

void DynamicsSSL4000Channel::setRelease(float position)
{
    // Travel beyond 1 / 1.155, about 0.866, selects the automatic release: 0.5 gives 0.5775 and
    // stays manual, 0.9 gives 1.04 and switches.
    const float d = position * 1.155f;
    const StepPosition p = stepPosition(d, 3.0f);
    const float r = p.fraction;
    switch (p.step)
    {
    case 0:
        releaseOhms = 180000.0f + 90000.0f * r;
        break;
    case 1:
        releaseOhms = 270000.0f + 290000.0f * r;
        break;
    case 2:
        releaseOhms = 560000.0f + 640000.0f * r;
        break;
    default:
        releaseOhms = 750000.0f;
        break;
    }
    const bool automatic = d >= 1.0f;
    // Charge moves only when the mode changes; doing it on each call would drain the fast state
    // with every knob movement.
    if (automatic != autoRelease)
    {
        // The total stays where it is: the slow path takes a tenth of the fast one, or gives it all back.
        if (automatic)
        {
            slowState = 0.1 * fastState;
            fastState *= 0.9;
        }
        else
        {
            fastState += slowState;
            slowState = 0.0;
        }
        autoRelease = automatic;
    }
    updateTimes();
}

void DynamicsSSL4000Channel::setSideChain(float hz)
{
    sideChainHz = hz;
    updateSideChainFilter();
}

// Each coefficient is one sample period divided by a time constant. With 820 ohms at 44100 Hz the
// fast path takes 1 / (44100 · 820 · 4.7e-7), about 1/17 of the rectified difference, per sample.
// Must run after a change to the rate or either resistance.
void DynamicsSSL4000Channel::updateTimes()
{
    const double rate = sampleRate;
    // The attack coefficients stay in double throughout. (GCC 12's vectoriser dropped a rounding to float here in
    // optimised builds, and only there; written this way every build computes the same.)
    attackFast = 1.0 / (rate * attackOhms * fastCapacitance);
    attackSlow = 1.0 / (rate * attackOhms * slowCapacitance);
    releaseFast = 1.0 / static_cast<double>(static_cast<float>(rate * releaseOhms * fastCapacitance));
    releaseSlow = 1.0 / (rate * slowReleaseSeconds);
}

// Both filters share one design, so linked channels are weighted alike.
void DynamicsSSL4000Channel::updateSideChainFilter()
{
    sideChainFilter[0].sampleRate = sampleRate;
    if (sideChainHz > sideChainOffHz)
        sideChainFilter[0].setHighPass(sideChainHz);
    else
        sideChainFilter[0].setIdentity();
    sideChainFilter[1].sampleRate = sampleRate;
    sideChainFilter[1].copyCoefficientsFrom(sideChainFilter[0]);
}

void DynamicsSSL4000Channel::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    const float inputGain = gain.step();
    const float outputGain = makeUp.step();
    const bool linked = channels == 2;

    BlockBuffer detector[2];
    sideChainFilter[0].process(detector[0].data, inputs[detectorInput(channels, sideChainCount, 0)].data);
    if (linked)
        sideChainFilter[1].process(detector[1].data, inputs[detectorInput(channels, sideChainCount, 1)].data);

    // The detector follows the input gain but not the make-up, so make-up changes the loudness
    // without changing the compression.
    const float detectorLift = 8.0f * inputGain;
    BlockBuffer controlBlock;
    // The detector gain uses the control of the sample before, so the loop has a one-sample delay;
    // keeping it in a member carries the loop across block edges.
    float y = control;
    double s1 = fastState, s2 = slowState;
    for (int i = 0; i < blockSize; ++i)
    {
        // The detector listens after the cell: its gain falls with the control it makes.
        const float detectorGain = std::exp(-(detectorSlope * y + detectorOffset) * 166.0f / 20.0f * ln10);
        float level = std::fabs(detector[0].data[i] * detectorGain * detectorLift);
        if (linked)
            level = std::max(level, std::fabs(detector[1].data[i] * detectorGain * detectorLift));
        const float drive = std::min(controlCeiling, ratioFactor * detectorRectifier.shapeSample(level));
        if (!autoRelease)
        {
            // Release drains the capacitor on every sample, even while the attack is charging it.
            const double charge = attackRectifier.shapeSample(static_cast<float>(drive - s1));
            s1 = s1 + charge * attackFast - releaseFast * s1;
            y = static_cast<float>(s1);
        }
        else
        {
            // Both paths charge from one difference, taken against their sum, because the sum is
            // the control. Short peaks mostly fill the fast path; long compression also fills the
            // slow one, which then holds the gain down for longer.
            const double charge = attackRectifier.shapeSample(static_cast<float>(drive - (s1 + s2)));
            const double fast = s1 + charge * attackFast - releaseFast * s1;
            const double slow = s2 + charge * attackSlow - releaseSlow * s2;
            s1 = fast;
            s2 = slow;
            y = static_cast<float>(s1 + s2);
        }
        controlBlock.data[i] = y;
    }
    // The floor keeps decayed states out of the denormal range and costs less than 0.00001 dB.
    fastState = std::max(s1, 1e-6);
    slowState = std::max(s2, 1e-6);
    control = y;

    controlSmoother.processInPlace(controlBlock.data);
    // The meter takes the first smoothed value of the block, before the loop below overwrites the
    // buffer with gains.
    gainReductionDb = dbPerControl * controlBlock.data[0];

    // A control of 2 becomes -15.36 dB, a factor of 0.171, which is then multiplied by this
    // product.
    const float makeUpGain = inputGain * outputGain;
    for (int i = 0; i < blockSize; ++i)
        controlBlock.data[i] = std::exp(dbPerControl / 20.0f * ln10 * controlBlock.data[i]) * makeUpGain;
    for (int c = 0; c < channels; ++c)
        blockMultiply(outputs[c].data, inputs[c].data, controlBlock.data);
}

DynamicsSSL4000::DynamicsSSL4000() : MidSideDynamics(rows, sharedRowsOf<DynamicsSSL4000>(ModeChange::switchesOnly))
{
    stages.forAll([&](DynamicsSSL4000Channel& channel) { channel.init(); });
    outputGain.setTargetLinear(0.0f);
    DynamicsSSL4000::prepare(2, 2, 44100.0f);
    DynamicsSSL4000::reset();
}

// The meters keep the rate they were made with.
void DynamicsSSL4000::prepare(int inputs, int, float rate)
{
    const float workingRate = storePrepare(inputs, rate);
    stages.prepare(channels, workingRate);
}

// The shaped controls take n, the position within the row's range; those in decibels or hertz take
// value. Rows not listed do nothing here.
void DynamicsSSL4000::applyOwnRow(int index, float value, float n)
{
    switch (index)
    {
    case threshold:
        stages.forMain([n](DynamicsSSL4000Channel& c) { c.setThreshold(n); });
        break;
    case attack:
        stages.forMain([n](DynamicsSSL4000Channel& c) { c.setAttack(n); });
        break;
    case ratio:
        stages.forMain([n](DynamicsSSL4000Channel& c) { c.setRatio(n); });
        break;
    case release:
        stages.forMain([n](DynamicsSSL4000Channel& c) { c.setRelease(n); });
        break;
    case makeUp:
        stages.forMain([value](DynamicsSSL4000Channel& c) { c.makeUp.setTargetDb(value); });
        break;
    case sideThreshold:
        stages.side.setThreshold(n);
        break;
    case sideAttack:
        stages.side.setAttack(n);
        break;
    case sideRatio:
        stages.side.setRatio(n);
        break;
    case sideRelease:
        stages.side.setRelease(n);
        break;
    case sideMakeUp:
        stages.side.makeUp.setTargetDb(value);
        break;
    case gain:
        stages.forAll([&](DynamicsSSL4000Channel& channel) { channel.gain.setTargetDb(value); });
        meters.input[0].gain = meters.input[1].gain = decibelsToGain(value);
        break;
    case sideChain:
        stages.forAll([&](DynamicsSSL4000Channel& channel) { channel.setSideChain(value); });
        break;
    case output:
        setAtOnce(outputGain, decibelsToGain(value));
        break;
    case gainReductionFullScale:
        stages.forAll([&](DynamicsSSL4000Channel& channel) { channel.gainReductionFullScale = -value; });
        break;
    default:
        break;
    }
}

void DynamicsSSL4000::processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    // Stepped once per block ahead of the branches, so the smoothing also advances in bypass.
    const MixGains mix = stepMixGains(parallelMix, outputGain);
    // Bypassed, the meters still read the signal that passes.
    if (midSideActive())
        runMidSide(outputs, inputs[0], inputs[1], inputs + 2, sideChainCount, 1.0f,
                   [&](BlockBuffer(&w)[2], KeyedBlock& midIn, KeyedBlock& sideIn)
                   {
                       if (active != 0)
                       {
                           runMidSideStages(w, midIn, sideIn);
                           // Dry is mixed in before left and right are rebuilt, while wet and dry
                           // side share one scale; the halving below then suits both, and the
                           // bypassed side too.
                           mixParallel(w[0], midIn.signal(), mix.wet, mix.dry);
                           mixParallel(w[1], sideIn.signal(), mix.wet, mix.dry);
                       }
                       else
                       {
                           w[0] = midIn.signal();
                           w[1] = sideIn.signal();
                       }
                       // The side ran at full difference; halve it as left and right are rebuilt.
                       blockScaleInPlace(w[1].data, 0.5f);
                   });
    else
        runStereo(outputs, inputs,
                  [&](BlockBuffer* o, const BlockBuffer* i)
                  {
                      if (active == 0)
                      {
                          std::copy_n(i, channels, o);
                          return;
                      }
                      stages.stereo.process(o, i, sideChainCount);
                      for (int c = 0; c < channels; ++c)
                          mixParallel(o[c], i[c], mix.wet, mix.dry);
                  });
}
