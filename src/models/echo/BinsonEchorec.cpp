/*
 * Records a compressed input onto modelled drums and plays it back through four moving heads per
 * drum. In each block a drum mixes the previous block's feedback with new input, distorts and
 * filters it, writes it to the delay line, then reads the heads into the output and into the
 * feedback buffer for the next block. The effect owns those feedback buffers, so it can swap or
 * mix them between channels before the drums run. Parameters set targets and masks, while delay
 * changes are slewed and smoothed inside the drum.
 */
#include "models/echo/BinsonEchorec.h"

#include "dsp/block/BlockOps.h"
#include "dsp/filters/Series.h"
#include "models/common/BlockRateLfo.h"
#include "models/common/Gains.h"
#include "models/common/MeterBank.h"
#include "models/common/NoteLengths.h"
#include "models/echo/EchoNoiseLoop.h"

#include <algorithm>
#include <cmath>

namespace
{

// Heads at fixed fractions of a revolution, each with its own wow weight and read gain.
constexpr std::array<float, EchoDrum::headCount> headPositions{0.261f, 0.503f, 0.745f, 1.0f};
constexpr std::array<float, EchoDrum::headCount> headWowWeights{0.006f, 0.0045f, 0.0038f, 0.003f};
constexpr std::array<float, EchoDrum::headCount> headReadGains{0.95f, 0.97f, 1.02f, 1.0f};
// Feedback compensation by the rec mask: more heads feeding back, less each.
constexpr std::array<float, 16> feedbackCompensation{1, 1,     1,     0.55f, 1,     0.55f, 0.55f, 0.4f,
                                                     1, 0.55f, 0.55f, 0.4f,  0.55f, 0.4f,  0.4f,  0.3f};

// The "Time" row ends at 1.3 s, so this limit matters for synced notes. At 192 kHz 1.36 s is
// 261120 samples, just inside the line's 262144; wow can push it further, which is why the delay
// is capped again when read.
constexpr float topMaxSeconds = 1.36f;
constexpr float bottomMaxSeconds = 1.35f;
constexpr float minSeconds = 0.07f;
constexpr float noiseScale = 1.0f / 32768.0f;
// A head reads four points around its delay, and the glide covers a block: keep every read inside the line.
constexpr float longestDelaySamples = static_cast<float>(EchoDrum::lineLength - 2 * blockSize);

} // namespace

EchoDrum::EchoDrum() : line(std::make_unique<BasicDelay>(lineLength))
{
    wow1.waveform = wow2.waveform = LfoWaveform::sine;
    setAtOnce(feedbackLevel, 0.0f);
    meter.setMode(MeterBallistics::fast);
    meter.gain = decibelsToGain(-14.0f);
    meter.setFullScaleDb(0.0f);
    // The line's own feedback stays off because repeats travel through the feedback buffer and the
    // record chain instead.
    line->feedback = 0.0f;
    noiseLoop = echoNoiseLoop(); // made here, never in a block step
}

void EchoDrum::prepare(float rate)
{
    sampleRate = rate;
    for (OnePoleSection* s : {&highPass132, &preEmphasis, &deEmphasis, &highPass170})
        s->sampleRate = rate;
    regeneration.sampleRate = rate;
    meter.setSampleRate(rate);
    prepareBlockRateLfo(wow1, rate);
    prepareBlockRateLfo(wow2, rate);
    // A first-order low-pass near 2.3 kHz times a shelf that halves the level above 500 Hz.
    regeneration.setCascade(0.0f, 14450.9f, 1.0f, 14450.9f, 0.5f, 3141.5f, 1.0f, 3141.5f);
    highPass132.setHighPass(132.0f);
    preEmphasis.setHighShelf(3000.0f, 2.0f);
    deEmphasis.setHighShelf(3000.0f, 0.5f);
    highPass170.setHighPass(170.0f);
    for (Head& head : heads)
    {
        // The smoother takes one value per block, so its rate is the block rate; the full sample
        // rate would put its corner far too high.
        head.smoother.sampleRate = rate / blockSize;
        head.smoother.setLowPass(2.0f);
    }
    // The length of one block in seconds. A delay growing by this much per block holds the read
    // point still on the recording; shrinking at three times this rate plays it at four times
    // normal speed.
    slewStep = blockSize / rate;
    // Source samples used per output sample: at 88200 Hz the ratio is 0.5, so the noise keeps its
    // pitch.
    noiseResampler.ratio = 44100.0f / rate;
    if (noiseResampler.ratio == 1.0f)
        noiseResampler.phase = 0.0f;
}

