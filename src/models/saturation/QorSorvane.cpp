#include "models/saturation/QorSorvane.h"

#include "dsp/block/BlockOps.h"
#include "models/common/Gains.h"

#include <algorithm>

QorSorvane::QorSorvane() : TableEffect(rows)
{
    prepare(1, 1, 44100.0f);
    setAtOnce(levelGain, 1.0f);
    reset();
}

void QorSorvane::prepare(int inputs, int outputs, float rate)
{
    fourBand.prepare(inputs, outputs, rate);
    feedback.prepare(inputs, outputs, rate);
    channels = std::clamp(inputs, 1, 2);
    outputCount = outputs <= 0 ? channels : outputs;
}

void QorSorvane::reset()
{
    fourBand.reset();
    feedback.reset();
}

void QorSorvane::setAt(TEffect& inner, int index, float position)
{
    inner.setParameterNormalised(index, false, position);
}

void QorSorvane::updateFourBandWet()
{
    // More compression lets more of the enhanced bands through.
    setAt(fourBand, Dolby361::wet, (0.3f + 0.6f * compressionPosition) * wetPosition * wetPosition);
}

void QorSorvane::applyParameter(int index, float value, float normalised)
{
    switch (index)
    {
    case model:
    {
        const auto m = static_cast<int>(value) != 0 ? Model::feedback : Model::fourBand;
        if (m == selected)
            break;
        selected = m;
        // Switching never carries state over.
        if (m == Model::feedback)
            feedback.reset();
        else
            fourBand.reset();
        break;
    }
    case dry:
        setAt(fourBand, Dolby361::dry, normalised * normalised);
        setAt(feedback, DBX180A::dry, normalised * normalised);
        break;
    case wet:
        wetPosition = normalised;
        updateFourBandWet();
        setAt(feedback, DBX180A::wet, normalised * normalised);
        break;
    case vocalMod:
        fourBand.setParameter(Dolby361::vocalMod, false, value);
        break;
    case compression:
        compressionPosition = normalised;
        setAt(fourBand, Dolby361::compression, normalised);
        updateFourBandWet();
        break;
    case level:
        levelGain.setTargetDb(value);
        break;
    default:
        break;
    }
}

void QorSorvane::setActive(int state)
{
    active = state;
    feedback.setActive(state);
}

void QorSorvane::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    const int count = std::min({channels, outputCount, 2});
    if (active == 0)
    {
        // Only lets the detector fall.
        feedback.process(outputs, inputs, sideChainCount);
        for (int c = 0; c < count; ++c)
            blockCopy(&outputs[c], &inputs[c]);
        if (outputCount >= 2 && channels == 1)
            blockCopy(&outputs[1], &inputs[0]);
        return;
    }
    const float l = levelGain.step();
    if (selected == Model::feedback)
        feedback.process(outputs, inputs, sideChainCount);
    else
        fourBand.process(outputs, inputs, sideChainCount);
    for (int c = 0; c < std::min(outputCount, 2); ++c)
        blockScaleInPlace(outputs[c].data, l);
}
