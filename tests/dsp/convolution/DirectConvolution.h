#pragma once

#include <algorithm>
#include <vector>

namespace qor::test
{

// One output sample of the linear convolution of input with ir, in double precision.
inline double directConvolutionSample(const std::vector<float>& input, const std::vector<float>& ir, long index)
{
    double sum = 0.0;
    const long first = std::max(0L, index - static_cast<long>(ir.size()) + 1);
    const long last = std::min(index, static_cast<long>(input.size()) - 1);
    for (long j = first; j <= last; ++j)
        sum += static_cast<double>(input[static_cast<size_t>(j)]) * ir[static_cast<size_t>(index - j)];
    return sum;
}

} // namespace qor::test
