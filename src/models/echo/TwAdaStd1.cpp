/*
 * Runs a two-channel, six-tap echo one block at a time. process gains the input, mixes in the
 * regeneration left by the previous block, records each side through its ageing chain into its
 * line, then reads the taps back, builds the next regeneration and adds the compressed tap mix to
 * the dry signal. Changes that would make the taps leap, such as a new mode, note length or tap
 * pattern, start a fade-out; jump adopts them at zero gain and the wet path fades back in. prepare
 * has to store the sample rate before the design helpers run, since they read it.
 */
#include "models/echo/TwAdaStd1.h"

#include "dsp/block/Angles.h"
#include "dsp/block/BlockOps.h"
#include "dsp/block/SharedNoise.h"
#include "dsp/filters/Series.h"
#include "models/common/BlockRateLfo.h"
#include "models/common/Gains.h"
#include "models/common/MeterBank.h"
#include "models/common/NoteLengths.h"

#include <algorithm>
#include <cmath>

namespace
{

// Tap spacings against the longest tap: even, and the irregular pattern "Quantize" 0 gives.
constexpr std::array<float, TwAdaStd1::tapCount> tapSpacingEven{555, 1110, 1665, 2220, 2775, 3330};
constexpr std::array<float, TwAdaStd1::tapCount> tapSpacingFree{397, 663, 1195, 1727, 2791, 3330};
// Row values 0 to 3 regenerate from taps 1, 3, 4 and 6, held here as zero-based indices.
constexpr std::array<int, 4> regenTapIndices{0, 2, 3, 5};

constexpr float fadeStep = 0.004f; // 250 blocks each way
// A tap that would reach past the line plays an octave shorter instead.
constexpr float longestTapSamples = static_cast<float>(TwAdaStd1::lineLength - 2 * blockSize);
constexpr float shortestTapSamples = 32.0f;

float halvedIntoLine(float samples)
{
    // Infinity stays infinite however often it is halved, so the loop below would not end, and NaN
    // would pass its comparison unnoticed. Both become the longest tap.
    if (!std::isfinite(samples))
        return longestTapSamples;
    // A request for 300000 samples is halved once to 150000, which fits the line.
    while (samples > longestTapSamples)
        samples *= 0.5f;
    return samples;
}

} // namespace

TwAdaStd1::TwAdaStd1() : TableEffect(rows, 1, true)
{
    for (auto& line : lines)
        line = std::make_unique<BasicDelay>(lineLength);
    lfoClipper.setup(ClipCurve::quadraticKnee, 0.8f, -0.8f, 0.5f, -0.5f);
    sweepLfo.setup(LfoWaveform::sine, 0.5f, 0.5f);
    modLfo.setup(LfoWaveform::triangle, 0.5f, 0.5f);
    for (auto& side : tapGains)
        for (SmoothedGain& g : side)
            setAtOnce(g, 0.0f);
    setAtOnce(tapGains[0][5], 1.0f);
    setAtOnce(tapGains[1][5], 1.0f);
    tapAssignments[1] = {0, 0, 1, 1, 1, 1};
    setAtOnce(wetGain[0], 0.5f);
    setAtOnce(wetGain[1], 0.5f);
    inputMeter.setMode(MeterBallistics::fast);
    inputMeter.gain = decibelsToGain(-18.0f);
    inputMeter.setFullScaleDb(2.0f);
    compressor.compressor.init();
    // No reset: the lines, filters and feedback pair are already silent, and the sweep and modulation oscillators
    // start from phase 0 rather than half a cycle in.
    prepare(1, 2, 44100.0f);
    // This follows prepare because updateAge has by then written the compressor's ratio and level,
    // so whatever the defaults set is what stands after construction.
    compressor.setEchoDefaults();
}

void TwAdaStd1::describe(EffectInfo& info)
{
    TableEffect::describe(info);
    info.bufferHint += 131072;
}

