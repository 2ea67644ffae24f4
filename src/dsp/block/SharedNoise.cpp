#include "dsp/block/SharedNoise.h"

#include <array>

namespace
{

// The guard block was filled from the sequence at start-up, so the sequence that the models see begins after it.
constexpr std::uint32_t stateAfterGuardBlock()
{
    std::uint32_t state = sharedNoise::seed;
    for (int i = 0; i < blockSize; ++i)
        state = sharedNoise::advance(state);
    return state;
}

constexpr BlockBuffer makeGuardBlock()
{
    BlockBuffer block;
    std::uint32_t state = sharedNoise::seed;
    for (float& sample : block.data)
    {
        state = sharedNoise::advance(state);
        sample = sharedNoise::toSample(state) * 1e-10f;
    }
    return block;
}

// Constant-initialised, so no static constructor can see either before it is set.
constinit std::uint32_t noiseState = stateAfterGuardBlock();
constinit const BlockBuffer guardBlock = makeGuardBlock();

} // namespace

namespace sharedNoise
{

float draw()
{
    noiseState = advance(noiseState);
    return toSample(noiseState);
}

void reseed(std::uint32_t state)
{
    noiseState = state;
}

} // namespace sharedNoise

const BlockBuffer& denormalGuardBlock()
{
    return guardBlock;
}

void blockFill(BlockBuffer* dst, BlockFill mode)
{
    switch (mode)
    {
    case BlockFill::noise:
        for (float& sample : dst->data)
            sample = sharedNoise::draw();
        return;
    case BlockFill::ones:
        for (float& sample : dst->data)
            sample = 1.0f;
        return;
    case BlockFill::zeros:
        break;
    }
    for (float& sample : dst->data)
        sample = 0.0f;
}
