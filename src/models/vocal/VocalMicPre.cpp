#include "models/vocal/VocalMicPre.h"

#include "dsp/block/BlockOps.h"

namespace
{

struct MicPreVoicing
{
    float highPassHz = 0.0f; // on the generated harmonics
    bool secondIsLowShelf = true;
    float secondHz = 0.0f, secondGain = 1.0f; // on the signal
    bool thirdIsLowShelf = false;
    float thirdHz = 0.0f, thirdGain = 1.0f; // on the sum
    int mode = 0;
    float drive = 0.0f;
    float shaper[3]{};
};

// Voicings 1 to 4; the shelf gains are those of the dB figures beside them.
constexpr MicPreVoicing voicings[] = {
    {12.0f, true, 80.0f, 1.0715193f, false, 4000.0f, 0.91201085f, 0, 0.5f, {0.25f, 0.1f, 0.05f}},    // 0.6, -0.8 dB
    {12.0f, true, 1000.0f, 0.96605086f, false, 12000.0f, 0.8128305f, 1, 1.0f, {0.25f, 0.1f, 0.05f}}, // -0.3, -1.8 dB
    {12.0f, true, 90.0f, 1.1481537f, false, 5000.0f, 1.1350108f, 0, 0.6f, {0.2f, 0.05f, 0.1f}},      // 1.2, 1.1 dB
    {40.0f, true, 50.0f, 1.678804f, true, 48.0f, 1.5848932f, 0, 0.3f, {0.2f, 0.05f, 0.1f}},          // 4.5, 4 dB
};

void setShelf(OnePoleSection& section, bool lowShelf, float hz, float gain)
{
    if (lowShelf)
        section.setLowShelf(hz, gain);
    else
        section.setHighShelf(hz, gain);
}

} // namespace

VocalMicPre::VocalMicPre()
{
    for (AnalogOutputStage& stage : stages)
        stage.init();
}

void VocalMicPre::prepare(float rate)
{
    sampleRate = rate;
    for (AnalogOutputStage& stage : stages)
        stage.setSampleRate(rate);
    for (BiquadSection& section : highPass)
        section.sampleRate = rate;
    applyVoicing();
    designHighPass();
}

void VocalMicPre::reset()
{
    for (AnalogOutputStage& stage : stages)
        stage.reset();
    for (BiquadSection& section : highPass)
        section.clear();
}

void VocalMicPre::setVoicing(int newVoicing)
{
    voicing = newVoicing;
    applyVoicing();
}

void VocalMicPre::applyVoicing()
{
    // Voicing 0 runs no stage, and an unknown one leaves the last coefficients.
    if (voicing < 1 || voicing > 4)
        return;
    const MicPreVoicing& v = voicings[voicing - 1];
    AnalogOutputStage& stage = stages[0];
    stage.harmonicsFilter.setHighPass(v.highPassHz);
    setShelf(stage.inputFilter, v.secondIsLowShelf, v.secondHz, v.secondGain);
    setShelf(stage.outputFilter, v.thirdIsLowShelf, v.thirdHz, v.thirdGain);
    stage.setMode(v.mode);
    stage.drive.setTargetLinear(v.drive);
    stage.setShaper(v.shaper[0], v.shaper[1], v.shaper[2], 0.0f, 0.0f, 0.0f);
    stages[1].copyFrom(stage);
}

void VocalMicPre::setGainDb(float db)
{
    // Position 0.5 of the bipolar row is 0 dB; the stage is calibrated 3 dB hotter.
    inputGain.setTargetDb(db + 3.0f);
}

void VocalMicPre::setPhaseInverted(bool inverted)
{
    // Only the target moves, so the gain glides through zero to the other polarity.
    inputGain.scale2 = inverted ? -1.0f : 1.0f;
    inputGain.target = inputGain.base * inputGain.scale1 * inputGain.scale2;
}

void VocalMicPre::setLevelDb(float db)
{
    outputGain.setTargetDb(db - 3.0f);
}

void VocalMicPre::setHighPass(bool on)
{
    highPassOn = on;
    designHighPass();
}

void VocalMicPre::designHighPass()
{
    if (highPassOn)
        highPass[0].setHighPass(65.0f, 1.7f);
    else
        highPass[0].setIdentity();
    highPass[1].copyCoefficientsFrom(highPass[0]);
}

void VocalMicPre::process(BlockBuffer* io, int channels)
{
    const float in = inputGain.step();
    const float out = outputGain.step();
    for (int c = 0; c < channels; ++c)
    {
        float* x = io[c].data;
        blockScaleInPlace(x, in);
        if (voicing != 0)
            stages[static_cast<size_t>(c)].process(&io[c], &scratch);
        blockScaleInPlace(x, out);
        highPass[static_cast<size_t>(c)].processInPlace(x);
    }
    peaks.take(io, channels);
}
