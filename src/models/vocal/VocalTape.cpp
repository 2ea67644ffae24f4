/*
 * Turns one block of input into taped output along one of two paths picked by the voicing: the
 * machine model, or a chain of gain, shelf, clipper, high-pass and shelf for voicings 8 and 9.
 * Both paths then share the dry mix, the smoothed level and the peak reading. The voicing and the
 * amount are stored together because the chain's design depends on both, so a change of either
 * redesigns it. The filters take their coefficients from the sample rate, so prepare designs them
 * again whenever the rate changes.
 */
#include "models/vocal/VocalTape.h"

#include "dsp/block/BlockOps.h"
#include "models/common/Gains.h"

#include <utility>

namespace
{

struct MachineVoicing
{
    float speed = 0.0f;
    float bias = 0.0f;
    float wow = 0.0f;
};

// Voicings 0 to 7.
constexpr MachineVoicing machineVoicings[] = {
    {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 0, 0.1f}, {1, 0, 0.15f},
};

} // namespace

VocalTape::VocalTape()
{
    setVoicing(0);
    using Machine = TapeMachineSim;
    for (const auto& [row, value] : {std::pair{Machine::recLevel, 0.0f},
                                     {Machine::playBackLevel, 0.0f},
                                     {Machine::noiseLevel, 0.0f},
                                     {Machine::meterMode, 0.0f},
                                     {Machine::meterCalibration, 0.0f},
                                     {Machine::meterFullScale, 3.0f},
                                     {Machine::oversampling, 0.0f},
                                     {Machine::blend, 1.0f}})
        machine.setParameter(row, false, value);
    // Voicing 0 leaves the shelves undesigned, so they start as pass-throughs until voicing 8 or 9
    // designs them.
    for (BiquadSection& section : firstShelf)
        section.setIdentity();
    for (BiquadSection& section : secondShelf)
        section.setIdentity();
    clipper.setup(ClipCurve::quadraticKnee, 1.0f, -1.0f, 0.75f, -0.75f);
}

void VocalTape::prepare(int channels, float rate)
{
    machine.prepare(channels, channels, rate);
    for (int c = 0; c < 2; ++c)
    {
        firstShelf[static_cast<size_t>(c)].sampleRate = rate;
        secondShelf[static_cast<size_t>(c)].sampleRate = rate;
        highPass[static_cast<size_t>(c)].sampleRate = rate;
    }
    // The rate has to be stored before this design. Channel 1 copies the result instead of
    // repeating the calculation.
    highPass[0].setHighPass(35.0f);
    highPass[1].copyCoefficientsFrom(highPass[0]);
    // Setting the same voicing again redesigns the shelves of voicings 8 and 9 for the new rate.
    setVoicing(voicing);
}

void VocalTape::reset()
{
    machine.reset();
    for (int c = 0; c < 2; ++c)
    {
        firstShelf[static_cast<size_t>(c)].clear();
        secondShelf[static_cast<size_t>(c)].clear();
        highPass[static_cast<size_t>(c)].clear();
    }
}

void VocalTape::setVoicing(int newVoicing)
{
    voicing = newVoicing;
    if (ownSaturator())
    {
        designSaturator();
        return;
    }
    // The machine keeps the levels that the amount last gave it.
    const MachineVoicing& v = machineVoicings[voicing >= 1 && voicing <= 7 ? voicing : 0];
    machine.setParameter(TapeMachineSim::tapeSpeed, false, v.speed);
    machine.setParameter(TapeMachineSim::bias, false, v.bias);
    machine.setParameter(TapeMachineSim::wowFlutter, false, v.wow);
}

// The two levels move in opposite directions: an amount of 10 gives 7 for recording and -7 for
// playback, so more drive isn't simply more output.
void VocalTape::setAmount(float newAmount)
{
    amount = newAmount;
    if (ownSaturator())
        designSaturator();
    else
    {
        machine.setParameter(TapeMachineSim::recLevel, false, amount - 3.0f);
        machine.setParameter(TapeMachineSim::playBackLevel, false, -(amount - 3.0f));
    }
}

void VocalTape::setBlend(float position)
{
    wetShare = position;
    machine.setParameterNormalised(TapeMachineSim::blend, false, position);
}

void VocalTape::designSaturator()
{
    const float a = amount;
    // An amount of 15 gives d = 1 and the top of 24 gives 1.6; zero and below give 0.
    const float d = a > 0.0f ? a / 15.0f : 0.0f;
    if (voicing == 8)
    {
        // Past an amount of 23.08, k turns negative and swaps the clipper's sides.
        drive = decibelsToGain(8.0f * d + a);
        const float k = 1.0f - 0.65f * d;
        clipper.setup(ClipCurve::quadraticKnee, 0.9f * k, -0.9f * k, 0.6f * k, -0.45f * k);
        firstShelf[0].setDoubleShelf(500.0f, decibelsToGain(-10.0f * d), 3000.0f, decibelsToGain(-6.0f * d));
        secondShelf[0].setDoubleShelf(500.0f, decibelsToGain(5.0f * d), 7000.0f, decibelsToGain(-4.0f * d));
    }
    else
    {
        // At an amount of 24, k is 0.2, so the clipper's first pair shrinks to 0.14 and -0.14.
        drive = decibelsToGain(a);
        const float k = 1.0f - 0.5f * d;
        clipper.setup(ClipCurve::quadraticKnee, 0.7f * k, -0.7f * k, 0.6f * k, -0.6f * k);
        firstShelf[0].setLowShelf(3.0f, 400.0f, 1.42f, 1.42f);
        secondShelf[0].setLowShelf(-4.0f, 400.0f, 1.42f, 1.42f);
    }
    firstShelf[1].copyCoefficientsFrom(firstShelf[0]);
    secondShelf[1].copyCoefficientsFrom(secondShelf[0]);
}

// The dry signal is read from the inputs after the outputs are written, so the two must not share
// memory. The filter arrays hold two channels, which is the most this path can take.
void VocalTape::process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels)
{
    if (ownSaturator())
        for (int c = 0; c < channels; ++c)
        {
            const auto k = static_cast<size_t>(c);
            float* y = outputs[c].data;
            blockScale(y, inputs[c].data, drive);
            firstShelf[k].processInPlace(y);
            clipper.processInPlace(y, blockSize);
            highPass[k].processInPlace(y);
            secondShelf[k].processInPlace(y);
        }
    else
        machine.process(outputs, inputs, 0);

    // Stepped once per block, outside the loop, so both channels get the same gain.
    const float gain = level.step();
    for (int c = 0; c < channels; ++c)
    {
        float* y = outputs[c].data;
        blockLerpTowards(y, inputs[c].data, 1.0f - wetShare);
        blockScaleInPlace(y, gain);
    }
    peaks.take(outputs, channels);
}
