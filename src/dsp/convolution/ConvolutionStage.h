#pragma once

#include "dsp/fft/RealFft.h"

#include <memory>
#include <vector>

// One segment of a response, convolved with uniform partitions of N samples through transforms of 2N points. Its
// output is the convolution of the input with the segment, delayed by 2N samples; the segment starts that far
// into the response, which hides the delay. A stage with more than one call per partition period spreads its work
// over the period: small partitions transform whole at the period's edges and share out the spectral products;
// from 2048 samples on, the transforms run a pass per call too, so that no call carries a whole transform.
class ConvolutionStage
{
public:
    enum class StepKind
    {
        idle,
        forwardPass,
        inversePass,
        newPartition,      // moves on to the next partition, then multiplies its first bins
        continuePartition, // multiplies further bins of the current partition
    };

    // Partitions from this size on run their transforms in passes.
    static constexpr int stagedFromSize = 2048;

    // Sizes the stage for a segment of segmentLength samples in partitions of partitionSize, called with
    // samplesPerCall samples at a time (partitionSize is a power of two and a multiple of it). Allocates.
    void plan(int partitionSize, int segmentLength, int samplesPerCall);

    // Transforms the segment's partitions into the back spectra; the next process call swaps them in. Reads the
    // segment length given to plan. Allocates nothing, but must not run while process runs.
    void loadPartitions(const float* segment);

    // One call: samplesPerCall samples in, the stage's contribution for them out. out and in may be the same.
    void process(float* out, const float* in);

    // Forgets the signal; the response spectra stay.
    void clear();

    [[nodiscard]] int partitionSize() const { return n; }
    [[nodiscard]] int partitionCount() const { return partitions; }
    [[nodiscard]] int stepsPerPeriod() const { return steps; }
    [[nodiscard]] StepKind stepKind(int index) const { return stepKinds[static_cast<size_t>(index)]; }
    // Partitions multiplied at a step (small partitions), the pass number or the bins multiplied (large ones).
    [[nodiscard]] int stepCount(int index) const { return stepCounts[static_cast<size_t>(index)]; }
    [[nodiscard]] int stepOffset(int index) const { return stepOffsets[static_cast<size_t>(index)]; }

private:
    void planWholeTransforms();
    void planStagedTransforms();
    void processSingleStep(float* out, const float* in);
    void swapInNewSpectra();
    void gatherInput();
    float* accumulator(int partition) { return accumulators.data() + static_cast<size_t>(partition) * fftSize; }
    float* spectrum(int partition) { return spectra.data() + static_cast<size_t>(partition) * fftSize; }
    void multiplyAccumulate(int partition, int firstBin, int binCount);

    int n = 0;       // partition size
    int fftSize = 0; // 2n
    int partitions = 0;
    int segmentLength = 0;
    int stageZeroTail = 0; // partitions x n minus the segment length
    int callSize = 0;
    int steps = 0; // calls per partition period
    int step = 0;
    int ring = 0; // accumulator due next
    int inputIndex = 0;
    int partitionCursor = 0;
    bool spectraReady = false;

    std::unique_ptr<RealFft> forwardFft;
    std::unique_ptr<RealFft> loadFft;
    std::vector<float> inputBuffers[2];
    std::vector<float> outputBuffer;
    std::vector<float> fftInput;
    std::vector<float> accumulators;
    std::vector<float> spectra;
    std::vector<float> backSpectra;
    std::vector<StepKind> stepKinds;
    std::vector<int> stepCounts;
    std::vector<int> stepOffsets;
};
