/*
 * Convolves a signal with one response segment by overlap-save in the frequency domain. plan must
 * come first: it sizes the buffers and writes the step tables that process follows. loadPartitions
 * fills the back spectra and the next process call swaps them in; before the first load the zeroed
 * spectra give silence. In a stage of several calls per period, the input of the two periods
 * before is transformed, multiplied with each partition into a ring of accumulators, and the
 * accumulator due is transformed back to play in the following period.
 */
#include "dsp/convolution/ConvolutionStage.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace
{

int largestPowerOfTwoAtMost(int value)
{
    int power = 1;
    while (power * 2 <= value)
        power *= 2;
    return power;
}

} // namespace

void ConvolutionStage::plan(int partitionSize, int length, int samplesPerCall)
{
    assert(partitionSize > 0 && (partitionSize & (partitionSize - 1)) == 0);
    assert(samplesPerCall > 0 && partitionSize % samplesPerCall == 0 && length > 0);

    n = partitionSize;
    fftSize = 2 * n;
    segmentLength = length;
    // Rounded up: 300 samples in partitions of 128 make 3 partitions with a zero tail of 84.
    partitions = (length + n - 1) / n;
    stageZeroTail = partitions * n - length;
    callSize = samplesPerCall;
    steps = n / samplesPerCall;

    forwardFft = std::make_unique<RealFft>(fftSize);
    // Loading has its own transform object, so it never touches the one process may be partway
    // through in staged passes.
    loadFft = std::make_unique<RealFft>(fftSize);

    stepKinds.assign(static_cast<size_t>(steps), StepKind::idle);
    stepCounts.assign(static_cast<size_t>(steps), 0);
    stepOffsets.assign(static_cast<size_t>(steps), 0);
    if (n < stagedFromSize)
        planWholeTransforms();
    else
        planStagedTransforms();

    const auto spectrumFloats = static_cast<size_t>(partitions) * static_cast<size_t>(fftSize);
    fftInput.assign(static_cast<size_t>(fftSize), 0.0f);
    accumulators.assign(spectrumFloats, 0.0f);
    spectra.assign(spectrumFloats, 0.0f);
    backSpectra.assign(spectrumFloats, 0.0f);
    for (auto& buffer : inputBuffers)
        buffer.assign(static_cast<size_t>(n), 0.0f);
    outputBuffer.assign(static_cast<size_t>(n), 0.0f);
    spectraReady = false;
    clear();
}

// The whole transforms run at the period's edges; the partitions' products are shared out evenly over the calls,
// the remainder one extra each at evenly spaced calls.
void ConvolutionStage::planWholeTransforms()
{
    const int each = partitions / steps;
    const int remainder = partitions % steps;
    std::fill(stepCounts.begin(), stepCounts.end(), each);
    if (remainder > 0)
    {
        // Extras start at call 1, as call 0 already carries the forward transform: 7 partitions
        // over 4 calls give 1, 2, 2, 2.
        const int stride = steps / remainder;
        for (int j = 0; j < remainder; ++j)
            ++stepCounts[static_cast<size_t>(1 + j * stride)];
    }
}

