/*
 * Runs audio block by block through a modelled channel strip: input gain, an amplifier stage, four
 * tone bands, a second amplifier stage, two cut filters and an output level. A parameter change
 * moves a gain or glide target, sets a flag or redesigns the filters that depend on it. Band and
 * cut-filter designs are written into the first channel's sections, so each has to be followed by
 * a copy to the second channel. process steps the gains and glides once per block, redesigns the
 * low band while it moves, then sends each channel along the bypass, cue or full path.
 */
#include "models/equalisers/Neve1084.h"

#include "dsp/block/BlockOps.h"
#include "dsp/design/FilterDesigner.h"
#include "dsp/design/Polynomial.h"
#include "models/common/ControlLaws.h"
#include "models/equalisers/SharedSteps.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{

// Lowest power first, with the leading zeros dropped.
Polynomial polynomial(std::initializer_list<double> ascending)
{
    Polynomial p;
    int i = 0;
    // The list must fit the coefficient array; the longest one passed here has four entries, a
    // cubic.
    for (double c : ascending)
        p.coefficients[static_cast<size_t>(i++)] = static_cast<float>(c);
    p.count = i;
    // The test comes after narrowing to float. At least one entry stays, so a list of zeros
    // becomes the constant 0 and not an empty polynomial.
    while (p.count > 1 && p.coefficients[static_cast<size_t>(p.count - 1)] == 0.0f)
        --p.count;
    return p;
}

float f32(double v)
{
    return static_cast<float>(v);
}

// An amplifier at the base rate: y clips, and the square of its pre-filtered copy adds the second harmonic.
void amplifierAtBaseRate(const Clipper& clipper, BiquadSection& preFilter, BlockBuffer& y)
{
    clipper.processInPlace(y.data, blockSize);
    BlockBuffer h;
    // Squaring doubles frequencies, so the highs are taken out first to reduce what would fold
    // back from above half the sample rate.
    preFilter.process(h.data, y.data);
    blockMultiplyInPlace(h.data, h.data);
    // A sine of amplitude 0.5 squares to an offset of 0.125 plus 0.125 at twice its frequency, so
    // this adds 0.025 of each. The offset is why a DC block follows each stage in process.
    blockMultiplyAdd(y.data, h.data, 0.2f);
}

} // namespace

Neve1084::Neve1084() : TableEffect(rows)
{
    clipperA.setup(ClipCurve::quadraticKnee, 1.2f, -1.2f, 0.7f, -0.7f);
    clipperB.setup(ClipCurve::quadraticKnee, 1.4f, -1.4f, 0.7f, -0.7f);
    // prepare comes first because it gives the sections their sample rate, which the low-band
    // design in reset relies on.
    Neve1084::prepare(2, 2, 44100.0f);
    Neve1084::reset();
}

void Neve1084::prepare(int inputs, int, float rate)
{
    // channelState holds two channels, so the input count is forced to one or two; the output
    // count is ignored.
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    for (Channel& c : channelState)
    {
        for (BiquadSection* s : {&c.lowBiquad, &c.mid1, &c.mid2, &c.high, &c.highPassBiquad, &c.lowPassBiquad})
            s->sampleRate = rate;
        for (OnePoleSection* s : {&c.lowOnePole, &c.highPassOnePole, &c.lowPassOnePole})
            s->sampleRate = rate;
        // The DC blocks and oversamplers are set up in both channels here, which is why
        // copyToSecondChannel leaves them out.
        for (Stage* s : {&c.input, &c.output})
        {
            s->dcBlock.sampleRate = rate;
            s->dcBlock.setHighPass(11.0f);
            s->oversampler.factor = 2;
        }
    }
    // The designs use the sample rates set above, so they can't move ahead of the loop.
    designBands();
    designHighPass();
    designLowPass();
    designPreFilters();
    copyToSecondChannel();
}

void Neve1084::reset()
{
    for (Channel& c : channelState)
    {
        for (BiquadSection* s : {&c.lowBiquad, &c.mid1, &c.mid2, &c.high, &c.highPassBiquad, &c.lowPassBiquad})
            s->clear();
        for (OnePoleSection* s : {&c.lowOnePole, &c.highPassOnePole, &c.lowPassOnePole})
            s->clear();
        for (Stage* s : {&c.input, &c.output})
        {
            s->preFilter.clear();
            s->dcBlock.clear();
            s->oversampler.reset();
        }
    }
    // A pending glide lands on its target at once, so playback resumes at the last value set. The
    // low band must then be redesigned, as its coefficients may still belong to a position on the
    // way.
    for (ParameterGlide* g : {&lowGainGlide, &lowFreqGlide})
    {
        g->current = g->target;
        g->active = false;
    }
    designLow();
    copyToSecondChannel();
}

