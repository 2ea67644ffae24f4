/*
 * Runs each channel through a fixed treble shelf, three stepped bands, a squared harmonic path,
 * then low-pass and high-pass filters. A changed step is stored and its band redesigned in channel
 * 0 only, and copyToSecondChannel then passes the designs on to channel 1. The sections need their
 * sample rate before any design, so prepare sets the rates first and ends with designAll. The two
 * gains bypass this route: they receive targets in dB and are stepped once per block in process.
 */
#include "models/equalisers/NeumannW495b.h"

#include "dsp/block/BlockOps.h"
#include "dsp/design/FilterDesigner.h"
#include "models/equalisers/FirstOrderInBiquad.h"
#include "models/equalisers/SharedSteps.h"

#include <algorithm>

namespace
{

// Stores (a·s + b) / (c·s + d), so the analogue gain runs from b / d at 0 Hz to a / c at the top.
// The section's sampleRate must already be set.
void firstOrderInto(BiquadSection& section, float a, float b, float c, float d)
{
    designFirstOrderInto(section, [&](OnePoleSection& f) { f.setAnalog(a, b, c, d); });
}

constexpr int flatStep = 5;

} // namespace

NeumannW495b::NeumannW495b() : TableEffect(rows)
{
    NeumannW495b::prepare(2, 2, 44100.0f);
    NeumannW495b::reset();
}

void NeumannW495b::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    for (Channel& c : channelState)
    {
        for (BiquadSection* s : {&c.low, &c.mid, &c.high, &c.highPassBiquad, &c.lowPassBiquad})
            s->sampleRate = rate;
        for (OnePoleSection* s : {&c.fixedShelf, &c.highPassOnePole, &c.lowPassOnePole, &c.harmonicsHighPass})
            s->sampleRate = rate;
        c.oversampler.factor = 2;
        // Unity at 0 Hz and 1.2139 / 1.5580 = 0.78 at the top, about -2.2 dB. This shelf and the
        // 30 Hz high-pass depend on no control, so both channels are designed here and
        // copyToSecondChannel leaves them out.
        c.fixedShelf.setAnalog(1.21393105e-5f, 1.0f, 1.55802063e-5f, 1.0f);
        c.harmonicsHighPass.setHighPass(30.0f);
    }
    designAll();
}

// Clears the running state alone: steps and designs must survive, since the constructor calls this
// after prepare has designed the filters.
void NeumannW495b::reset()
{
    for (Channel& c : channelState)
    {
        for (BiquadSection* s : {&c.low, &c.mid, &c.high, &c.highPassBiquad, &c.lowPassBiquad, &c.harmonicsPreFilter})
            s->clear();
        for (OnePoleSection* s : {&c.fixedShelf, &c.highPassOnePole, &c.lowPassOnePole, &c.harmonicsHighPass})
            s->clear();
        c.oversampler.reset();
    }
}

void NeumannW495b::applyParameter(int index, float value, float)
{
    const int step = static_cast<int>(value);
    switch (index)
    {
    case highFreq:
        highFreqStep = step;
        designHigh();
        break;
    case highGain:
        highGainStep = step;
        designHigh();
        break;
    case midFreq:
        midFreqStep = step;
        designMid();
        break;
    case midGain:
        midGainStep = step;
        designMid();
        break;
    case midQ:
        midQStep = step;
        designMid();
        break;
    case lowFreq:
        lowFreqStep = step;
        designLow();
        break;
    case lowGain:
        lowGainStep = step;
        designLow();
        break;
    case highPass:
        highPassStep = step;
        designHighPass();
        break;
    case lowPass:
        lowPassStep = step;
        designLowPass();
        break;
    case inGain:
        inputGain.setTargetDb(value);
        break;
    case outLevel:
        outputGain.setTargetDb(value);
        break;
    case oversampling:
        oversample = value > 0.5f;
        // The pre-filter's own rate depends on this switch, so its coefficients have to be redone
        // with it.
        designPreFilter();
        break;
    default:
        break;
    }
    copyToSecondChannel();
}

