#pragma once

#include "dsp/block/AlignedMemory.h"

#include <cstdint>

// A circular sample buffer of a power-of-two length, written a block of 32 samples at a time and read back at an
// integer delay or at a fractional delay that glides over the block. Delays count samples at the rate the owner
// runs the line at; "delay 0" is the block written last. The storage starts zeroed; owners still clear the line
// in their reset, which also puts the write position back to the middle.
class DelayItem
{
public:
    // Fractional delays of the gliding reads carry 13 fraction bits.
    static constexpr int glideFractionBits = 13;
    static constexpr float glideUnitsPerSample = 1 << glideFractionBits;

    // The length is the smallest power of two of at least minLength (1 for minLength <= 1). A line whose storage
    // could not be had reads silence and ignores writes.
    DelayItem(int minLength, bool withSecondBuffer);
    virtual ~DelayItem() = default;

    DelayItem(const DelayItem&) = delete;
    DelayItem& operator=(const DelayItem&) = delete;

    void clear();

    void writeBlock(const float* block);

    // The last written block delayed by delay samples (0 to length - 32).
    void readBlock(float* out, int delay) const;
    void addDelayedBlock(float* out, int delay, float gain) const;

    // Fractional reads whose delay moves linearly over the block from delayState (in 1/8192 samples, the value the
    // previous call returned) toward targetDelay samples. Each returns the state reached, for the next call.
    [[nodiscard]] int readLinear(float* out, int delayState, float targetDelay, float gain) const;
    [[nodiscard]] int addLinear(float* out, int delayState, float targetDelay, float gain) const;
    // Catmull-Rom through four points; it lies three samples further back than the linear read of the same state.
    [[nodiscard]] int readCubic(float* out, int delayState, float targetDelay, float gain) const;

    [[nodiscard]] int size() const { return length; }
    [[nodiscard]] int writePosition() const { return writePos; }
    [[nodiscard]] int blockCount() const { return blockCounter; }
    [[nodiscard]] bool isCleared() const { return cleared; }
    [[nodiscard]] bool hasStorage() const { return buffer != nullptr; }

    float feedback = 0.5f; // used by the feedback comb

protected:
    // Storage for derived delays; the second buffer is null unless it was asked for.
    [[nodiscard]] float* samples() { return buffer.get(); }
    [[nodiscard]] float* secondSamples() { return secondBuffer.get(); }
    [[nodiscard]] std::uint32_t indexMask() const { return mask; }
    void setWritePosition(int position) { writePos = position & static_cast<int>(mask); }

private:
    // Calls read(i, index, fraction) for each sample of the glide: index is the linear read's newer point, before
    // masking. Returns the state reached.
    template <typename Read>
    [[nodiscard]] int glide(int delayState, float targetDelay, Read read) const;
    [[nodiscard]] int linear(float* out, int delayState, float targetDelay, float gain, bool add) const;

    // Index arithmetic runs unsigned: it wraps by definition, and the mask keeps it inside the buffer.
    [[nodiscard]] std::uint32_t lastBlockStart(int delay) const
    {
        return static_cast<std::uint32_t>(writePos) - 32u - static_cast<std::uint32_t>(delay);
    }

    bool cleared = false;
    AlignedFloats buffer;
    AlignedFloats secondBuffer;
    int length = 1;
    std::uint32_t mask = 0;
    int halfLength = 0;
    int writePos = 0;
    int blockCounter = 0; // advanced by 32 with every block written
};
