/*
 * Runs the whole chorus for one block: it follows the input level, makes a slow random drift,
 * conditions the input, passes it to the selected engine and mixes the result with the untouched
 * input. Parameter rows arrive through applyParameter, which updates settings directly or passes
 * unit rows on to setUnitRow; process then moves the smoothed values towards them. Each engine
 * exists twice, and the second copy takes over the right channel when dual is on. Inputs and
 * outputs must be separate buffers, because process uses the first output as scratch and reads the
 * inputs again at the end.
 */
#include "models/chorus/QorVantiqDSP.h"

#include "dsp/block/BlockOps.h"
#include "dsp/filters/Series.h"
#include "models/common/BlockRateLfo.h"
#include "models/common/Gains.h"
#include "models/common/MeterBank.h"
#include "models/common/NoteLengths.h"

#include <algorithm>
#include <cmath>

namespace
{

// Indexed by a row's offset within its unit, so the order here must match the order of the rows.
constexpr VoiceControl unitControls[] = {
    VoiceControl::speed,    VoiceControl::noteLength, VoiceControl::sync,
    VoiceControl::speedEnv, VoiceControl::depth,      VoiceControl::depthEnv,
    VoiceControl::shape,    VoiceControl::amount,     VoiceControl::amountEnv,
};
constexpr int unitRowCount = 9;
constexpr int dimensionModeRows = 4;
constexpr float rampStep = 0.0002f; // 5000 blocks for a full change

} // namespace

QorVantiqDSP::QorVantiqDSP() : TableEffect(rows, 1, true)
{
    setAtOnce(width, 1.0f);
    setAtOnce(mixGain, 0.5f);
    inputClipper.setup(ClipCurve::quadraticKnee, 1.85f, -1.85f, 0.5f, -0.5f);
    for (MeterBallistics& m : meters)
        m.setMode(MeterBallistics::slow);
    randomSource.setup(LfoWaveform::randomStep, 0.8f, 0.5f);
    prepare(1, 2, 44100.0f);
    stored.fill(0.0f);
}

void QorVantiqDSP::prepare(int inputs, int outputs, float rate)
{
    inputCount = std::clamp(inputs, 1, 2);
    // A negative output count means as many as there are inputs.
    outputCount = std::clamp(outputs < 0 ? inputCount : outputs, 1, 2);
    sampleRate = rate;
    detectorHighPass.sampleRate = rate;
    detectorHighPass.setHighPass(240.0f);
    equaliser.setSampleRate(rate);
    for (OnePoleSection& s : inputHighPass)
    {
        s.sampleRate = rate;
        s.setHighPass(16.0f);
    }
    // Falls to 1 % in half a second.
    envelopeCoefficient = std::pow(0.01f, 64.0f / rate);
    for (MeterBallistics& m : meters)
        m.setSampleRate(rate);
    prepareBlockRateLfo(randomSource, rate);
    // The smoother is run once a block, not once a sample, so its rate is the block rate.
    randomSmoother.sampleRate = rate / blockSize;
    randomSmoother.setLowPass(3.0f, 1.2f);
    // All the engines are prepared, not just the selected one, since the input mode row can switch
    // at any block.
    for (DimensionUnit& u : dimensions)
        u.prepare(inputCount, outputCount, rate);
    for (EnsembleUnit& u : ensembles)
        u.prepare(inputCount, outputCount, rate);
    for (SymphonicUnit& u : symphonics)
        u.prepare(inputCount, outputCount, rate);
    // A full dual fade takes 0.2 seconds at any sample rate.
    dualStep = blockSize / (0.2f * rate);
}

// Clears the signal memory only. The power ramp, the dual fade and the parameter targets stay
// where they are.
void QorVantiqDSP::reset()
{
    for (MeterBallistics& m : meters)
        m.reset();
    detectorHighPass.clear();
    for (OnePoleSection& s : inputHighPass)
        s.clear();
    equaliser.reset();
    randomSmoother.clear();
    envelope = 0.0f;
    restartLfo(randomSource);
    for (DimensionUnit& u : dimensions)
        u.reset();
    for (EnsembleUnit& u : ensembles)
        u.reset();
    for (SymphonicUnit& u : symphonics)
        u.reset();
}

void QorVantiqDSP::setTempo(float bpm)
{
    // A tempo that fails the test leaves the last good one in place.
    if (!isUsableTempo(bpm))
        return;
    for (auto& u : dimensions)
        u.tempo.bpm = bpm;
    for (auto& u : ensembles)
        u.tempo.bpm = bpm;
    for (auto& u : symphonics)
        u.tempo.bpm = bpm;
}

