#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

// The fixed output circuit of one compressor family: a low emphasis before and its inverse after, between which
// the knee residue of a driven, low-passed copy is added back through a 16 Hz high-pass. Both channels always
// carry the same coefficients.
struct Comp160Stage
{
    // The voicings; any other mode leaves emphasis and de-emphasis flat and keeps the 3 kHz low-pass.
    enum Mode : int
    {
        flat = 0,
        shelves4Db = 1, // +-4 dB shelves at 120 Hz, 3 kHz low-pass
        bellAndDip = 2, // +2.5 dB at 65 Hz, -3.2 dB at 63 Hz, 3 kHz low-pass
        shelves5Db = 4, // +-5 dB shelves at 120 Hz, 2 kHz low-pass
    };

    int channels = 2;
    float sampleRate = 44100.0f;
    BiquadSection boost[2];
    BiquadSection cut[2];
    BiquadSection lowPass[2];
    OnePoleSection highPass[2];
    Clipper clipper;
    int mode = flat;

    void init();
    void reset();
    void setSampleRate(int channelCount, float rate);
    void setMode(int newMode);

    // In place on blocks[0 .. channels - 1].
    void process(BlockBuffer* blocks, float drive);

private:
    BlockBuffer scratch;
};
