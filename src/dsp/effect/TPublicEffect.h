#pragma once

#include "dsp/block/AlignedMemory.h"
#include "dsp/block/BlockBuffer.h"
#include "dsp/effect/TEffect.h"

#include <array>
#include <memory>

// Drives one model for a host: cuts host blocks of any length into the model's 32-sample blocks, adds the denormal
// guard block to the main inputs, and forwards the model's control operations. Host blocks that are whole numbers
// of 32 samples pass straight through; any other length switches to a FIFO that delays by exactly 32 samples until
// the next reset. Single-threaded: the owner keeps prepare and reset apart from process.
class TPublicEffect
{
public:
    static constexpr int maxMainInputs = 2;
    static constexpr int maxSideChainInputs = 2;
    static constexpr int maxOutputs = 8;

    explicit TPublicEffect(std::unique_ptr<TEffect> model);
    virtual ~TPublicEffect();

    TPublicEffect(const TPublicEffect&) = delete;
    TPublicEffect& operator=(const TPublicEffect&) = delete;

    // Clears the model and the buffering: the state of construction.
    void reset();

    // Channel counts beyond the limits above are cut to them. Outputs that the model does not write stay silent.
    void prepare(int inputs, int outputs, float sampleRate);

    // Extra input channels after the main ones, 0..2, handed to the model as side-chain inputs.
    void setSideChainInputs(int count);
    [[nodiscard]] int getSideChainInputs() const { return sideChainInputs; }

    // Returns the normalised value of the clamped plain value.
    float setParameter(int index, bool convertOnly, float value);
    void setTempo(float bpm);
    [[nodiscard]] float getMeter(int index);
    void setActive(int state);
    void tickMeters(int elapsedMs);

    // The model's latency, plus 32 once the FIFO is in use or for a host block that is not a whole number of
    // blocks (a negative size asks for the current state alone).
    [[nodiscard]] int getLatency(int hostBlockSize);

    // inputs holds the main channels followed by the side-chain channels. Works in place: outputs may be the
    // inputs. A non-finite input sample, or one beyond +300 dBFS, is read as silence.
    void process(float* const* outputs, const float* const* inputs, int numSamples);

    [[nodiscard]] TEffect& getEffect() { return *effect; }

private:
    static constexpr int fifoLength = 24576;
    static constexpr int maxInputs = maxMainInputs + maxSideChainInputs;
    // Calls longer than this are split so that the FIFO never overruns.
    static constexpr int maxBufferedRun = 16384;

    void processDirect(float* const* outputs, const float* const* hostInputs, int numSamples);
    void processBuffered(float* const* outputs, const float* const* hostInputs, int numSamples);
    void runModel();
    int collectInputs(const float* const* inputs, const float** collected) const;

    std::unique_ptr<TEffect> effect;
    int inputs = 2;
    int outputs = 2;
    int sideChainInputs = 0;
    int fifoFill = blockSize; // the FIFOs start with one block of zeros
    int pending = 0;          // samples of the last output block not yet handed out
    bool aligned = true;      // the direct path may be used
    AlignedFloats fifo;       // maxInputs FIFOs of fifoLength samples
    std::array<BlockBuffer, maxOutputs> outputBlocks{};
    std::array<BlockBuffer, maxInputs> inputBlocks{};
};
