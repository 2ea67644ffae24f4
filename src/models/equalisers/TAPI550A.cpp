/*
 * Runs audio through a four-band equaliser whose low and mid bands feed a harmonic generator,
 * followed by the high band, an optional band-pass and an output gain. Parameter changes redesign
 * the affected band at once, except the low gain, which glides and is redesigned in process as it
 * moves. Designs are made in the first channel and copied to the second within the design methods
 * themselves. The harmonic generator also feeds a level that decays once per block and that
 * getMeter turns into a reading from 0 to 1.
 */
#include "models/equalisers/TAPI550A.h"

#include "dsp/block/Angles.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "dsp/design/FilterDesigner.h"
#include "models/common/ControlLaws.h"
#include "models/equalisers/FirstOrderInBiquad.h"
#include "models/equalisers/SharedSteps.h"

#include <algorithm>
#include <cmath>

namespace
{

// Each pair is a knob position and a frequency in Hz, with straight lines between: 0.125 on the
// low band gives 75 Hz. The tables meet at 400 and 4900 Hz, and both mids share the middle one.
constexpr LawPoint lowCorners[] = {{0.0f, 50.0f}, {0.25f, 100.0f}, {0.5f, 200.0f}, {0.75f, 300.0f}, {1.0f, 400.0f}};
constexpr LawPoint midCorners[] = {{0.0f, 400.0f}, {0.25f, 790.0f}, {0.5f, 1450.0f}, {0.75f, 2930.0f}, {1.0f, 4900.0f}};
constexpr LawPoint highCorners[] = {
    {0.0f, 4900.0f}, {0.25f, 7000.0f}, {0.5f, 9800.0f}, {0.75f, 12000.0f}, {1.0f, 15000.0f}};

// ±12 dB, with 6 dB at 60 % of the travel either side of the centre.
float gainLawDb(float g)
{
    // The law works on the magnitude and restores the sign at the end, so cuts mirror boosts. For
    // example, 0.8 gives 6 + 6 · 0.2 / 0.4 = 9 dB, and anything beyond 1 stays at 12.
    const float m = std::fabs(g);
    float db = 12.0f;
    if (m < 0.6f)
        db = 6.0f * m / 0.6f;
    else if (m < 1.0f)
        db = 6.0f + 6.0f * (m - 0.6f) / 0.4f;
    return g < 0.0f ? -db : db;
}

// A cued peak uses this in place of its own gain setting, so it can be heard even with the knob at
// the centre. It works out at 9 dB and a q of about 0.9.
constexpr float cueGain = 0.8f;

// The band-pass: critically damped second-order sections, a high-pass at 188.49 rad/s (30 Hz) and a low-pass at
// 125660 rad/s (20 kHz).
constexpr float bandPassBottom = 188.49f;
constexpr float bandPassTop = 125660.0f;

} // namespace

TAPI550A::TAPI550A() : TableEffect(rows)
{
    clipper.setup(ClipCurve::quadraticKnee, 1.4f, -1.4f, 0.7f, -0.7f);
    // The outer bands start as shelves. This has to precede prepare, which designs all the bands.
    settings[low].peak = false;
    settings[high].peak = false;
    TAPI550A::prepare(2, 2, 44100.0f);
    TAPI550A::reset();
}

void TAPI550A::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    for (Channel& c : channelState)
    {
        for (BiquadSection& s : c.bands)
            s.sampleRate = rate;
        c.bandPassHigh.sampleRate = c.bandPassLow.sampleRate = rate;
        c.dcBlock.sampleRate = rate;
        c.dcBlock.setHighPass(11.0f);
        c.oversampler.factor = 2;
    }
    for (int b = 0; b < bandCount; ++b)
        designBand(static_cast<Band>(b));
    // The loop above has already given the sections their rate, which these designs need; each
    // design method also brings the second channel up to date.
    designBandPass();
    designPreFilter();
}