void TwAdaStd1::prepare(int inputs, int outputs, float rate)
{
    inputCount = std::clamp(inputs, 1, 2);
    outputCount = std::clamp(outputs < 0 ? inputCount : outputs, 1, 2);
    sampleRate = rate;
    for (RecordChain& r : record)
    {
        r.highPass28.sampleRate = rate;
        for (BiquadSection* s : {&r.ageLowPass1, &r.ageLowPass2, &r.regenHiCut})
            s->sampleRate = rate;
    }
    inputMeter.setSampleRate(rate);
    updateAge();
    updateRegenHiCut();
    // The ratios first: the target is counted in units of them.
    updateTapRatios();
    updateDelayTarget();
    prepareBlockRateLfo(sweepLfo, rate);
    prepareBlockRateLfo(modLfo, rate);
    compressor.prepare(2, 2, rate);
}

void TwAdaStd1::reset()
{
    modSmoother.clear();
    scaleSmoother.clear();
    restartLfo(sweepLfo);
    restartLfo(modLfo);
    for (auto& line : lines)
        line->clear();
    // The next block takes the scale and the tap delays at once, as a jump does, rather than rising from 0.
    reseed = true;
    for (BlockBuffer& b : regen)
        blockClear(b.data);
    for (RecordChain& r : record)
    {
        r.highPass28.clear();
        r.ageLowPass1.clear();
        r.ageLowPass2.clear();
        r.regenHiCut.clear();
        r.amplifier.reset();
    }
    inputMeter.reset();
    compressor.reset();
}

void TwAdaStd1::setTempo(float newBpm)
{
    if (!isUsableTempo(newBpm))
        return;
    bpm = newBpm;
    updateDelayTarget();
}

// Switching off takes the record gain's target to 0, so no new input reaches the lines, while
// process keeps reading them at a lower regeneration level and the echoes ring out.
void TwAdaStd1::setActive(int state)
{
    active = state != 0 ? 1 : 0;
    recordGain.scale1 = static_cast<float>(active);
    recordGain.target = recordGain.base * recordGain.scale1 * recordGain.scale2;
}

// Blends the two spacings into samples per unit of scale. Tap 1 at half Quantize has spacing 476,
// which at 44.1 kHz gives about 70 samples per unit.
void TwAdaStd1::updateTapRatios()
{
    for (int k = 0; k < tapCount; ++k)
        ratios[static_cast<size_t>(k)] = sampleRate *
                                         (quantizeAmount * tapSpacingEven[static_cast<size_t>(k)] +
                                          (1.0f - quantizeAmount) * tapSpacingFree[static_cast<size_t>(k)]) /
                                         300000.0f;
}

// Works out the scale the selected mode asks for. In sync mode dividing by a tap's ratio makes
// that tap last one note: tap 4 if it regenerates, otherwise tap 6. In the other modes a
// fixedValue of 2 gives 60 units, or 0.666 s for tap 6.
float TwAdaStd1::delayTarget() const
{
    if (selectedMode == DelayMode::sync)
    {
        // The regeneration tap lands on the note.
        const float ratio = ratios[regenTapIndex == 3 ? 3 : 5];
        return noteSeconds(syncNoteLength, bpm) * sampleRate / ratio;
    }
    return fixedValue * 30.0f;
}

// Leaves scale and runningMode alone, so the taps stay where they are until the fade reaches zero
// and jump takes the new values. A call during the fade-in turns it round from its present gain;
// differences up to 0.001 are ignored.
void TwAdaStd1::updateDelayTarget()
{
    targetScale = delayTarget();
    if (std::fabs(targetScale - scale) > 0.001f || selectedMode != runningMode)
        fade = Fade::out;
}

void TwAdaStd1::jump()
{
    // Everything the target depends on is current here, whatever order the rows came in.
    updateTapRatios();
    targetScale = delayTarget();
    scale = targetScale;
    runningMode = selectedMode;
}

