/*
 * Times a stereo block of 512 samples through the processor alone and through the whole core
 * around it, and times how long the core takes to write its state as notes pile up. The two audio
 * benchmarks share the tone, the block size and the sample rate, so their times can be set side by
 * side. main must point the data folder elsewhere before the benchmarks run, since those that need
 * a core make it themselves.
 */
#include "core/processor/PluginHooks.h"
#include "dsp/block/ScopedFlushDenormals.h"
#include "dsp/effect/TPublicEffect.h"
#include "product/Core.h"
#include "product/engine/EffectFactory.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>

namespace
{

constexpr int blockSize = 512;
constexpr double sampleRate = 44100;

// At 0.05 radians a sample the tone is about 351 Hz at 44.1 kHz. The second channel runs 7 samples
// (0.35 radians) ahead, so left and right differ and the side signal isn't silent.
void fillWithTone(juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(c, i, 0.5f * std::sin(0.05f * static_cast<float>(i + 7 * c)));
}

// The product's processor as the core runs it: every stage switched on, so that the comparison is the busy case.
void switchEverythingOn(TPublicEffect& effect)
{
    for (const int row : {3, 7, 12, 19, 23, 28, 34, 38})
        effect.setParameter(row, false, 1);
}

void bareProcessor(benchmark::State& state)
{
    TPublicEffect effect(createEffectModel(420));
    effect.prepare(2, 2, static_cast<float>(sampleRate));
    switchEverythingOn(effect);
    juce::AudioBuffer<float> buffer(2, blockSize);
    fillWithTone(buffer);
    const ScopedFlushDenormals flush;
    for (auto _ : state)
    {
        // Input and output are the same memory, as in processBlock, so both benchmarks work in
        // place.
        effect.process(buffer.getArrayOfWritePointers(), buffer.getArrayOfReadPointers(), blockSize);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[0]);
    }
}

// The product's core as the program makes it; null, with the benchmark skipped, when its resources did not load.
Core* productCore(benchmark::State& state, std::unique_ptr<juce::AudioProcessor>& processor)
{
    // The caller's unique_ptr owns the processor and the returned pointer only borrows it, so
    // processor has to outlive the use of the core.
    processor = qx::createPluginCore();
    auto* core = dynamic_cast<Core*>(processor.get());
    if (core == nullptr)
        state.SkipWithError("the product's resources did not load");
    return core;
}

void wholeCore(benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> processor;
    auto* core = productCore(state, processor);
    if (core == nullptr)
        return;
    core->setPlayConfigDetails(2, 2, sampleRate, blockSize);
    core->prepareToPlay(sampleRate, blockSize);
    for (const char* id :
         {"mid_vintage_drive_power", "mid_indigo_eq_power", "mid_hf_smoother_power", "side_vintage_drive_power",
          "side_indigo_eq_power", "side_hf_smoother_power", "master_stereo_power", "master_transformer_power"})
        core->setParameterNormalised(qx::ParameterAddress(id), 1, false);
    juce::AudioBuffer<float> buffer(2, blockSize);
    fillWithTone(buffer);
    juce::MidiBuffer midi;
    const ScopedFlushDenormals flush;
    for (auto _ : state)
    {
        core->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[0]);
    }
}

// Writing the state, as every undo snapshot and every save does, with n notes on the panel.
void writingAStateWithNotes(benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> processor;
    auto* core = productCore(state, processor);
    if (core == nullptr)
        return;
    const auto count = static_cast<int>(state.range(0));
    // The notes lie 1000 to a row, so no two share a position: note 2345 goes to (345, 2).
    for (int i = 0; i < count; ++i)
        core->addScribble("Note " + juce::String(i), {i % 1000, i / 1000}, false, 29.5f);
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        core->getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.SetComplexityN(count);
}

BENCHMARK(bareProcessor)->Unit(benchmark::kMicrosecond);
BENCHMARK(wholeCore)->Unit(benchmark::kMicrosecond);
// Two counts, ten times apart, let Complexity fit how the time grows with the number given to
// SetComplexityN.
BENCHMARK(writingAStateWithNotes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    // The core's user files go to a folder of the benchmark's own.
    const auto home =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("qor-bench", "");
    home.createDirectory();
    ::setenv("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        // The inner scope shuts JUCE down before the folder is deleted.
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return 0;
}