void Neve1084::setGainLaw(float v)
{
    // Positions 0 to 0.4 and 0.6 to 1 both run from -12 to +12 dB. So 0.2 and 0.8 each give 0 dB
    // and differ only in upperRange, which makes inputStage clip and add the harmonic.
    upperRange = v >= 0.6f;
    if (v <= 0.4f)
        inputGain.setTargetDb(24.0f * v / 0.4f - 12.0f);
    else if (upperRange)
        inputGain.setTargetDb(24.0f * (v - 0.6f) / 0.4f - 12.0f);
    else
        inputGain.setTargetLinear(0.0f); // the off position between the ranges
}

void Neve1084::applyParameter(int index, float value, float)
{
    // Exactly 0.5 counts as on for the power and phase rows, but as off for the mutes and
    // oversampling.
    const bool on = value >= 0.5f;
    switch (index)
    {
    case gain:
        setGainLaw(value);
        break;
    case highFreq:
        highFreqPosition = value;
        designHigh();
        break;
    case highGain:
        highGainPosition = value;
        designHigh();
        break;
    case highPower:
        highOn = on;
        designHigh();
        break;
    case mid1Freq:
    case mid1Gain:
    case mid1Q:
    case mid1Power:
    case mid2Freq:
    case mid2Gain:
    case mid2Q:
    case mid2Power:
        setMid(index, value);
        break;
    case lowFreq:
        lowFreqGlide.target = value;
        // The redesign is left to process, which does it as the glide moves. A value equal to the
        // current position leaves nothing to glide.
        lowFreqGlide.active = lowFreqGlide.current != value;
        break;
    case lowGain:
        lowGainGlide.target = value;
        lowGainGlide.active = lowGainGlide.current != value;
        break;
    case lowPower:
        lowOn = on;
        // This reads the glides' current positions, so switching the band on during a glide
        // doesn't jump to the target.
        designLow();
        break;
    case hpfFreq:
        highPassPosition = value;
        designHighPass();
        break;
    case hpfMute:
        highPassMuted = value > 0.5f;
        designHighPass();
        break;
    case lpfFreq:
        lowPassPosition = value;
        designLowPass();
        break;
    case lpfMute:
        lowPassMuted = value > 0.5f;
        designLowPass();
        break;
    case cue:
        // The value is cast straight to Cue, so the row's 0 to 4 must match that enum's numbering.
        // All bands are redesigned because a cued band has a different transfer function and the
        // one cued before needs its normal one back.
        cueSelector = static_cast<Cue>(static_cast<int>(value));
        designBands();
        break;
    case phase:
        // Only the target moves, so the polarity glides through zero.
        inputGain.scale2 = on ? -1.0f : 1.0f;
        inputGain.target = inputGain.base * inputGain.scale1 * inputGain.scale2;
        break;
    case eqPower:
        // No redesign is needed: process skips the sections while this is false, and they keep
        // their coefficients and state.
        eqOn = on;
        break;
    case level:
        outputLevel.setTargetDb(value);
        break;
    case oversampling:
        oversample = value > 0.5f;
        // Both the rate and the corner of the pre-filters depend on this flag.
        designPreFilters();
        break;
    default:
        break;
    }
    copyToSecondChannel();
}

void Neve1084::setMid(int index, float value)
{
    // Both mids' rows run in the same order, so a row of mid 2 maps onto the same row of mid 1.
    const int which = index >= mid2Freq ? 1 : 0;
    // For example, mid2Q is row 10, and 10 - 8 + 4 = 6 is mid1Q.
    const int row = which == 0 ? index : index - mid2Freq + mid1Freq;
    MidSettings& m = mids[static_cast<size_t>(which)];
    if (row == mid1Freq)
        m.freq = value;
    else if (row == mid1Gain)
        m.gain = value;
    else if (row == mid1Q)
        m.q = std::trunc(value); // an integer row: a plain value between its positions reads as the lower one
    else
        m.on = value >= 0.5f;
    designMid(which);
}

