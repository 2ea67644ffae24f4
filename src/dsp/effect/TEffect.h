#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/effect/ParameterDescriptor.h"

// What a model tells about itself. The caller presets flag, latency and bufferHint; a model fills the rest and may
// raise the hint.
struct EffectInfo
{
    const ParameterDescriptor* parameters = nullptr;
    int parameterCount = 0;
    int kind = 0;
    bool flag = false;
    int latency = 0; // samples at the host rate
    int bufferHint = 16384;
};

// What getMeter answers for an index that names no meter of the model.
constexpr float noMeterReading = 0.0f;

// Value that getGainReduction returns when a model has no reading.
constexpr float noGainReduction = 1048576.0f;

// The interface of every signal-processing model. A model is driven only in blocks of 32 samples, by the host
// wrapper or by the composite model that owns it, and knows nothing of threads.
class TEffect
{
public:
    TEffect() = default;
    virtual ~TEffect() = default;

    TEffect(const TEffect&) = delete;
    TEffect& operator=(const TEffect&) = delete;

    // Clears every filter, delay and detector state; parameters and coefficients stay.
    virtual void reset() = 0;

    virtual void prepare(int inputs, int outputs, float sampleRate);

    virtual void describe(EffectInfo& info);

    // Returns the plain value of position x; unless convertOnly, also applies it.
    virtual float setParameterNormalised(int index, bool convertOnly, float x) = 0;

    // Clamps the plain value, applies it unless convertOnly, and returns its normalised position.
    virtual float setParameter(int index, bool convertOnly, float value);

    virtual int getDisplayData(int kind, float* out, int capacity);

    virtual void setTempo(float bpm);

    // One block of 32 samples per channel. inputs holds the main inputs followed by sideChainCount side-chain
    // inputs. outputs never alias inputs.
    virtual void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) = 0;

    virtual float getMeter(int index);
    virtual float getMeterByKind(int kind, int unused, int index);

    // Writes a model's static curve to out, or answers the selector's value alone; returns the selector's value.
    virtual float getTransferCurve(int unused, int selector, float* out);

    virtual float getGainReduction();

    // Becoming active again starts from silence.
    virtual void setActive(int state);

    // Decays the meters by the time that passed while no audio ran.
    virtual void tickMeters(int elapsedMs);

    [[nodiscard]] int isActive() const { return active; }

    // Inert settings that nothing reads; kept so that a model can carry them.
    void setOptionA(int value) { optionA = value; }
    void setOptionB(int value) { optionB = value; }
    [[nodiscard]] float getValueA() const { return 0.0f; }

protected:
    int active = 1;

private:
    int optionA = 0;
    int optionB = 2;
};