void TwAdaStd1::updateAge()
{
    const float d = ageAmount;
    for (RecordChain& r : record)
        r.highPass28.setHighPass(28.0f);
    // The two branches meet at d = 0, where both give 1 / 1.5. At d = -1 the damping is 1.25. The
    // first corner runs from about 19.9 kHz at d = -1 down to 4.5 kHz at d = 1.
    const float damping = d <= 0.0f ? 1.0f / (0.7f * d + 1.5f) : 1.0f / 1.5f;
    const float darker = std::pow(2.1f, -d);
    const float w1 = darker * (twoPi * 9492.0f);
    const float w2 = darker * (twoPi * 10600.0f);
    record[0].ageLowPass1.setAnalogSplit(0.0f, 0.0f, w1 * w1, 1.0f, damping * w1, w1 * w1);
    record[0].ageLowPass2.setAnalogSplit(0.0f, 0.0f, w2 * w2, 1.0f, (5.0f / 3.0f) * w2, w2 * w2);
    record[1].ageLowPass1.copyCoefficientsFrom(record[0].ageLowPass1);
    record[1].ageLowPass2.copyCoefficientsFrom(record[0].ageLowPass2);
    compressor.setParameter(AltecCompr::ratio, false, d + 3.0f);
    compressor.setParameter(AltecCompr::level, false, 1.5f * d - 8.0f);
    // Both smoothers are ticked once per block, so their corners only come out in hertz if they
    // are designed at the block rate.
    const float blockRate = sampleRate / blockSize;
    modSmoother.sampleRate = scaleSmoother.sampleRate = blockRate;
    modSmoother.setLowPass(7.28f);
    scaleSmoother.setLowPass(3.0f);
}

void TwAdaStd1::updateRegenHiCut()
{
    // A potentiometer network whose corner rises with the knob.
    const float n = hiCutPosition;
    // p falls from 801900 at n = 0 to 8100 at n = 1, and q takes the rest of 820000. Neither end
    // reaches zero, and because p + q is constant, so is h.
    const float p = ((std::pow(15.0f, 1.0f - n) - 1.0f) / 14.0f * 0.98f + 0.01f) * 810000.0f;
    const float q = 820000.0f - p;
    const float g = 0.0002f * q * p;
    // k is the gain at low frequencies: 0.42 at n = 0, 0.64 at n = 0.1 and 1 at n = 1. The two
    // branches join at n = 0.1.
    const float k = (n < 0.1f ? 3.0f * n + 0.7f : 1.0f) * (1.0f - 0.4f * (1.0f - n));
    const float h = 20000.0f * (p + q);
    record[0].regenHiCut.setAnalogSplit(0.0f, (4.0f * p + g) * k, k * h, 1.08e-9f * q * p, 4.108f * q + 0.108f * p + g,
                                        h);
    record[1].regenHiCut.copyCoefficientsFrom(record[0].regenHiCut);
}