// Clears the audio but keeps settings, head positions, startupMute and started. A reset drum
// therefore still glides to a new time instead of jumping.
void EchoDrum::reset()
{
    regeneration.clear();
    for (OnePoleSection* s : {&highPass132, &preEmphasis, &deEmphasis, &highPass170})
        s->clear();
    amplifier.reset();
    meter.reset();
    line->clear();
    restartLfo(wow1);
    restartLfo(wow2);
    for (Head& head : heads)
    {
        // Input and output memory both take the current position, so the smoother is at rest.
        // Zeroing them would make every head sweep up from no delay.
        head.smoother.x1 = head.smoother.y1 = head.slewed;
        head.readState =
            static_cast<int>(std::min(head.slewed * sampleRate, longestDelaySamples) * DelayItem::glideUnitsPerSample);
    }
    std::fill(std::begin(noiseSource), std::end(noiseSource), 0.0f);
    std::fill(std::begin(noiseResampler.history), std::end(noiseResampler.history), 0.0f);
    noiseResampler.phase = 0.0f;
}

// Once a block has run, only the nominal delays change here and process moves the heads towards
// them. A time of 0.301 s puts the heads at about 0.079, 0.151, 0.224 and 0.301 s.
void EchoDrum::setTime(float seconds)
{
    for (size_t k = 0; k < heads.size(); ++k)
    {
        Head& head = heads[k];
        head.nominal = headPositions[k] * seconds;
        if (!started)
        {
            head.slewed = head.nominal;
            head.smoother.x1 = head.smoother.y1 = head.nominal;
        }
    }
    setWowRates(seconds);
}

void EchoDrum::setWowRates(float seconds)
{
    // A faster drum wows faster.
    const float speed = std::sqrt(0.301f / seconds);
    // At 0.301 s the speed factor is 1; at 1.204 s it is 0.5, which halves both rates. The time
    // must be above zero, and updateTimes ensures that by clamping to minSeconds.
    setBlockRateLfoRate(wow1, 0.92f * speed);
    setBlockRateLfoRate(wow2, 2.0f * speed);
}