void TAPI550A::reset()
{
    for (Channel& c : channelState)
    {
        for (BiquadSection& s : c.bands)
            s.clear();
        c.dcBlock.clear();
        c.bandPassHigh.clear();
        c.bandPassLow.clear();
        c.harmonicsPreFilter.clear();
        c.oversampler.reset();
    }
    harmonicsLevel = 0.0f;
    // An active glide means the low band's coefficients belong to a position on the way, so it
    // jumps to the target and is redesigned. With no glide under way they are already right.
    if (lowGainGlide.active)
    {
        lowGainGlide.current = lowGainGlide.target;
        lowGainGlide.active = false;
        designBand(low);
    }
}

int TAPI550A::cuedBand() const
{
    // Translating case by case means the two enums needn't share an order. The -1 for no cue
    // matches no band, so designBand can compare without a special case.
    switch (cueSelector)
    {
    case Cue::low:
        return low;
    case Cue::mid2:
        return mid2;
    case Cue::mid1:
        return mid1;
    case Cue::high:
        return high;
    default:
        return -1;
    }
}

void TAPI550A::applyParameter(int index, float value, float)
{
    const bool on = value >= 0.5f;
    switch (index)
    {
    case gain:
        inputGain.setTargetDb(value);
        break;
    case outLevel:
        outputGain.setTargetDb(value);
        break;
    case highFreq:
        settings[high].freq = value;
        designBand(high);
        break;
    case highGain:
        settings[high].gain = value;
        designBand(high);
        break;
    case highMode:
        // The switch turned on selects the shelf, off the peak.
        settings[high].peak = !on;
        designBand(high);
        break;
    case highPower:
        settings[high].on = on;
        designBand(high);
        break;
    case mid1Freq:
        settings[mid1].freq = value;
        designBand(mid1);
        break;
    case mid1Gain:
        settings[mid1].gain = value;
        designBand(mid1);
        break;
    case mid1Power:
        settings[mid1].on = on;
        designBand(mid1);
        break;
    case mid2Freq:
        settings[mid2].freq = value;
        designBand(mid2);
        break;
    case mid2Gain:
        settings[mid2].gain = value;
        designBand(mid2);
        break;
    case mid2Power:
        settings[mid2].on = on;
        designBand(mid2);
        break;
    case lowFreq:
        settings[low].freq = value;
        designBand(low);
        break;
    case lowGain:
        // The low gain glides; the block step redesigns the band as it moves.
        settings[low].gain = value;
        // designBand reads the glide's current position for the low band and not
        // settings[low].gain, so the glide must be given the new target too.
        lowGainGlide.target = value;
        lowGainGlide.active = lowGainGlide.current != value;
        break;
    case lowMode:
        settings[low].peak = !on;
        designBand(low);
        break;
    case lowPower:
        settings[low].on = on;
        designBand(low);
        break;
    case bandPassPower:
        bandPassOn = value > 0.5f;
        designBandPass();
        break;
    case cue:
        cueSelector = static_cast<Cue>(static_cast<int>(value));
        // The newly cued band needs its solo response and the one cued before its normal response,
        // so all are redesigned.
        for (int b = 0; b < bandCount; ++b)
            designBand(static_cast<Band>(b));
        break;
    case oversampling:
        oversample = value > 0.5f;
        designPreFilter();
        break;
    default:
        break;
    }
}

void TAPI550A::designPeak(BiquadSection& section, float hz, float position, bool cued)
{
    // The knob's 0 to 1 becomes -1 to 1, with the centre at no gain.
    const float g = cued ? cueGain : 2.0f * (position - 0.5f);
    const float db = gainLawDb(g);
    // Near the centre the band becomes an exact pass-through.
    if (std::fabs(db) < 0.01f)
    {
        section.setIdentity();
        return;
    }
    const float w = twoPi * hz;
    // The peak narrows as the gain grows: q is about 0.68 at 6 dB and 1.13 at 12 dB.
    const float q = 0.21f + 0.92f * std::pow(std::fabs(g), 1.3f);
    const float a = decibelsToGain(std::fabs(db));
    // The boost has a gain of a at the centre and one far away. A cut swaps the two s terms, which
    // makes it the inverse of the same boost. The cue keeps only the s term on top, a band-pass
    // that reaches a at the centre.
    if (db > 0.0f && cued)
        designMatchedFilter(&section, sampleRate, 0.0f, a * w / q, 0.0f, 1.0f, w / q, w * w);
    else if (db > 0.0f)
        designMatchedFilter(&section, sampleRate, 1.0f, a * w / q, w * w, 1.0f, w / q, w * w);
    else
        designMatchedFilter(&section, sampleRate, 1.0f, w / q, w * w, 1.0f, a * w / q, w * w);
}