void QorVantiqDSP::setActive(int state)
{
    active = state != 0 ? 1 : 0;
    activeRamp.scale1 = static_cast<float>(active);
    // Only the target moves here; process walks the current value towards it.
    activeRamp.target = activeRamp.base * activeRamp.scale1 * activeRamp.scale2;
}

void QorVantiqDSP::applyParameter(int index, float value, float normalised)
{
    if (index < storedRows)
        stored[static_cast<size_t>(index)] = normalised;
    // Relies on the row order: everything from ensemble1 up to oversampling belongs to a unit.
    if (index >= ensemble1 && index < oversampling)
    {
        setUnitRow(index, value, normalised);
        return;
    }
    switch (index)
    {
    case inputMode:
        // The fraction is dropped and the result held to the three engines, so 1.9 selects 1.
        engine = static_cast<Engine>(std::clamp(static_cast<int>(value), 0, 2));
        break;
    case inLevel:
        // At normalised 0.5 the limits below come to 1.3 and -1.3, with the knees at 0.675 and
        // -0.675.
        inputLevel.setTargetDb(value);
        // Louder in, lower limits: the clipper bites earlier.
        inputClipper.setup(ClipCurve::quadraticKnee, 1.8f - normalised, normalised - 1.8f, (1.85f - normalised) * 0.5f,
                           (normalised - 1.8f) * 0.5f);
        break;
    case eqOn:
    case eq1Gain:
    case eq1Freq:
    case eq1Q:
    case eq2Gain:
    case eq2Freq:
    case eq2Q:
        equaliser.set(index - eqOn, value);
        break;
    case randomDrift:
        // The square root makes the low end of the control act sooner: 0.25 gives a depth of 1.2,
        // half the maximum, at 1.4 changes per second.
        randomDepth = std::sqrt(normalised) * 2.4f;
        setBlockRateLfoRate(randomSource, 4.0f * normalised + 0.4f);
        break;
    case dual:
        dualOn = value > 0.5f;
        // Before the first block the dual state is taken at once; later changes fade in process.
        if (!started)
            dualAmount = dualOn ? 1.0f : 0.0f;
        break;
    case stereo:
        width.setTargetLinear(2.0f * normalised);
        break;
    case mix:
        mixGain.setTargetLinear(normalised);
        break;
    case outLevel:
        outputLevel.setTargetDb(value);
        break;
    default:
        break; // "Timeline Sync on/off" and "Oversampling" are only stored
    }
}

void QorVantiqDSP::setUnitRow(int index, float value, float normalised)
{
    const auto control = [](int offset) { return unitControls[offset]; };
    if (index < dimension1)
    {
        const int unit = index < ensemble2 ? 0 : 1;
        ensembles[static_cast<size_t>(unit)].set(control(index - (unit == 0 ? ensemble1 : ensemble2)), value,
                                                 normalised);
    }
    else if (index < symphonic1)
    {
        const int unit = index < dimension2 ? 0 : 1;
        const int offset = index - (unit == 0 ? dimension1 : dimension2);
        DimensionUnit& u = dimensions[static_cast<size_t>(unit)];
        // The four mode buttons come first, so offset 4 is the speed control and offset 6 is sync.
        if (offset < dimensionModeRows)
            u.setMode(offset, value > 0.5f);
        else
            u.set(control(offset - dimensionModeRows), value, normalised);
    }
    else
    {
        const int unit = index < symphonic2 ? 0 : 1;
        const int offset = index - (unit == 0 ? symphonic1 : symphonic2);
        // Rows past the nine controls are ignored here; without the test they would index beyond
        // unitControls.
        if (offset < unitRowCount)
            symphonics[static_cast<size_t>(unit)].set(control(offset), value, normalised);
    }
}

// Only the selected engine advances. The others keep their delay contents and oscillator phases
// until they are selected again or reset.
void QorVantiqDSP::runEngine(int unit, BlockBuffer* outputs, const BlockBuffer* inputs, float e, float drift)
{
    const size_t u = static_cast<size_t>(unit);
    switch (engine)
    {
    case Engine::dimension:
        dimensions[u].process(outputs, inputs, e, drift);
        break;
    case Engine::ensemble:
        ensembles[u].process(outputs, inputs, e, drift);
        break;
    case Engine::symphonic:
        symphonics[u].process(outputs, inputs, e, drift);
        break;
    }
}

