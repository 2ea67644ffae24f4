/*
 * Equalises one or two channels with a program section, a mid section and cut filters, then passes
 * them through a clipper and a modelled output stage, at twice the rate if asked. Parameter
 * changes redesign the filters at once, except for five program pots whose positions glide:
 * process steps them and redesigns the program section while they move. Each design is worked out
 * once and copied to both channels, whose filter states stay separate. The display curve is
 * computed on request from the positions the pots are heading for, and is cached until a setting,
 * the rate or the point count changes.
 */
#include "models/equalisers/EQPultecDSP.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/design/FilterDesigner.h"
#include "models/common/ControlLaws.h"
#include "models/common/DisplayAxis.h"
#include "models/equalisers/SharedSteps.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float twoPiApprox = 6.283f; // the circuit's corners are given with this value of 2π

// Pairs of knob position and corner in hertz, with positions in between interpolated: 2.5 gives 90
// Hz. Positions below 1 are not looked up, because designFilters switches the low cut off there.
constexpr LawPoint lowCutCorners[] = {{1, 50},  {2, 80},  {3, 100},  {4, 150},  {5, 250},
                                      {6, 500}, {7, 750}, {8, 1000}, {9, 1500}, {10, 2000}};
constexpr LawPoint highCutCorners[] = {{0, 1500}, {1, 2000}, {2, 3000},  {3, 4000},  {4, 5000},
                                       {5, 6000}, {6, 8000}, {7, 10000}, {8, 12000}, {9, 15000}};

float f32(double v)
{
    return static_cast<float>(v);
}

constexpr float glideStarts[] = {0.1f, 0.25f, 0.7f, 0.6f, 0.1f};

} // namespace

EQPultecDSP::EQPultecDSP() : TableEffect(rows)
{
    for (size_t i = 0; i < glides.size(); ++i)
    {
        glides[i].current = glides[i].target = glideStarts[i];
        glides[i].coarse = true;
    }
    for (Channel& c : channelState)
    {
        c.stage.init();
        c.stage.setMode(AnalogOutputStage::drivenPolynomial);
        c.oversampler.factor = 2;
    }
    configureClipper();
    EQPultecDSP::prepare(2, 2, 44100.0f);
    EQPultecDSP::reset();
}

void EQPultecDSP::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    for (Channel& c : channelState)
    {
        for (BiquadSection* s :
             {&c.programLow, &c.highPeak, &c.peak1, &c.dip, &c.peak2, &c.lowCutBiquad, &c.highCutBiquad, &c.bump})
            s->sampleRate = rate;
        for (OnePoleSection* s : {&c.highAtten, &c.lowCutOnePole, &c.highCutOnePole, &c.ultrasonic, &c.subsonic})
            s->sampleRate = rate;
        c.bump.setPeak(0.8f, 42.0f, 0.56f);
        c.ultrasonic.setLowPassCorrected(32000.0f);
        c.subsonic.setHighPass(9.0f);
    }
    // The output stages keep this design when they run at twice the rate.
    AnalogOutputStage& first = channelState[0].stage;
    first.setSampleRate(rate);
    first.harmonicsFilter.setHighPass(10.0f);
    first.inputFilter.setLowShelf(34.0f, decibelsToGain(6.0f));
    first.outputFilter.setLowShelf(34.0f, decibelsToGain(-6.0f));
    first.setShaper(0.008f, 0.005f, 0.005f, 0.005f, 0.0033f, 0.0025f);
    first.setMode(AnalogOutputStage::drivenPolynomial);
    channelState[1].stage.setSampleRate(rate);
    channelState[1].stage.copyFrom(first);
    channelState[1].stage.setMode(AnalogOutputStage::drivenPolynomial);
    // The meter falls with a time constant of 0.1 s, counted in blocks of 32 samples. At 44.1 kHz
    // that is about 138 blocks, so each block closes roughly 0.7 % of the gap.
    meterRelease = 1.0f - std::pow(2.7185f, -1.0f / (0.1f * rate / 32.0f));

    designMid();
    designProgramAudio();
    designFilters();
    displayDirty = true;
}

