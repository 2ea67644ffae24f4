/*
 * Turns a block of conditioned input into chorused wet output in one of three ways, by running it
 * through short delay lines whose lengths are swept by low-frequency oscillators. In each unit,
 * set stores values and targets from a control row, prepare works out the filters for a sample
 * rate, and process steps the smoothed values and oscillators once a block, derives one delay per
 * line, then filters, mixes and scales. Two of the units can write an output before they finish
 * reading the input, so the two sets of buffers must not overlap.
 */
#include "models/chorus/ChorusVoiceUnits.h"

#include "dsp/block/BlockOps.h"
#include "models/common/BlockRateLfo.h"
#include "models/common/Gains.h"
#include "models/common/NoteLengths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// 65536 short of 2^32. A tenth is 429490176, so even the sixth oscillator's offset of five tenths,
// 2147450880, fits in 32 bits.
constexpr std::uint32_t lfoCycle = 4294901760u;
constexpr float twoPi = 6.283f;

// Gives the oscillator a starting waveform, rate and phase; the symmetry it already holds is
// passed back in unchanged. The rate for 44100 Hz stands until the unit's prepare runs.
void initLfo(Lfo& lfo, LfoWaveform waveform)
{
    lfo.invSampleRate = blockSize / 44100.0f;
    lfo.setup(waveform, 1.0f, lfo.symmetry);
    restartLfo(lfo);
}

float clampUnit(float x)
{
    return std::clamp(x, -1.0f, 1.0f);
}

// The speed, note, sync and envelope rows that every unit reads alike; false for the rows a unit reads itself.
bool setCommon(VoiceTempo& tempo, VoiceEnvelopes& env, VoiceControl control, float v, float n)
{
    // Spreads the 0 to 1 position over -1 to 1, so the middle of an envelope control is 0 and the
    // input level then moves nothing; 0.25 gives -0.5, which pulls the value down as the input
    // gets louder.
    const float d = 2.0f * n - 1.0f;
    switch (control)
    {
    case VoiceControl::noteLength:
        tempo.noteLength = noteLengthAt(syncNoteLengths, v);
        return true;
    case VoiceControl::sync:
        tempo.sync = v > 0.5f;
        return true;
    case VoiceControl::speedEnv:
        env.speed.setTargetLinear(d);
        return true;
    case VoiceControl::depthEnv:
        env.depth.setTargetLinear(d);
        return true;
    case VoiceControl::amountEnv:
        env.amount.setTargetLinear(d);
        return true;
    default:
        return false;
    }
}

} // namespace

void VoiceLine::process(float* out, const float* in, float seconds, float sampleRate)
{
    // The upper limit keeps two blocks of the line in reserve. 0.0041 s at 44100 Hz gives about
    // 181 samples, while a negative time, which strong drift can produce, becomes 1.
    const float samples = std::clamp(seconds * sampleRate, 1.0f, static_cast<float>(length - 2 * blockSize));
    comb->process(out, in, samples);
}

// The envelope amounts start at zero, so the input level has no influence until a row sets one.
VoiceEnvelopes::VoiceEnvelopes()
{
    for (SmoothedGain* g : {&speed, &depth, &amount})
        setAtOnce(*g, 0.0f);
}

// Dimension

DimensionUnit::DimensionUnit()
{
    initLfo(lfo, LfoWaveform::triangle);
    for (VoiceLine& line : lines)
        line.comb->feedback = 0.0f;
    tempo.speed = 0.51f;
    setAtOnce(amount, 1.0f);
    // Also runs applyModes, so the delays and speed factor are settled before the first block.
    prepare(2, 2, 44100.0f);
}

