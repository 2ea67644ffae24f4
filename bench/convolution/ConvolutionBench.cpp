// The cost of the convolver's blocks with the longest built-in response, two channels at 48 kHz. The schedule
// repeats with the period of its largest stage; each block position of that period is timed many times, and its
// median counts, so that the slowest position shows the schedule's worst block rather than a preempted one.

#include "dsp/block/ScopedFlushDenormals.h"
#include "dsp/convolution/IrConvolver.h"
#include "dsp/convolution/PackedImpulseResponses.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace
{

constexpr float rate = 48000.0f;

// Compares the word after each stream's start, the sample count that slowestBlock reads as
// stream[1]. The strict comparison keeps the lowest index when two responses are equally long.
int longestResponse()
{
    int longest = 0;
    for (int m = 1; m < builtInResponseCount; ++m)
        if (packedImpulseResponses[impulseResponseIndex[static_cast<size_t>(m)].offset + 1] >
            packedImpulseResponses[impulseResponseIndex[static_cast<size_t>(longest)].offset + 1])
            longest = m;
    return longest;
}

void slowestBlock(benchmark::State& state)
{
    const std::uint32_t* stream =
        packedImpulseResponses + impulseResponseIndex[static_cast<size_t>(longestResponse())].offset;
    const auto length = static_cast<int>(stream[1]);
    std::vector<float> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
    unpackSamples(left.data(), right.data(), stream);

    IrConvolver convolver;
    convolver.prepare(2, rate);
    const float* channels[2] = {left.data(), right.data()};
    convolver.load(channels, length, false, 44100.0f);

    // Looked up only after load, since the period is read from the engine that the load put in
    // place. The last stage's period is taken as that of the whole schedule.
    const IrSlot* unit = convolver.slots().playing(0);
    const auto& engine = unit->engine();
    const int period = engine.stage(engine.stageCount() - 1).stepsPerPeriod();

    BlockBuffer in[2], out[2];
    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (auto& channel : in)
        for (float& v : channel.data)
            v = noise(random);

    // Stays in force to the end of the function, so the warm-up and the timed blocks run alike.
    // Four whole periods leave the schedule at the phase where it began, which keeps index 0 below
    // on the same block position throughout.
    ScopedFlushDenormals flush;
    for (int block = 0; block < 4 * period; ++block)
        convolver.process(out, in);

    std::vector<std::vector<double>> microseconds(static_cast<size_t>(period));
    for (auto _ : state)
    {
        // One benchmark iteration is a full period, so the time the library itself prints is per
        // period; the per-block figures come from the counters.
        for (int position = 0; position < period; ++position)
        {
            const auto start = std::chrono::steady_clock::now();
            convolver.process(out, in);
            benchmark::DoNotOptimize(out[0].data[0]);
            const auto stop = std::chrono::steady_clock::now();
            microseconds[static_cast<size_t>(position)].push_back(
                std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }

    double slowest = 0.0, mean = 0.0, worstSeen = 0.0;
    for (auto& times : microseconds)
    {
        worstSeen = std::max(worstSeen, *std::max_element(times.begin(), times.end()));
        // With 200 timings this selects index 100, the upper of the two middle values. It reorders
        // the list, which is harmless because the position is the outer index.
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        const double median = times[times.size() / 2];
        slowest = std::max(slowest, median);
        mean += median / period;
    }
    // The time a block lasts in playback: 480 samples, for example, would last 10000 µs. A share
    // of 1 would mean that the slowest block takes all of it.
    const double blockMicroseconds = 1e6 * blockSize / rate;
    state.counters["response_samples"] = length;
    state.counters["stages"] = engine.stageCount();
    state.counters["slowest_block_us"] = slowest;
    state.counters["mean_block_us"] = mean;
    state.counters["worst_seen_us"] = worstSeen;
    state.counters["slowest_share_of_realtime"] = slowest / blockMicroseconds;
}

} // namespace

// The fixed count gives every block position exactly 200 timings, however long a period takes.
BENCHMARK(slowestBlock)->Iterations(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