void EQPultecDSP::reset()
{
    for (Channel& c : channelState)
    {
        for (BiquadSection* s :
             {&c.programLow, &c.highPeak, &c.peak1, &c.dip, &c.peak2, &c.lowCutBiquad, &c.highCutBiquad, &c.bump})
            s->clear();
        for (OnePoleSection* s : {&c.highAtten, &c.lowCutOnePole, &c.highCutOnePole, &c.ultrasonic, &c.subsonic})
            s->clear();
        c.stage.reset();
        c.oversampler.reset();
    }
    clipMeter = 0.0f;
}

// Reports where a gliding pot is now, from 0 to 1, rather than where it was set; rows that do not
// glide give 0.
float EQPultecDSP::glidePosition(int row) const
{
    switch (row)
    {
    case highBoost:
        return glides[highBoostGlide].current;
    case highAtten:
        return glides[highAttenGlide].current;
    case lowBoost:
        return glides[lowBoostGlide].current;
    case bandwidth:
        return glides[bandwidthGlide].current;
    case lowAtten:
        return glides[lowAttenGlide].current;
    default:
        return 0.0f;
    }
}

void EQPultecDSP::applyParameter(int index, float value, float)
{
    // Only the target is set, as a fraction of the ten-step dial, so 5 becomes 0.5. The filters
    // follow when process steps the glide; setting the present position again leaves it inactive.
    const auto setGlide = [&](Glide g)
    {
        glides[g].target = value / 10.0f;
        glides[g].active = glides[g].current != glides[g].target;
    };
    const bool on = value > 0.5f;
    const int step = static_cast<int>(value);
    switch (index)
    {
    case filtersOn:
        filtersIn = on;
        break;
    case inLevel:
        inputLevel.setTargetDb(value);
        break;
    case outLevel:
        outputLevel.setTargetDb(value);
        break;
    case clipperLevel:
        clipLevel = decibelsToGain(value);
        // Settings above 0 dB switch the clipper off altogether instead of raising its ceiling out
        // of reach.
        clipperActive = value <= 0.0f;
        configureClipper();
        // The rows that return here rather than break have no part in the response curve, so the
        // cached display stays valid.
        return;
    case midOn:
        midIn = on;
        break;
    case midLevel:
        midGain.setTargetDb(value);
        break;
    case peak1Freq:
        peak1Step = step;
        designMid();
        break;
    case peak1Boost:
        peak1Position = value / 10.0f;
        designMid();
        break;
    case dipFreq:
        dipStep = step;
        designMid();
        break;
    case dipBoost:
        dipPosition = value / 10.0f;
        designMid();
        break;
    case peak2Freq:
        peak2Step = step;
        designMid();
        break;
    case peak2Boost:
        peak2Position = value / 10.0f;
        designMid();
        break;
    case programOn:
        programIn = on;
        break;
    case programLevel:
        programGain.setTargetDb(value);
        break;
    case lowBoost:
        setGlide(lowBoostGlide);
        break;
    case lowAtten:
        setGlide(lowAttenGlide);
        break;
    case lowCps:
        lowStep = step;
        // A switch takes effect at once but is designed with the pots' present positions, so a
        // glide in progress carries on without a leap.
        designProgramAudio();
        break;
    case bandwidth:
        setGlide(bandwidthGlide);
        break;
    case highBoost:
        setGlide(highBoostGlide);
        break;
    case highAtten:
        setGlide(highAttenGlide);
        break;
    case highKcs:
        highStep = step;
        designProgramAudio();
        break;
    case attenSel:
        attenStep = step;
        designProgramAudio();
        break;
    case highCut:
        highCutPosition = value;
        designFilters();
        break;
    case lowCut:
        lowCutPosition = value;
        designFilters();
        break;
    case oversampling:
        oversample = on;
        return;
    case calibration:
        // A setting of 0 gives -14 dB, or about 0.2. process multiplies by this factor on the way
        // in and divides by it before the clipper, so it cancels through the linear filters and is
        // left only in the output stage's drive.
        calibrationFactor = decibelsToGain(-14.0f - value);
        return;
    default:
        return;
    }
    displayDirty = true;
}

// The ceiling and knee scale together with the level: at 0.5 the signal starts to bend at 0.3 and
// is held at 0.45. It has to be called again whenever clipLevel changes.
void EQPultecDSP::configureClipper()
{
    clipper.setup(ClipCurve::quadraticKnee, 0.9f * clipLevel, -0.9f * clipLevel, 0.6f * clipLevel, -0.6f * clipLevel);
}

