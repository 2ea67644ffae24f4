// What a design costs when a model redesigns its filters in every block of a glide.
#include "dsp/design/FilterDesigner.h"

#include <benchmark/benchmark.h>

namespace
{

void matchedBell(benchmark::State& state)
{
    BiquadSection section;
    float hz = 1000.0f;
    for (auto _ : state)
    {
        section.setPeakMatched(48000.0f, 9.0f, hz, 0.8f);
        // Each pass moves the centre up by 1 %, so no two successive designs share their inputs;
        // the glide from 1 kHz to past 20 kHz takes about 300 passes.
        hz = hz > 20000.0f ? 1000.0f : hz * 1.01f;
        benchmark::DoNotOptimize(section);
    }
}
BENCHMARK(matchedBell);

void matchedLowPass(benchmark::State& state)
{
    BiquadSection section;
    float w = 6000.0f;
    for (auto _ : state)
    {
        // Here w is in rad/s, so the sweep runs from about 955 Hz to 19.1 kHz. The prototype is w²
        // / (s² + 1.2 w s + w²), with unity gain at DC.
        designMatchedFilter(&section, 48000.0f, 0.0f, 0.0f, w * w, 1.0f, 1.2f * w, w * w);
        w = w > 120000.0f ? 6000.0f : w * 1.01f;
        benchmark::DoNotOptimize(section);
    }
}
BENCHMARK(matchedLowPass);

void thirdOrderSplit(benchmark::State& state)
{
    BiquadSection biquad;
    biquad.sampleRate = 48000.0f;
    OnePoleSection onePole;
    onePole.sampleRate = 48000.0f;
    Polynomial numerator;
    numerator.coefficients = {2.0e6f, 300.0f, 1.0f};
    numerator.count = 3;
    Polynomial denominator;
    // In ascending powers this is (s + 3000)(s² + 5400 s + 9000²): one real pole for the one-pole
    // section and a complex pair for the biquad.
    denominator.coefficients = {2.43e11f, 9.72e7f, 8400.0f, 1.0f};
    denominator.count = 4;
    for (auto _ : state)
    {
        designFromPolynomials(&biquad, &onePole, numerator, denominator, true);
        benchmark::DoNotOptimize(biquad);
        benchmark::DoNotOptimize(onePole);
    }
}
BENCHMARK(thirdOrderSplit);

} // namespace

BENCHMARK_MAIN();