void Neve1084::designBands()
{
    designHigh();
    designMid(0);
    designMid(1);
    designLow();
}

void Neve1084::copyToSecondChannel()
{
    // The pre-filters aren't listed because designPreFilters writes both channels itself.
    copyDesigns(channelState[0], channelState[1], &Channel::lowBiquad, &Channel::lowOnePole, &Channel::mid1,
                &Channel::mid2, &Channel::high, &Channel::highPassBiquad, &Channel::highPassOnePole,
                &Channel::lowPassBiquad, &Channel::lowPassOnePole);
}

void Neve1084::designLow()
{
    Channel& c = channelState[0];
    const bool cued = cueSelector == Cue::low;
    // A cue overrides the power switch, so a band that is off can still be heard alone.
    if (!lowOn && !cued)
    {
        c.lowBiquad.setIdentity();
        c.lowOnePole.setIdentity();
        return;
    }
    const double g = lowGainGlide.current;
    // The two halves always sum to 50000. A gain position of 0 gives 49000 and 1000, a cut; 1
    // gives 500 and 49500, a boost. The cue takes a fixed 10300 and 39700, whatever the gain
    // setting.
    const double rg = cued ? 10300.0 : 50000.0 * (1.0 - (0.97 * g + 0.02));
    const double rp = 50000.0 - rg;
    // Position 1 gives 0.12, so step 0 and 15 + 32 · 0.12 = 18.84 nF; 0.5 gives 1.56, so step 1
    // and 76.68 nF; 0 gives 3 and keeps the 200 nF above. Each segment ends where the next begins,
    // so the capacitor never jumps.
    const StepPosition t = stepPosition(3.0f * (1.0f - 0.96f * lowFreqGlide.current), 1.0f);
    const double x = t.fraction;
    double cap = 200e-9;
    if (t.step <= 0)
        cap = (15 + 32 * x) * 1e-9;
    else if (t.step == 1)
        cap = (47 + 53 * x) * 1e-9;
    else if (t.step == 2)
        cap = (100 + 100 * x) * 1e-9;

    // The network's fixed parts, folded into one weight per term: each is named after the lowest power of s that it
    // weights and what it multiplies there (C the capacitor, Rg and R' the pot's halves).
    constexpr double sFixed = 263546080;      // also C·(Rg + R') of s² and C²·Rg·R' of s³
    constexpr double dcFixed = 8.36256006e11; // also C·(Rg + R') of s and C²·Rg·R' of s²
    constexpr double s2CPots = 55051.2734;    // C·Rg·R' of s²
    constexpr double dcPot = 134880000;       // R' of the numerator, Rg of the denominator; also C·Rg·R' of s
    constexpr double sPot = 30368.2324;       // R' of the numerator, Rg of the denominator
    constexpr double sOtherPot = 24683.0391;  // Rg of the numerator, R' of the denominator
    constexpr double sPots = 2.0232;          // Rg·R'
    // The l terms form the numerator and the m terms the denominator. Swapping rg and rp turns one
    // into the other, so a cut mirrors a boost. l2 and l3 serve both, so the gain tends to one at
    // high frequencies.
    const double l3 = sFixed * cap * cap * rg * rp;
    const double l2 = sFixed * cap * (rg + rp) + dcFixed * cap * cap * rg * rp + s2CPots * cap * rg * rp;
    const double shared = sPots * rg * rp + dcFixed * cap * (rg + rp) + dcPot * cap * rg * rp + sFixed;
    const double l1 = shared + sOtherPot * rg + sPot * rp;
    const double m1 = shared + sPot * rg + sOtherPot * rp;
    const double l0 = dcPot * rp + dcFixed;
    const double m0 = dcPot * rg + dcFixed;
    Polynomial numerator = polynomial({l0, l1, l2, l3});
    const Polynomial denominator = polynomial({m0, m1, l2, l3});
    // N/D - 1 equals (N - D)/D, so the subtraction takes the dry signal out and leaves what the
    // band adds.
    if (cued)
        numerator.subtract(denominator);
    designFromPolynomials(&c.lowBiquad, &c.lowOnePole, numerator, denominator, true);
}