void DimensionUnit::prepare(int inputCount, int outputCount, float rate)
{
    inputs = inputCount;
    outputs = outputCount;
    sampleRate = rate;
    // Bends a frequency upwards by the tangent rule of the bilinear transform: at 44100 Hz, 8000
    // becomes about 9000. The cap at 0.495 of the rate keeps the tangent short of its pole at half
    // the rate; at 16000 Hz it turns 8000 into 7920.
    const auto prewarped = [rate](float hz)
    {
        const float f = std::min(0.495f * rate, hz);
        return rate / std::numbers::pi_v<float> * std::tan(std::numbers::pi_v<float> * f / rate);
    };
    // The rate goes in first, because the filter setters below are given frequencies alone.
    for (auto& line : sections)
        for (BiquadSection& s : line)
            s.sampleRate = rate;
    auto& a = sections[0];
    a[0].setLowPass(prewarped(8000.0f), 1.25f);
    a[1].setLowPass(prewarped(8300.0f), 1.25f);
    a[2].setPeak(-4.0f, 330.0f, 1.0f);
    a[3].setHighPass(110.0f, 1.6f);
    for (size_t k = 0; k < a.size(); ++k)
        sections[1][k].copyCoefficientsFrom(a[k]);
    applyModes();
    prepareBlockRateLfo(lfo, rate);
}

void DimensionUnit::reset()
{
    for (auto& line : sections)
        for (BiquadSection& s : line)
            s.clear();
    for (VoiceLine& line : lines)
        line.clear();
    restartLfo(lfo);
}

// Picks one voicing however many buttons are down: 2 or 3 wins over 1, and 1 over 0. With none
// down the result is that of 2 and 3. Button 3 differs from 2 only in the cross mix that process
// uses.
void DimensionUnit::applyModes()
{
    struct Voicing
    {
        float base, sweep, factor;
    };
    Voicing v{0.0041f, 0.00298f, 1.0f};
    if (modes[2] || modes[3])
        v = {0.0041f, 0.00298f, 1.0f};
    else if (modes[1])
        v = {0.003265f, 0.004807f, 0.53f};
    else if (modes[0])
        v = {0.006576f, 0.003356f, 0.48f};
    baseDelay = v.base;
    sweepDelay = v.sweep;
    speedFactor = v.factor;
}

void DimensionUnit::setMode(int index, bool on)
{
    // An index out of range lands on the nearest button, so 7 sets button 3.
    modes[static_cast<size_t>(std::clamp(index, 0, 3))] = on;
    applyModes();
}

// One control with two halves: above the middle it adds feedback, up to 0.6, and keeps the plain
// triangle; from the middle down it removes the feedback and changes the waveform instead, with -d
// as its symmetry. The 1 Hz passed there does not last, since process sets the rate before each
// tick.
void DimensionUnit::setShape(float d)
{
    if (d > 0.0f)
    {
        for (VoiceLine& line : lines)
            line.comb->feedback = 0.6f * d;
        lfo.setup(LfoWaveform::triangle, lfo.rate, lfo.symmetry);
    }
    else
    {
        for (VoiceLine& line : lines)
            line.comb->feedback = 0.0f;
        lfo.setup(LfoWaveform::triangleCosine, 1.0f, -d);
    }
}

void DimensionUnit::set(VoiceControl control, float v, float n)
{
    if (setCommon(tempo, env, control, v, n))
        return;
    const float d = 2.0f * n - 1.0f;
    switch (control)
    {
    case VoiceControl::speed:
        tempo.speed = v;
        applyModes();
        break;
    case VoiceControl::depth:
        // Not smoothed, unlike the amount: a new depth applies in full from the next block. The
        // middle position gives 1.
        depth = 2.0f * n;
        break;
    case VoiceControl::shape:
        setShape(d);
        break;
    case VoiceControl::amount:
        amount.setTargetLinear(2.0f * n);
        break;
    default:
        break;
    }
}