void NeumannW495b::designAll()
{
    designLow();
    designMid();
    designHigh();
    designHighPass();
    designLowPass();
    designPreFilter();
    copyToSecondChannel();
}

void NeumannW495b::copyToSecondChannel()
{
    const Channel& a = channelState[0];
    Channel& b = channelState[1];
    copyDesigns(a, b, &Channel::low, &Channel::mid, &Channel::high, &Channel::highPassBiquad, &Channel::highPassOnePole,
                &Channel::lowPassBiquad, &Channel::lowPassOnePole, &Channel::harmonicsPreFilter);
    // The pre-filter is the one copied section whose rate changes after prepare, so its rate
    // travels along with its design.
    b.harmonicsPreFilter.sampleRate = a.harmonicsPreFilter.sampleRate;
}

void NeumannW495b::designLow()
{
    static constexpr double capacitance[] = {117e-9, 78e-9, 47e-9};
    // The boost and cut resistors of each gain step; step 5 leaves both at their open value.
    static constexpr double resistors[11][2] = {
        {6490, 1e6},  {14700, 1e6}, {24300, 1e6}, {37400, 1e6}, {68100, 1e6}, {1e6, 1e6},
        {1e6, 68100}, {1e6, 37400}, {1e6, 24300}, {1e6, 14700}, {1e6, 6490},
    };
    // Each s² term carries c² and each s term c, so the capacitor only moves the curve along the
    // frequency axis: 47 nF puts it about 2.5 times higher than 117 nF.
    const double c = capacitance[std::clamp(lowFreqStep, 0, 2)];
    double r1 = 1e6, r2 = 1e6;
    if (lowGainStep >= 0 && lowGainStep <= 10)
    {
        r1 = resistors[lowGainStep][0];
        r2 = resistors[lowGainStep][1];
    }
    const double a = 6.724e9 * c * c * r1 * r2;
    const double b = 6.724e9 * c * r1 + 164000.0 * c * r1 * r2;
    const double k = 82000.0 * r1 + r1 * r2;
    const double d = 1.47928e12 * c * c * r2 + a;
    const double e = 6.76008e9 * c * r2 + 164000.0 * c * r1 * r2;
    const double f = 82220.0 * r2 + r1 * r2;
    // At 0 Hz the gain is k / f: about 0.079 at step 0, 1.0 at step 5 and 12.6 at step 10. Far
    // above the band it stays close to 1 at every step.
    channelState[0].low.setAnalog(static_cast<float>(a), static_cast<float>(b), static_cast<float>(k),
                                  static_cast<float>(d), static_cast<float>(e), static_cast<float>(f));
}

