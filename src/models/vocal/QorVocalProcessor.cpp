/*
 * Runs a vocal chain block by block and hands parameters, meter readings and display requests to
 * its modules. The microphone stage and the tape run inside the front end at the oversampled rate.
 * The modules up to the equaliser then work on the input channels in local buffers, and the space,
 * delay, limiter and master work on the output channels. runs() decides for each module but the
 * master whether it is called, and a skipped module is bridged by a copy where the next step reads
 * another buffer. A change of the oversampling factor has to be followed by prepare.
 */
#include "models/vocal/QorVocalProcessor.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"
#include "models/common/DisplayAxis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Every module's power row, in chain order; its solo row follows it.
constexpr std::array<int, QorVocalProcessor::moduleCount> powerRows{
    QorVocalProcessor::micPrePower,    QorVocalProcessor::tapePower,       QorVocalProcessor::enhancerPower,
    QorVocalProcessor::multibandPower, QorVocalProcessor::compressorPower, QorVocalProcessor::eqPower,
    QorVocalProcessor::spacePower,     QorVocalProcessor::delayPower,      QorVocalProcessor::limiterPower,
};

constexpr int displayPoints = VocalEqualiser::curvePoints;

// The analyser behind the display: 2048-point transforms from bin 1, up to one band per display point, a hop of
// half a transform, up to 20 kHz.
constexpr int analyserSize = 2048;
constexpr int analyserHopDivisor = 2;
constexpr float analyserTopHz = 20000.0f;

// The post-multiband level reads down to 1e-5, and -100 dB below.
float postMultibandDb(float level)
{
    return level < 1e-5f ? -100.0f : gainToDecibels(level);
}

void writeInt(float* data, int index, int value)
{
    // Copies the bits, not the value, so the reader must take the slot as an int again.
    std::memcpy(&data[index], &value, sizeof value);
}

} // namespace

QorVocalProcessor::QorVocalProcessor()
    : TableEffect(rows)
    , analyser(std::make_unique<SpectrumAnalyser>(analyserSize, 1, displayPoints, analyserHopDivisor, analyserTopHz))
{
    // prepare asks the front end for its factor, so the factor is set first.
    frontEnd.startAtBaseRate();
    prepare(1, 1, 44100.0f);
    reset();
    // The space starts on the first room; the other modules' parts set themselves up as they are built.
    space.loadResponse(0);
}

void QorVocalProcessor::prepare(int inputs, int outputs, float rate)
{
    // More than two channels are cut to two, and zero outputs means as many as there are inputs:
    // prepare(1, 0, rate) gives one in and one out.
    inputCount = std::clamp(inputs, 1, 2);
    outputCount = outputs <= 0 ? inputCount : std::clamp(outputs, 1, 2);
    sampleRate = rate;

    // Only the microphone stage and the tape get the raised rate: a factor of 2 at 48 kHz prepares
    // them for 96 kHz and the other modules for 48 kHz.
    const float frontEndRate = static_cast<float>(frontEnd.factor()) * rate;
    micPre.prepare(frontEndRate);
    tape.prepare(inputCount, frontEndRate);

    enhancer.prepare(inputCount, rate);
    multiband.prepare(inputCount, rate);
    compressor.prepare(inputCount, rate);
    equaliser.prepare(rate);
    analyser->prepare(inputCount, rate);

    space.prepare(outputCount, rate);
    delay.prepare(outputCount, rate);
    limiter.prepare(outputCount, rate);
}

void QorVocalProcessor::reset()
{
    micPre.reset();
    frontEnd.reset();
    tape.reset();
    enhancer.reset();
    multiband.reset();
    compressor.reset();
    equaliser.reset();
    space.reset();
    delay.reset();
    limiter.reset();
    analyser->reset();
    postMultibandLevel = 0.0f;
    for (ModulePeaks* peaks : {&micPre.peaks, &tape.peaks, &enhancer.peaks, &multiband.peaks, &compressor.peaks,
                               &equaliser.peaks, &space.peaks, &delay.peaks, &master.leftPeak, &master.rightPeak})
        peaks->clear();
}

int QorVocalProcessor::latencySamples() const
{
    return frontEnd.latency();
}

