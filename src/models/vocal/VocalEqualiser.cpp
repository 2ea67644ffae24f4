/*
 * Turns gain and frequency positions into filter coefficients and runs one or two channels through
 * them. A setter stores its value and redesigns only the section it affects, while a voicing or
 * rate change redesigns them all from the stored values. Designs are made on channel 0 and copied
 * to channel 1, so both channels share one response. Audio passes the first-order section, then
 * the colour, low, mid, high and low-cut biquads, then the level. The display curve is computed on
 * request from channel 0 and cached until a design changes.
 */
#include "models/vocal/VocalEqualiser.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "models/common/DisplayAxis.h"
#include "models/common/Gains.h"

#include <algorithm>
#include <cmath>

namespace
{

// The basic bandwidth of the bells of voicings 3 and 4: constant in the low mids, widening towards the top.
float baseBandwidth(float hz)
{
    // The three pieces meet without a step: 0.2 at 350 Hz, and 0.3 at 4800 Hz from either side.
    // Above that the value is proportional to frequency, so 16 kHz gives 1.0.
    if (hz < 350.0f)
        return 0.2f;
    if (hz < 4800.0f)
        return 0.2f + 0.1f * (hz - 350.0f) / 4450.0f;
    return 6.25e-5f * hz;
}

// The bells of voicings 0 and 1 narrow as the frequency rises.
float narrowingQ(float hz, float magnitude)
{
    // The frequency factor is about 1 at 8 kHz, where the result runs from 0.49 at zero gain to
    // 0.8 at full gain. At 500 Hz it is twice that.
    return 9.4574f / std::pow(hz, 0.25f) * (0.49f + 0.31f * magnitude);
}

// Voicing 2's low band is a passive network, evaluated as its analogue transfer function.
void designPassiveLow(BiquadSection& section, float gain, float hz)
{
    // The frequency enters only through this divisor, so it must be above zero.
    const double t = 4.7e-6 / hz;
    const double magnitude = std::fabs(gain);
    // The resistance falls from about 120.5k near zero gain to 7.2k at full gain. It goes into b
    // for a boost and into c for a cut, while the other stays at 1e6. At zero gain both are 1e6,
    // which leaves the response almost flat.
    const double r = (37000.0 - 24000.0 * magnitude) / (magnitude + 0.3) - 2800.0;
    const double b = gain > 0.0f ? r : 1e6;
    const double c = gain < 0.0f ? r : 1e6;
    const double n2 = 6.724e9 * t * t * c * b;
    const double n1 = 6.724e9 * t * c + 164000.0 * t * c * b;
    const double n0 = 82000.0 * c + b * c;
    const double d2 = 1.47928e12 * t * t * b + 6.724e9 * t * t * c * b;
    const double d1 = 6.76008e9 * t * b + 164000.0 * t * c * b;
    const double d0 = 82220.0 * b + b * c;
    // Scaled to a unit constant term, so that the coefficients keep their precision as floats.
    section.setAnalog(static_cast<float>(n2 / d0), static_cast<float>(n1 / d0), static_cast<float>(n0 / d0),
                      static_cast<float>(d2 / d0), static_cast<float>(d1 / d0), 1.0f);
}

} // namespace

VocalEqualiser::VocalEqualiser()
{
    // Gives every section valid coefficients before the first prepare, at the default rate.
    setVoicing(0);
}

void VocalEqualiser::prepare(float rate)
{
    sampleRate = rate;
    for (int c = 0; c < 2; ++c)
    {
        firstOrder[static_cast<size_t>(c)].sampleRate = rate;
        for (BiquadSection& section : sections[static_cast<size_t>(c)])
            section.sampleRate = rate;
    }
    // Coefficients depend on the rate, so everything is redesigned, and only after the sections
    // have received the new rate.
    setVoicing(voicing);
}

void VocalEqualiser::reset()
{
    // Clears the filter memories only; voicing, gains, frequencies and coefficients stay as set.
    for (int c = 0; c < 2; ++c)
    {
        firstOrder[static_cast<size_t>(c)].clear();
        for (BiquadSection& section : sections[static_cast<size_t>(c)])
            section.clear();
    }
}

void VocalEqualiser::setVoicing(int newVoicing)
{
    // The designs read the stored voicing, so it is set first. They don't depend on each other, so
    // their order is free.
    voicing = newVoicing;
    designColour();
    designLow();
    designMid();
    designHigh();
    designLowCut();
}

void VocalEqualiser::setLowGain(float gain)
{
    low.gain = gain;
    designLow();
}

void VocalEqualiser::setLowHz(float hz)
{
    low.hz = hz;
    designLow();
}

void VocalEqualiser::setMidGain(float gain)
{
    mid.gain = gain;
    designMid();
}

void VocalEqualiser::setMidHz(float hz)
{
    mid.hz = hz;
    designMid();
}

