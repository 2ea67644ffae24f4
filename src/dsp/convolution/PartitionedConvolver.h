#pragma once

#include "dsp/convolution/ConvolutionStage.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

// Convolves one channel with one response at zero latency: the response is cut into segments of growing partition
// size, one stage each. The first stage answers within the call; every later stage answers two of its partitions
// late, which is exactly where its segment starts.
class PartitionedConvolver
{
public:
    static constexpr int maxStages = 8;

    // Plans the stages for a response of irLength samples, called with samplesPerCall samples at a time (at most
    // 32). Stage 0 has partitions of samplesPerCall; stage k + 1 has factors[k] times the partitions of stage k.
    // Only the first stageCount - 1 factors are read; fewer stages are made when the response ends sooner.
    // Allocates.
    void build(int stageCount, std::span<const int> factors, int irLength, int samplesPerCall);

    // Transforms the response (irLength samples) into every stage's partition spectra. Allocates.
    void loadSpectra(const float* ir);

    // One call. out must not be in.
    void process(float* out, const float* in);

    // Forgets the signal; the response stays.
    void clear();

    [[nodiscard]] int stageCount() const { return static_cast<int>(stages.size()); }
    [[nodiscard]] int partitionSize(int stage) const { return partitionSizes[static_cast<size_t>(stage)]; }
    [[nodiscard]] int stageStart(int stage) const { return stageStarts[static_cast<size_t>(stage)]; }
    [[nodiscard]] const ConvolutionStage& stage(int index) const { return *stages[static_cast<size_t>(index)]; }

private:
    void addStage(int partition, int start, int length);

    std::array<float, 32> scratch{};
    int callSize = 0;
    int irLength = 0;
    int zeroTail = 0; // zeros after the response, so that the last segment is whole partitions
    std::array<int, maxStages> partitionSizes{};
    std::array<int, maxStages> stageStarts{};
    std::vector<std::unique_ptr<ConvolutionStage>> stages;
};