void QorVocalProcessor::setSwitch(int index, float normalised)
{
    // Finds the module that owns this row. The power row works inverted, as a mute; at exactly 0.5
    // power counts as on and solo as off. update follows once the changed flag is in place.
    for (int m = 0; m < moduleCount; ++m)
    {
        if (index == powerRows[static_cast<size_t>(m)])
            switches.setMute(m, normalised < 0.5f);
        else if (index == powerRows[static_cast<size_t>(m)] + 1)
            switches.setSolo(m, normalised > 0.5f);
        else
            continue;
        switches.update();
        return;
    }
}

void QorVocalProcessor::applyParameter(int index, float value, float n)
{
    // A setting is read in one of three forms: value in the row's own units, n as its normalised
    // position, and choice with the fraction cut off, so that 2.9 picks entry 2.
    const bool on = value > 0.5f;
    const auto choice = static_cast<int>(value);
    switch (index)
    {
    case micPrePower:
    case micPreSolo:
    case tapePower:
    case tapeSolo:
    case enhancerPower:
    case enhancerSolo:
    case multibandPower:
    case multibandSolo:
    case compressorPower:
    case compressorSolo:
    case eqPower:
    case eqSolo:
    case spacePower:
    case spaceSolo:
    case delayPower:
    case delaySolo:
    case limiterPower:
    case limiterSolo:
        setSwitch(index, n);
        break;

    case micPreModel:
        micPre.setVoicing(choice);
        break;
    case micGain:
        micPre.setGainDb(value);
        break;
    case micPhase:
        micPre.setPhaseInverted(n > 0.5f);
        break;
    case micLevel:
        micPre.setLevelDb(value);
        break;
    case micPreHighPass:
        micPre.setHighPass(on);
        break;

    case tapeModel:
        tape.setVoicing(choice);
        break;
    case tapeAmount:
        tape.setAmount(value);
        break;
    case tapeBlend:
        tape.setBlend(n);
        break;
    case tapeLevel:
        tape.setLevelDb(value);
        break;

    case enhancerModel:
        enhancer.setVoicing(choice);
        break;
    case enhancerAmount:
        enhancer.setAmount(n);
        break;
    case enhancerLevel:
        enhancer.setLevelDb(value);
        break;

    case multibandModel:
        multiband.setVoicing(choice);
        break;
    case deBoxAmount:
        multiband.setDeBoxAmountDb(value);
        break;
    case deBoxFreq:
        multiband.setDeBoxFrequency(value);
        break;
    case deEsserAmount:
        multiband.setDeEsserAmountDb(value);
        break;
    case deEsserFreq:
        multiband.setDeEsserFrequency(value);
        break;
    case multibandLevel:
        multiband.setLevelDb(value);
        break;
    case deBoxCue:
        multiband.setDeBoxListen(on);
        break;
    case deEsserCue:
        multiband.setDeEsserListen(on);
        break;

    case compressorModel:
        compressor.setVoicing(choice);
        break;
    case compressorAmount:
        compressor.setAmount(value, n);
        break;
    case compressorTime:
        compressor.setTime(n);
        break;
    case compressorLfSens:
        compressor.setLowFrequencySensitivity(n);
        break;
    case compressorLevel:
        compressor.setLevelDb(value);
        break;
    case expanderGate:
        compressor.setExpanderThresholdDb(value);
        break;

    case eqModel:
        equaliser.setVoicing(choice);
        break;
    case eqLowCut:
        equaliser.setLowCutHz(value);
        break;
    case eqLowGain:
        // Maps 0 to 1 onto -1 to 1 with 0 in the middle: n = 0.75 gives 0.5.
        equaliser.setLowGain(2.0f * n - 1.0f);
        break;
    case eqLowFreq:
        equaliser.setLowHz(value);
        break;
    case eqMidGain:
        equaliser.setMidGain(2.0f * n - 1.0f);
        break;
    case eqMidFreq:
        equaliser.setMidHz(value);
        break;
    case eqHighGain:
        equaliser.setHighGain(2.0f * n - 1.0f);
        break;
    case eqHighFreq:
        equaliser.setHighHz(value);
        break;
    case eqLowCutOn:
        equaliser.setLowCutOn(on);
        break;
    case eqLevel:
        equaliser.setLevelDb(value);
        break;
    case eqPosition:
        // Only sets a flag; process reads it at each block to call the equaliser either ahead of
        // the multiband or after the compressor.
        equaliserFirst = n < 0.5f;
        break;

    case spaceModel:
        space.loadResponse(choice);
        break;
    case spaceAmount:
        space.setAmount(n);
        break;
    case spaceWide:
        space.setWidth(value / 10.0f + 1.0f);
        break;
    case spaceTone:
        space.setTone(value / 10.0f);
        break;
    case spaceLevel:
        space.setLevelDb(value);
        break;
    case spaceDepth:
        space.setPreDelaySeconds(value);
        break;
    case reverbTimeMult:
        // The row counts in hundredths: 150 becomes a factor of 1.5.
        space.setLengthFactor(value * 0.01f);
        break;

    case delayModel:
        delay.setVoicing(choice);
        break;
    case delayAmount:
        delay.setAmount(n);
        break;
    case delayTime:
        delay.setTimeSeconds(value);
        break;
    case syncSpeed:
        delay.setSyncDivision(value);
        break;
    case delaySync:
        delay.setSync(value);
        break;
    case delayLevel:
        delay.setLevelDb(value);
        break;

    case limiterThreshold:
        limiter.setThreshold(value, n);
        break;
    case masterLeft:
        master.setLeftDb(value);
        break;
    case masterRight:
        master.setRightDb(value);
        break;
    case masterStereoMode:
        master.setMono(n < 0.5f);
        break;

    case oversampling:
        frontEnd.setFactor(OversamplingDriver::factorAtPosition(choice));
        // The factor changes the rate that the microphone stage and the tape run at, so they need
        // preparing anew. The stored counts are already in range and pass the clamps unchanged.
        prepare(inputCount, outputCount, sampleRate);
        break;

    default:
        break;
    }
}

