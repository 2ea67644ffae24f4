/*
 * Times the processor in three variants that share one runner and differ only in the mid/side
 * switch and in whether the input is zeroed. The runner builds and sets up a processor, then hands
 * it one block per iteration from two looping input buffers. The same processor serves a whole
 * run, so whatever state it holds carries over from block to block, as in continuous playback.
 */
#include "dsp/effect/TPublicEffect.h"
#include "product/engine/EffectFactory.h"
#include "product/engine/QorPlixDSP.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

// The mastering processor with every stage on, driven as the host drives it: 48 kHz, blocks of 512, noise at
// -12 dBFS (or silence). Reports ns per stereo frame.
namespace
{

constexpr int blockLength = 512;
constexpr float rate = 48000.0f;

std::unique_ptr<TPublicEffect> everyStageOn(bool midSide)
{
    auto processor = std::make_unique<TPublicEffect>(createEffectModel(QorPlixDSP::effectId));
    processor->prepare(2, 2, rate);
    const std::pair<int, float> settings[] = {
        {QorPlixDSP::midSideMode, midSide ? 1.0f : 0.0f},
        {QorPlixDSP::midHighPass, 2},
        {QorPlixDSP::midDriveOn, 1},
        {QorPlixDSP::midDrive, 6},
        {QorPlixDSP::midDensity, 5},
        {QorPlixDSP::midEqOn, 1},
        {QorPlixDSP::midLowGain, 3},
        {QorPlixDSP::midHighGain, 2},
        {QorPlixDSP::midHfSmootherOn, 1},
        {QorPlixDSP::midThreshold, -4},
        {QorPlixDSP::sideHighPass, 2},
        {QorPlixDSP::sideDriveOn, 1},
        {QorPlixDSP::sideDrive, 6},
        {QorPlixDSP::sideEqOn, 1},
        {QorPlixDSP::sideLowGain, -3},
        {QorPlixDSP::sideHighGain, 2},
        {QorPlixDSP::sideHfSmootherOn, 1},
        {QorPlixDSP::sideThreshold, -4},
        {QorPlixDSP::stereoOn, 1},
        {QorPlixDSP::space, 3},
        {QorPlixDSP::width, 1},
        {QorPlixDSP::transformerOn, 1},
        {QorPlixDSP::transformerAmount, 120},
    };
    for (const auto& [row, value] : settings)
        processor->setParameter(row, false, value);
    return processor;
}

std::vector<float> noiseAtMinus12(std::uint32_t seed)
{
    // A whole number of blocks, 32768 samples or about 0.68 s, so that the runner's offset wraps
    // exactly to 0 and never leaves a partial block at the end.
    std::vector<float> samples(static_cast<size_t>(blockLength) * 64);
    std::uint32_t x = seed;
    for (float& s : samples)
    {
        // A linear congruential generator that relies on unsigned wrap-around modulo 2^32. Its low
        // bits are the least random, so the shift drops eight of them; the 24 that remain fit a
        // float exactly.
        x = x * 1664525u + 1013904223u;
        // Maps 0 to -1 and 8388608 to 0, giving a range of [-1, 1), then scales by 10^(-12/20).
        // The -12 dBFS is therefore the peak level, and the RMS level lies about 4.8 dB lower.
        s = (static_cast<float>(x >> 8) / 8388608.0f - 1.0f) * 0.2511886f;
    }
    return samples;
}

void runProcessor(benchmark::State& state, bool midSide, bool silent)
{
    auto processor = everyStageOn(midSide);
    // Different seeds make the channels differ; equal ones would cancel in the side signal and
    // leave its stages without input.
    std::vector<float> left = noiseAtMinus12(1), right = noiseAtMinus12(2);
    if (silent)
        std::fill(left.begin(), left.end(), 0.0f), std::fill(right.begin(), right.end(), 0.0f);
    std::vector<float> outLeft(blockLength), outRight(blockLength);
    size_t offset = 0;
    for (auto _ : state)
    {
        const float* inputs[2] = {left.data() + offset, right.data() + offset};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        processor->process(outputs, inputs, blockLength);
        benchmark::DoNotOptimize(outLeft.data());
        offset = (offset + blockLength) % left.size();
    }
    // Rate and invert together yield elapsed seconds divided by frames: 1000 iterations in 10 ms
    // are 512000 frames, or about 19.5 ns each.
    state.counters["s_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockLength,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void stereoNoise(benchmark::State& state)
{
    runProcessor(state, false, false);
}
void midSideNoise(benchmark::State& state)
{
    runProcessor(state, true, false);
}
void midSideSilence(benchmark::State& state)
{
    runProcessor(state, true, true);
}

BENCHMARK(stereoNoise);
BENCHMARK(midSideNoise);
BENCHMARK(midSideSilence);

} // namespace

BENCHMARK_MAIN();