void TwAdaStd1::applyParameter(int index, float value, float normalised)
{
    const bool on = value > 0.5f;
    // Tap rows alternate assignment and on/off, twelve to a side. Offset 17 is on the right side,
    // tap index 17 % 12 / 2 = 2, and odd, so it switches right tap 3.
    if (index >= tap1LeftAssign && index < regeneration)
    {
        const int offset = index - tap1LeftAssign;
        const size_t side = offset < 2 * tapCount ? 0 : 1;
        const size_t k = static_cast<size_t>(offset % (2 * tapCount) / 2);
        if (offset % 2 == 0)
            tapAssignments[side][k] = static_cast<int>(value);
        else
            tapGains[side][k].setTargetLinear(value);
        return;
    }
    switch (index)
    {
    case inLevel:
        inputGain.setTargetDb(value);
        break;
    case inputMode:
        monoInput = value < 0.5f;
        break;
    case dryLeft:
    case dryRight:
        dryGain[index - dryLeft].setTargetLinear(normalised);
        break;
    case wetLeft:
    case wetRight:
        wetGain[index - wetLeft].setTargetLinear(normalised);
        break;
    case outLevel:
        outputGain.setTargetDb(value);
        break;
    case age:
        ageAmount = 2.0f * normalised - 1.0f;
        updateAge();
        break;
    case regeneration:
        regenerationOn = on;
        break;
    case quantize:
        quantizeAmount = normalised;
        // The ratios are left as they are here; jump rebuilds them once the wet path is silent,
        // along with the scale that depends on them.
        fade = Fade::out;
        break;
    case regenLevel:
        regenerationLevel = 0.7f * normalised;
        break;
    case regenHiCut:
        hiCutPosition = normalised;
        updateRegenHiCut();
        break;
    case regenTap:
        regenTapIndex = regenTapIndices[static_cast<size_t>(std::clamp(static_cast<int>(value), 0, 3))];
        updateDelayTarget();
        break;
    case stereoMode:
        stereoModeValue = static_cast<StereoMode>(static_cast<int>(value));
        break;
    case delayMode:
        selectedMode = static_cast<DelayMode>(std::clamp(static_cast<int>(value), 0, 2));
        updateDelayTarget();
        break;
    case delaySyncDivision:
        syncNoteLength = noteLengthAt(echoNoteLengths, value);
        updateDelayTarget();
        break;
    case delayFixed:
        // The row runs backwards: 5 becomes the shortest value, 1, and 1 becomes 5. While swept,
        // process feeds this value through scaleSmoother, so it glides and needs no fade.
        fixedValue = 6.0f - value;
        if (runningMode != DelayMode::sweep)
            updateDelayTarget();
        break;
    case delayCvMix:
        cvMix = normalised;
        break;
    case delaySweep:
        sweepPosition = normalised;
        break;
    case delayMod:
        if (normalised < 0.001f)
        {
            modDepth = 0.0f;
            setBlockRateLfoRate(modLfo, 20.0f);
        }
        else
        {
            // Turning the knob up makes the modulation slower and shallower: 0.25 gives a depth of
            // 0.38 at about 8 Hz, and 1 gives 0.16 at 0.5 Hz.
            modDepth = (0.15f - 0.11f * std::sqrt(normalised)) * 4.0f;
            setBlockRateLfoRate(modLfo, 0.5f * std::pow(40.0f, 1.0f - normalised));
        }
        break;
    default:
        break;
    }
}