void DimensionUnit::process(BlockBuffer* out, const BlockBuffer* in, float e, float r)
{
    // The envelope's push on the speed is held to -1 to 1, which the power of two below turns into
    // a quarter to four times the base speed.
    const float c = clampUnit(env.speed.step() * e);
    setBlockRateLfoRate(lfo, std::pow(2.0f, 2.0f * c) * tempo.baseSpeed() * speedFactor);
    // The oscillator's -1 to 1 becomes 0 to 1, and drift is added on top. That can lift l above 1
    // and make the other line's 1 - l negative; VoiceLine::process catches a delay that ends up
    // too short.
    const float l = (lfo.tick() + 1.0f) * 0.5f + 0.45f * r;
    const float t = std::clamp(env.depth.step() * e + depth, 0.0f, 3.0f);

    BlockBuffer wet[2];
    const float sweeps[2] = {l, 1.0f - l}; // the lines move in opposite directions
    for (size_t k = 0; k < 2; ++k)
    {
        const float* x = in[k == 1 && inputs >= 2 ? 1 : 0].data;
        float* y = wet[k].data;
        // With no buttons down, t at 1 and l at 0.25, the lines sit at 4.845 ms and 6.335 ms.
        lines[k].process(y, x, baseDelay + sweepDelay * sweeps[k] * t, sampleRate);
        for (size_t s = 0; s < 3; ++s)
            sections[k][s].processInPlace(y);
        // Bends the wave unevenly, 0.5 to 0.5625 but -0.5 to -0.4375. The square also adds a
        // constant offset, which is why the high-pass comes after this step and not with the other
        // three sections.
        for (float& v : wet[k].data)
            v += 0.25f * v * v;
        sections[k][3].processInPlace(y);
    }

    const float g = std::clamp((env.amount.step() * e + amount.step()) * 1.1f, 0.0f, 3.0f);
    const float cross = modes[3] ? -0.56f : -0.2f;
    for (int i = 0; i < blockSize; ++i)
    {
        const float a = wet[0].data[i], b = wet[1].data[i];
        // The output leans on the opposite line, with a smaller share of its own subtracted.
        out[0].data[i] = (cross * a + 0.75f * b) * g;
        if (outputs >= 2)
            out[1].data[i] = (cross * b + 0.75f * a) * g;
    }
}

// Ensemble

EnsembleUnit::EnsembleUnit()
{
    for (Lfo& lfo : lfos)
        initLfo(lfo, LfoWaveform::sine);
    for (VoiceLine& line : lines)
        line.comb->feedback = 0.0f;
    setAtOnce(depth, 0.5f);
    setAtOnce(amount, 1.0f);
    tempo.speed = 1.3f;
    prepare(1, 2, 44100.0f);
    for (Lfo& lfo : lfos)
        lfo.setup(LfoWaveform::sine, lfo.rate, lfo.symmetry);
}

void EnsembleUnit::prepare(int inputCount, int outputCount, float rate)
{
    inputs = inputCount;
    outputs = outputCount;
    sampleRate = rate;
    for (auto& channel : sections)
        for (BiquadSection& s : channel)
            s.sampleRate = rate;
    // The poles are 502.6 and 18849 rad/s; their sum and product are the last two figures below.
    auto& first = sections[0];
    // Poles near 80 Hz and 3 kHz, unity between them.
    first[0].setAnalog(0.0f, 18849.0f, 0.0f, 1.0f, 19351.64f, 9474262.0f);
    first[1].setPeak(-3.0f, 300.0f, 1.0f);
    first[2].setPeak(2.4f, 8000.0f, 2.0f);
    for (size_t k = 0; k < first.size(); ++k)
        sections[1][k].copyCoefficientsFrom(first[k]);
    for (Lfo& lfo : lfos)
        prepareBlockRateLfo(lfo, rate);
}

void EnsembleUnit::reset()
{
    for (auto& channel : sections)
        for (BiquadSection& s : channel)
            s.clear();
    for (VoiceLine& line : lines)
        line.clear();
    // A tenth of a cycle apart, so that the six sweeps never line up.
    for (size_t k = 0; k < lfos.size(); ++k)
        restartLfo(lfos[k], static_cast<std::uint32_t>(k) * (lfoCycle / 10u));
}

// The negative half passes 1 + d as the symmetry, so it runs from 1 at the middle down to 0 at the
// bottom, the reverse of the Dimension.
void EnsembleUnit::setShape(float d)
{
    for (VoiceLine& line : lines)
        line.comb->feedback = d > 0.0f ? 0.6f * d : 0.0f;
    for (Lfo& lfo : lfos)
    {
        if (d > 0.0f)
            lfo.setup(LfoWaveform::sine, lfo.rate, lfo.symmetry);
        else
            lfo.setup(LfoWaveform::triangleCosine, 1.0f, 1.0f + d);
    }
}

