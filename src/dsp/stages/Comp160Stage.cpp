/*
 * Colours a compressor's output: each channel gets a low emphasis, a driven and low-passed copy
 * goes through the clipper's knee and is added back, and a second section takes the emphasis down
 * again. setMode designs the biquads on channel 0 and copies them to channel 1, so both match
 * while each keeps its own history. The coefficients come from setSampleRate, which ends in
 * setMode and so belongs between init and the first process call.
 */
#include "dsp/stages/Comp160Stage.h"

#include "dsp/block/BlockOps.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{

// The low-pass corners as the circuit has always been designed, with their squares as stored.
constexpr double radians3kHz = 18849.556640625;
// The squares are already float values, so the later cast changes nothing: 18849.556640625² is
// about 355305785.5, floats are 32 apart there, and the nearest is 355305792.
constexpr double squared3kHz = 355305792.0;
constexpr double radians2kHz = 12566.37109375;
constexpr double squared2kHz = 157913680.0;

// w² / (s² + 1.42·w·s + w²): unity gain at DC and a Q of 1/1.42, about 0.70.
void designLowPass(BiquadSection& section, double radians, double squared)
{
    section.setAnalog(0.0f, 0.0f, static_cast<float>(squared), 1.0f, static_cast<float>(1.42 * radians),
                      static_cast<float>(squared));
}

// (s² + boost·(w/q)·s + w²) / (s² + cut·(w/q)·s + w²): a bell with boost > 1, a dip with cut > 1.
void designBell(BiquadSection& section, double radians, double squared, double inverseQ, double boost, double cut)
{
    section.setAnalog(1.0f, static_cast<float>(boost * inverseQ * radians), static_cast<float>(squared), 1.0f,
                      static_cast<float>(cut * inverseQ * radians), static_cast<float>(squared));
}

} // namespace

void Comp160Stage::init()
{
    reset();
    clipper.setup(ClipCurve::quadraticKnee, 16.0f, -12.0f, 0.0f, 0.0f);
    // Only records the mode; the filters are designed once setSampleRate passes it to setMode.
    mode = flat;
}

void Comp160Stage::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        boost[c].clear();
        cut[c].clear();
        lowPass[c].clear();
        highPass[c].clear();
    }
}

void Comp160Stage::setSampleRate(int channelCount, float rate)
{
    channels = channelCount;
    sampleRate = rate;
    boost[0].sampleRate = rate;
    cut[0].sampleRate = rate;
    lowPass[0].sampleRate = rate;
    for (OnePoleSection& section : highPass)
    {
        section.sampleRate = rate;
        section.setHighPass(16.0f);
    }
    // Comes last, since the filters must be designed again for the new rate; it also hands the
    // rate to channel 1.
    setMode(mode);
}

void Comp160Stage::setMode(int newMode)
{
    mode = newMode;
    switch (mode)
    {
    case shelves4Db:
        boost[0].setLowShelf(4.0f, 120.0f, 0.7f, 0.7f);
        cut[0].setLowShelf(-4.0f, 120.0f, 0.7f, 0.7f);
        designLowPass(lowPass[0], radians3kHz, squared3kHz);
        break;
    case bellAndDip:
        // At the centre the s² and w² terms cancel and boost / cut remains: 10^0.125 is about
        // 1.334, or 20 · 0.125 = 2.5 dB, and a cut of 10^0.16 gives -3.2 dB.
        designBell(boost[0], 408.40704, 166796.3125, 1.4285715, std::pow(10.0f, 0.125f), 1.0);
        designBell(cut[0], 395.8407, 156689.86, 1.6666666, 1.0, std::pow(10.0f, 0.16f));
        designLowPass(lowPass[0], radians3kHz, squared3kHz);
        break;
    case shelves5Db:
        boost[0].setLowShelf(5.0f, 120.0f, 0.7f, 0.7f);
        cut[0].setLowShelf(-5.0f, 120.0f, 0.7f, 0.7f);
        designLowPass(lowPass[0], radians2kHz, squared2kHz);
        break;
    default:
        boost[0].setIdentity();
        cut[0].setIdentity();
        designLowPass(lowPass[0], radians3kHz, squared3kHz);
        break;
    }
    for (BiquadSection* sections : {boost, cut, lowPass})
    {
        sections[1].sampleRate = sections[0].sampleRate;
        sections[1].copyCoefficientsFrom(sections[0]);
    }
}

void Comp160Stage::process(BlockBuffer* blocks, float drive)
{
    // The sections exist for two channels; a wider layout leaves the further blocks alone.
    const int count = std::min(channels, 2);
    for (int c = 0; c < count; ++c)
    {
        float* signal = blocks[c].data;
        boost[c].processInPlace(signal);
        // The drive goes into a copy, so the emphasised signal stays intact for the sum below.
        blockScale(scratch.data, signal, drive);
        lowPass[c].processInPlace(scratch.data);
        clipper.processKnee(scratch.data, blockSize);
        highPass[c].processInPlace(scratch.data);
        blockAddInPlace(signal, scratch.data);
        cut[c].processInPlace(signal);
    }
}