void TAPI550A::designBand(Band band)
{
    const BandSettings& s = settings[band];
    BiquadSection& section = channelState[0].bands[band];
    const bool cued = cuedBand() == band;
    // A cued band is designed even when its switch is off.
    if (!s.on && !cued)
    {
        section.setIdentity();
    }
    else if (band == mid1 || band == mid2)
    {
        designPeak(section, piecewiseLinear(midCorners, s.freq), s.gain, cued);
    }
    else
    {
        const float hz = piecewiseLinear(band == low ? lowCorners : highCorners, s.freq);
        const float position = band == low ? lowGainGlide.current : s.gain;
        if (s.peak)
        {
            designPeak(section, hz, position, cued);
        }
        else
        {
            const float db = gainLawDb(2.0f * (position - 0.5f));
            // This factor is 1 at 12 dB, about 2 at 6 dB and nearly 4 at no gain, and moves the
            // corner with the gain.
            const float spread = decibelsToGain(12.0f - std::fabs(db));
            const float linear = decibelsToGain(db);
            if (band == low)
            {
                // At 100 Hz the corner is 110 Hz for 12 dB and about 219 Hz for 6 dB, so a smaller
                // gain reaches further up. When cued, the shelf becomes a low-pass at this corner,
                // still placed by the knob's own gain.
                const float corner = 1.1f * hz * spread;
                designFirstOrderInto(section,
                                     [&](OnePoleSection& f)
                                     {
                                         if (cued)
                                             f.setLowPass(corner);
                                         else
                                             f.setLowShelf(corner, linear);
                                     });
            }
            else
            {
                // The mirror image of the low shelf: at 10000 Hz the corner is about 8333 Hz for
                // 12 dB and 4176 Hz for 6 dB, moving down as the gain shrinks.
                const float corner = hz / (1.2f * spread);
                designFirstOrderInto(section,
                                     [&](OnePoleSection& f)
                                     {
                                         if (cued)
                                             f.setHighPass(corner);
                                         else
                                             f.setHighShelf(corner, linear);
                                     });
            }
        }
    }
    // This runs for every branch above, so no caller has to copy a band.
    channelState[1].bands[band].copyCoefficientsFrom(section);
}

void TAPI550A::designBandPass()
{
    Channel& c = channelState[0];
    if (bandPassOn)
    {
        c.bandPassHigh.setAnalog(1.0f, 0.0f, 0.0f, 1.0f, 2.0f * bandPassBottom, bandPassBottom * bandPassBottom);
        c.bandPassLow.setAnalogSplit(0.0f, 0.0f, bandPassTop * bandPassTop, 1.0f, 2.0f * bandPassTop,
                                     bandPassTop * bandPassTop);
    }
    else
    {
        // process runs these two sections whether the band-pass is on or off, so off has to mean
        // identity.
        c.bandPassHigh.setIdentity();
        c.bandPassLow.setIdentity();
    }
    copyDesigns(c, channelState[1], &Channel::bandPassHigh, &Channel::bandPassLow);
}

void TAPI550A::designPreFilter()
{
    for (Channel& c : channelState)
    {
        // The generator's filter runs at the doubled rate when oversampling, so its design must
        // use that rate. Both channels are written directly and need no copy.
        c.harmonicsPreFilter.sampleRate = oversample ? 2.0f * sampleRate : sampleRate;
        c.harmonicsPreFilter.setLowPass(oversample ? 7000.0f : 4000.0f, 1.42f);
    }
}