void EchoDrum::process(float* out, const float* source, float* feedback, bool isActive, float wowA, float wowB)
{
    started = true;
    BlockBuffer record;
    if (startupMute > 0)
        startupMute -= blockSize; // the drum records nothing, and its levels hold, while it comes up to speed
    else
    {
        // Some regeneration is always there, even at "Feedback" 0.
        const float f = feedbackLevel.step();
        // With "Feedback" at 0 the gain is 0.15 while active and 0.05 while not; at full it is
        // 1.65 and 0.55. Repeats thus die away sooner once the effect is switched off.
        blockScale(record.data, feedback, (f + 0.1f) * (isActive ? 1.5f : 0.5f));
        regeneration.processInPlace(record.data);
        // The source joins after the regeneration filter, so new input keeps its treble and only
        // repeats get darker with each pass.
        blockMultiplyAdd(record.data, source, recordLevel.step());
    }
    highPass132.processInPlace(record.data);
    // Metered before the noise is added, so noise shows only once it has come back through the
    // feedback heads.
    meter.processMono(record.data);

    if (isActive && noiseLevel > 0.0f)
    {
        // The whole source samples this block uses up, including the fraction carried in phase. At
        // ratio 0.5 and phase 0 that is half a block; the cap protects noiseSource at very low
        // rates.
        const int k =
            std::min(noiseCapacity, static_cast<int>(noiseResampler.phase + noiseResampler.ratio * blockSize));
        for (int i = 0; i < k; ++i)
        {
            noiseSource[4 + i] =
                static_cast<float>(noiseLoop[static_cast<size_t>(noiseIndex)]) * noiseLevel * noiseScale;
            // The index carries over between blocks, so the loop runs on without a jump and wraps
            // at its end.
            noiseIndex = noiseIndex + 1 == static_cast<int>(noiseLoop.size()) ? 0 : noiseIndex + 1;
        }
        noiseResampler.inputAdvance = k;
        // The feedback buffer serves as scratch space here. That is possible only because its old
        // content is already in the record signal and it is cleared before the heads add to it.
        noiseResampler.process(feedback, noiseSource, blockSize);
        blockAddInPlace(record.data, feedback);
    }

    // Doubling the highs before the amplifier and halving them afterwards makes treble distort
    // harder while the overall balance stays about even.
    preEmphasis.processInPlace(record.data);
    // The even powers make the curve lopsided: 1 becomes 1.34 but -1 becomes -0.82. The constant
    // offset this creates is removed by the high-pass that follows.
    amplifier.process(record.data,
                      [](float x) { return x + 0.25f * x * x + 0.08f * x * x * x + 0.01f * x * x * x * x; });
    highPass170.processInPlace(record.data);
    deEmphasis.processInPlace(record.data);

    int outputHeads = playMask;
    int feedbackHeads = recMask;
    if (selector == swell)
        outputHeads = 0xF;
    else if (selector == echo)
        feedbackHeads = 0;
    // Uses the mask after the selector has acted, so heads that do not feed back cost no level.
    // Mask 8 gives 1, mask 10 with two heads 0.55, and mask 15 gives 0.3.
    const float compensation = feedbackCompensation[static_cast<size_t>(feedbackHeads & 0xF)];

    line->writeBlock(record.data);
    blockClear(out);
    blockClear(feedback);

    // Both oscillators advance even when outside values are used, so they keep their phase, and
    // the twin can read the top drum's values.
    wowValue1 = wow1.tick();
    wowValue2 = wow2.tick();
    const float w1 = wowA > ownWow ? wowA : wowValue1;
    const float w2 = wowB > ownWow ? wowB : wowValue2;
    // For a wave from -1 to 1 the squared term runs from -0.25 to 0.75 and is 0 at mid-wave. The
    // slow part is the same for all heads; the fast part is weighted per head below.
    const float slow = 0.01f * (((w1 + 1.0f) * 0.5f) * ((w1 + 1.0f) * 0.5f) - 0.25f);
    const float fast = ((w2 + 1.0f) * 0.5f) * ((w2 + 1.0f) * 0.5f) - 0.25f;

    BlockBuffer scratch;
    for (size_t k = 0; k < heads.size(); ++k)
    {
        Head& head = heads[k];
        // At full depth and both wave peaks the first head gets 0.006 * 0.75 + 0.0075, a delay 1.2
        // percent above nominal.
        const float target = ((headWowWeights[k] * fast + slow) * wowDepth + 1.0f) * head.nominal;
        // The drum speeds up faster than it slows down.
        head.slewed = std::clamp(target, head.slewed - 3.0f * slewStep, head.slewed + slewStep);
        series::OnePoleRunner smoother(head.smoother);
        const float smoothed = smoother(head.slewed);
        smoother.store();
        const int bit = 1 << k;
        // Skipped only after the slew and smoothing, so a silent head still follows the drum. Its
        // readState stays at the last read, and the next read glides from there.
        if (((outputHeads | feedbackHeads) & bit) == 0)
            continue;
        const float delay = std::min(smoothed * sampleRate, longestDelaySamples);
        head.readState = line->readCubic(scratch.data, head.readState, delay, headReadGains[k]);
        if (outputHeads & bit)
            blockAddInPlace(out, scratch.data);
        if (feedbackHeads & bit)
            blockMultiplyAdd(feedback, scratch.data, compensation);
    }
}

// The compressor defaults come after prepare because their release depends on the rate set there.
BinsonEchorec::BinsonEchorec() : TableEffect(rows, 6, true)
{
    compressor.compressor.init();
    setAtOnce(mixGain, 0.2f);
    setAtOnce(outputGain, 1.0f);
    prepare(2, 2, 44100.0f);
    reset();
    compressor.setEchoDefaults();
}

void BinsonEchorec::prepare(int inputs, int outputs, float rate)
{
    inputCount = std::clamp(inputs, 1, 2);
    // A negative output count means as many outputs as inputs.
    outputCount = std::clamp(outputs < 0 ? inputCount : outputs, 1, 2);
    sampleRate = rate;
    compressor.prepare(inputCount, outputCount, rate);
    for (OnePoleSection& shelf : toneShelves)
        shelf.sampleRate = rate;
    for (EchoDrum& drum : drums)
        drum.prepare(rate);
    equaliser.setSampleRate(rate);
    updateTone();
    updateTimes();
}

