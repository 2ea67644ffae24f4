#include "models/vocal/VocalCompressor.h"

#include "dsp/block/BlockOps.h"

namespace
{

// The compressors run 3.5 dB hotter than the chain and give it back afterwards.
constexpr float driveIn = 1.5f;
constexpr float driveOut = 1.0f / driveIn;

} // namespace

VocalCompressor::VocalCompressor()
{
    setVoicing(0);

    fet.setParameter(Urei1176::input, false, -24.0f);
    fet.setParameter(Urei1176::output, false, 0.0f);
    fet.setParameterNormalised(Urei1176::attack, false, 0.5f);
    fet.setParameterNormalised(Urei1176::release, false, 0.5f);
    fet.setParameter(Urei1176::ratio, false, 2.0f);
    fet.setParameter(Urei1176::sideInput, false, -24.0f);
    fet.setParameter(Urei1176::sideOutput, false, 0.0f);
    fet.setParameterNormalised(Urei1176::sideAttack, false, 0.5f);
    fet.setParameterNormalised(Urei1176::sideRelease, false, 0.5f);
    fet.setParameter(Urei1176::sideRatio, false, 2.0f);
    fet.setParameter(Urei1176::mode, false, 0.0f);
    fet.setParameter(Urei1176::parallel, false, 100.0f);
    fet.setParameter(Urei1176::meterCalibration, false, -14.0f);
    fet.setParameter(Urei1176::meterFullScale, false, 3.0f);
    fet.setParameter(Urei1176::revision, false, 1.0f);
    fet.setParameter(Urei1176::masterInLevel, false, 0.0f);
    fet.setParameter(Urei1176::masterOutput, false, 0.0f);
    fet.setParameterNormalised(Urei1176::harmonics, false, 0.0f);
    fet.setParameterNormalised(Urei1176::lfSensitivity, false, 0.0f);
    fet.setParameter(Urei1176::oversampling, false, 0.0f);

    opto.setParameter(DynamicsLA2A::gain, false, 0.0f);
    opto.setParameter(DynamicsLA2A::peakReduction, false, 0.0f);
    opto.setParameter(DynamicsLA2A::compLimit, false, 0.0f);
    opto.setParameter(DynamicsLA2A::sideGain, false, 0.0f);
    opto.setParameter(DynamicsLA2A::sidePeakReduction, false, 0.0f);
    opto.setParameter(DynamicsLA2A::sideCompLimit, false, 0.0f);
    opto.setParameter(DynamicsLA2A::model, false, 0.0f);
    opto.setParameter(DynamicsLA2A::inLevel, false, 0.0f);
    opto.setParameter(DynamicsLA2A::mode, false, 0.0f);
    opto.setParameterNormalised(DynamicsLA2A::sideChain, false, 0.0f);
    opto.setParameter(DynamicsLA2A::parallel, false, 100.0f);
    opto.setParameter(DynamicsLA2A::output, false, 0.0f);
    opto.setParameter(DynamicsLA2A::meterCalibration, false, -14.0f);
    opto.setParameter(DynamicsLA2A::meterFullScale, false, 3.0f);
    opto.setParameterNormalised(DynamicsLA2A::harmonics, false, 0.0f);
    opto.setParameter(DynamicsLA2A::oversampling, false, 0.0f);
    opto.setParameter(DynamicsLA2A::timeConstantModifier, false, 0.0f);
}

void VocalCompressor::prepare(int channels, float rate)
{
    fet.prepare(channels, channels, rate);
    opto.prepare(channels, channels, rate);
    expander.prepare(channels, rate);
}

void VocalCompressor::reset()
{
    expander.reset();
    fet.reset();
    opto.reset();
}

void VocalCompressor::setVoicing(int voicing)
{
    switch (voicing)
    {
    case 1:
        selected = &fet;
        fet.setParameter(Urei1176::revision, false, 1.0f);
        fet.setParameter(Urei1176::ratio, false, 3.0f);
        attackBase = releaseBase = 0.3f;
        break;
    case 2:
        selected = &fet;
        fet.setParameter(Urei1176::revision, false, 0.0f);
        fet.setParameter(Urei1176::ratio, false, 1.0f);
        attackBase = releaseBase = 0.5f;
        break;
    // The opto voicings leave the FET compressor's settings as they are.
    case 3:
        selected = &opto;
        opto.setParameter(DynamicsLA2A::model, false, 0.0f);
        break;
    case 4:
        selected = &opto;
        opto.setParameter(DynamicsLA2A::model, false, 1.0f);
        break;
    default:
        selected = &fet;
        fet.setParameter(Urei1176::revision, false, 1.0f);
        fet.setParameter(Urei1176::ratio, false, 0.0f);
        attackBase = releaseBase = 0.5f;
        break;
    }
    applyTimeRule();
}

void VocalCompressor::setAmount(float db, float position)
{
    fet.setParameter(Urei1176::input, false, db - 30.0f);
    fet.setParameter(Urei1176::output, false, 6.0f - 0.5f * db);
    opto.setParameterNormalised(DynamicsLA2A::peakReduction, false, 0.7f * position);
    opto.setParameterNormalised(DynamicsLA2A::gain, false, 0.2f + 0.4f * position);
}

void VocalCompressor::setTime(float position)
{
    time = position;
    applyTimeRule();
}

void VocalCompressor::applyTimeRule()
{
    // Positions beyond 0..1 are passed on: the compressors' own rows clamp them.
    fet.setParameterNormalised(Urei1176::attack, false, 0.7f * time + attackBase);
    fet.setParameterNormalised(Urei1176::release, false, releaseBase - 0.7f * time);
    opto.setParameter(DynamicsLA2A::timeConstantModifier, false, 2.0f * time - 1.0f);
}

void VocalCompressor::setLowFrequencySensitivity(float position)
{
    fet.setParameterNormalised(Urei1176::lfSensitivity, false, position);
    opto.setParameterNormalised(DynamicsLA2A::sideChain, false, position);
}

void VocalCompressor::setLevelDb(float db)
{
    fet.setParameter(Urei1176::masterOutput, false, db);
    opto.setParameter(DynamicsLA2A::output, false, db);
}

void VocalCompressor::process(BlockBuffer* outputs, const BlockBuffer* inputs, BlockBuffer* work, int channels)
{
    if (expander.isOn())
    {
        expander.process(work, inputs);
        for (int c = 0; c < channels; ++c)
            blockScaleInPlace(work[c].data, driveIn);
    }
    else
        for (int c = 0; c < channels; ++c)
            blockScale(work[c].data, inputs[c].data, driveIn);

    selected->process(outputs, work, 0);
    for (int c = 0; c < channels; ++c)
        blockScaleInPlace(outputs[c].data, driveOut);
    peaks.take(outputs, channels);
}