void TAPI550A::harmonics(Channel& c, BlockBuffer& y, BlockBuffer& k, bool measure)
{
    if (!oversample)
    {
        BlockBuffer h;
        c.harmonicsPreFilter.process(h.data, y.data);
        clipper.processInPlace(h.data, blockSize);
        blockMultiply(k.data, h.data, h.data);
        // The peak is taken while k is still the plain square of h, before the scaling below.
        if (measure)
            harmonicsLevel += 0.1f * blockPeak(k.data);
        // k = 0.125 h² + 0.0375 h³ + 0.0046875 h⁴, built as the circuit's stages multiply it up.
        blockScaleInPlace(k.data, 0.125f);
        // Each step uses the one before: h becomes h + 0.125 h², then 0.125 h³ + 0.015625 h⁴, and
        // 0.3 of that joins k. At h = 1 the sum is 0.1671875.
        blockAddInPlace(h.data, k.data);
        blockMultiplyInPlace(h.data, k.data);
        blockMultiplyAdd(k.data, h.data, 0.3f);
        return;
    }
    harmonicsAtTwiceRate(c.oversampler, c.harmonicsPreFilter, oversampled, y, k,
                         [&](float* h, int count)
                         {
                             clipper.processInPlace(h, count);
                             float loudest = 0.0f;
                             for (int i = 0; i < count; ++i)
                             {
                                 const float x = h[i];
                                 const float square = x * x;
                                 loudest = std::max(loudest, square);
                                 // The same series in one expression with slightly different
                                 // weights: at h = 1 it gives 0.17.
                                 h[i] = square * (0.125f + 0.04f * x + 0.005f * square);
                             }
                             if (measure)
                                 harmonicsLevel += 0.1f * loudest;
                         });
}

void TAPI550A::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    const float gainIn = inputGain.step();
    const float gainOut = outputGain.step();
    // designBand copies to the second channel, so both change on the same block.
    if (lowGainGlide.step())
        designBand(low);

    const int cued = cuedBand();
    for (int ch = 0; ch < channels; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        BlockBuffer& y = outputs[ch];
        if (active == 0)
        {
            c.oversampler.passDry(&y, &inputs[ch], oversample);
            continue;
        }
        c.oversampler.carryIntoBypass(&inputs[ch], oversample);
        blockScale(y.data, inputs[ch].data, gainIn);
        // A cued channel gets only the input gain, the one band and the output gain; the
        // harmonics, DC block and band-pass are left out, so it adds nothing to the meter.
        if (cued >= 0)
        {
            c.bands[static_cast<size_t>(cued)].processInPlace(y.data);
            blockScaleInPlace(y.data, gainOut);
            continue;
        }
        c.bands[low].processInPlace(y.data);
        c.bands[mid1].processInPlace(y.data);
        c.bands[mid2].processInPlace(y.data);
        BlockBuffer k;
        // Only the first channel is measured, so a stereo signal doesn't count twice. The clean y
        // may be delayed here to line up with k, so k can't be added until this returns.
        harmonics(c, y, k, ch == 0);
        blockAddInPlace(y.data, k.data);
        // The even powers in k carry an offset, which is removed here. The high band comes after
        // the harmonics, so its gain has no influence on them.
        c.dcBlock.processInPlace(y.data);
        c.bands[high].processInPlace(y.data);
        c.bandPassHigh.processInPlace(y.data);
        c.bandPassLow.processInPlace(y.data);
        blockScaleInPlace(y.data, gainOut);
    }

    // The decay halves the level in about 69 blocks. A steady peak P of the squared signal settles
    // at 9.9 P, since each block adds 0.1 P and keeps 99 %. It also runs in bypass, so the meter
    // falls back.
    harmonicsLevel *= 0.99f;
    // Ends the decay at exact zero, so it doesn't run on into ever smaller floats.
    if (harmonicsLevel < 1e-8f)
        harmonicsLevel = 0.0f;
}

float TAPI550A::getMeter(int)
{
    // Levels up to 0.2 read as zero and those from about 0.53 as full. A level of 0.4 gives 0.6,
    // squared to 0.36.
    const float x = std::min(1.0f, 3.0f * std::max(0.0f, harmonicsLevel - 0.2f));
    return x * x;
}