// Fills the caller's sections and touches no audio state, which lets the display design from the
// glide targets while the audio uses the current positions. The sections arrive fresh, so their
// sample rate is set first.
void EQPultecDSP::designProgram(ProgramSections& out, bool fromTargets) const
{
    const auto at = [&](Glide g) { return static_cast<double>(fromTargets ? glides[g].target : glides[g].current); };
    for (BiquadSection* s : {&out.low, &out.highPeak})
        s->sampleRate = sampleRate;
    out.highAtten.sampleRate = out.displayHighPass.sampleRate = sampleRate;

    // Low part: the boost and cut pots of the passive network.
    const double a = at(lowAttenGlide), b = at(lowBoostGlide);
    // Logarithmic pot law with end stops: ra runs from 1000 at a = 0 through about 16100 at the
    // middle to 99000 at a = 1, and rb from 65 to 6435. Neither reaches zero.
    const double ra = 100000.0 * (0.98 * (std::pow(30.0, a) - 1.0) / 29.0 + 0.01);
    const double rb = 6500.0 * (0.98 * (std::pow(30.0, b) - 1.0) / 29.0 + 0.01);
    static constexpr double caps[4][2] = {
        {1.83e-7, 3.05e-6}, {1.07351987e-7, 1.89333332e-6}, {6.919e-8, 1.26727275e-6}, {4.5936e-8, 7.29310329e-7}};
    const int c = std::clamp(lowStep, 0, 3);
    const double c1 = caps[c][0], c2 = caps[c][1];
    // a2 to a0 are the numerator and b2 to b0 the denominator. Raising rb lifts the low end
    // through a0, and raising ra lowers it through b0, while a2 / b2 stays at 0.938, so the far
    // highs do not move with the pots.
    const double a2 = 3.5e5 * c1 * c2 * ra * rb;
    const double a1 = 3.5e-5 * (3e7 * c1 * ra * rb + 1e10 * (c2 * rb + c1 * ra));
    const double a0 = 3.5e-5 * (1e4 * ra * rb + 3e7 * rb + 1e10);
    const double b2 = 3.73e5 * c1 * c2 * ra * rb;
    const double b1 = 1e-6 * (3.73e11 * (c2 * rb + c1 * ra) + 1.32e8 * c2 * ra * rb + 6.5e7 * c1 * ra * rb);
    const double b0 = 1e-6 * (23000 * ra * rb + 1.32e8 * ra + 6.5e7 * rb + 3.73e11);
    out.low.setAnalog(f32(a2), f32(a1), f32(a0), f32(b2), f32(b1), f32(b0));
    static constexpr float displaySlope[4][2] = {{4, 7}, {5, 8}, {5, 9}, {6, 10}};
    // This section serves the drawn curve only; designProgramAudio does not copy it. For the first
    // step at half boost the corner is 4 * 0.5 + 7 = 9 Hz.
    out.displayHighPass.setHighPass(displaySlope[c][0] * static_cast<float>(b) + displaySlope[c][1]);

    // High peak.
    static constexpr float omegas[] = {19100.3203f, 25508.9805f, 31729.1504f, 49635.6992f,
                                       63458.3008f, 75396.0f,    100528.0f};
    const float w = omegas[std::clamp(highStep, 0, 6)];
    const float h = static_cast<float>(at(highBoostGlide));
    const float bw = static_cast<float>(at(bandwidthGlide));
    // Full boost reaches 16.6 dB at the narrowest bandwidth and 10.6 dB at the widest, while d,
    // the sharpness, drops from 2.025 to 0.825. At h = 0 the gain is 1, numerator and denominator
    // match and the section is flat; d is still at least 0.275, so the divisions hold.
    const float db = (16.6f - 6.0f * bw) * h;
    const float gain = decibelsToGain(db);
    const float d = (h + 0.5f) * (1.35f - 0.8f * bw);
    designMatchedFilter(&out.highPeak, sampleRate, 1.0f, gain * w / d, w * w, 1.0f, w / d, w * w);

    // High shelf cut.
    const float t = static_cast<float>(at(highAttenGlide));
    // The cut grows with the square of the pot: halfway gives about -3.8 dB and the end -15.1 dB.
    // Low frequencies keep unity gain and only the highs fall to g.
    const float g = decibelsToGain(-15.1f * t * t);
    static constexpr float attenHz[] = {800.0f, 1600.0f, 3200.0f};
    const float wa = twoPiApprox * attenHz[std::clamp(attenStep, 0, 2)];
    out.highAtten.setAnalog(g / wa, 1.0f, 1.0f / wa, 1.0f);
}

