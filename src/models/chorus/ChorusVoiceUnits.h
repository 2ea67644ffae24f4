#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/delay/CombVariable.h"
#include "dsp/delay/Lfo.h"
#include "dsp/filters/BiquadSection.h"

#include <array>
#include <memory>

// The voice engines of the chorus: each turns the conditioned inputs into its wet outputs, moved by the input
// envelope e and the slow random drift R. Every unit has the same nine controls (the Dimension four mode buttons
// besides), fed with the row's plain value v and normalised position n.
enum class VoiceControl
{
    speed,
    noteLength,
    sync,
    speedEnv,
    depth,
    depthEnv,
    shape,
    amount,
    amountEnv,
};

// What every unit keeps of the tempo: its own speed, or the tempo over a note length.
struct VoiceTempo
{
    float speed = 1.0f; // Hz
    float noteLength = 1.0f;
    float bpm = 120.0f;
    bool sync = false;

    [[nodiscard]] float baseSpeed() const { return sync ? bpm / (noteLength * 240.0f) : speed; }
};

// The delay lines of the voices.
struct VoiceLine
{
    static constexpr int length = 16384;
    std::unique_ptr<CombVariable> comb = std::make_unique<CombVariable>(length, false);

    VoiceLine() { clear(); }
    void clear()
    {
        comb->clear();
        comb->delayState = 1600 * static_cast<int>(CombVariable::unitsPerSample);
    }
    // Held inside the line and at least a sample long, whatever the modulation asks.
    void process(float* out, const float* in, float seconds, float sampleRate);
};

struct VoiceEnvelopes
{
    SmoothedGain speed, depth, amount;
    VoiceEnvelopes();
};

// Two lines swept in opposite directions by one oscillator; four mode buttons choose the base delays and the
// speed factor.
struct DimensionUnit
{
    float sampleRate = 44100.0f;
    int inputs = 2;
    int outputs = 2;
    Lfo lfo;
    std::array<VoiceLine, 2> lines;
    // Per line: two low-passes, a dip at 330 Hz and a high-pass.
    std::array<std::array<BiquadSection, 4>, 2> sections;
    float baseDelay = 0.0041f, sweepDelay = 0.00298f, speedFactor = 1.0f;
    std::array<bool, 4> modes{};
    VoiceTempo tempo;
    SmoothedGain amount;
    float depth = 1.0f;
    VoiceEnvelopes env;

    DimensionUnit();
    void prepare(int inputCount, int outputCount, float rate);
    void reset();
    void setMode(int index, bool on);
    void setShape(float d);
    void set(VoiceControl control, float v, float n);
    void process(BlockBuffer* out, const BlockBuffer* in, float e, float r);

private:
    void applyModes();
};

// Per channel a band-pass into three lines, each swept by its own sine at a different rate.
struct EnsembleUnit
{
    float sampleRate = 44100.0f;
    int inputs = 1;
    int outputs = 2;
    // Per channel: the band-pass and two peaks.
    std::array<std::array<BiquadSection, 3>, 2> sections;
    std::array<Lfo, 6> lfos; // channel 0's three, then channel 1's
    std::array<VoiceLine, 6> lines;
    SmoothedGain depth;
    SmoothedGain amount;
    VoiceTempo tempo;
    VoiceEnvelopes env;

    EnsembleUnit();
    void prepare(int inputCount, int outputCount, float rate);
    void reset();
    void setShape(float d);
    void set(VoiceControl control, float v, float n);
    void process(BlockBuffer* out, const BlockBuffer* in, float e, float r);
};

// Four lines driven by a slow triangle and a faster saw through a shaping curve; lines 2 and 4 share a delay.
struct SymphonicUnit
{
    float sampleRate = 44100.0f;
    int inputs = 1;
    int outputs = 2;
    Lfo slow, fast;
    float shapeBlend = 0.0f; // K: 0 a sine of a cosine, 1 a sine of a triangle
    std::array<VoiceLine, 4> lines;
    SmoothedGain depth;
    SmoothedGain amount;
    std::array<BiquadSection, 2> lowPasses;
    VoiceTempo tempo;
    VoiceEnvelopes env;

    SymphonicUnit();
    void prepare(int inputCount, int outputCount, float rate);
    void reset();
    void set(VoiceControl control, float v, float n);
    void process(BlockBuffer* out, const BlockBuffer* in, float e, float r);
};