void QorVantiqDSP::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    started = true;

    // The envelope of the input above 240 Hz, computed in the first output as scratch.
    if (inputCount >= 2)
    {
        blockAdd(outputs[0].data, inputs[0].data, inputs[1].data);
        blockScaleInPlace(outputs[0].data, 0.6f);
        detectorHighPass.processInPlace(outputs[0].data);
    }
    else
        detectorHighPass.process(outputs[0].data, inputs[0].data);
    // Six times the RMS of the block, so a steady 0.1 settles at 0.6. The units multiply this by
    // their envelope amounts.
    const float level = 6.0f * std::sqrt(blockSumOfSquares(outputs[0].data) / blockSize);
    envelope = std::max(1e-6f, envelopeCoefficient * envelope + (1.0f - envelopeCoefficient) * level);

    series::BiquadRunner smoother(randomSmoother);
    const float drift = randomDepth * smoother((randomSource.tick() + 1.0f) * 0.5f);
    // Puts the filter state back for the next block.
    smoother.store();

    BlockBuffer conditioned[2];
    const float in = inputLevel.step();
    for (int c = 0; c < inputCount; ++c)
    {
        float* x = conditioned[c].data;
        blockScale(x, inputs[c].data, in);
        inputClipper.processInPlace(x, blockSize);
        inputHighPass[static_cast<size_t>(c)].processInPlace(x);
    }

    // The second unit runs while any of the fade is left, so switching dual off does not cut it
    // short. Its left output is discarded.
    dualAmount = std::clamp(dualAmount + (dualOn ? dualStep : -dualStep), 0.0f, 1.0f);
    runEngine(0, outputs, conditioned, envelope, drift);
    if (dualAmount > 0.0f)
    {
        BlockBuffer second[2];
        runEngine(1, second, conditioned, envelope, drift);
        if (outputCount >= 2)
            blockLerpTowards(outputs[1].data, second[1].data, dualAmount);
    }

    if (outputCount >= 2)
    {
        const float w = 1.065f * width.step();
        // The two shares add up to 1, so what both channels have in common keeps its level. A
        // width of 0 gives 0.5 and 0.5, which is mono; 1 gives 1.0325 and -0.0325.
        const float same = (1.0f + w) * 0.5f, other = (1.0f - w) * 0.5f;
        for (int i = 0; i < blockSize; ++i)
        {
            const float l = outputs[0].data[i], r = outputs[1].data[i];
            outputs[0].data[i] = l * same + r * other;
            outputs[1].data[i] = l * other + r * same;
        }
    }

    // The power switch ramps slowly; the voices keep running underneath.
    activeRamp.current += std::clamp(activeRamp.target - activeRamp.current, -rampStep, rampStep);
    const float t = activeRamp.current;
    const float m = mixGain.step();
    const float o = outputLevel.step();
    // Both signals are at full level at a mix of 0.5: 0.25 gives wet 0.5 and dry 1, 0.75 gives wet
    // 1 and dry 0.5. With the power ramp at 0, wet is 0 and dry is 1, so the input passes at its
    // own level whatever the output level says.
    const float wet = (m < 0.5f ? 2.0f * m : 1.0f) * o * t;
    const float dry = (m < 0.5f ? 1.0f : 2.0f - 2.0f * m) * o * t + (1.0f - t);

    for (int i = 0; i < outputCount; ++i)
    {
        float* out = outputs[i].data;
        // The meters read the engine's output before equaliser, mix and output level. The
        // equaliser touches only the wet signal, as the dry is added last.
        meters[static_cast<size_t>(i)].processMono(out);
        equaliser.process(out, i);
        blockScaleInPlace(out, wet);
        blockMultiplyAdd(out, inputs[inputCount >= 2 ? i : 0].data, dry);
    }
}

float QorVantiqDSP::getMeter(int index)
{
    if (index == leftOutputMeter || index == rightOutputMeter)
        return levelDb(meters[static_cast<size_t>(index)].output);
    // Here the meter index is also the index of the stored row. A row at 0.75 with an envelope of
    // 0.6 shows 0.3, the offset the unit adds before its own limits.
    if (index >= firstEnvelopeOffsetMeter && index <= lastEnvelopeOffsetMeter)
        return (2.0f * stored[static_cast<size_t>(index)] - 1.0f) * envelope;
    return noMeterDb;
}