// Works out one design and hands both channels the coefficients alone. It runs on every block in
// which a pot moves, so the filters' running states have to carry over.
void EQPultecDSP::designProgramAudio()
{
    ProgramSections s;
    designProgram(s, false);
    for (Channel& c : channelState)
    {
        c.programLow.copyCoefficientsFrom(s.low);
        c.highPeak.copyCoefficientsFrom(s.highPeak);
        c.highAtten.copyCoefficientsFrom(s.highAtten);
    }
}

void EQPultecDSP::designMid()
{
    Channel& c = channelState[0];
    const auto peakU = [](float p) { return 0.98 * (0.98 * p + 0.02) + 0.01; };
    // Must run after the section's design, which it replaces or corrects. Each network loses level
    // even away from its centre, for example 800 / 3300 or -12.3 dB in the first peak, and db
    // makes that up so the response rests at 0 dB. Pots under 0.02 bypass the section.
    const auto finish = [](BiquadSection& section, float p, float db)
    {
        if (p < 0.02f)
            section.setIdentity();
        else
            section.applyGainDb(db);
    };
    {
        static constexpr double table[5][2] = {
            {1e-6, 0.56}, {6.8e-7, 0.42}, {3.3e-7, 0.28}, {2.7e-7, 0.2}, {2e-7, 0.12}};
        const double cap = table[std::clamp(peak1Step, 0, 4)][0], p = table[std::clamp(peak1Step, 0, 4)][1];
        // y and x are the two parts of one 2500 pot. At the centre frequency the gain is 800 /
        // (800 + x), so at full boost, where x is 25, it is close to 1 before the 12.3 dB of
        // make-up, giving a peak of about 12 dB.
        const double y = 2500.0 * peakU(peak1Position), x = 2500.0 - y;
        designMatchedFilter(&c.peak1, sampleRate, f32(800 * p * cap), f32(800 * cap * y), 800.0f, f32(3300 * p * cap),
                            f32(cap * x * y + 800 * cap * y), 3300.0f);
        finish(c.peak1, peak1Position, 12.3f);
    }
    {
        static constexpr double table[11][2] = {{1.515e-6, 0.42}, {1e-6, 0.277},   {6.8e-7, 0.145}, {3.3e-7, 0.145},
                                                {2.2e-7, 0.1},    {1.7e-7, 0.061}, {1.7e-7, 0.034}, {8.2e-8, 0.034},
                                                {4.7e-8, 0.034},  {2.7e-8, 0.032}, {1.85e-8, 0.03}};
        const int f = std::clamp(dipStep, 0, 10);
        const double cap = table[f][0], p = table[f][1];
        // The pot runs from about 74 to 2450 of its 2500. At the top the denominator's middle term
        // outgrows the numerator's, mainly through ra, and the centre drops to about 0.175; with
        // the 5 dB of make-up that is a dip of some 10 dB.
        const double ra = 2500.0 * (0.98 * (0.97 * dipPosition + 0.02) + 0.01), rb = 2500.0 - ra;
        designMatchedFilter(&c.dip, sampleRate, f32(12.5e6 * cap * p), f32(5000 * cap * ra * rb + 3.375e9 * cap),
                            1.25e7f, f32(2.225e7 * cap * p),
                            f32(6300 * cap * ra * rb + 1.755e9 * cap + 8.201e6 * cap * ra + 1.701e6 * cap * rb),
                            2.225e7f);
        finish(c.dip, dipPosition, 5.0f);
    }
    {
        static constexpr double table[5][2] = {
            {2.25e-8, 0.5}, {1.3666666e-8, 0.375}, {8.1666665e-9, 0.36}, {4.2666666e-9, 0.36}, {2.6666667e-9, 0.36}};
        const double cap = table[std::clamp(peak2Step, 0, 4)][0], p = table[std::clamp(peak2Step, 0, 4)][1];
        // Same form as the first peak with a 10000 pot, and a resting loss of 3500 / 13500, which
        // the 11.7 dB below restores.
        const double u = 10000.0 * peakU(peak2Position), x = 10000.0 - u;
        designMatchedFilter(&c.peak2, sampleRate, f32(3500 * p * cap), f32(3500 * cap * u), 3500.0f,
                            f32(13500 * p * cap), f32(cap * x * u + 3500 * cap * u), 13500.0f);
        finish(c.peak2, peak2Position, 11.7f);
    }
    copyDesigns(c, channelState[1], &Channel::peak1, &Channel::dip, &Channel::peak2);
}