void QorVocalProcessor::bypass(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    // Delayed as the oversampled path would delay it, so that switching keeps the timing.
    for (int c = 0; c < outputCount; ++c)
    {
        // A single input feeds both outputs. Input 0 is then read again after output 0 has been
        // written and delayed, so in that case the two arrays must not overlap.
        outputs[c] = inputs[std::min(c, inputCount - 1)];
        frontEnd.align(outputs[c], c);
    }
}

void QorVocalProcessor::frontEndBlock(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    // The microphone stage works in place and inputs is const, so it gets a copy.
    BlockBuffer in[2];
    std::copy_n(inputs, inputCount, in);
    if (runs(micPreModule))
        micPre.process(in, inputCount);
    if (runs(tapeModule))
        tape.process(outputs, in, inputCount);
    else
        std::copy_n(in, inputCount, outputs);
}

void QorVocalProcessor::runFrontEnd(BlockBuffer* outputs, const BlockBuffer* inputs)
{
    // The bypass's alignment delay runs on, so that a bypass that follows carries on from this block.
    for (int c = 0; c < outputCount; ++c)
    {
        BlockBuffer aligned = inputs[std::min(c, inputCount - 1)];
        // The aligned copy is dropped; the call only feeds the delay, for the same output channels
        // as bypass.
        frontEnd.align(aligned, c);
    }
    frontEnd.run(outputs, inputs, inputCount, inputCount,
                 [this](BlockBuffer* out, const BlockBuffer* in) { frontEndBlock(out, in); });
}

void QorVocalProcessor::followPostMultibandLevel(const BlockBuffer* blocks)
{
    float peak = 0.0f;
    for (int c = 0; c < inputCount; ++c)
        peak = std::max(peak, blockPeak(blocks[c].data));
    // Rises at once and falls by a fraction of the gap per block: from 1, with silence coming in,
    // the next value is 0.98. Above 48 kHz blocks follow each other faster, and the halved
    // fraction keeps the fall time similar at twice the rate.
    if (peak > postMultibandLevel)
        postMultibandLevel = peak;
    else
        postMultibandLevel += (peak - postMultibandLevel) * (sampleRate <= 48000.0f ? 0.02f : 0.01f);
    // The exponential fall only creeps towards zero, so its tail is cut off here.
    if (postMultibandLevel < silentLevel)
        postMultibandLevel = 0.0f;
}

