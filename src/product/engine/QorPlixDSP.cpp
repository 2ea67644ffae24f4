#include "product/engine/QorPlixDSP.h"

#include "dsp/block/BlockOps.h"

#include <algorithm>

namespace
{

// The side strip works 2.5 times (about 8 dB) hotter; its output is scaled back by 0.4.
constexpr float sideHotter = 2.5f;
constexpr float sideReturn = 0.4f;

// Processor rows of each strip section: the "Normal/Mid" rows start at 0, the side rows at 16, and the master rows
// (from "Stereo On") map onto the strip's rows from its own "Stereo On".
constexpr int sideRowOffset = QorPlixDSP::sideInputTrim;
constexpr int masterRowOffset = static_cast<int>(QorPlixDSP::stereoOn) - static_cast<int>(MasteringStrip::stereoOn);

} // namespace

QorPlixDSP::QorPlixDSP() : TableEffect(rows)
{
    QorPlixDSP::prepare(1, 1, 44100.0f);
    QorPlixDSP::reset();

    stereoStrip.setParameter(MasteringStrip::inputTrim, false, 0.0f);
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip})
    {
        strip->setParameter(MasteringStrip::stereoOn, false, 0.0f);
        strip->setParameter(MasteringStrip::transformerOn, false, 0.0f);
    }
    masterStrip.setParameter(MasteringStrip::inputTrim, false, 0.0f);
    masterInputGain.setTargetLinear(1.0f);
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip})
        strip->outputInChannelSection = true;
}

void QorPlixDSP::reset()
{
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip, &masterStrip})
        strip->reset();
}

void QorPlixDSP::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    stereoStrip.prepare(channels, -1, rate);
    midStrip.prepare(1, -1, rate);
    sideStrip.prepare(1, -1, rate);
    masterStrip.prepare(channels, -1, rate);
}

void QorPlixDSP::setActive(int state)
{
    active = state;
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip})
        strip->setActive(state);
}

void QorPlixDSP::applyParameter(int index, float value, float normalised)
{
    // The frequency rows of the EQ arrive in Hz and reach the strips as a position 0..3.
    const bool isEqFrequency =
        index == midLowFreq || index == midHighFreq || index == sideLowFreq || index == sideHighFreq;
    const float sent = isEqFrequency ? normalised * 3.0f : value;

    if (index == midInputTrim)
    {
        // In stereo mode the input level is set by the master input trim alone.
        midStrip.setParameter(MasteringStrip::inputTrim, false, sent);
    }
    else if (index < midOutputTrim)
    {
        stereoStrip.setParameter(index, false, sent);
        midStrip.setParameter(index, false, sent);
    }
    else if (index == midOutputTrim)
    {
        stereoStrip.setParameter(MasteringStrip::outputTrim, false, sent);
        midStrip.setParameter(MasteringStrip::outputTrim, false, sent);
    }
    else if (index < sideOutputTrim)
    {
        sideStrip.setParameter(index - sideRowOffset, false, sent);
    }
    else if (index == sideOutputTrim)
    {
        sideStrip.setParameter(MasteringStrip::outputTrim, false, sent);
    }
    else if (index == masterInputTrim)
    {
        masterInputGain.setTargetDb(value);
    }
    else if (index == midSideMode)
    {
        midSideModeOn = value > 0.5f;
    }
    else if (index < meterCalibration)
    {
        masterStrip.setParameter(index - masterRowOffset, false, sent);
    }
    else
    {
        meterCalibrationDb = value;
    }
}

void QorPlixDSP::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    const float a = masterInputGain.step();
    if (!active)
    {
        midStrip.fallOutputMeters();
        sideStrip.fallOutputMeters();
        masterStrip.fallOutputMeters();
        // The bypass keeps the active path's 4-sample latency.
        for (int c = 0; c < channels; ++c)
            stereoStrip.bypassChannel(c, &outputs[c], &inputs[c]);
        return;
    }

    if (inMidSide())
    {
        const float* left = inputs[0].data;
        const float* right = inputs[1].data;
        BlockBuffer encodedMid, encodedSide, mid, side;
        for (int i = 0; i < blockSize; ++i)
        {
            encodedMid.data[i] = (left[i] + right[i]) * a * 0.5f;
            encodedSide.data[i] = (left[i] - right[i]) * a * 0.5f * sideHotter;
        }
        // The two channel sections side by side.
        MasteringStrip::processChannelSections(midStrip, mid, encodedMid, sideStrip, side, encodedSide);
        blockScaleInPlace(side.data, sideReturn);
        blockAdd(outputs[0].data, mid.data, side.data);
        blockSubtract(outputs[1].data, mid.data, side.data);
    }
    else
    {
        BlockBuffer scaled[2];
        for (int c = 0; c < channels; ++c)
            blockScale(scaled[c].data, inputs[c].data, a);
        stereoStrip.processChannelSection(outputs, scaled);
    }
    masterStrip.processMasterSection(outputs);
}

float QorPlixDSP::getMeter(int index)
{
    const bool midSide = inMidSide();
    MasteringStrip& front = midSide ? midStrip : stereoStrip;
    switch (index)
    {
    case 0:
        return levelDb(front.outputMeterDb(0));
    case 1:
        if (midSide || channels < 2)
            return levelDb(midStrip.outputMeterDb(0));
        return levelDb(stereoStrip.outputMeterDb(1));
    case 2:
        return front.readGainReduction();
    case 3:
    case 4:
        return levelDb(sideStrip.outputMeterDb(0));
    case 5:
        return sideStrip.readGainReduction();
    case 6:
        return levelDb(masterStrip.outputMeterDb(0));
    case 7:
        return levelDb(masterStrip.outputMeterDb(channels >= 2 ? 1 : 0));
    case 8:
        return active ? front.readDriveIndicator() : 0.0f;
    case 9:
        return active ? sideStrip.readDriveIndicator() : 0.0f;
    default:
        return 0.0f;
    }
}
