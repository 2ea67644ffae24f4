/*
 * Fits host calls of any length to a model that takes 32 samples at a time. process picks one of
 * two paths: processDirect copies block by block, while processBuffered queues input in one FIFO
 * per channel and hands out finished output in pieces. Both sanitise the input, fill inputBlocks
 * and call runModel, which leaves its result in outputBlocks. The buffered path carries fifoFill
 * and pending from call to call, and between calls the two add up to 32.
 */
#include "dsp/effect/TPublicEffect.h"

#include "dsp/block/ScopedFlushDenormals.h"
#include "dsp/block/SharedNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// No signal comes near this (+300 dBFS). Beyond it the squares and sums inside the models overflow, and one such
// sample would leave their recursive filters at infinity or NaN for good, just as a non-finite sample would.
constexpr float loudestInput = 1e15f;

// Infinities fail the comparison as well, while a sample of exactly 1e15 of either sign still
// passes.
float plausibleOrSilence(float x)
{
    return std::fabs(x) <= loudestInput ? x : 0.0f; // also false for NaN
}

void copySanitised(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = plausibleOrSilence(src[i]);
}

} // namespace

TPublicEffect::TPublicEffect(std::unique_ptr<TEffect> model)
    : effect(std::move(model))
    , fifo(makeAlignedFloats(static_cast<size_t>(maxInputs) * fifoLength))
{
    if (fifo == nullptr)
        throw std::bad_alloc();
}

TPublicEffect::~TPublicEffect() = default;

void TPublicEffect::reset()
{
    effect->reset();
    aligned = true;
    pending = 0;
    // The 32 zeros that count as already queued are the FIFO's delay: they let processBuffered run
    // a whole block however few samples the first call brings.
    fifoFill = blockSize;
    std::memset(fifo.get(), 0, sizeof(float) * static_cast<size_t>(maxInputs) * fifoLength);
    outputBlocks = {};
    inputBlocks = {};
}

// The FIFO, pending and aligned are left as they are, so only reset brings the direct path back.
// Samples still pending are read from outputBlocks and therefore come out as silence after this
// call.
void TPublicEffect::prepare(int inputCount, int outputCount, float sampleRate)
{
    inputs = std::clamp(inputCount, 0, maxMainInputs);
    outputs = std::clamp(outputCount, 0, maxOutputs);
    // A model writes only the outputs it has channels for; the others must not keep repeating an earlier block.
    outputBlocks = {};
    effect->prepare(inputs, outputs, sampleRate);
}

void TPublicEffect::setSideChainInputs(int count)
{
    sideChainInputs = std::clamp(count, 0, maxSideChainInputs);
}

float TPublicEffect::setParameter(int index, bool convertOnly, float value)
{
    return effect->setParameter(index, convertOnly, value);
}

void TPublicEffect::setTempo(float bpm)
{
    effect->setTempo(bpm);
}

float TPublicEffect::getMeter(int index)
{
    return effect->getMeter(index);
}

void TPublicEffect::setActive(int state)
{
    effect->setActive(state);
}

void TPublicEffect::tickMeters(int elapsedMs)
{
    effect->tickMeters(elapsedMs);
}

int TPublicEffect::getLatency(int hostBlockSize)
{
    EffectInfo info;
    effect->describe(info);
    // While aligned holds, a host size of 64 reports the model's latency alone and 48 adds 32.
    // Once the FIFO is in use, 64 adds 32 too.
    const bool direct = aligned && (hostBlockSize < 0 || hostBlockSize % blockSize == 0);
    return direct ? info.latency : info.latency + blockSize;
}

// Builds one dense channel list in the order of inputBlocks, main inputs first. With one main
// input the first side chain takes slot 1, with two it takes slot 2. Slot 0 is read
// unconditionally, so process must have turned away a count of zero main inputs.
int TPublicEffect::collectInputs(const float* const* hostInputs, const float** collected) const
{
    int count = 0;
    collected[count++] = hostInputs[0];
    if (inputs != 1)
        collected[count++] = hostInputs[1];
    for (int k = 0; k < sideChainInputs; ++k)
        collected[count++] = hostInputs[inputs + k];
    return count;
}

