#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

// A driven output stage: a copy of the signal is driven into a low-pass and a shaper, and what the shaper makes
// is filtered and added back. Owners set the three first-order sections, the shaper and the drive's base
// directly, and call setSampleRate and setMode.
struct AnalogOutputStage
{
    enum Mode : int
    {
        // The driven copy is clipped, low-passed and shaped by an even polynomial, s0·x² + s1·x³ + s2·x⁴.
        clippedEven = 0,
        // The driven copy is low-passed and only what the clipper's knee takes off it is added.
        kneeResidue = 1,
        // The signal itself is driven and clipped; its low-passed copy is shaped up to s5·x⁷. Any unknown mode
        // behaves as this one.
        drivenPolynomial = 2,
    };

    float sampleRate = 44100.0f;
    Clipper clipper;
    OnePoleSection harmonicsFilter; // on the generated signal before it is added
    OnePoleSection inputFilter;     // first, on the signal
    OnePoleSection outputFilter;    // last, on the sum
    BiquadSection preFilter;        // the resonant low-pass in front of the shaper
    SmoothedGain drive;
    float driveScale = 1.0f;
    float meter = 0.0f;
    int mode = kneeResidue;
    float shaper[6] = {0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

    void init();
    void setSampleRate(float rate);
    void setMode(int newMode);
    void setShaper(float s0, float s1, float s2, float s3, float s4, float s5);

    // Takes the other stage's settings; filter states and the meter stay this stage's own. The drive keeps this
    // stage's scales and glides from where it is unless it has not run yet.
    void copyFrom(const AnalogOutputStage& other);

    void reset();

    // One block in place; scratch is the owner's work block.
    void process(BlockBuffer* io, BlockBuffer* scratch);

    // process, then the meter follows the output's peak.
    void processWithMeter(BlockBuffer* io, BlockBuffer* scratch);

    // Lets the meter fall by 2 % and returns it.
    float fallMeter();
};