void NeumannW495b::designMid()
{
    BiquadSection& section = channelState[0].mid;
    // The gain table has no flat entry. Without this return, step 5 would clamp to distance 0 and
    // be designed as the mildest dip.
    if (midGainStep == flatStep)
    {
        section.setIdentity();
        return;
    }
    static constexpr double qResistor[] = {820, 2200, 1e6};
    static constexpr double freqResistor[] = {90909, 63758, 45346, 32000, 23000, 16200, 11500, 8060, 5620, 3830, 2870};
    // Indexed by the distance from the flat step: the further out, the smaller the gain resistor.
    static constexpr double gainResistor[] = {17800, 7500, 4640, 3010, 2210};
    const double rq = qResistor[std::clamp(midQStep, 0, 2)];
    const double rf = freqResistor[std::clamp(midFreqStep, 0, 10)];
    // Steps 6 to 10 and 4 down to 0 both map to distances 0 to 4, so boost and cut share one
    // table.
    const int distance = std::clamp(midGainStep > flatStep ? midGainStep - 6 : 4 - midGainStep, 0, 4);
    const double rg = gainResistor[distance];

    // The network's fixed parts, folded into one weight per term of the coefficients (Rq, Rf and Rg the Q,
    // frequency and gain resistors): s² and the constant have a sum and a product term, s a peak and a shared one.
    constexpr double s2Sum = 0.00718888501;      // Rf²·(Rg + Rq)
    constexpr double s2Product = 1.52954999e-06; // Rq·Rf²·Rg
    constexpr double dcSum = 7.18888522e13;      // Rg + Rq
    constexpr double dcProduct = 1.52955003e10;  // Rq·Rg
    constexpr double sPeak = 1479654;            // Rq·Rf, on the side that peaks
    constexpr double sShared = 305.91;           // Rq·Rf·Rg, on both sides
    // The weights of p0 and p2 stand in the ratio 1e16, which leaves the centre at 1e8 / rf rad/s
    // whatever the gain and Q: about 175 Hz for 90909 and 5.5 kHz for 2870.
    const double p2 = s2Product * rq * rf * rf * rg + s2Sum * rf * rf * (rg + rq);
    const double p1 = sPeak * rq * rf + sShared * rq * rf * rg;
    const double p0 = dcProduct * rq * rg + dcSum * (rg + rq);
    const double q1 = sShared * rq * rf * rg;
    const auto f = [](double v) { return static_cast<float>(v); };
    // Boost and cut swap the two middle terms, making them mirror images. The centre gain is p1 /
    // q1, in which rq cancels: about 1.27 (2.1 dB) at step 6 and 3.19 (10 dB) at step 10.
    if (midGainStep > flatStep)
        designMatchedFilter(&section, sampleRate, f(p2), f(p1), f(p0), f(p2), f(q1), f(p0));
    else
        designMatchedFilter(&section, sampleRate, f(p2), f(q1), f(p0), f(p2), f(p1), f(p0));
}

void NeumannW495b::designHigh()
{
    BiquadSection& section = channelState[0].high;
    static constexpr double ka[] = {1.20789999e-4, 8.48099953e-5, 6.03949993e-5};
    static constexpr double kb[] = {4.7e-9, 3.3e-9, 2.35e-9};
    const int fStep = std::clamp(highFreqStep, 0, 2);
    const double a = ka[fStep];
    const double b = kb[fStep];
    constexpr double r0 = 2570.0;
    const auto f = [](double v) { return static_cast<float>(v); };
    const int g = highGainStep;
    if (g == flatStep)
    {
        section.setIdentity();
    }
    else if (g < flatStep)
    {
        static constexpr double cut[5][2] = {{2570, 0}, {1820, 750}, {1390, 1180}, {1030, 1540}, {560, 2010}};
        const double ra = cut[std::clamp(g, 0, 4)][0];
        const double rb = cut[std::clamp(g, 0, 4)][1];
        // Each pair adds up to r0, so the top of the band falls to rb / 2570: 0.78 at step 4 and
        // 0.29 at step 1. At step 0 rb is zero and the shelf becomes a plain first-order low-pass.
        firstOrderInto(section, f(a * rb), f(rb + r0), f(a * (ra + rb)), f(rb + r0));
    }
    else if (g < 10)
    {
        static constexpr double boost[4][2] = {{560, 2010}, {1030, 1540}, {1390, 1180}, {1820, 750}};
        const double rx = boost[g - 6][0];
        const double ry = boost[g - 6][1];
        // Scales only the numerator's middle term, lifting the peak by about 1.5 dB while the gain
        // at 0 Hz stays at 1.
        const double m = (fStep == 2 && (g == 6 || g == 7)) ? 1.18850219 : 1.0;
        const double s2 = a * b * rx * ry;
        const double num1 = m * (a * (rx + ry) + b * rx * (r0 + ry));
        const double den1 = a * ry + b * rx * (r0 + ry);
        designMatchedFilter(&section, sampleRate, f(s2), f(num1), f(ry + r0), f(s2), f(den1), f(ry + r0));
    }
    else
    {
        // The end of the boost travel, as if rx were r0 and ry zero: the s² terms vanish and the
        // bell turns into a first-order shelf. As a is 10·r0·b at every frequency step, it rises
        // to 11 times, about 20.8 dB.
        firstOrderInto(section, f(r0 * a + r0 * r0 * b), f(r0), f(r0 * r0 * b), f(r0));
    }
}