void TPublicEffect::process(float* const* outputChannels, const float* const* inputChannels, int numSamples)
{
    if (outputs <= 0 || numSamples <= 0)
        return;
    if (inputs <= 0)
    {
        for (int c = 0; c < outputs; ++c)
            std::fill_n(outputChannels[c], numSamples, 0.0f);
        return;
    }

    ScopedFlushDenormals flush;
    if (aligned && pending == 0 && numSamples % blockSize == 0)
    {
        processDirect(outputChannels, inputChannels, numSamples);
        return;
    }

    // One irregular length settles the path until reset, even if later calls are multiples of 32;
    // going back in mid-stream would drop the delay and the samples still queued.
    aligned = false;
    // Each run adds at most 16384 samples to the 32 or fewer already queued, so the fill peaks at
    // 16416 of 24576. A call of 40000 samples runs as 16384, 16384 and 7232.
    for (int pos = 0; pos < numSamples; pos += maxBufferedRun)
    {
        const float* hostInputs[maxInputs]{};
        const int count = collectInputs(inputChannels, hostInputs);
        for (int k = 0; k < count; ++k)
            hostInputs[k] += pos;
        float* hostOutputs[maxOutputs]{};
        for (int c = 0; c < outputs; ++c)
            hostOutputs[c] = outputChannels[c] + pos;
        processBuffered(hostOutputs, hostInputs, std::min(maxBufferedRun, numSamples - pos));
    }
}

void TPublicEffect::runModel()
{
    const int mainCount = inputs == 1 ? 1 : 2;
    // Side-chain blocks follow the main ones and get no guard signal. It is added to the block
    // copy, after sanitising, so neither the host's buffers nor the FIFO contain it.
    for (int k = 0; k < mainCount; ++k)
    {
        const float* guard = denormalGuardBlock().data;
        float* block = inputBlocks[static_cast<size_t>(k)].data;
        for (int i = 0; i < blockSize; ++i)
            block[i] += guard[i];
    }
    effect->process(outputBlocks.data(), inputBlocks.data(), sideChainInputs);
}

void TPublicEffect::processDirect(float* const* outputChannels, const float* const* inputChannels, int numSamples)
{
    const float* hostInputs[maxInputs]{};
    const int count = collectInputs(inputChannels, hostInputs);
    // numSamples must be a multiple of 32, which process has checked, since every pass reads and
    // writes a full block. Copying all inputs of a block before writing its outputs keeps in-place
    // calls correct.
    for (int pos = 0; pos < numSamples; pos += blockSize)
    {
        for (int k = 0; k < count; ++k)
            copySanitised(inputBlocks[static_cast<size_t>(k)].data, hostInputs[k] + pos, blockSize);
        runModel();
        for (int c = 0; c < outputs; ++c)
            std::memcpy(outputChannels[c] + pos, outputBlocks[static_cast<size_t>(c)].data, sizeof(float) * blockSize);
    }
}

void TPublicEffect::processBuffered(float* const* outputChannels, const float* const* hostInputs, int numSamples)
{
    const int count = 1 + (inputs != 1 ? 1 : 0) + sideChainInputs;
    auto fifoOf = [this](int k) { return fifo.get() + static_cast<size_t>(k) * fifoLength; };

    // Every input is taken in before any output is written, so the host may process in place.
    for (int k = 0; k < count; ++k)
        copySanitised(fifoOf(k) + fifoFill, hostInputs[k], numSamples);
    fifoFill += numSamples;

    // The previous block's leftovers cover the whole request, so the model does not run. The
    // unread samples sit at the end of the block: with 28 pending, reading starts at offset 4.
    if (pending > numSamples)
    {
        for (int c = 0; c < outputs; ++c)
            std::memcpy(outputChannels[c], outputBlocks[static_cast<size_t>(c)].data + blockSize - pending,
                        sizeof(float) * static_cast<size_t>(numSamples));
        pending -= numSamples;
        return;
    }

    for (int c = 0; c < outputs; ++c)
        std::memcpy(outputChannels[c], outputBlocks[static_cast<size_t>(c)].data + blockSize - pending,
                    sizeof(float) * static_cast<size_t>(pending));
    int written = pending;
    int consumed = 0;
    // Starting from reset, a call of 100 samples makes the fill 132 and runs four blocks. The last
    // gives only 4 samples to the host, leaving 28 pending and 4 queued. As fill and pending add
    // up to 32 beforehand, the queue always holds enough input for the blocks needed.
    while (written < numSamples)
    {
        for (int k = 0; k < count; ++k)
            std::memcpy(inputBlocks[static_cast<size_t>(k)].data, fifoOf(k) + consumed, sizeof(float) * blockSize);
        runModel();
        const int take = std::min(numSamples - written, blockSize);
        for (int c = 0; c < outputs; ++c)
            std::memcpy(outputChannels[c] + written, outputBlocks[static_cast<size_t>(c)].data,
                        sizeof(float) * static_cast<size_t>(take));
        consumed += blockSize;
        written += blockSize;
    }
    pending = written - numSamples;
    fifoFill -= consumed;
    // If the leftovers matched the request exactly, no block ran and consumed is 0. Source and
    // destination are then the same, which memmove allows and memcpy does not.
    for (int k = 0; k < count; ++k)
        std::memmove(fifoOf(k), fifoOf(k) + consumed, sizeof(float) * static_cast<size_t>(fifoFill));
}