void Neve1084::designMid(int which)
{
    BiquadSection& section = which == 0 ? channelState[0].mid1 : channelState[0].mid2;
    const MidSettings& m = mids[static_cast<size_t>(which)];
    const bool cued = cueSelector == (which == 0 ? Cue::mid1 : Cue::mid2);
    if (!m.on && !cued)
    {
        section.setIdentity();
        return;
    }
    // Gain 1 gives rg 100, gain 0 gives 9900, and 0.5 gives both halves 5000, where a1 equals b1
    // and the band is flat.
    const double rg = cued ? 2060.0 : 10000.0 * ((1.0 - m.gain) * 0.98 + 0.01);
    const double rp = 10000.0 - rg;
    // A q of 0 gives 6800 and 1 gives 3567. The smaller value shrinks the shared part of a1 and
    // b1, which makes a boost narrower and higher.
    const double rq = 6800.0 - 3233.0 * m.q;
    // The position runs from 1 at the top of the travel to 6 at the bottom. A freq of 0.5 gives
    // 3.5, so step 3 with fraction 0.5: nf = 17.1 and p = 0.325.
    const StepPosition t = stepPosition(5.0f * (1.0f - m.freq) + 1.0f, 1.0f);
    const double x = t.fraction;
    // These equal the end of step 5 (47 + 53 and 1.1 + 0.9), so a freq of 0, which takes the
    // default case, continues the curve.
    double nf = 100.0, p = 2.0;
    switch (t.step)
    {
    case 0: // only reached through rounding at the top of the travel
    case 1:
        nf = 2.42 + 2.28 * x;
        p = 0.2;
        break;
    case 2:
        nf = 4.7 + 7.5 * x;
        p = 0.2;
        break;
    case 3:
        nf = 12.2 + 9.8 * x;
        p = 0.2 + 0.25 * x;
        break;
    case 4:
        nf = 22 + 25 * x;
        p = 0.45 + 0.65 * x;
        break;
    case 5:
        nf = 47 + 53 * x;
        p = 1.1 + 0.9 * x;
        break;
    default:
        break;
    }
    const double cap = nf * 1e-9;
    const double shared = 6800 * cap * rq * (rg + rp) + 6800 * cap * rg * rp;
    const double a1 = 1.5776e8 * cap * rg + shared;
    const double b1 = 1.5776e8 * cap * rp + shared;
    // The s² and constant terms are the same in numerator and denominator, so the gain is one far
    // from the centre and b1 / a1 at the peak.
    const double s2 = 6800 * p * cap * (rg + rp);
    const double s0 = 6800 * (rg + rp);
    // In b1 - a1 the shared part cancels, so the cue gives the peak's contribution without the dry
    // signal.
    if (cued)
        designMatchedFilter(&section, sampleRate, 0.0f, f32(1.5776e8 * cap * (rp - rg)), 0.0f, f32(s2), f32(a1),
                            f32(s0));
    else
        designMatchedFilter(&section, sampleRate, f32(s2), f32(b1), f32(s0), f32(s2), f32(a1), f32(s0));
}

void Neve1084::designHigh()
{
    BiquadSection& section = channelState[0].high;
    const bool cued = cueSelector == Cue::high;
    if (!highOn && !cued)
    {
        section.setIdentity();
        return;
    }
    // This capacitor moves without steps, from 32 nF at position 0 to 10 nF at position 1.
    const double cap = 2.2e-8 * (1.0 - highFreqPosition) + 1e-8;
    // Gain 1 gives rg 1000 and rp 9000, gain 0 the reverse, and 0.5 equal halves, which make
    // numerator and denominator identical.
    const double rg = cued ? 2060.0 : 10000.0 * ((1.0 - highGainPosition) * 0.8 + 0.1);
    const double rp = 10000.0 - rg;
    const double t = 1.116 * cap * cap * rg * rp;
    const double b1 = 75729.8984 * cap + 7.44e7 * cap * cap * (rg + rp) + 1.116 * cap * (rg + rp);
    const double a0 = 1.488e8 * cap + 1.116;
    const double denominator2 = 75729.8984 * cap * cap * rg + t;
    // Numerator and denominator differ only in the s² term, so low frequencies pass at a gain of
    // one. That difference is all the cue keeps.
    if (cued)
        designMatchedFilter(&section, sampleRate, f32(75729.8984 * cap * cap * (rp - rg)), 0.0f, 0.0f,
                            f32(denominator2), f32(b1), f32(a0));
    else
        designMatchedFilter(&section, sampleRate, f32(75729.8984 * cap * cap * rp + t), f32(b1), f32(a0),
                            f32(denominator2), f32(b1), f32(a0));
}

