/*
 * Loads impulse responses into per-channel units and runs audio blocks through them. A load builds
 * both units completely, then hands the pair to the crossfade slots, which decide whether it plays
 * at once, fades in or waits. Each block asks the slots for their state: with nothing loaded the
 * input passes through, a steady pair writes the output, and during a fade two pairs are mixed.
 * The slots count fade steps in blocks, so process must run once per block for the fade time to
 * hold.
 */
#include "dsp/convolution/IrConvolver.h"

#include "dsp/block/BlockOps.h"
#include "dsp/convolution/PartitionScheme.h"
#include "dsp/resample/Interpolators.h"

#include <cmath>
#include <memory>
#include <vector>

void loadImpulseResponse(IrSlot& unit, const float* ir, int irLength, float sampleRate, float irSampleRate)
{
    // At 96 kHz the convolver runs at 48 kHz on half-size calls; 48 kHz itself still runs at the
    // full rate.
    unit.divider = sampleRate > 48000.0f ? 2 : 1;
    const int callSize = blockSize / unit.divider;
    const float rate = sampleRate / static_cast<float>(unit.divider);

    // Declared outside the branch because response may point into it until loadSpectra has read
    // the samples.
    std::vector<float> converted;
    const float* response = ir;
    int length = irLength;
    if (std::abs(rate - irSampleRate) > 1.0f)
    {
        // A zero before the response and zeros after it give the interpolator its outer points (more than the
        // three it reads, so that no kernel's look-ahead leaves the buffer).
        length = static_cast<int>(static_cast<double>(irLength) * rate / irSampleRate);
        std::vector<float> padded(static_cast<size_t>(irLength) + 8, 0.0f);
        std::copy(ir, ir + irLength, padded.begin() + 1);
        converted.resize(static_cast<size_t>(length));
        StreamResampler resampler;
        resampler.phase = 0.0f;
        // A 48 kHz response at a running rate of 44.1 kHz steps by about 1.088 old samples, so
        // 48000 samples become 44100.
        resampler.ratio = irSampleRate / rate;
        resample(resampler, converted.data(), padded.data(), length);
        // Each new sample stands for irSampleRate / rate old ones: the scale keeps the response's gain.
        const float gain = irSampleRate / rate;
        for (auto& v : converted)
            v *= gain;
        response = converted.data();
    }

    const auto scheme = partitionSchemeFor(length);
    unit.length = length;
    unit.convolver.build(scheme.stageCount, scheme.factors, length, callSize);
    unit.convolver.loadSpectra(response);
    unit.clear();
}

void IrSlot::process(BlockBuffer& out, const BlockBuffer& in)
{
    if (divider == 1)
    {
        convolver.process(out.data, in.data);
        return;
    }
    // out first holds the decimated input, so in stays untouched. The convolver writes to a buffer
    // of its own because the upsampler fills out while it reads.
    constexpr int half = blockSize / 2;
    downsampleHalfBand(decimator, out.data, in.data, half);
    convolver.process(halfRateOutput.data(), out.data);
    upsample2xFir(interpolatorHistory, out.data, halfRateOutput.data(), half);
}

void IrSlot::clear()
{
    convolver.clear();
    halfRateOutput.fill(0.0f);
    std::fill(std::begin(interpolatorHistory), std::end(interpolatorHistory), 0.0f);
    decimator.reset();
}

void IrConvolver::init()
{
    // The fresh slots also carry the default fade time and channel count, so prepare and
    // setFadeTime have to be called again.
    units = Slots{};
    prepared = false;
}

void IrConvolver::prepare(int channels, float sampleRate)
{
    units.prepare(channels, sampleRate);
    prepared = true;
}

void IrConvolver::setFadeTime(float seconds)
{
    units.setFadeTime(seconds);
}

void IrConvolver::load(const float* const ir[2], int length, bool quickFade, float irSampleRate)
{
    // Until prepared the running rate is unknown: the response plays at its own rate rather than shrinking to
    // nothing.
    const float rate = prepared ? units.rate() : irSampleRate;

    std::vector<float> silence;
    const float* sources[2] = {ir[0], units.channelCount() == 2 ? ir[1] : ir[0]};
    // In this case the samples behind ir aren't read.
    if (length < blockSize)
    {
        silence.assign(blockSize, 0.0f);
        sources[0] = sources[1] = silence.data();
        length = blockSize;
    }

    // Both units are built even for one channel, and before install, so an exception while
    // building leaves the playing pair as it was.
    Slots::Pair pair;
    for (int c = 0; c < 2; ++c)
    {
        pair[static_cast<size_t>(c)] = std::make_unique<IrSlot>();
        loadImpulseResponse(*pair[static_cast<size_t>(c)], sources[c], length, rate, irSampleRate);
    }
    units.install(std::move(pair), quickFade);
    units.freeRetired();
}

void IrConvolver::process(BlockBuffer* out, const BlockBuffer* in)
{
    // From here on, loading over a steady pair fades instead of replacing it.
    units.markProcessed();
    const int channels = units.channelCount();
    switch (units.currentState())
    {
    case Slots::State::empty:
        for (int c = 0; c < channels; ++c)
            out[c] = in[c];
        break;
    case Slots::State::steady:
        for (int c = 0; c < channels; ++c)
            if (IrSlot* unit = units.playing(c))
                unit->process(out[c], in[c]);
        break;
    case Slots::State::crossfading:
    {
        // The weight is constant within a block. At 48 kHz and 0.2 s it grows by 32 / 9600, so a
        // full fade takes about 300 blocks.
        const float weight = units.position();
        for (int c = 0; c < channels; ++c)
        {
            units.playing(c)->process(out[c], in[c]);
            blockScaleInPlace(out[c].data, 1.0f - weight);
            units.incoming(c)->process(fadeBuffer, in[c]);
            blockMultiplyAdd(out[c].data, fadeBuffer.data, weight);
        }
        // Advanced once, after the channel loop, so that both channels use the same weight and the
        // same pairs.
        units.advanceFade();
        break;
    }
    }
}

void IrConvolver::clear()
{
    if (units.currentState() != Slots::State::empty)
    {
        // Settling comes first, so that the history cleared below belongs to the pair that goes on
        // playing.
        units.settleOnNewest();
        for (int c = 0; c < 2; ++c)
            if (IrSlot* unit = units.playing(c))
                unit->clear();
    }
    units.freeRetired();
}
