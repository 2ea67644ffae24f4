#include "models/saturation/Dolby361.h"

#include "dsp/block/BlockOps.h"
#include "dsp/dynamics/TimeConstant.h"
#include "models/common/Gains.h"

#include <algorithm>
#include <cmath>

void CompanderBandSet::init()
{
    for (size_t k = 0; k < bands.size(); ++k)
    {
        bands[k].clipper.setup(ClipCurve::quadraticKnee, 0.5f, -0.5f, 0.2f, -0.2f);
        bands[k].fast = k >= 2;
    }
    outputClipper.setup(ClipCurve::quadraticKnee, 1.0f, -1.0f, 0.7f, -0.7f);
    vocalMod = false;
}

void CompanderBandSet::prepare(float rate)
{
    lowPass80.sampleRate = highPass3000.sampleRate = highPass9000.sampleRate = rate;
    lowPass80.setLowPass(80.0f, 2.0f);
    highPass3000.setHighPass(3000.0f, 2.0f);
    highPass9000.setHighPass(9000.0f, 2.0f);
    for (Band& band : bands)
    {
        band.attack = timeConstantCoefficient(band.fast ? 0.01f : 0.02f, rate);
        band.release = timeConstantCoefficient(band.fast ? 0.06f : 0.12f, rate);
    }
}

void CompanderBandSet::reset()
{
    lowPass80.clear();
    highPass3000.clear();
    highPass9000.clear();
    for (Band& band : bands)
        band.envelope = 0.0f;
}

void CompanderBandSet::process(float* out, const float* in)
{
    // Band 1 is what the low and the 3 kHz bands leave; band 3 lies inside band 2, so the top octaves count twice.
    BlockBuffer split[4];
    lowPass80.process(split[0].data, in);
    highPass3000.process(split[2].data, in);
    highPass9000.process(split[3].data, in);
    blockSubtract(split[1].data, in, split[0].data);
    blockSubtractInPlace(split[1].data, split[2].data);

    for (size_t k = 0; k < bands.size(); ++k)
    {
        Band& band = bands[k];
        float* x = split[k].data;
        float env = band.envelope;
        for (int i = 0; i < blockSize; ++i)
        {
            // +20 dB while quiet, falling to unity at an envelope of 9/110 and to -40 dB just above it.
            const float y = x[i] * std::max(0.01f, 10.0f - 110.0f * env);
            x[i] = y;
            const float a = std::fabs(y);
            if (a > env)
                env += (a - env) * (a - env) * band.attack;
            else
                env += (std::max(0.0f, a - 0.08f) - env) * band.release;
        }
        band.envelope = env;
        band.clipper.processInPlace(x, blockSize);
    }

    if (vocalMod)
        blockAdd(out, split[2].data, split[3].data);
    else
    {
        blockAdd(out, split[1].data, split[0].data);
        blockAddInPlace(out, split[2].data);
        blockAddInPlace(out, split[3].data);
    }
    outputClipper.processInPlace(out, blockSize);
}

Dolby361::Dolby361() : TableEffect(rows)
{
    for (CompanderBandSet& set : bandSets)
        set.init();
    prepare(1, 1, 44100.0f);
    reset();
    vocalModOn = false;
    inputGain = outputGain = 1.0f;
    setAtOnce(dryGain, 0.5f);
    setAtOnce(wetGain, 0.5f);
    setAtOnce(levelGain, 1.0f);
}

void Dolby361::prepare(int inputs, int outputs, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    outputCount = outputs <= 0 ? channels : outputs;
    for (CompanderBandSet& set : bandSets)
        set.prepare(rate);
}

void Dolby361::reset()
{
    for (CompanderBandSet& set : bandSets)
        set.reset();
}

void Dolby361::applyParameter(int index, float value, float normalised)
{
    switch (index)
    {
    case dry:
        dryGain.setTargetLinear(value / 100.0f);
        break;
    case vocalMod:
        vocalModOn = value >= 0.5f;
        for (CompanderBandSet& set : bandSets)
            set.vocalMod = vocalModOn;
        break;
    case compression:
        inputGain = decibelsToGain(24.0f * normalised - 24.0f);
        outputGain = decibelsToGain(18.0f - 20.0f * normalised);
        break;
    case wet:
        wetGain.setTargetLinear(value / 100.0f);
        break;
    case level:
        levelGain.setTargetDb(value);
        break;
    default:
        break;
    }
}

void Dolby361::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    const float d = dryGain.step();
    const float w = wetGain.step();
    const float l = levelGain.step();
    // A mono source feeds the second output as well.
    const int count = std::min(outputCount, 2);
    for (int c = 0; c < count; ++c)
    {
        const float* in = inputs[std::min(c, channels - 1)].data;
        float* out = outputs[c].data;
        BlockBuffer driven;
        blockScale(driven.data, in, inputGain);
        bandSets[static_cast<size_t>(c)].process(out, driven.data);
        blockAddInPlace(out, in);
        blockScaleInPlace(out, w * l * 0.5f);
        blockScaleInPlace(out, outputGain);
        blockMultiplyAdd(out, in, d * l);
    }
}