void EnsembleUnit::set(VoiceControl control, float v, float n)
{
    if (setCommon(tempo, env, control, v, n))
        return;
    switch (control)
    {
    case VoiceControl::speed:
        tempo.speed = v;
        break;
    case VoiceControl::depth:
        depth.setTargetLinear(n);
        break;
    case VoiceControl::shape:
        setShape(2.0f * n - 1.0f);
        break;
    case VoiceControl::amount:
        amount.setTargetLinear(n);
        break;
    default:
        break;
    }
}

void EnsembleUnit::process(BlockBuffer* out, const BlockBuffer* in, float e, float r)
{
    const float c = clampUnit(env.speed.step() * e);
    const float v = std::pow(3.0f, c) * tempo.baseSpeed();
    // At the default 1.3 Hz, with no envelope, the three lines move at 5.04, 6.24 and 1.69 Hz.
    const float rates[3] = {v * 5.04f / 1.3f, v * 6.24f / 1.3f, v * 1.3f};
    // Scales both sweep and drift, so at zero depth the lines all rest at 0.5 ms. At 0.5 it is 1
    // ms, and the second line then moves between 0.5 and 1.5 ms before drift.
    const float sweepSeconds = 0.002f * std::clamp(env.depth.step() * e + depth.step(), 0.0f, 3.0f);
    const float drift = 1.6f * r;
    constexpr float spans[3] = {0.32f, 0.5f, 0.26f};

    const int channels = std::min(outputs, 2);
    for (int i = 0; i < channels; ++i)
    {
        const size_t ch = static_cast<size_t>(i);
        BlockBuffer x;
        sections[ch][0].process(x.data, in[inputs >= 2 ? i : 0].data);
        sections[ch][1].processInPlace(x.data);
        sections[ch][2].processInPlace(x.data);
        // The voices are added up in the output, so it has to start from silence.
        blockClear(out[i].data);
        for (size_t k = 0; k < 3; ++k)
        {
            Lfo& lfo = lfos[3 * ch + k];
            setBlockRateLfoRate(lfo, rates[k]);
            const float u = lfo.tick();
            BlockBuffer voice;
            lines[3 * ch + k].process(voice.data, x.data, ((u + 1.0f) * spans[k] + drift) * sweepSeconds + 0.0005f,
                                      sampleRate);
            blockAddInPlace(out[i].data, voice.data);
        }
    }
    // Three lines are summed, hence the low factor: an amount of 1 gives 0.4.
    const float g = std::clamp((env.amount.step() * e + amount.step()) * 0.4f, 0.0f, 1.2f);
    for (int i = 0; i < channels; ++i)
        blockScaleInPlace(out[i].data, g);
}

// Symphonic

SymphonicUnit::SymphonicUnit()
{
    initLfo(slow, LfoWaveform::triangle);
    initLfo(fast, LfoWaveform::saw);
    for (VoiceLine& line : lines)
        line.comb->feedback = 0.0f;
    setAtOnce(depth, 0.5f);
    setAtOnce(amount, 1.0f);
    tempo.speed = 0.7f;
    prepare(1, 2, 44100.0f);
}

void SymphonicUnit::prepare(int inputCount, int outputCount, float rate)
{
    inputs = inputCount;
    outputs = outputCount;
    sampleRate = rate;
    prepareBlockRateLfo(slow, rate);
    prepareBlockRateLfo(fast, rate);
    lowPasses[0].sampleRate = lowPasses[1].sampleRate = rate;
    lowPasses[0].setLowPass(12000.0f, 1.8f);
    lowPasses[1].copyCoefficientsFrom(lowPasses[0]);
}

void SymphonicUnit::reset()
{
    for (BiquadSection& s : lowPasses)
        s.clear();
    for (VoiceLine& line : lines)
        line.clear();
    restartLfo(slow);
    restartLfo(fast);
}