void VocalEqualiser::setHighGain(float gain)
{
    high.gain = gain;
    designHigh();
}

void VocalEqualiser::setHighHz(float hz)
{
    high.hz = hz;
    designHigh();
}

void VocalEqualiser::setLowCutHz(float hz)
{
    lowCutHz = hz;
    designLowCut();
}

void VocalEqualiser::setLowCutOn(bool on)
{
    lowCutOn = on;
    designLowCut();
}

// Every design ends here, which keeps the channels matched and marks the display curve for
// recomputation. A new design that skipped this call would leave channel 1 and the curve on old
// coefficients.
void VocalEqualiser::copyToSecondChannel(Section section)
{
    sections[1][section].copyCoefficientsFrom(sections[0][section]);
    curveDirty = true;
}

void VocalEqualiser::designColour()
{
    OnePoleSection& onePole = firstOrder[0];
    BiquadSection& band = sections[0][colour];
    switch (voicing)
    {
    case 2:
        onePole.setLowShelf(100.0f, 0.97f);
        band.setHighShelfMatched(sampleRate, -1.0f, 8000.0f, 0.6f, 0.6f);
        break;
    case 3:
    case 4:
        onePole.setHighPass(12.0f);
        band.setPeak(-0.5f, 1800.0f, 0.4f);
        break;
    case 5:
        onePole.setHighPass(9.0f);
        band.setLowShelf(0.4f, 80.0f, 0.5f, 0.5f);
        break;
    case 6:
        // Here the colour is a strong low cut: a first-order and a second-order high-pass in
        // series.
        onePole.setHighPass(300.0f);
        band.setHighPass(250.0f, 1.42f);
        break;
    default:
        onePole.setHighPass(12.0f);
        band.setPeakMatched(sampleRate, 0.5f, 8000.0f, 0.4f);
        break;
    }
    // The first-order section lies outside the biquad array, so it needs its own copy.
    firstOrder[1].copyCoefficientsFrom(onePole);
    copyToSecondChannel(colour);
}

void VocalEqualiser::designLow()
{
    BiquadSection& band = sections[0][lowBand];
    const float g = low.gain;
    const float m = std::fabs(g);
    const float f = low.hz;
    switch (voicing)
    {
    case 1:
        // The last argument grows with gain and stops at 2.0, which the slope reaches at 0.55 (1.6
        // + 0.72727 * 0.55), so there is no jump.
        band.setPeak(16.0f * g, f, m > 0.55f ? 2.0f : 1.6f + 0.72727f * m);
        break;
    case 2:
        designPassiveLow(band, g, f);
        break;
    case 3:
        band.setLowShelf(16.0f * g, (1.0f - 0.35f * m) * f, 0.51f * (1.0f + 0.3f * m), 0.51f * (1.0f - 0.4f * m));
        break;
    case 4:
        band.setPeak(14.0f * g, f, 0.9f + 0.7f * m);
        break;
    case 5:
        // The corner slides down as the gain grows in either direction: for 100 Hz, from about 438
        // Hz at zero gain to 98 Hz at full gain.
        band.setDoubleShelf(1.1f * f * decibelsToGain(12.0f - 13.0f * m), decibelsToGain(13.0f * g), 14000.0f, 0.97f);
        break;
    case 6:
        // The gain row sets the resonance of a high-pass.
        band.setHighPass(15.0f * std::pow(f, 0.7f), 1.0f / (g + 2.0f));
        break;
    default:
    {
        // At full gain, boost or cut, the corner sits 43 % above the set frequency and q has
        // dropped from 0.51 to 0.44.
        const float q = 0.51f - 0.07f * m;
        band.setLowShelf(14.5f * g, (1.0f + 0.43f * m) * f, q, q);
        break;
    }
    }
    copyToSecondChannel(lowBand);
}

void VocalEqualiser::designMid()
{
    BiquadSection& band = sections[0][midBand];
    const float g = mid.gain;
    const float m = std::fabs(g);
    const float f = mid.hz;
    switch (voicing)
    {
    case 2:
        band.setPeakMatched(sampleRate, 14.0f * g, f, 0.46f + 0.26f * m);
        break;
    case 3:
    case 4:
        // The squared gain widens boosts and cuts alike, up to three times the base: at 700 Hz
        // from about 0.21 to 0.62.
        band.setPeakMatched(sampleRate, 14.0f * g, f, (1.0f + 2.0f * g * g) * baseBandwidth(f));
        break;
    case 5:
        band.setPeakMatched(sampleRate, 13.0f * g, f, 0.21f + 0.92f * std::pow(m, 1.3f));
        break;
    case 6:
        band.setPeak(15.0f * g, f, 0.8f);
        break;
    default:
        band.setPeakMatched(sampleRate, 16.0f * g, f, narrowingQ(f, m));
        break;
    }
    copyToSecondChannel(midBand);
}