void TwAdaStd1::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    bool jumped = false;
    // The gain moves once per block. From a full gain it takes about 250 blocks to reach the jump;
    // when it already stands at 0, as on the first block, the jump comes at once.
    if (fade == Fade::out)
    {
        fadeGain -= fadeStep;
        if (fadeGain <= 0.0f)
        {
            fadeGain = 0.0f;
            fade = Fade::in;
            jump();
            jumped = true;
        }
    }
    else if (fade == Fade::in)
    {
        fadeGain += fadeStep;
        if (fadeGain >= 1.0f)
        {
            fadeGain = 1.0f;
            fade = Fade::idle;
        }
    }
    const bool seeded = jumped || reseed;
    reseed = false;

    // More taps on, each a little quieter.
    float tapSum = 0.0f;
    for (const auto& side : tapGains)
        for (const SmoothedGain& g : side)
            tapSum += g.current;
    // Counts the sounding taps per side. One per side leaves the level alone; all twelve give 6
    // and a factor of about 0.49.
    tapSum *= 0.5f;
    const float tapNorm = tapSum >= 1.0f ? std::pow(tapSum, -0.4f) : 1.0f;

    // The delay scale: a swept control voltage, mixed with the fixed range or alone.
    series::OnePoleRunner mod(modSmoother);
    const float m = mod(modLfo.tick() * modDepth);
    mod.store();
    const float p = std::clamp(m + sweepPosition, 0.0f, 1.0f);
    setBlockRateLfoRate(sweepLfo, 0.04f * std::pow(250.0f, p));
    float l = sweepLfo.tick();
    lfoClipper.processInPlace(&l, 1);
    // A clipped l between -0.8 and 0.8 becomes 1 to 5, the same span as fixedValue, so cvMix can
    // crossfade the two in swept mode. In the other modes the swept share is added to scale
    // instead.
    float t = 2.5f * l + 3.0f;
    t = runningMode == DelayMode::sweep ? cvMix * t + (1.0f - cvMix) * fixedValue : cvMix * t;
    // Without this the smoother would slide from its old value after a jump and be heard as a
    // pitch sweep.
    if (seeded)
        scaleSmoother.x1 = scaleSmoother.y1 = t;
    series::OnePoleRunner smoother(scaleSmoother);
    const float u = smoother(t);
    smoother.store();
    sweptScale = u;

    const float in = inputGain.step();
    blockScale(taps[0].data, inputs[0].data, in);
    blockScale(taps[1].data, inputs[inputCount >= 2 ? 1 : 0].data, in);
    inputMeter.processStereo(taps);

    const float out = outputGain.step();
    const float dryL = dryGain[0].step();
    const float dryR = dryGain[1].step();
    blockScale(outputs[0].data, taps[0].data, out * dryL);
    if (outputCount >= 2)
        blockScale(outputs[1].data, taps[1].data, out * dryR);

    const float r = recordGain.step() * fadeGain;
    if (monoInput && inputCount >= 2)
    {
        blockAdd(taps[0].data, taps[0].data, taps[1].data);
        blockScaleInPlace(taps[0].data, 0.5f * r);
        blockCopy(&taps[1], &taps[0]);
    }
    else
    {
        blockScaleInPlace(taps[0].data, r);
        blockScaleInPlace(taps[1].data, r);
    }
    if (r < 1e-4f)
        for (BlockBuffer& b : taps)
            blockAddInPlace(b.data, denormalGuardBlock().data);

    // regen still holds what the end of the previous call left, so feedback arrives one block late
    // on top of the tap's delay. The crossed and whole-mix settings share the two lower branches.
    if (regenerationOn)
    {
        if (stereoModeValue == StereoMode::straight)
        {
            blockAddInPlace(taps[0].data, regen[0].data);
            blockAddInPlace(taps[1].data, regen[1].data);
        }
        else if (runningMode == DelayMode::sweep)
        {
            blockAddInPlace(taps[0].data, regen[1].data);
            blockAddInPlace(taps[1].data, regen[0].data);
        }
        else
        {
            blockAddInPlace(taps[0].data, regen[0].data);
            blockMultiplyAdd(taps[0].data, regen[1].data, -0.3f);
            blockAddInPlace(taps[1].data, regen[1].data);
            blockMultiplyAdd(taps[1].data, regen[0].data, -0.3f);
        }
    }

    // Age at minimum gives a bend of 0 and an unchanged signal; at maximum it is 5, which turns
    // 0.1 into about 0.105. The squared term shifts the mean level, and the 28 Hz high-pass after
    // the amplifier takes that offset out before the line is written.
    const float bend = (ageAmount + 1.0f) * 2.5f;
    for (size_t c = 0; c < 2; ++c)
    {
        RecordChain& chain = record[c];
        float* x = taps[c].data;
        chain.ageLowPass1.processInPlace(x);
        chain.amplifier.process(x, [bend](float v) { return v + bend * v * v * (0.1f + 0.04f * v + 0.005f * v * v); });
        chain.highPass28.processInPlace(x);
        chain.ageLowPass2.processInPlace(x);
        lines[c]->writeBlock(x);
    }

    for (BlockBuffer& b : taps)
        blockClear(b.data);
    for (int k = 0; k < tapCount; ++k)
    {
        const size_t kk = static_cast<size_t>(k);
        // Swept delays depend on u alone. The others add the swept share to the jumped scale, and
        // the sum is what gets halved into the line.
        const float delay = runningMode == DelayMode::sweep
                                ? std::clamp(ratios[kk] * u, 1.0f, longestTapSamples)
                                : std::max(shortestTapSamples, halvedIntoLine(ratios[kk] * scale + ratios[kk] * u));
        if (seeded)
            readStates[0][kk] = readStates[1][kk] = static_cast<int>(delay * DelayItem::glideUnitsPerSample);
        // The regeneration tap is read at full gain into its own buffer and only then mixed by its
        // on/off gain, so it keeps feeding back while switched off in the mix.
        if (k == regenTapIndex && stereoModeValue != StereoMode::wholeMix)
        {
            for (size_t side = 0; side < 2; ++side)
            {
                readStates[side][kk] = lines[side]->readLinear(regen[side].data, readStates[side][kk], delay, 1.0f);
                const float g = tapGains[side][kk].step();
                blockMultiplyAdd(taps[tapAssignments[side][kk] != 0 ? 1 : 0].data, regen[side].data, g);
            }
            continue;
        }
        for (size_t side = 0; side < 2; ++side)
        {
            const float g = tapGains[side][kk].step();
            if (g > 0.0f)
                readStates[side][kk] = lines[side]->addLinear(taps[tapAssignments[side][kk] != 0 ? 1 : 0].data,
                                                              readStates[side][kk], delay, g);
        }
    }

    for (BlockBuffer& b : taps)
        blockScaleInPlace(b.data, tapNorm);
    if (stereoModeValue == StereoMode::wholeMix)
    {
        blockCopy(&regen[0], &taps[0]); // the whole tap mix regenerates
        blockCopy(&regen[1], &taps[1]);
    }

    float rho = regenerationLevel * (active != 0 ? 1.0f : 0.334f) * fadeGain;
    if (stereoModeValue == StereoMode::wholeMix)
    {
        // The tap mix already carries tapNorm, so this brings the loop to tapSum to the power -0.6
        // and keeps many taps from building up. The unswept factor rises from 0.8 at cvMix 0 to 1
        // at 0.05, where it stops applying.
        rho *= std::sqrt(tapNorm);
        if (cvMix < 0.05f)
            rho *= runningMode == DelayMode::sweep ? std::pow(tapNorm, 0.84f) : 4.0f * cvMix + 0.8f;
    }
    for (size_t side = 0; side < 2; ++side)
    {
        blockScaleInPlace(regen[side].data, rho);
        blockAddInPlace(regen[side].data, denormalGuardBlock().data);
        record[side].regenHiCut.processInPlace(regen[side].data);
    }

    BlockBuffer compressed[2];
    compressor.compressor.process(compressed, taps, 0);
    blockMultiplyAdd(outputs[0].data, compressed[0].data, wetGain[0].step() * out * fadeGain);
    if (outputCount >= 2)
        blockMultiplyAdd(outputs[1].data, compressed[1].data, wetGain[1].step() * out * fadeGain);
}

float TwAdaStd1::getMeter(int index)
{
    if (index == inputLevelMeter)
        return levelDb(inputMeter.output);
    if (index >= firstTapTimeMeter && index <= lastTapTimeMeter)
    {
        const size_t k = static_cast<size_t>(index - firstTapTimeMeter);
        if (runningMode == DelayMode::sweep)
            return fixedValue * ratios[k] / sampleRate;
        // The note's share of the time that is heard: halved as often as the tap with its swept share is.
        const float heard = ratios[k] * (scale + sweptScale);
        // A heard time of 300000 samples gives 0.5 here. A zero time gives 1, which avoids
        // dividing by it.
        const float halving = heard > 0.0f ? halvedIntoLine(heard) / heard : 1.0f;
        return scale * ratios[k] * halving / sampleRate;
    }
    return noMeterDb;
}
