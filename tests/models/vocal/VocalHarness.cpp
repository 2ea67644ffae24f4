/*
 * Feeds test signals through a chain one block at a time and looks up the rows that power and solo
 * a module. The chain keeps its state between calls, so a second run on the same chain carries on
 * where the first stopped.
 */
#include "VocalHarness.h"

#include <array>
#include <cstring>

namespace qor::test
{

Channels runChain(Vocal& chain, const Channels& inputs, int outputCount)
{
    // The first input sets the length, rounded down to whole blocks; samples after the last full
    // block are dropped, and the other inputs must be at least as long.
    const size_t length = inputs.front().size() / blockSize * blockSize;
    Channels outputs(static_cast<size_t>(outputCount), std::vector<float>(length));
    std::vector<BlockBuffer> in(inputs.size());
    // One spare output record: a chain that writes past its outputs fails the caller's checks on it.
    std::vector<BlockBuffer> out(static_cast<size_t>(outputCount) + 1);
    for (size_t start = 0; start < length; start += blockSize)
    {
        for (size_t j = 0; j < in.size(); ++j)
            std::memcpy(in[j].data, inputs[j].data() + start, sizeof(in[j].data));
        chain.process(out.data(), in.data(), 0);
        for (size_t k = 0; k < outputs.size(); ++k)
            std::memcpy(outputs[k].data() + start, out[k].data, sizeof(out[k].data));
    }
    return outputs;
}

namespace
{

struct Switches
{
    Vocal::Row power;
    Vocal::Row solo;
};

// Looked up by the module's enum value, so the order must follow Vocal::Module.
constexpr std::array<Switches, Vocal::moduleCount> switchRows{{
    {Vocal::micPrePower, Vocal::micPreSolo},
    {Vocal::tapePower, Vocal::tapeSolo},
    {Vocal::enhancerPower, Vocal::enhancerSolo},
    {Vocal::multibandPower, Vocal::multibandSolo},
    {Vocal::compressorPower, Vocal::compressorSolo},
    {Vocal::eqPower, Vocal::eqSolo},
    {Vocal::spacePower, Vocal::spaceSolo},
    {Vocal::delayPower, Vocal::delaySolo},
    {Vocal::limiterPower, Vocal::limiterSolo},
}};

} // namespace

Vocal::Row powerRow(Vocal::Module module)
{
    return switchRows[static_cast<size_t>(module)].power;
}

Vocal::Row soloRow(Vocal::Module module)
{
    return switchRows[static_cast<size_t>(module)].solo;
}

// Earlier solos stay set, so the module runs alone only on a chain with no other solo.
void soloOnly(Vocal& chain, Vocal::Module module)
{
    set(chain, soloRow(module), 1.0f);
}

std::vector<float> impulse(double seconds, double sampleRate)
{
    // The product must come to at least one sample, because the first is written unconditionally.
    std::vector<float> x(static_cast<size_t>(seconds * sampleRate), 0.0f);
    x[0] = 1.0f;
    return x;
}

} // namespace qor::test