void BinsonEchorec::reset()
{
    compressor.reset();
    for (OnePoleSection& shelf : toneShelves)
        shelf.clear();
    equaliser.reset();
    for (EchoDrum& drum : drums)
        drum.reset();
    // What was about to feed back would otherwise repeat old audio.
    for (BlockBuffer& b : feedback)
        blockClear(b.data);
}

void BinsonEchorec::setTempo(float newBpm)
{
    if (!isUsableTempo(newBpm))
        return;
    bpm = newBpm;
    updateTimes();
}

// Each row is clamped separately, and the bottom one multiplies the unclamped time. With 1.3 s and
// a multiplier of 2, the bottom drum stops at 1.35 s instead of 2.6 s. The twin shares the top's
// time so it can stand in as its right channel.
void BinsonEchorec::updateTimes()
{
    const float t = syncOn ? noteSeconds(syncNoteLength, bpm) : timeSeconds;
    const float topSeconds = std::clamp(t, minSeconds, topMaxSeconds);
    const float bottomSeconds = std::clamp(bottomMultiplier * t, minSeconds, bottomMaxSeconds);
    drums[top].setTime(topSeconds);
    drums[twin].setTime(topSeconds);
    drums[bottom].setTime(bottomSeconds);
}

void BinsonEchorec::updateTone()
{
    // -15 dB above 700 Hz at the bottom of "Tone", -3 dB at the top.
    toneShelves[0].setHighShelf(700.0f, decibelsToGain(12.0f * tonePosition - 15.0f));
    toneShelves[1].copyCoefficientsFrom(toneShelves[0]);
}

// The head switches form four runs of four rows, handled before the switch by their distance from
// the run's first row. The third play head is at distance 2 and sets bit 4. This relies on each
// run staying contiguous in Row.
void BinsonEchorec::applyParameter(int index, float value, float normalised)
{
    const bool on = value > 0.5f;
    if (index >= play1Top && index < play1Top + 4)
    {
        const int bit = 1 << (index - play1Top);
        forTopDrums([&](EchoDrum& d) { d.playMask = on ? d.playMask | bit : d.playMask & ~bit; });
        return;
    }
    if (index >= rec1Top && index < rec1Top + 4)
    {
        const int bit = 1 << (index - rec1Top);
        forTopDrums([&](EchoDrum& d) { d.recMask = on ? d.recMask | bit : d.recMask & ~bit; });
        return;
    }
    if (index >= play1Bottom && index < play1Bottom + 4)
    {
        const int bit = 1 << (index - play1Bottom);
        EchoDrum& d = drums[bottom];
        d.playMask = on ? d.playMask | bit : d.playMask & ~bit;
        return;
    }
    if (index >= rec1Bottom && index < rec1Bottom + 4)
    {
        const int bit = 1 << (index - rec1Bottom);
        EchoDrum& d = drums[bottom];
        d.recMask = on ? d.recMask | bit : d.recMask & ~bit;
        return;
    }
    switch (index)
    {
    case inLevel:
        for (EchoDrum& d : drums)
            d.recordLevel.setTargetDb(value);
        break;
    case mix:
        mixGain.setTargetLinear(normalised);
        break;
    case outLevel:
        outputGain.setTargetDb(value);
        break;
    case delayTime:
        timeSeconds = value;
        updateTimes();
        break;
    case syncSpeed:
        syncNoteLength = noteLengthAt(echoNoteLengths, value);
        updateTimes();
        break;
    case syncOnOff:
        syncOn = on;
        updateTimes();
        break;
    case feedbackTop:
        forTopDrums([&](EchoDrum& d) { d.feedbackLevel.setTargetLinear(normalised); });
        break;
    case selectorTop:
        forTopDrums([&](EchoDrum& d) { d.selector = static_cast<int>(value); });
        break;
    case timeMultiplier:
        bottomMultiplier = value;
        updateTimes();
        break;
    case feedbackBottom:
        drums[bottom].feedbackLevel.setTargetLinear(normalised);
        break;
    case selectorBottom:
        drums[bottom].selector = static_cast<int>(value);
        break;
    case tone:
        tonePosition = normalised;
        updateTone();
        break;
    case stereoMode:
        stereoModeValue = static_cast<StereoMode>(static_cast<int>(value));
        break;
    case wow:
        // The square gives finer control at the low end, and the added 0.1 leaves some wow at 0.
        // Half way gives 0.325.
        for (EchoDrum& d : drums)
            d.wowDepth = 0.9f * normalised * normalised + 0.1f;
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
    case bottomRow:
    {
        const int shown = static_cast<int>(value);
        // Setting the same value again must not reset a drum, as that would cut off its echoes.
        if (shown == bottomRowShown)
            break;
        // The drum about to take the right channel starts clean.
        drums[shown != 0 ? bottom : twin].reset();
        bottomRowShown = shown;
        break;
    }
    case noise:
    {
        // Zero is treated apart because the formula would still leave noise at -64 dB. Half way
        // gives -46 dB and the top -28 dB.
        const float level = normalised > 0.0f ? decibelsToGain(36.0f * normalised - 64.0f) : 0.0f;
        for (EchoDrum& d : drums)
            d.noiseLevel = level;
        break;
    }
    default:
        break;
    }
}

