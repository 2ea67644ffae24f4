/*
 * Compresses a stereo pair, or its mid and side, then adds tone colour, a parallel dry share and a
 * driven output circuit. Parameter changes go to the compressor stages, except the revision, which
 * redesigns the colour filters and output mode together, and the harmonics amount. Each block
 * takes its input gain in process, and processCore then runs the stages, the colour and the mix in
 * an order that depends on the mode. Both modes end in the same output circuit, whose drive is the
 * revision's constant times the harmonics gain.
 */
#include "models/dynamics/Comp160DSP.h"

#include "dsp/block/BlockOps.h"
#include "models/common/Gains.h"
#include "models/common/MidSide.h"
#include "models/common/ParallelMix.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float sideScale = 0.5f;

} // namespace

// The output circuit is initialised before prepare, because prepare reaches updateRevision, which
// sets that circuit's mode. The qualified calls make plain that dispatch stops at this class
// during construction.
Comp160DSP::Comp160DSP() : MidSideDynamics(rows, sharedRowsOf<Comp160DSP>(ModeChange::preparesAgain))
{
    outputCircuit.init();
    Comp160DSP::prepare(2, 2, 44100.0f);
    Comp160DSP::reset();
}

void Comp160DSP::reset()
{
    MidSideDynamics::reset();
    for (int c = 0; c < 2; ++c)
    {
        lowColour[c].clear();
        highColour[c].clear();
    }
    outputCircuit.reset();
}

// Everything below runs at the rate storePrepare returns, not at the caller's rate. The colour
// filters must hold that rate before updateRevision designs them, or their corner frequencies
// would be wrong.
void Comp160DSP::prepare(int inputs, int, float rate)
{
    const float workingRate = storePrepare(inputs, rate);
    stages.prepare(channels, workingRate);
    meters.setSampleRate(workingRate);
    for (int c = 0; c < 2; ++c)
        lowColour[c].sampleRate = highColour[c].sampleRate = workingRate;
    updateRevision();
    outputCircuit.setSampleRate(channels, workingRate);
}

// Needed after a change of revision or of sample rate. Only element 0 of each colour pair is
// designed; element 1 takes its coefficients, so both channels share one response.
void Comp160DSP::updateRevision()
{
    switch (unitRevision)
    {
    case 1:
        lowColour[0].setPeak(1.5f, 80.0f, 0.6f);
        highColour[0].setHighShelf(-1.0f, 6000.0f, 0.46f, 0.46f);
        outputCircuit.setMode(Comp160Stage::shelves4Db);
        driveConstant = 1.2f;
        break;
    case 2:
        lowColour[0].setIdentity();
        highColour[0].setIdentity();
        outputCircuit.setMode(Comp160Stage::bellAndDip);
        driveConstant = 0.2f;
        break;
    default:
        lowColour[0].setPeak(-0.8f, 450.0f, 0.4f);
        highColour[0].setPeak(-0.8f, 6000.0f, 0.4f);
        outputCircuit.setMode(Comp160Stage::bellAndDip);
        driveConstant = 0.8f;
        break;
    }
    lowColour[1].copyCoefficientsFrom(lowColour[0]);
    highColour[1].copyCoefficientsFrom(highColour[0]);
    // The stages' own modes 1 to 3 belong to the unit revisions.
    stages.forAll([&](TQdbx160& stage) { stage.setRevision(unitRevision + 1); });
}