// The first calls run the forward passes, the last ones the inverse passes; the calls between multiply and
// accumulate slices of o or 2o bins, the smaller slices first, so that the products fill the middle calls.
void ConvolutionStage::planStagedTransforms()
{
    const int passes = forwardFft->passCount();
    const int middle = steps - 2 * passes;
    // At least one call must remain between the two transforms for the products, so a large
    // partition needs more than twice passCount calls per period.
    assert(middle > 0);

    for (int i = 0; i < passes; ++i)
    {
        stepKinds[static_cast<size_t>(i)] = StepKind::forwardPass;
        stepCounts[static_cast<size_t>(i)] = i;
        stepKinds[static_cast<size_t>(steps - passes + i)] = StepKind::inversePass;
        stepCounts[static_cast<size_t>(steps - passes + i)] = i;
    }

    // Every partition's spectrum has n bins (the DC and Nyquist pair counts as one).
    const int bins = partitions * n;
    // A slice never spans two partitions.
    const int o = std::min(largestPowerOfTwoAtMost(std::max(1, bins / middle)), n / 2);
    // Slices of 2o alone would need bins / (2o) calls; each partition cut into slices of o takes n
    // / (2o) calls more, so the spare calls set how many whole partitions get small slices. With n
    // = 2048, 16 partitions and 48 middle calls, o is 512: 8 partitions take 32 small slices and
    // the other 8 take 16 large ones.
    const int smallSliceBins = n * ((middle - bins / (2 * o)) / (n / (2 * o)));

    int covered = 0;
    int next = passes;
    const auto addSlice = [&](int size)
    {
        assert(next < steps - passes);
        const auto index = static_cast<size_t>(next++);
        stepKinds[index] = covered % n == 0 ? StepKind::newPartition : StepKind::continuePartition;
        stepOffsets[index] = covered % n;
        stepCounts[index] = std::min(size, bins - covered);
        covered += stepCounts[index];
    };
    if (smallSliceBins > 0)
    {
        const int smallSlices = (std::max(smallSliceBins, o) + o - 1) / o;
        for (int i = 0; i < smallSlices && covered < bins; ++i)
            addSlice(o);
    }
    while (covered < bins)
        addSlice(2 * o);
}

void ConvolutionStage::loadPartitions(const float* segment)
{
    spectraReady = false;
    for (int v = 0; v < partitions; ++v)
    {
        float* target = backSpectra.data() + static_cast<size_t>(v) * fftSize;
        const int count = v == partitions - 1 ? n - stageZeroTail : n;
        std::copy(segment + static_cast<size_t>(v) * n, segment + static_cast<size_t>(v) * n + count, target);
        // Covers the short last partition's tail as well as the n zeros of padding that keep
        // wrapped-around products out of the upper half of the result.
        std::fill(target + count, target + fftSize, 0.0f);
        platformForwardTransform(*loadFft, target);
    }
    spectraReady = true;
}

void ConvolutionStage::clear()
{
    std::fill(accumulators.begin(), accumulators.end(), 0.0f);
    std::fill(fftInput.begin(), fftInput.end(), 0.0f);
    for (auto& buffer : inputBuffers)
        std::fill(buffer.begin(), buffer.end(), 0.0f);
    std::fill(outputBuffer.begin(), outputBuffer.end(), 0.0f);
    // Restarts the period at its first call; spectraReady is left alone, so a loaded response
    // still waits for its swap.
    step = 0;
    ring = 0;
    inputIndex = 0;
    partitionCursor = 0;
}

void ConvolutionStage::swapInNewSpectra()
{
    if (spectraReady)
    {
        std::swap(spectra, backSpectra);
        spectraReady = false;
    }
}

// Spectra multiply as complex numbers bin by bin; bin 0 holds two real values, DC and Nyquist.
void ConvolutionStage::multiplyAccumulate(int partition, int firstBin, int binCount)
{
    // Partition p contributes p periods later, so its product goes p places past the due
    // accumulator: with 4 partitions and ring 3, partition 2 writes accumulator 1.
    float* acc = accumulator((partition + ring) % partitions);
    const float* h = spectrum(partition);
    const float* x = fftInput.data();
    int bin = firstBin;
    if (bin == 0)
    {
        acc[0] += x[0] * h[0];
        acc[1] += x[1] * h[1];
        ++bin;
    }
    for (const int end = firstBin + binCount; bin < end; ++bin)
    {
        const int re = 2 * bin;
        const int im = re + 1;
        acc[re] += x[re] * h[re] - x[im] * h[im];
        acc[im] += x[re] * h[im] + x[im] * h[re];
    }
}

