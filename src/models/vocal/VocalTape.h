#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/console/TapeMachineSim.h"
#include "models/vocal/ModulePeaks.h"

#include <array>

// The tape stage: the tape machine in eight voicings of speed, bias and wow, or a saturator of its own in two
// more, blended with the dry signal and set to a level.
class VocalTape
{
public:
    VocalTape();

    // The rate is the front end's, which runs oversampled.
    void prepare(int channels, float rate);
    void reset();

    void setVoicing(int voicing);
    // 0 to 24.
    void setAmount(float amount);
    // The wet share 0..1.
    void setBlend(float position);
    void setLevelDb(float db) { level.setTargetDb(db); }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels);

    ModulePeaks peaks;

private:
    [[nodiscard]] bool ownSaturator() const { return voicing == 8 || voicing == 9; }
    void designSaturator();

    TapeMachineSim machine;
    int voicing = 0;
    float amount = 0.0f;
    float wetShare = 1.0f;
    SmoothedGain level;
    // The own saturator: drive into a shelf, the clipper, a high-pass and a second shelf.
    float drive = 1.0f;
    std::array<BiquadSection, 2> firstShelf;
    std::array<OnePoleSection, 2> highPass;
    std::array<BiquadSection, 2> secondShelf;
    Clipper clipper;
};