void VocalEqualiser::designHigh()
{
    BiquadSection& band = sections[0][highBand];
    const float g = high.gain;
    const float m = std::fabs(g);
    const float f = high.hz;
    switch (voicing)
    {
    case 1:
        band.setPeakMatched(sampleRate, 16.0f * g, f, narrowingQ(f, m));
        break;
    case 2:
        // Cut and boost use different shapes. A cut is a shelf whose corner falls from f to 0.4 f
        // at full cut; a boost is a bell whose centre falls from 2 f to 1.2 f at full boost. Zero
        // gain takes the bell.
        if (g < 0.0f)
            band.setDoubleShelf(400.0f, 0.98f, f * std::pow(2.5f, g), decibelsToGain(14.0f * g));
        else
            band.setPeakMatched(sampleRate, 14.0f * g, 2.0f * f * std::pow(0.6f, g), 0.21f + 0.22f * g);
        break;
    case 3:
    {
        // At 8 kHz c is 0.5, so the last two arguments start equal and spread to 0.65 and 0.225 at
        // full gain, while the corner climbs from 640 Hz to about 1395 Hz.
        const float c = 8000.0f / (f + 8000.0f);
        band.setHighShelfMatched(sampleRate, 16.0f * g, 0.08f * f * (1.0f + 1.18f * m), c * (1.0f + 0.3f * m),
                                 c * (1.0f - 0.55f * m));
        break;
    }
    case 4:
        // The cap takes effect from 12 kHz, where the base bandwidth reaches 0.75.
        band.setPeakMatched(sampleRate, 13.0f * g, f, (1.0f + 2.0f * g * g) * std::min(0.75f, baseBandwidth(f)));
        break;
    case 5:
        // Mirrors the low band of this voicing: the corner rises with gain, for 10 kHz from about
        // 2.1 kHz to 9.35 kHz.
        band.setDoubleShelf(1200.0f, 0.98f, f / (1.2f * decibelsToGain(12.0f - 13.0f * m)), decibelsToGain(13.0f * g));
        break;
    case 6:
        // The gain row sets the resonance of a low-pass.
        band.setLowPass(4.0f * std::pow(f, 0.7f), 1.0f / (g + 2.0f));
        break;
    default:
        band.setHighShelfMatched(sampleRate, 16.0f * g, 0.5f * f, 0.5f, 0.5f);
        break;
    }
    copyToSecondChannel(highBand);
}

void VocalEqualiser::designLowCut()
{
    BiquadSection& cut = sections[0][lowCutSection];
    const float l = lowCutHz;
    // When off, the section stays in the chain as an identity, so process and curve need no
    // special case.
    if (!lowCutOn)
        cut.setIdentity();
    else
        switch (voicing)
        {
        case 2:
            cut.setHighPass(1.1f * l, 2.2f);
            break;
        case 3:
        case 4:
            cut.setHighPass(l, 1.4f);
            break;
        case 5:
            cut.setHighPass(l, 1.7f);
            break;
        // Voicing 6 shapes its low end with the low band alone.
        case 6:
            cut.setIdentity();
            break;
        default:
            cut.setHighPass(0.96f * l, 1.7f);
            break;
        }
    copyToSecondChannel(lowCutSection);
}

void VocalEqualiser::process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels)
{
    // Stepped once per block, outside the channel loop, so both channels get the same gain. The
    // arrays hold two channels, so channels must not exceed 2.
    const float gain = level.step();
    for (int c = 0; c < channels; ++c)
    {
        float* y = outputs[c].data;
        // This first section moves the input into the output buffer; the rest work there in place.
        firstOrder[static_cast<size_t>(c)].process(y, inputs[c].data);
        for (BiquadSection& section : sections[static_cast<size_t>(c)])
            section.processInPlace(y);
        blockScaleInPlace(y, gain);
    }
    peaks.take(outputs, channels);
}

const std::array<float, VocalEqualiser::curvePoints>& VocalEqualiser::curve()
{
    // Level and colour are not part of the curve. The returned reference is to a member that a
    // later call may rewrite.
    if (!curveDirty)
        return response;
    curveDirty = false;
    const auto& bands = sections[0];
    for (int p = 0; p < curvePoints; ++p)
    {
        const float hz = displayAxis::pointHz(static_cast<float>(p), curvePoints);
        // Sections in series multiply their magnitudes, so the product is taken before the
        // conversion to dB.
        const float magnitude = bands[lowBand].magnitudeAt(hz) * bands[midBand].magnitudeAt(hz) *
                                bands[highBand].magnitudeAt(hz) * bands[lowCutSection].magnitudeAt(hz);
        response[static_cast<size_t>(p)] = gainToDecibels(magnitude);
    }
    return response;
}