void SymphonicUnit::set(VoiceControl control, float v, float n)
{
    if (setCommon(tempo, env, control, v, n))
        return;
    const float d = 2.0f * n - 1.0f;
    switch (control)
    {
    case VoiceControl::speed:
        tempo.speed = v;
        break;
    case VoiceControl::depth:
        // The lowest position still leaves a depth of 0.3; the middle gives 0.65.
        depth.setTargetLinear(0.3f + 0.7f * n);
        break;
    case VoiceControl::shape:
        for (VoiceLine& line : lines)
            line.comb->feedback = d > 0.0f ? 0.6f * d : 0.0f;
        // Feedback and blend exclude each other: d of 0.5 gives feedback 0.3 and blend 0, d of
        // -0.5 gives no feedback and blend 0.5.
        shapeBlend = d > 0.0f ? 0.0f : -d;
        break;
    case VoiceControl::amount:
        amount.setTargetLinear(n);
        break;
    default:
        break;
    }
}

void SymphonicUnit::process(BlockBuffer* out, const BlockBuffer* in, float e, float r)
{
    const float c = clampUnit(env.speed.step() * e);
    const float v = std::pow(2.0f, 2.0f * c) * tempo.baseSpeed();
    setBlockRateLfoRate(slow, v / 7.42f);
    setBlockRateLfoRate(fast, v);
    const float a = (slow.tick() + 1.0f) * 0.5f;
    const float b = (fast.tick() + 1.0f) * 0.5f;
    // One subtraction is enough, as a phase of at most 1 plus an offset below 1 stays under 2: 0.8
    // + 0.30 wraps to 0.1.
    const auto wrap = [](float p) { return p > 1.0f ? p - 1.0f : p; };
    const float phases[3][2] = {{a, b}, {wrap(a + 0.30f), wrap(b + 0.32f)}, {wrap(a + 0.68f), wrap(b + 0.66f)}};
    const float depthNow = std::clamp(env.depth.step() * e + depth.step(), 0.0f, 3.0f);
    const float k = shapeBlend;
    // Both inner curves run between 1 and -1 over the phase, so the outer sine passes through
    // several swings in one oscillator cycle. k fades from the cosine to the triangle.
    const auto shaped = [k](float p)
    { return std::sin(twoPi * (std::cos(twoPi * p) * (1.0f - k) + (std::fabs(2.0f * p - 1.0f) - 0.5f) * 2.0f * k)); };

    float delays[3];
    for (size_t pair = 0; pair < 3; ++pair)
    {
        const float swing = 0.002f * shaped(phases[pair][0]) + 0.0015f * shaped(phases[pair][1]) + 0.0032f * r;
        // The branches meet at depth 1, where both give 3.9 ms plus the swing, so crossing it
        // makes no jump. Above 1 the centre grows along with the swing: depth 2 is centred on 7.4
        // ms. Without that, a deep sweep would run below zero.
        delays[pair] = depthNow < 1.0f ? 0.0039f + depthNow * swing : depthNow * (0.0035f + swing) + 0.0004f;
    }

    BlockBuffer voice;
    // Written straight to the output while the next line still reads in[0].
    lines[0].process(out[0].data, in[0].data, delays[0], sampleRate);
    lines[1].process(voice.data, in[0].data, delays[1], sampleRate);
    blockAddInPlace(out[0].data, voice.data);
    const int channels = std::min(outputs, 2);
    if (channels >= 2)
    {
        const float* x = in[inputs >= 2 ? 1 : 0].data;
        lines[2].process(out[1].data, x, delays[2], sampleRate);
        lines[3].process(voice.data, x, delays[1], sampleRate);
        blockAddInPlace(out[1].data, voice.data);
    }
    const float g = std::clamp((env.amount.step() * e + amount.step()) * 0.7f, 0.0f, 2.0f);
    for (int i = 0; i < channels; ++i)
    {
        // Filters the sum of the channel's two lines, so one section per channel is enough.
        lowPasses[static_cast<size_t>(i)].processInPlace(out[i].data);
        blockScaleInPlace(out[i].data, g);
    }
}