void Comp160DSP::applyOwnRow(int index, float value, float n)
{
    auto both = [this](int row, float v) { stages.forMain([row, v](TQdbx160& s) { s.setParameter(row, false, v); }); };
    // The compression control is the stage's ratio row by its position: 20^position.
    const float ratio = std::pow(20.0f, value);
    switch (index)
    {
    case threshold:
        both(TQdbx160::threshold, value);
        break;
    case overeasy:
        both(TQdbx160::overeasy, value);
        break;
    case compression:
        // Position 0 gives a ratio of 1, 0.5 about 4.47 and 1 gives 20, so equal turns multiply
        // the ratio equally.
        both(TQdbx160::compression, ratio);
        break;
    case outputGain:
        both(TQdbx160::makeup, value);
        break;
    case sideThreshold:
        stages.side.setParameter(TQdbx160::threshold, false, value);
        break;
    case sideOvereasy:
        stages.side.setParameter(TQdbx160::overeasy, false, value);
        break;
    case sideCompression:
        stages.side.setParameter(TQdbx160::compression, false, ratio);
        break;
    case sideOutputGain:
        stages.side.setParameter(TQdbx160::makeup, false, value);
        break;
    case revision:
        // The clamp keeps the value passed on to the stages, which is one higher, within 1 to 3.
        unitRevision = std::clamp(static_cast<int>(value), 0, 2);
        updateRevision();
        break;
    case harmonics:
        // The bottom of the control leaves a gain of 0.02, about -34 dB, so the drive never
        // reaches zero: revision 0 gives 0.8 * 0.02 = 0.016.
        harmonicsGain = n < 0.001f ? 0.02f : decibelsToGain(value);
        break;
    case lfSensitivity:
        stages.forAll([&](TQdbx160& stage) { stage.setLfSensitivity(value); });
        break;
    default:
        break;
    }
}

void Comp160DSP::processCore(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    // Stepped once, ahead of the branch, so both modes and both channels use the same gains for
    // the block.
    const MixGains mix = stepMixGains(parallelMix, masterOut);

    if (midSideActive())
        runMidSide(outputs, inputs[0], inputs[1], inputs + 2, sideChainCount, sideScale,
                   [&](BlockBuffer(&w)[2], KeyedBlock& midIn, KeyedBlock& sideIn)
                   {
                       runMidSideStages(w, midIn, sideIn);
                       const BlockBuffer* dryPaths[2] = {&midIn.signal(), &sideIn.signal()};
                       // The colour sits between the wet gain and the dry sum here.
                       for (int c = 0; c < 2; ++c)
                       {
                           // Index 0 is mid and 1 is side here, so the second colour pair filters
                           // the side signal. The dry share is added after the filters and stays
                           // uncoloured.
                           blockScaleInPlace(w[c].data, mix.wet);
                           lowColour[c].processInPlace(w[c].data);
                           highColour[c].processInPlace(w[c].data);
                           blockMultiplyAdd(w[c].data, dryPaths[c]->data, mix.dry);
                       }
                   });
    else
        runStereo(outputs, inputs,
                  [&](BlockBuffer* o, const BlockBuffer* i)
                  {
                      stages.stereo.process(o, i, sideChainCount);
                      for (int c = 0; c < channels; ++c)
                      {
                          lowColour[c].processInPlace(o[c].data);
                          highColour[c].processInPlace(o[c].data);
                          mixParallel(o[c], i[c], mix.wet, mix.dry);
                      }
                  });
    // This follows the parallel mix, so the dry share passes the output circuit too.
    outputCircuit.process(outputs, driveConstant * harmonicsGain);
}

void Comp160DSP::process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount)
{
    BlockBuffer scaled[OversamplingDriver::maxInputs];
    runWorkingPath(outputs, inputs, sideChainCount, masterIn.step(), scaled);
}

float Comp160DSP::getMeter(int index)
{
    // The main lamps follow the stage of the current mode, while the side lamps read the side
    // stage in either mode. Of each pair exactly one reads 1.
    const TQdbx160& main = stages.main(midSideActive());
    switch (index)
    {
    case belowThresholdMeter:
        return main.isAboveThreshold() ? 0.0f : 1.0f;
    case aboveThresholdMeter:
        return main.isAboveThreshold() ? 1.0f : 0.0f;
    case sideBelowThresholdMeter:
        return stages.side.isAboveThreshold() ? 0.0f : 1.0f;
    case sideAboveThresholdMeter:
        return stages.side.isAboveThreshold() ? 1.0f : 0.0f;
    default:
        return sharedMeter(index);
    }
}
