#include "models/saturation/DBX180A.h"

#include "dsp/block/BlockOps.h"
#include "dsp/dynamics/TimeConstant.h"
#include "dsp/filters/Series.h"
#include "models/common/Gains.h"
#include "models/common/MeterBank.h"

#include <algorithm>
#include <cmath>

void CompanderChannel::prepare(float rate)
{
    sampleRate = rate;
    for (BiquadSection* s : {&inputHighPass, &preEmphasis, &detectorHighPass, &detectorWeighting})
        s->sampleRate = rate;
    highPass16.sampleRate = rate;
    inputHighPass.setHighPass(16.0f, 1.2f);
    // 0.25 at low frequencies rising to 1 at high ones, then a low-pass far above the audio band.
    preEmphasis.setCascade(0.42f, 1000.0f, 0.42f, 4000.0f, 0.0f, 125660.0f, 1.0f, 125660.0f);
    highPass16.setHighPass(16.0f);
    detectorHighPass.setHighPass(16.0f, 1.2f);
    // The detector listens mostly above a few hundred hertz.
    detectorWeighting.setCascade(0.0396f, 400.0f, 0.0396f, 3400.0f, 1.0f, 0.0f, 1.0f, 314.15f);
    attack = timeConstantCoefficient(0.015f, rate);
    release = timeConstantCoefficient(0.15f, rate);
}

void CompanderChannel::reset()
{
    highPass16.clear();
    inputHighPass.clear();
    preEmphasis.clear();
    detectorHighPass.clear();
    detectorWeighting.clear();
    logLevel = restLogLevel;
    loopGain = restGain;
}

void CompanderChannel::process(float* out, const float* in, float gainIn, float gainOut)
{
    inputHighPass.process(out, in);
    highPass16.processInPlace(out);
    preEmphasis.processInPlace(out);
    // Times 4 undoes the pre-emphasis's 0.25 at low frequencies.
    blockScaleInPlace(out, 4.0f * gainIn);

    series::BiquadRunner highPass(detectorHighPass);
    series::BiquadRunner weighting(detectorWeighting);
    float g = loopGain, level = logLevel;
    for (int i = 0; i < blockSize; ++i)
    {
        const float z = out[i] * g;
        out[i] = z;
        const float u = weighting(highPass(z));
        const float f = std::max(restLogLevel, std::log(u * u + 1e-7f));
        if (f > level)
            level += (f - level) * (f - level) * attack;
        else
            level += (f - level) * release;
        g = std::exp(-0.5f * level);
    }
    highPass.store();
    weighting.store();
    loopGain = g;
    logLevel = level;
    blockScaleInPlace(out, 0.08f * gainOut);
}

DBX180A::DBX180A() : TableEffect(rows)
{
    prepare(1, 1, 44100.0f);
    reset();
    setAtOnce(dryGain, 0.5f);
    setAtOnce(wetGain, 0.5f);
    setAtOnce(levelGain, 1.0f);
    inputGain = outputGain = 1.0f;
    meter.setMode(MeterBallistics::fast);
}

void DBX180A::prepare(int inputs, int outputs, float rate)
{
    for (CompanderChannel& c : channel)
        c.prepare(rate);
    meter.setSampleRate(rate);
    channels = std::clamp(inputs, 1, 2);
    outputCount = outputs < 1 ? channels : outputs;
}

void DBX180A::reset()
{
    for (CompanderChannel& c : channel)
        c.reset();
    meter.reset();
}

void DBX180A::applyParameter(int index, float value, float normalised)
{
    switch (index)
    {
    case dry:
        dryGain.setTargetLinear(value / 100.0f);
        break;
    case wet:
        wetGain.setTargetLinear(value / 100.0f);
        break;
    case compression:
        inputGain = decibelsToGain(32.0f * normalised - 16.0f);
        outputGain = decibelsToGain(9.0f - 18.0f * normalised);
        break;
    case level:
        levelGain.setTargetDb(value);
        break;
    default:
        break;
    }
}

void DBX180A::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    const float d = dryGain.step();
    const float w = wetGain.step();
    const float l = levelGain.step();
    if (active == 0)
    {
        meter.releaseBlock();
        return;
    }
    const int count = std::min(outputCount, 2);
    for (int c = 0; c < count; ++c)
    {
        // A mono source feeds the second output as well.
        const float* in = inputs[std::min(c, channels - 1)].data;
        float* out = outputs[c].data;
        channel[static_cast<size_t>(c)].process(out, in, inputGain, outputGain);
        blockScaleInPlace(out, w * l);
        if (c == 0)
            meter.processMono(out);
        blockMultiplyAdd(out, in, d * l);
    }
}

float DBX180A::getMeter(int)
{
    return levelDb(meter.output);
}