void BinsonEchorec::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    // Stepped once per block, outside the channel loop, so both channels get the same gains.
    const float m = mixGain.step();
    const float o = outputGain.step();
    const bool isActive = active != 0;

    BlockBuffer compressed[2];
    compressor.compressor.process(compressed, inputs, 0);
    static const BlockBuffer silence{};
    // When inactive, the drums record silence but keep running, so existing echoes ring out. The
    // dry signal is still added at the end.
    const float* leftSource = isActive ? compressed[0].data : silence.data;
    const float* rightSource = isActive ? compressed[inputCount >= 2 ? 1 : 0].data : silence.data;

    // With one output only the top drum runs, and stereo mode and the bottom row have no effect.
    if (outputCount == 1)
        drums[top].process(outputs[0].data, leftSource, feedback[0].data, isActive, EchoDrum::ownWow, EchoDrum::ownWow);
    else
    {
        // The buffers still hold the last block's feedback, so swapping them now makes each drum
        // record what the other played back.
        if (stereoModeValue == StereoMode::crossed)
            std::swap(feedback[0], feedback[1]);
        else if (stereoModeValue == StereoMode::mixed)
        {
            blockAdd(feedback[0].data, feedback[0].data, feedback[1].data);
            // Two equal channels add up to 2, which this brings to 1.1; unrelated ones come out
            // lower.
            blockScaleInPlace(feedback[0].data, 0.55f);
            blockCopy(&feedback[1], &feedback[0]);
        }
        // The top drum has to run first, since the twin uses the wow values it has just produced.
        EchoDrum& left = drums[top];
        left.process(outputs[0].data, leftSource, feedback[0].data, isActive, EchoDrum::ownWow, EchoDrum::ownWow);
        if (bottomRowShown != 0)
            drums[bottom].process(outputs[1].data, rightSource, feedback[1].data, isActive, EchoDrum::ownWow,
                                  EchoDrum::ownWow);
        else
            // The twin runs on the same drum motor as the top drum.
            drums[twin].process(outputs[1].data, rightSource, feedback[1].data, isActive, left.wowValue1,
                                left.wowValue2);
    }

    for (int c = 0; c < outputCount; ++c)
    {
        float* out = outputs[c].data;
        toneShelves[static_cast<size_t>(c)].processInPlace(out);
        equaliser.process(out, c);
        blockScaleInPlace(out, m * o * 0.89f);
        // The dry input is read after the outputs have been written, so the two must not share
        // buffers. At the starting mix of 0.2 and unity output, wet is scaled by 0.178 and dry by
        // 0.8. Tone and equaliser touch only the wet signal.
        blockMultiplyAdd(out, inputs[std::min(c, inputCount - 1)].data, (1.0f - m) * o);
    }
}

float BinsonEchorec::getMeter(int index)
{
    switch (index)
    {
    case recordMeter:
        if (bottomRowShown == 0)
            return std::max(levelDb(drums[top].meter.output), levelDb(drums[twin].meter.output));
        return levelDb(drums[top].meter.output);
    // While the bottom row is hidden this drum is not processed, so its reading stands still.
    case bottomDrumMeter:
        return levelDb(drums[bottom].meter.output);
    default:
        return noMeterDb;
    }
}
