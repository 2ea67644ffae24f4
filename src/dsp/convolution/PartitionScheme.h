#pragma once

#include <array>

// How a response of a given length is cut into convolution stages: the stage count and the size factors between
// consecutive stages' partitions (only the first stageCount - 1 are read).
struct PartitionScheme
{
    int stageCount = 2;
    std::array<int, 3> factors{4, 2, 0};
};

// Longer responses get more and larger stages, so that the cost per block stays low and flat.
constexpr PartitionScheme partitionSchemeFor(int length)
{
    if (length <= 1536)
        return {2, {4, 2, 0}};
    if (length <= 12288)
        return {2, {8, 8, 0}};
    if (length <= 24576)
        return {2, {16, 8, 0}};
    if (length <= 98304)
        return {3, {8, 8, 8}};
    if (length <= 196608)
        return {3, {8, 16, 8}};
    if (length <= 393216)
        return {3, {16, 16, 8}};
    return {4, {8, 16, 8}};
}