void EQPultecDSP::designFilters()
{
    Channel& c = channelState[0];
    if (lowCutPosition < 1.0f)
    {
        c.lowCutBiquad.setIdentity();
        c.lowCutOnePole.setIdentity();
    }
    else
    {
        // The biquad's middle term equals w, and with the one-pole at the same corner the pair
        // makes a third-order Butterworth slope, 3 dB down at the corner and 18 dB per octave
        // beyond it. The high cut below is built the same way.
        const float w = twoPiApprox * piecewiseLinear(lowCutCorners, lowCutPosition);
        designMatchedFilter(&c.lowCutBiquad, sampleRate, 1.0f, 0.0f, 0.0f, 1.0f, w, w * w);
        c.lowCutOnePole.setAnalog(1.0f, 0.0f, 1.0f, w);
    }
    if (highCutPosition >= 10.0f)
    {
        c.highCutBiquad.setIdentity();
        c.highCutOnePole.setIdentity();
    }
    else
    {
        const float w = twoPiApprox * piecewiseLinear(highCutCorners, highCutPosition);
        designMatchedFilter(&c.highCutBiquad, sampleRate, 0.0f, 0.0f, w * w, 1.0f, w, w * w);
        c.highCutOnePole.setAnalog(0.0f, w, 1.0f, w);
    }
    copyDesigns(c, channelState[1], &Channel::lowCutBiquad, &Channel::lowCutOnePole, &Channel::highCutBiquad,
                &Channel::highCutOnePole);
}

void EQPultecDSP::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    const float in = inputLevel.step();
    const float out = outputLevel.step();
    const float mid = midGain.step();
    const float program = programGain.step();
    bool moved = false;
    // g.step() stands first so that it runs for every glide; with moved in front, the first moving
    // pot would stop the rest from advancing.
    for (ParameterGlide& g : glides)
        moved = g.step() || moved;
    if (moved)
        designProgramAudio();

    const float k = calibrationFactor;
    float clipSum = 0.0f;
    for (int ch = 0; ch < channels && active != 0; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        BlockBuffer& y = outputs[ch];
        c.oversampler.carryIntoBypass(&inputs[ch], oversample);
        blockScale(y.data, inputs[ch].data, in * k);
        if (programIn)
        {
            c.programLow.processInPlace(y.data);
            c.highPeak.processInPlace(y.data);
            c.highAtten.processInPlace(y.data);
            blockScaleInPlace(y.data, program);
        }
        if (midIn)
        {
            c.peak1.processInPlace(y.data);
            c.dip.processInPlace(y.data);
            c.peak2.processInPlace(y.data);
            blockScaleInPlace(y.data, mid);
        }
        if (filtersIn)
        {
            c.lowCutBiquad.processInPlace(y.data);
            c.highCutBiquad.processInPlace(y.data);
            c.lowCutOnePole.processInPlace(y.data);
            c.highCutOnePole.processInPlace(y.data);
        }
        blockScaleInPlace(y.data, out / k);

        BlockBuffer scratch;
        if (!oversample)
        {
            // The clipper returns a sum over the samples it was given, so it is divided by the
            // block length here and by 64 at twice the rate, which keeps the meter alike in both
            // paths.
            if (clipperActive)
                clipSum += clipper.processWithExcess(y.data, blockSize) / 32.0f;
            // The stage sees the level that entered the unit.
            const float drive = std::pow(in * k, 0.25f);
            // The stage is not linear, so the level it is given matters. With 0 dB in and the
            // factor at -14 dB the drive is -3.5 dB, or 0.67, and the inverse afterwards restores
            // the level.
            blockScaleInPlace(y.data, drive);
            c.stage.process(&y, &scratch);
            blockScaleInPlace(y.data, 1.0f / drive);
        }
        else
        {
            c.oversampler.around(y.data, y.data, oversampled,
                                 [&](float* x, int count)
                                 {
                                     if (clipperActive)
                                         clipSum += clipper.processWithExcess(x, count) / 64.0f;
                                     // The stage takes one block at a time, so the doubled buffer
                                     // is fed to it in slices, in time order, to keep its filters
                                     // continuous.
                                     for (int offset = 0; offset < count; offset += blockSize)
                                     {
                                         BlockBuffer slice;
                                         blockCopyToBuffer(&slice, x + offset);
                                         c.stage.process(&slice, &scratch);
                                         std::copy_n(slice.data, blockSize, x + offset);
                                     }
                                 });
        }
        c.bump.processInPlace(y.data);
        c.ultrasonic.processInPlace(y.data);
        c.subsonic.processInPlace(y.data);
    }
    if (active == 0)
    {
        for (int ch = 0; ch < channels; ++ch)
            channelState[static_cast<size_t>(ch)].oversampler.passDry(&outputs[ch], &inputs[ch], oversample);
    }

    if (channels >= 2)
        clipSum *= 0.5f;
    // The meter jumps up to a louder block at once and falls back gradually; the floor below ends
    // the decay at a true 0.
    if (clipSum > clipMeter)
        clipMeter = clipSum;
    else
        clipMeter += (clipSum - clipMeter) * meterRelease;
    if (clipMeter < silentLevel)
        clipMeter = 0.0f;
}

