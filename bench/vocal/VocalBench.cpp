// The vocal chain at work, stereo at 48 kHz on noise at -12 dBFS RMS: every module on and working, the space on its
// longest response at full length, the front end at the base rate. "frame" is the time of one stereo frame.
//
// A host block of 64 samples is two of the chain's blocks. The convolution's schedule repeats with the period of
// its largest stage; each host block position of that period is timed many times and its median counts, so that
// the slowest position shows the chain's worst block rather than a preempted one.

#include "dsp/block/ScopedFlushDenormals.h"
#include "models/vocal/QorVocalProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{

using Vocal = QorVocalProcessor;

constexpr float rate = 48000.0f;
constexpr int noiseBlocks = 1024;
constexpr int hostBlock = 64;
constexpr int longestResponse = 20;

std::unique_ptr<Vocal> workingChain()
{
    auto chain = std::make_unique<Vocal>();
    chain->prepare(2, 2, rate);
    const std::pair<Vocal::Row, float> settings[] = {
        {Vocal::micPreModel, 2},
        {Vocal::micGain, 6},
        {Vocal::micPreHighPass, 1},
        {Vocal::tapeModel, 7},
        {Vocal::tapeAmount, 12},
        {Vocal::tapeBlend, 8},
        {Vocal::enhancerAmount, 5},
        {Vocal::deBoxAmount, 10},
        {Vocal::deEsserAmount, 10},
        {Vocal::compressorAmount, 12},
        {Vocal::expanderGate, -50},
        {Vocal::eqModel, 1},
        {Vocal::eqLowGain, 4},
        {Vocal::eqMidGain, -3},
        {Vocal::eqHighGain, 5},
        {Vocal::eqLowCutOn, 1},
        {Vocal::spaceModel, longestResponse},
        {Vocal::reverbTimeMult, 200},
        {Vocal::spaceAmount, 5},
        {Vocal::spaceDepth, 0.02f},
        {Vocal::delayModel, 1},
        {Vocal::delayAmount, 5},
        {Vocal::limiterThreshold, -6},
        {Vocal::oversampling, 0},
    };
    for (const auto& [row, value] : settings)
        chain->setParameter(row, false, value);
    return chain;
}

std::vector<BlockBuffer> noise()
{
    // Uniform noise of amplitude 0.435 is -12 dBFS RMS.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-0.435f, 0.435f);
    std::vector<BlockBuffer> input(2 * noiseBlocks);
    for (BlockBuffer& block : input)
        for (float& s : block.data)
            s = uniform(random);
    return input;
}

void everyModule(benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto chain = workingChain();
    const std::vector<BlockBuffer> input = noise();
    BlockBuffer output[2];
    size_t position = 0;
    for (auto _ : state)
    {
        chain->process(output, &input[position], 0);
        benchmark::DoNotOptimize(output);
        position = (position + 2) % input.size();
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["compression dB"] = chain->getMeter(Vocal::compressorMeter);
}

// Chain blocks in one period of the space's convolution schedule.
int schedulePeriod(const Vocal& chain)
{
    const auto& engine = chain.spaceStage().convolver().slots().playing(0)->engine();
    return engine.stage(engine.stageCount() - 1).stepsPerPeriod();
}

void slowestHostBlock(benchmark::State& state)
{
    ScopedFlushDenormals flush;
    auto chain = workingChain();
    const std::vector<BlockBuffer> input = noise();
    BlockBuffer output[2];
    const int chainBlocks = hostBlock / blockSize;
    const int positions = std::max(1, schedulePeriod(*chain) / chainBlocks);

    size_t next = 0;
    auto hostStep = [&]
    {
        for (int b = 0; b < chainBlocks; ++b)
        {
            chain->process(output, &input[next], 0);
            next = (next + 2) % input.size();
        }
        benchmark::DoNotOptimize(output);
    };
    for (int block = 0; block < 4 * positions; ++block)
        hostStep();

    std::vector<std::vector<double>> microseconds(static_cast<size_t>(positions));
    for (auto _ : state)
        for (int position = 0; position < positions; ++position)
        {
            const auto start = std::chrono::steady_clock::now();
            hostStep();
            const auto stop = std::chrono::steady_clock::now();
            microseconds[static_cast<size_t>(position)].push_back(
                std::chrono::duration<double, std::micro>(stop - start).count());
        }

    double slowest = 0.0, mean = 0.0;
    for (auto& times : microseconds)
    {
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        const double median = times[times.size() / 2];
        slowest = std::max(slowest, median);
        mean += median / positions;
    }
    const double realTimeMicroseconds = 1e6 * hostBlock / rate;
    state.counters["slowest_block_us"] = slowest;
    state.counters["mean_block_us"] = mean;
    state.counters["slowest_share_of_realtime"] = slowest / realTimeMicroseconds;
}

} // namespace

BENCHMARK(everyModule)->Name("vocal/every module, longest response");
BENCHMARK(slowestHostBlock)->Name("vocal/slowest 64-sample host block")->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
