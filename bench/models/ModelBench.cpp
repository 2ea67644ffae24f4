// The cost of every model that the factory makes, stereo at 48 kHz, on noise at -12 dBFS RMS with every control
// at the middle of its range (or where the middle leaves a model idle, at a working setting), so that the
// compressors compress and every stage is in the path. Models with an
// "Oversampling" row are timed at its lowest and its highest position. The counter "frame" is the time of one
// stereo frame; "reduction dB" shows that a compressor was working.

#include "dsp/block/ScopedFlushDenormals.h"
#include "product/engine/EffectFactory.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr float rate = 48000.0f;
constexpr int noiseBlocks = 1024;

int rowNamed(std::span<const ParameterDescriptor> rows, std::string_view name)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (name == rows[i].name)
            return static_cast<int>(i);
    return -1;
}

int oversamplingRow(std::span<const ParameterDescriptor> rows)
{
    return rowNamed(rows, "Oversampling");
}

// Plain values that differ from the middle, where the middle would leave a model idle.
struct Override
{
    int id;
    const char* row;
    float value;
};

// The FET limiter's input knob at its middle keeps -12 dBFS noise below its knee. The cue selectors' middle plays a
// single band, and the channel module's gain knob is off at its middle: its upper range drives both amplifiers.
constexpr Override overrides[] = {
    {406, "Input", -8.0f}, {406, "Side Input", -8.0f}, {410, "Cue", 0.0f}, {408, "Cue", 0.0f}, {408, "Gain", 0.8f},
};

void runModel(benchmark::State& state, int id, bool highestOversampling)
{
    ScopedFlushDenormals flush;
    auto model = createEffectModel(id);
    model->prepare(2, 2, rate);
    const std::span<const ParameterDescriptor> rows = effectParameterTable(id);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        model->setParameterNormalised(i, false, 0.5f);
    for (const Override& o : overrides)
        if (o.id == id)
            model->setParameter(rowNamed(rows, o.row), false, o.value);
    const int oversampling = oversamplingRow(rows);
    if (oversampling >= 0)
        model->setParameterNormalised(oversampling, false, highestOversampling ? 1.0f : 0.0f);

    // Uniform noise of amplitude 0.435 is -12 dBFS RMS.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-0.435f, 0.435f);
    std::vector<BlockBuffer> input(2 * noiseBlocks);
    for (BlockBuffer& block : input)
        for (float& s : block.data)
            s = noise(random);
    BlockBuffer output[2];

    size_t position = 0;
    for (auto _ : state)
    {
        model->process(output, &input[position], 0);
        benchmark::DoNotOptimize(output);
        position = (position + 2) % input.size();
    }
    state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["reduction dB"] = model->getMeter(0);
}

const bool registered = []
{
    for (int id : effectModelIds())
    {
        const bool oversampled = oversamplingRow(effectParameterTable(id)) >= 0;
        benchmark::RegisterBenchmark(("model/" + std::to_string(id) + (oversampled ? "/1x" : "")).c_str(),
                                     [id](benchmark::State& s) { runModel(s, id, false); });
        if (oversampled)
            benchmark::RegisterBenchmark(("model/" + std::to_string(id) + "/highest").c_str(),
                                         [id](benchmark::State& s) { runModel(s, id, true); });
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