float EQPultecDSP::getMeter(int index)
{
    return index == clipActivityMeter ? std::min(1.0f, 15.0f * clipMeter) : noMeterReading;
}

// Multiplies the magnitudes of the sections that are switched in, using target gains so the curve
// shows where the controls will settle. The square root halves the bump and ultrasonic
// contributions in decibels, and the power 0.8 shrinks the low section's, so 10 dB is drawn as 8.
// The mid and cut filters can be read from channel 0 because their designs do not glide.
void EQPultecDSP::computeDisplay(int count)
{
    ProgramSections s;
    designProgram(s, true);
    const Channel& c = channelState[0];
    for (int p = 0; p < count; ++p)
    {
        const float hz = displayAxis::pointHz(static_cast<float>(p), count);
        double m = std::sqrt(static_cast<double>(c.bump.magnitudeAt(hz)) * c.ultrasonic.magnitudeAt(hz)) *
                   s.displayHighPass.magnitudeAt(hz);
        if (programIn)
            m *= std::pow(static_cast<double>(s.low.magnitudeAt(hz)), 0.8) * s.highPeak.magnitudeAt(hz) *
                 s.highAtten.magnitudeAt(hz) * programGain.target;
        if (midIn)
            m *= static_cast<double>(c.peak1.magnitudeAt(hz)) * c.dip.magnitudeAt(hz) * c.peak2.magnitudeAt(hz) *
                 midGain.target;
        if (filtersIn)
            m *= static_cast<double>(c.lowCutBiquad.magnitudeAt(hz)) * c.lowCutOnePole.magnitudeAt(hz) *
                 c.highCutBiquad.magnitudeAt(hz) * c.highCutOnePole.magnitudeAt(hz);
        displayCurve[static_cast<size_t>(p)] = static_cast<float>(20.0 * std::log10(m));
    }
    displayCount = count;
    displayRate = sampleRate;
    displayDirty = false;
}

int EQPultecDSP::getDisplayData(int kind, float* data, int count)
{
    if (data == nullptr || count <= 0)
        return 0;
    int converted = 0;
    if (displayAxis::convert(kind, data, count, converted))
        return converted;
    if (kind != responseCurve)
        return 0;
    // The cache holds maxDisplayPoints; a longer request gets that many, and any change of count or rate
    // recomputes the curve.
    count = std::min(count, maxDisplayPoints);
    // The count is compared after it has been limited, so repeated requests for too many points
    // still reuse the cached curve.
    if (displayDirty || count != displayCount || sampleRate != displayRate)
        computeDisplay(count);
    std::copy_n(displayCurve.data(), count, data);
    return count;
}
