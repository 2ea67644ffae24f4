/*
 * Convolves with a long response by cutting it into consecutive stages whose partitions grow, and
 * adding the stages' outputs. build plans the stages and notes where each begins and how many
 * zeros fill the last partition. loadSpectra relies on that plan, so it must follow build, and
 * process needs both.
 */
#include "dsp/convolution/PartitionedConvolver.h"

#include <cassert>

namespace
{

int roundUp(int value, int multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

void PartitionedConvolver::addStage(int partition, int start, int length)
{
    // Taken before the push, so sizes, starts and stages share one index.
    const auto index = stages.size();
    partitionSizes[index] = partition;
    stageStarts[index] = start;
    auto stage = std::make_unique<ConvolutionStage>();
    stage->plan(partition, length, callSize);
    stages.push_back(std::move(stage));
}

void PartitionedConvolver::build(int stageCount, std::span<const int> factors, int length, int samplesPerCall)
{
    assert(samplesPerCall > 0 && samplesPerCall <= static_cast<int>(scratch.size()));
    assert(stageCount >= 1 && stageCount <= maxStages && length > 0);
    assert(stageCount == 1 || static_cast<int>(factors.size()) >= stageCount - 1);

    stages.clear();
    callSize = samplesPerCall;
    irLength = length;

    // The response ends where a stage ends or inside it: that stage takes the rest, so no stage is left empty.
    const int firstSpan = stageCount > 1 ? 2 * factors[0] * samplesPerCall : length;
    if (firstSpan >= length)
    {
        const int covered = roundUp(length, samplesPerCall);
        zeroTail = covered - length;
        addStage(samplesPerCall, 0, covered);
        return;
    }
    addStage(samplesPerCall, 0, firstSpan);

    int partition = samplesPerCall;
    int start = firstSpan;
    for (int k = 1; k < stageCount; ++k)
    {
        partition *= factors[static_cast<size_t>(k - 1)];
        const int rest = length - start;
        // The last stage doesn't read a factor of its own, so stageCount - 1 factors suffice.
        if (k == stageCount - 1 || rest <= (2 * factors[static_cast<size_t>(k)] - 2) * partition)
        {
            // For 12000 samples, factors 8 and 8 and calls of 32, the first stage covers 512; the
            // other 11488 round up to 45 partitions of 256, leaving 32 zeros.
            const int covered = roundUp(rest, partition);
            zeroTail = covered - rest;
            addStage(partition, start, covered);
            return;
        }
        // With this span every later stage starts two of its own partitions into the response: 512
        // for partitions of 256, then 4096 for 2048 with factors of 8.
        const int span = (2 * factors[static_cast<size_t>(k)] - 2) * partition;
        addStage(partition, start, span);
        start += span;
    }
}

void PartitionedConvolver::loadSpectra(const float* ir)
{
    std::vector<float> padded(ir, ir + irLength);
    padded.resize(static_cast<size_t>(irLength + zeroTail), 0.0f);
    for (size_t k = 0; k < stages.size(); ++k)
        stages[k]->loadPartitions(padded.data() + stageStarts[k]);
}

void PartitionedConvolver::process(float* out, const float* in)
{
    // The first stage overwrites out and the others add to it. They still read in afterwards, so
    // out must be a different buffer.
    stages.front()->process(out, in);
    for (size_t k = 1; k < stages.size(); ++k)
    {
        stages[k]->process(scratch.data(), in);
        for (int i = 0; i < callSize; ++i)
            out[i] += scratch[static_cast<size_t>(i)];
    }
}

void PartitionedConvolver::clear()
{
    for (auto& stage : stages)
        stage->clear();
}
