#pragma once

#include "dsp/block/Decibels.h"
#include "dsp/dynamics/MeterBallistics.h"

#include <algorithm>
#include <cmath>

// A single-channel level reading never goes below -1000 dB, so that a meter fed by one channel stays on its scale.
constexpr float monoFloorDb = -1000.0f;

// What the echo and chorus models answer for an index that names no meter of theirs.
constexpr float noMeterDb = -1000.0f;

// The larger of two meters with two channels; the first alone, floored, with one.
inline float largerLevelDb(const MeterBallistics& a, const MeterBallistics& b, int channels)
{
    if (channels >= 2)
        return std::max(levelDb(a.output), levelDb(b.output));
    return std::max(levelDb(a.output), monoFloorDb);
}

// A harmonics read-out, 7·log10 of the level. A stage whose level has fallen to 0 reads -1000 rather than minus
// infinity.
inline float harmonicLevelDb(float level)
{
    return level > 0.0f ? 7.0f * std::log10(level) : monoFloorDb;
}

// The opto's harmonics read-out, which shows nothing below 1e-5.
inline float gatedHarmonicLevelDb(float level)
{
    return level < 1e-5f ? monoFloorDb : harmonicLevelDb(level);
}

// Gain-reduction read-outs fall back towards 0 dB as they are read, so that a display parked on a stopped
// stream recovers.
inline float readFallingDb(float& stored)
{
    const float reading = stored;
    stored *= 0.96f;
    return reading;
}

// Input and output meters of one or two channels: 1 is left or mid, 2 is right or side.
struct MeterBank
{
    MeterBallistics input[2];
    MeterBallistics output[2];

    // The defaults and the slow ballistics.
    void init()
    {
        forEach(
            [](MeterBallistics& m)
            {
                m.init();
                m.setMode(MeterBallistics::slow);
            });
    }

    void setSampleRate(float rate)
    {
        forEach([rate](MeterBallistics& m) { m.setSampleRate(rate); });
    }

    void setCalibrationDb(float db)
    {
        forEach([db](MeterBallistics& m) { m.setCalibrationDb(db); });
    }

    void setFullScaleDb(float db)
    {
        forEach([db](MeterBallistics& m) { m.setFullScaleDb(db); });
    }

    void decay(int elapsedMs)
    {
        forEach([elapsedMs](MeterBallistics& m) { m.decay(elapsedMs); });
    }

    // A bypassed block: the meters of the channels in use only fall.
    void releaseBlocks(int channels)
    {
        for (int k = 0; k < std::min(channels, 2); ++k)
        {
            input[k].releaseBlock();
            output[k].releaseBlock();
        }
    }

    void measureInputs(const BlockBuffer* blocks, int channels)
    {
        for (int k = 0; k < std::min(channels, 2); ++k)
            input[k].processMono(blocks[k].data);
    }

    void measureOutputs(const BlockBuffer* blocks, int channels)
    {
        for (int k = 0; k < std::min(channels, 2); ++k)
            output[k].processMono(blocks[k].data);
    }

    // The mid and side pair, given apart.
    void measureInputs(const BlockBuffer& mid, const BlockBuffer& side)
    {
        input[0].processMono(mid.data);
        input[1].processMono(side.data);
    }

    void measureOutputs(const BlockBuffer& mid, const BlockBuffer& side)
    {
        output[0].processMono(mid.data);
        output[1].processMono(side.data);
    }

private:
    template <typename Action>
    void forEach(Action action)
    {
        for (MeterBallistics& m : input)
            action(m);
        for (MeterBallistics& m : output)
            action(m);
    }
};