void NeumannW495b::designHighPass()
{
    Channel& c = channelState[0];
    if (highPassStep <= 0)
    {
        c.highPassBiquad.setIdentity();
        c.highPassOnePole.setHighPass(7.23f);
        return;
    }
    static constexpr double values[3][3] = {
        {4620, 18400, 0.00399899995}, {3020, 11600, 0.00258000009}, {2400, 9200, 0.00202100002}};
    const double* v = values[std::min(highPassStep, 3) - 1];
    // The biquad has a Q near 1 and shares its corner with the one-pole below, which together
    // gives a third-order slope. Step 1 lands near 40 Hz in both, step 3 near 79 Hz, so the two
    // must be changed together.
    const double square = 1.849e-10 * v[0] * v[1];
    designMatchedFilter(&c.highPassBiquad, sampleRate, static_cast<float>(square), 0.0f, 0.0f,
                        static_cast<float>(square), static_cast<float>(0.00086 * v[0]), 1000.0f);
    c.highPassOnePole.setAnalog(static_cast<float>(v[2]), 0.0f, static_cast<float>(v[2]), 1.0f);
}

void NeumannW495b::designLowPass()
{
    Channel& c = channelState[0];
    static constexpr double resistance[] = {6160, 4360, 3160, 2480, 680};
    // Both sections scale with r, keeping their corners aligned: 6160 gives about 6.2 kHz and 680
    // about 56 kHz. No step takes the low-pass out of the path.
    const double r = resistance[std::clamp(lowPassStep, 0, 4)];
    designMatchedFilter(&c.lowPassBiquad, sampleRate, 0.0f, 0.0f, 1000.0f, static_cast<float>(1.71396e-14 * r * r),
                        static_cast<float>(2.0 * 2.07e-6 * r), 1000.0f);
    c.lowPassOnePole.setAnalog(0.0f, 1.0f, static_cast<float>(4.13e-9 * r), 1.0f);
}

void NeumannW495b::designPreFilter()
{
    BiquadSection& filter = channelState[0].harmonicsPreFilter;
    // Squaring doubles frequencies, so the signal is band-limited first; the doubled rate leaves
    // room for the higher corner.
    filter.sampleRate = oversample ? 2.0f * sampleRate : sampleRate;
    filter.setLowPass(oversample ? 8500.0f : 5000.0f, 1.42f);
}

void NeumannW495b::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    // Stepped once ahead of the channel loop, so both channels get the same gain and the smoothing
    // also advances during bypass. The two fixed factors multiply to about 1.
    const float gainIn = inputGain.step() * 0.892f;
    const float gainOut = outputGain.step() * 1.122f;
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
        c.fixedShelf.process(y.data, inputs[ch].data);
        c.low.processInPlace(y.data);
        c.mid.processInPlace(y.data);
        c.high.processInPlace(y.data);
        // The harmonic grows with the square of the level here, so the input gain and the band
        // boosts both change the amount of colour.
        blockScaleInPlace(y.data, gainIn);

        BlockBuffer h;
        if (!oversample)
        {
            c.harmonicsPreFilter.process(h.data, y.data);
            blockMultiplyInPlace(h.data, h.data);
        }
        else
        {
            harmonicsAtTwiceRate(c.oversampler, c.harmonicsPreFilter, oversampled, y, h, squareInPlace);
        }
        // The square of a sine of amplitude A holds a constant A² / 2, which this removes. What
        // remains is mixed in at 0.2, so a full-scale sine below the pre-filter's corner gains a
        // second harmonic near 0.1.
        c.harmonicsHighPass.processInPlace(h.data);
        blockMultiplyAdd(y.data, h.data, 0.2f);

        blockScaleInPlace(y.data, gainOut);
        c.lowPassOnePole.processInPlace(y.data);
        c.lowPassBiquad.processInPlace(y.data);
        c.highPassOnePole.processInPlace(y.data);
        c.highPassBiquad.processInPlace(y.data);
    }
}
