#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/stages/AnalogOutputStage.h"
#include "models/vocal/ModulePeaks.h"

#include <array>

// The microphone preamplifier: input gain with polarity, a driven output stage in one of four voicings (none at
// voicing 0), an output level and a switchable 65 Hz high-pass.
class VocalMicPre
{
public:
    VocalMicPre();

    // The rate is the front end's, which runs oversampled.
    void prepare(float rate);
    void reset();

    void setVoicing(int voicing);
    void setGainDb(float db);
    void setPhaseInverted(bool inverted);
    void setLevelDb(float db);
    void setHighPass(bool on);

    // In place on one block of each channel.
    void process(BlockBuffer* io, int channels);

    ModulePeaks peaks;

private:
    void applyVoicing();
    void designHighPass();

    float sampleRate = 44100.0f;
    int voicing = 0;
    bool highPassOn = false;
    SmoothedGain inputGain; // scale 2 is the polarity
    SmoothedGain outputGain;
    std::array<AnalogOutputStage, 2> stages;
    std::array<BiquadSection, 2> highPass;
    BlockBuffer scratch;
};