void ConvolutionStage::gatherInput()
{
    // inputIndex still names the buffer filled last, so the other is the older half; once copied,
    // it takes the new period's samples.
    const int older = 1 - inputIndex;
    std::copy(inputBuffers[older].begin(), inputBuffers[older].end(), fftInput.begin());
    std::copy(inputBuffers[inputIndex].begin(), inputBuffers[inputIndex].end(), fftInput.begin() + n);
    inputIndex = older;
}

void ConvolutionStage::process(float* out, const float* in)
{
    if (steps == 1)
    {
        processSingleStep(out, in);
        return;
    }
    swapInNewSpectra();

    const bool staged = n >= stagedFromSize;
    if (step == 0)
    {
        gatherInput();
        // Last period's due accumulator is already copied to the output, so it is emptied here to
        // become the furthest one ahead.
        float* done = accumulator((ring + partitions - 1) % partitions);
        std::fill(done, done + fftSize, 0.0f);
        // Starts at -1 because a newPartition step advances the cursor before multiplying.
        partitionCursor = staged ? -1 : 0;
        if (!staged)
            platformForwardTransform(*forwardFft, fftInput.data());
    }

    // Input is stored before out is written, so both may be the same array.
    std::copy(in, in + callSize, inputBuffers[inputIndex].begin() + step * callSize);

    const auto index = static_cast<size_t>(step);
    if (!staged)
    {
        for (int j = 0; j < stepCounts[index] && partitionCursor < partitions; ++j)
            multiplyAccumulate(partitionCursor++, 0, n);
    }
    else
    {
        switch (stepKinds[index])
        {
        case StepKind::forwardPass:
            forwardFft->rdftStaged(FftDirection::forward, fftInput.data(), stepCounts[index]);
            break;
        case StepKind::inversePass:
        {
            float* due = accumulator(ring);
            // Scaled once, before the first pass; the transform is linear, so the samples come out
            // scaled alike.
            if (stepCounts[index] == 0)
            {
                const float scale = forwardFft->scale();
                for (int i = 0; i < fftSize; ++i)
                    due[i] *= scale;
            }
            forwardFft->rdftStaged(FftDirection::inverse, due, stepCounts[index]);
            break;
        }
        case StepKind::newPartition:
            ++partitionCursor;
            multiplyAccumulate(partitionCursor, 0, stepCounts[index]);
            break;
        case StepKind::continuePartition:
            multiplyAccumulate(partitionCursor, stepOffsets[index], stepCounts[index]);
            break;
        case StepKind::idle:
            break;
        }
    }

    // The output is read before the last call replaces it: the period's result plays during the next period.
    const float* ready = outputBuffer.data() + step * callSize;
    std::copy(ready, ready + callSize, out);

    if (step == steps - 1)
    {
        float* due = accumulator(ring);
        if (!staged)
            platformInverseTransform(*forwardFft, due);
        // Only the upper half is free of circular wrap-around; the lower half is dropped.
        std::copy(due + n, due + fftSize, outputBuffer.begin());
    }

    if (++step == steps)
    {
        step = 0;
        ring = (ring + 1) % partitions;
    }
}

// A stage of one call per period answers at once: the transform covers the previous call and this one.
void ConvolutionStage::processSingleStep(float* out, const float* in)
{
    swapInNewSpectra();
    auto& previous = inputBuffers[0];
    std::copy(previous.begin(), previous.end(), fftInput.begin());
    std::copy(in, in + n, fftInput.begin() + n);
    std::copy(in, in + n, previous.begin());
    platformForwardTransform(*forwardFft, fftInput.data());

    float* done = accumulator((ring + partitions - 1) % partitions);
    // With a single partition this is also the accumulator due, so it must be emptied before the
    // products and not after.
    std::fill(done, done + fftSize, 0.0f);
    for (int j = 0; j < partitions; ++j)
        multiplyAccumulate(j, 0, n);

    float* due = accumulator(ring);
    platformInverseTransform(*forwardFft, due);
    std::copy(due + n, due + fftSize, out);
    ring = (ring + 1) % partitions;
}