void Neve1084::designHighPass()
{
    Channel& c = channelState[0];
    // Muting takes out the switched filter but leaves a one-pole high-pass set to 7.23, so this
    // path is never a plain identity.
    if (highPassMuted)
    {
        c.highPassBiquad.setIdentity();
        c.highPassOnePole.setHighPass(7.23f);
        return;
    }
    // A position of 0.5 gives 1.5, so step 1 with fraction 0.5: 0.345 µF and p = 5. Position 0
    // gives 3 and keeps the starting values, which are where step 2 ends.
    const StepPosition t = stepPosition(3.0f * (1.0f - highPassPosition), 1.0f);
    const double x = t.fraction;
    double uf = 1.0, p = 10.0;
    if (t.step <= 0)
    {
        uf = 0.1 + 0.12 * x;
        p = 1.3 + 1.7 * x;
    }
    else if (t.step == 1)
    {
        uf = 0.22 + 0.25 * x;
        p = 3 + 4 * x;
    }
    else if (t.step == 2)
    {
        uf = 0.47 + 0.53 * x;
        p = 7 + 3 * x;
    }
    const double cap = uf * 1e-6;
    const double cubic = 6900 * p * cap * cap;
    // The numerator is the denominator's cubic term alone, so the gain tends to one at high
    // frequencies and falls with the cube of frequency towards zero.
    designFromPolynomials(&c.highPassBiquad, &c.highPassOnePole, polynomial({0, 0, 0, cubic}),
                          polynomial({1, 6900 * cap, 2 * p * cap + 9.18e6 * cap * cap, cubic}), true);
}

void Neve1084::designLowPass()
{
    Channel& c = channelState[0];
    if (lowPassMuted)
    {
        c.lowPassBiquad.setIdentity();
        c.lowPassOnePole.setIdentity();
        return;
    }
    // At whole steps 0 to 4 the capacitor is 3.3, 3.3, 5.5, 4.7 and 6.8 nF, so it doesn't rise
    // steadily, while p climbs from 0.05 to 0.2. Position 0.5 lands on step 2.
    const StepPosition t = stepPosition(4.0f * (1.0f - lowPassPosition), 1.0f);
    const double x = t.fraction;
    double nf = 6.8, p = 0.2;
    if (t.step <= 0)
    {
        nf = 3.3;
        p = 0.05 + 0.03 * x;
    }
    else if (t.step == 1)
    {
        nf = 3.3 + 2.2 * x;
        p = 0.08 + 0.02 * x;
    }
    else if (t.step == 2)
    {
        nf = 5.5 - 0.8 * x;
        p = 0.1 + 0.06 * x;
    }
    else if (t.step == 3)
    {
        nf = 4.7 + 2.1 * x;
        p = 0.16 + 0.04 * x;
    }
    const double cap = nf * 1e-9;
    // Equal constant terms give a gain of one at zero frequency; a bare constant over a cubic
    // leaves three poles and no zeros.
    designFromPolynomials(&c.lowPassBiquad, &c.lowPassOnePole, polynomial({6900}),
                          polynomial({6900, 1.836e7 * cap + p, 6900 * p * cap, 9.18e6 * p * cap * cap}), true);
}

void Neve1084::designPreFilters()
{
    for (Channel& c : channelState)
        for (Stage* s : {&c.input, &c.output})
        {
            // The section must be told the rate it really runs at: with a base rate of 44100,
            // 88200 when oversampling. Setting the rate comes before the corner, which is designed
            // from it.
            s->preFilter.sampleRate = oversample ? 2.0f * sampleRate : sampleRate;
            s->preFilter.setLowPass(oversample ? 6500.0f : 5000.0f, 1.42f);
        }
}

