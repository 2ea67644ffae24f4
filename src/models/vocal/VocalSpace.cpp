#include "models/vocal/VocalSpace.h"

#include "dsp/block/BlockOps.h"
#include "dsp/convolution/PackedImpulseResponses.h"
#include "models/common/Gains.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float responseRate = 44100.0f;
constexpr float fadeSeconds = 0.3f;

} // namespace

VocalSpace::VocalSpace()
{
    reverb.init();
    amount.setTargetLinear(0.3f);
    designTone();
}

void VocalSpace::prepare(int channelCount, float rate)
{
    channels = std::clamp(channelCount, 1, 2);
    sampleRate = rate;
    for (BiquadSection& section : toneSections)
        section.sampleRate = rate;
    designTone();

    // The convolver converts a response to the running rate as it loads it, and builds its second channel only
    // when it has two: a response built for anything else would play at the wrong speed or on one side.
    if (left != nullptr && (rate != loadedRate || channels != loadedChannels))
    {
        reverb.init();
        reverb.prepare(channels, rate);
        reverb.setFadeTime(fadeSeconds);
        handToConvolver();
    }
    else
        reverb.prepare(channels, rate);
}

void VocalSpace::reset()
{
    reverb.clear();
    for (BasicDelay& line : preDelay)
        line.clear();
    for (BiquadSection& section : toneSections)
        section.clear();
}

void VocalSpace::loadResponse(int index)
{
    response = std::clamp(index, 0, responseCount - 1);
    const PackedResponseEntry& entry = impulseResponseIndex[static_cast<size_t>(response)];
    const std::uint32_t* stream = packedImpulseResponses + entry.offset;
    length = static_cast<int>(stream[1]);
    left.reset();
    right.reset();
    left = makeAlignedFloats(static_cast<size_t>(length));
    right = makeAlignedFloats(static_cast<size_t>(length));
    if (left == nullptr || right == nullptr)
    {
        length = 0;
        return;
    }
    unpackSamples(left.get(), right.get(), stream);
    reverb.setFadeTime(fadeSeconds);
    handToConvolver();
}

void VocalSpace::setLengthFactor(float factor)
{
    lengthFactor = factor;
    // The short responses keep their length.
    if (response >= firstLongResponse && left != nullptr)
        handToConvolver();
}

void VocalSpace::handToConvolver()
{
    loadedRate = sampleRate;
    loadedChannels = channels;
    if (response < firstLongResponse)
    {
        const float* const ir[2] = {left.get(), right.get()};
        reverb.load(ir, length, false, responseRate);
        return;
    }

    // At 100 % half the response remains, its last three quarters faded by a square law; at 200 % all of it
    // with a square-root fade over the second half; at 10 % a twentieth.
    const float a = std::clamp(lengthFactor, 0.1f, 2.0f) * 0.5f;
    const int count = static_cast<int>(a * static_cast<float>(length));
    const int fadeStart = static_cast<int>(0.5f * a * a * static_cast<float>(length));
    const float power = std::min(2.0f, 0.5f + 3.0f * (1.0f - a));
    AlignedFloats shortLeft = makeAlignedFloats(static_cast<size_t>(std::max(count, 1)));
    AlignedFloats shortRight = makeAlignedFloats(static_cast<size_t>(std::max(count, 1)));
    if (shortLeft == nullptr || shortRight == nullptr)
        return;
    std::copy_n(left.get(), count, shortLeft.get());
    std::copy_n(right.get(), count, shortRight.get());
    const auto fadeLength = static_cast<float>(count - fadeStart);
    for (int i = fadeStart; i < count; ++i)
    {
        const float fade = std::pow(static_cast<float>(count - i) / fadeLength, power);
        shortLeft[static_cast<size_t>(i)] *= fade;
        shortRight[static_cast<size_t>(i)] *= fade;
    }
    const float* const ir[2] = {shortLeft.get(), shortRight.get()};
    reverb.load(ir, count, false, responseRate);
}

void VocalSpace::setTone(float newTone)
{
    tone = newTone;
    designTone();
}

void VocalSpace::designTone()
{
    // A flat middle range that tilts the highs, then both ends moving apart: down to -6 dB of highs, up to +10.
    float lowDb = -0.1f;
    float highDb = 3.0f * tone / 0.35f;
    if (tone < -0.35f)
    {
        const float u = -0.35f - tone;
        lowDb = 6.0f * u / 0.65f;
        highDb = -3.0f * u / 0.65f - 3.0f;
    }
    else if (tone >= 0.35f)
    {
        const float u = tone - 0.35f;
        lowDb = -3.0f * u / 0.65f;
        highDb = 7.0f * u / 0.65f + 3.0f;
    }
    toneSections[0].setDoubleShelf(500.0f, decibelsToGain(lowDb), 2000.0f, decibelsToGain(highDb));
    toneSections[1].copyCoefficientsFrom(toneSections[0]);
}

void VocalSpace::process(BlockBuffer* io)
{
    const float a = amount.step();
    const float l = level.step();
    // A strong reverb takes some of the dry signal away.
    const float dry = l * (a > 0.6f ? 1.6f - a : 1.0f);
    const float same = 0.11f * (width + 1.0f) * a * l;
    const float cross = 0.11f * (1.0f - width) * a * l;
    const int preDelaySamples = std::max(blockSize, static_cast<int>(preDelaySeconds * sampleRate));

    BlockBuffer wet[2];
    reverb.process(wet, io);
    for (int c = 0; c < channels; ++c)
    {
        preDelay[c].writeBlock(wet[c].data);
        preDelay[c].readBlock(wet[c].data, preDelaySamples);
        toneSections[static_cast<size_t>(c)].processInPlace(wet[c].data);
    }

    float* x0 = io[0].data;
    blockScaleInPlace(x0, dry);
    blockMultiplyAdd(x0, wet[0].data, same);
    if (channels == 2)
    {
        float* x1 = io[1].data;
        blockMultiplyAdd(x0, wet[1].data, cross);
        blockScaleInPlace(x1, dry);
        blockMultiplyAdd(x1, wet[0].data, cross);
        blockMultiplyAdd(x1, wet[1].data, same);
    }
    peaks.take(io, channels);
}