void QorVocalProcessor::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    if (active == 0)
    {
        bypass(outputs, inputs);
        return;
    }

    // The chain up to the equaliser runs on the inputs' channels, in blocks of its own: with one output and two
    // inputs there is no second output to work in.
    BlockBuffer chain[2], work[2];
    runFrontEnd(chain, inputs);

    if (runs(enhancerModule))
        enhancer.process(work, chain, inputCount);
    else
        std::copy_n(chain, inputCount, work);

    // Taps the signal ahead of both places the equaliser can take, so the spectrum does not show
    // the equaliser's effect.
    analyser->process(work);

    if (equaliserFirst && runs(equaliserModule))
        equaliser.process(work, work, inputCount);

    if (runs(multibandModule))
        multiband.process(work, chain, inputCount);
    followPostMultibandLevel(work);

    // chain still holds the front end's output here and goes in as a further input, so nothing may
    // overwrite it before this call.
    if (runs(compressorModule))
        compressor.process(work, work, chain, inputCount);

    // Both branches leave the result in chain. An equaliser that has already run ahead of the
    // multiband takes the copy, so it runs at most once per block.
    if (!equaliserFirst && runs(equaliserModule))
        equaliser.process(chain, work, inputCount);
    else
        std::copy_n(work, inputCount, chain);

    // From here on the chain has the outputs' channels: a mono voice becomes stereo in the space.
    for (int c = 0; c < outputCount; ++c)
        outputs[c] = chain[std::min(c, inputCount - 1)];

    if (runs(spaceModule))
        space.process(outputs);

    // The signal goes from outputs to work and back: the delay writes work and the limiter reads
    // it. The copies stand in for a stage that is off, so the result ends up in outputs for the
    // master.
    if (runs(delayModule))
        delay.process(work, outputs, outputCount);
    else
        std::copy_n(outputs, outputCount, work);

    if (runs(limiterModule))
        limiter.process(outputs, work);
    else
        std::copy_n(work, outputCount, outputs);

    master.process(outputs, outputCount);
}

float QorVocalProcessor::getMeter(int index)
{
    ModulePeaks* modulePeaks[] = {&micPre.peaks,     &tape.peaks,      &enhancer.peaks, &multiband.peaks,
                                  &compressor.peaks, &equaliser.peaks, &space.peaks,    &delay.peaks};
    // The division below picks the module from the index. This needs micPrePeakMeter to be 0 and
    // the peak meters to be evenly spaced, in the order of modulePeaks.
    constexpr int peakStride = tapePeakMeter - micPrePeakMeter;
    if (index >= micPrePeakMeter && index <= delayPeakMeter && index % peakStride == 0)
        return modulePeaks[index / peakStride]->readDb();

    // Idle readings sit a little above 0 dB.
    switch (index)
    {
    case deBoxGainMeter:
        // take eases the stored gain towards 1 at each read, so the fade's speed depends on how
        // often the display asks.
        return gainToDecibels(multiband.deBoxStage().meter.take()) + 0.2f;
    case deEsserReductionMeter:
        // This meter holds the cut's inverse gain, hence the minus sign: a stored 2 is 6.0 dB and
        // reads as -6.0 + 0.2 = -5.8 dB.
        return -gainToDecibels(multiband.deEsserStage().meter.take()) + 0.2f;
    case compressorMeter:
        return compressor.current().getMeter(0) + 0.2f;
    case postMultibandMeter:
        return postMultibandDb(postMultibandLevel);
    case limiterGainMeter:
        return limiter.gainDb() + 0.1f;
    case masterLeftMeter:
        return master.leftPeak.readDb();
    case masterRightMeter:
        return master.rightPeak.readDb();
    default:
        return noMeterReading;
    }
}

int QorVocalProcessor::getDisplayData(int kind, float* data, int capacity)
{
    if (int converted = 0; displayAxis::convert(kind, data, displayPoints, converted))
        return converted;
    // A negative capacity becomes 0, so the band loops write nothing; otherwise the smaller of the
    // caller's room and the number of bands applies.
    const int count = std::max(0, std::min(capacity, analyser->bandCount()));
    switch (kind)
    {
    case analyserBandPositions:
        for (int b = 0; b < count; ++b)
            writeInt(data, b, analyser->bandPosition(b));
        return count;
    case analyserLevels:
        analyser->markLevelsRead();
        for (int b = 0; b < count; ++b)
            data[b] = analyser->bandLevelDb(b);
        return count;
    case equaliserCurve:
    {
        // Never more than the caller has room for.
        const int points = std::max(0, std::min(capacity, displayPoints));
        std::copy_n(equaliser.curve().begin(), points, data);
        return points;
    }
    case moduleStates:
    {
        // Nine states, and the same answer as the analyser's requests.
        const int states = std::max(0, std::min(capacity, static_cast<int>(moduleCount)));
        for (int m = 0; m < states; ++m)
            writeInt(data, m, static_cast<int>(switches.getState(m)));
        return count;
    }
    default:
        return count;
    }
}
