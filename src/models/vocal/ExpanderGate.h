#pragma once

#include "dsp/block/BlockBuffer.h"
#include "models/vocal/BandDetector.h"

// A downward expander ahead of the compressor: below the threshold the gain falls with the cube of the level's
// shortfall, so that room noise between phrases is kept down. It listens to the voice band around 500 Hz.
class ExpanderGate
{
public:
    ExpanderGate();

    void prepare(int channels, float rate);
    void reset();

    // At -59 dB and below the expander is off.
    void setThresholdDb(float db);
    [[nodiscard]] bool isOn() const { return on; }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs);

private:
    int channels = 1;
    BandDetector detector;
    float threshold = 1.0f;
    bool on = false;
};