void Neve1084::inputStage(Stage& stage, BlockBuffer& y)
{
    // Outside the upper range the stage is linear. With oversampling on, the block is still
    // delayed, so the latency stays the same when the gain knob crosses between ranges.
    if (!upperRange)
    {
        if (oversample)
            stage.oversampler.alignBlock(&y);
        return;
    }
    if (!oversample)
    {
        amplifierAtBaseRate(clipperA, stage.preFilter, y);
        return;
    }
    // Input and output are the same buffer, so the clipped signal and its harmonic come back down
    // together and need no separate alignment.
    stage.oversampler.around(y.data, y.data, oversampled,
                             [this, &stage](float* x, int count)
                             {
                                 clipperA.processInPlace(x, count);
                                 float filtered[2 * blockSize];
                                 // The filter takes one block per call, so the doubled buffer goes
                                 // through in halves. The earlier half must be first, as the
                                 // filter's state runs on into the second.
                                 stage.preFilter.process(filtered, x);
                                 stage.preFilter.process(filtered + blockSize, x + blockSize);
                                 for (int i = 0; i < count; ++i)
                                     x[i] += 0.2f * filtered[i] * filtered[i];
                             });
}

void Neve1084::outputStage(Stage& stage, BlockBuffer& y)
{
    if (!oversample)
    {
        amplifierAtBaseRate(clipperB, stage.preFilter, y);
        return;
    }
    BlockBuffer h;
    // Here the clipper follows the pre-filter and works on the copy in h alone; y is only delayed,
    // and the harmonic joins it at the base rate.
    harmonicsAtTwiceRate(stage.oversampler, stage.preFilter, oversampled, y, h,
                         [this](float* x, int count)
                         {
                             clipperB.processInPlace(x, count);
                             squareInPlace(x, count);
                         });
    blockMultiplyAdd(y.data, h.data, 0.2f);
}

void Neve1084::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    // Both gains step once per block, ahead of the bypass test, so the channels share one value
    // and smoothing goes on while bypassed.
    const float gainIn = inputGain.step();
    const float gainOut = outputLevel.step();
    bool moved = lowGainGlide.step();
    // The frequency glide advances only in blocks where the gain glide didn't move, so when both
    // are pending the gain arrives first.
    if (!moved)
        moved = lowFreqGlide.step();
    if (moved)
    {
        designLow();
        copyDesigns(channelState[0], channelState[1], &Channel::lowBiquad, &Channel::lowOnePole);
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        BlockBuffer& y = outputs[ch];
        if (active == 0)
        {
            // Late by both stages while they run at twice the rate.
            c.input.oversampler.passDry(&y, &inputs[ch], oversample);
            c.output.oversampler.passDry(&y, &y, oversample);
            continue;
        }
        if (oversample)
        {
            // The bypass runs the input through both stages' dry delays: the output stage's starts with what the
            // input stage's would have passed on, the raw input one delay earlier.
            c.input.oversampler.carryDry(&inputs[ch]);
            c.output.oversampler.carryDry(&inputs[ch], c.input.oversampler.latency());
        }
        blockScale(y.data, inputs[ch].data, gainIn);
        // With the equaliser off the cue is ignored. A cued channel gets the input gain, one band
        // and the output level, without amplifiers, DC blocks or cut filters.
        if (cueSelector != Cue::off && eqOn)
        {
            switch (cueSelector)
            {
            case Cue::low:
                c.lowBiquad.processInPlace(y.data);
                c.lowOnePole.processInPlace(y.data);
                break;
            case Cue::mid2:
                c.mid2.processInPlace(y.data);
                break;
            case Cue::mid1:
                c.mid1.processInPlace(y.data);
                break;
            default:
                c.high.processInPlace(y.data);
                break;
            }
            blockScaleInPlace(y.data, gainOut);
            continue;
        }
        inputStage(c.input, y);
        // The squaring's offset is removed before the low shelf can boost it.
        c.input.dcBlock.processInPlace(y.data);
        if (eqOn)
        {
            c.lowBiquad.processInPlace(y.data);
            c.lowOnePole.processInPlace(y.data);
            c.mid1.processInPlace(y.data);
            c.mid2.processInPlace(y.data);
            c.high.processInPlace(y.data);
        }
        outputStage(c.output, y);
        c.output.dcBlock.processInPlace(y.data);
        // The cut filters obey the same switch as the bands; the two amplifier stages stay in this
        // path either way.
        if (eqOn)
        {
            c.highPassOnePole.processInPlace(y.data);
            c.highPassBiquad.processInPlace(y.data);
            c.lowPassOnePole.processInPlace(y.data);
            c.lowPassBiquad.processInPlace(y.data);
        }
        blockScaleInPlace(y.data, gainOut);
    }
}
