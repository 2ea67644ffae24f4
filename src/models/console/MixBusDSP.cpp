/*
 * Models a console strip that works as a channel or as a bus. Each audio channel passes a sag
 * stage, a gain, a pre-emphasis, a soft clip, tone and tolerance filters, a hard clip, two
 * high-passes and a de-emphasis; then the two channels leak into each other. reconfigure derives
 * the coefficients and clip limits from the model, mix level, tolerance, instance, mode and sample
 * rate together, so a change to one of these must end there. Trim, power and the meter settings
 * take effect without it.
 */
#include "models/console/MixBusDSP.h"

#include "dsp/block/BlockOps.h"
#include "dsp/block/Decibels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Eight factors per instance, overlapping by four: channel 1 takes the first four, channel 2 the next.
constexpr float toleranceTable[68] = {
    1,      1,      1,      1,      1.01,   0.99,   1.04,   1.02,   0.96,   0.98,   1.02,   1.01,   0.9634, 0.9721,
    0.9844, 1.0179, 0.9628, 0.9653, 1.0146, 0.9856, 1.0274, 0.9857, 0.964,  0.9876, 0.9624, 0.9794, 1.0372, 1.027,
    0.9634, 0.9805, 1.0049, 1.0305, 1.0012, 1.0086, 1.0095, 1.0001, 0.976,  0.9876, 0.9788, 0.9632, 1.0286, 1.0263,
    0.9764, 1.0128, 1.0063, 0.9835, 1.0251, 0.9932, 0.9667, 1.0375, 1.0008, 1.0221, 0.9766, 1.0178, 1.0044, 0.9799,
    0.9632, 1.0363, 0.9883, 1.0196, 0.9875, 1.0322, 0.9833, 0.9995, 1.0371, 0.9741, 0.9796, 0.9841,
};

} // namespace

MixBusDSP::MixBusDSP() : TableEffect(rows, 1)
{
    // The owner prepares the real rate; until then every state is silent and defined.
    crosstalkDelay1.clear();
    crosstalkDelay2.clear();
    // prepare ends in reconfigure, so coefficients and clip limits are set even before the owner
    // calls it.
    MixBusDSP::prepare(2, -1, 1.0f);
}

// Filter and delay memories are left as they are; clearing them is the job of reset.
void MixBusDSP::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    for (Channel& c : channelState)
    {
        c.sagDetector.sampleRate = 44100.0f; // the detector keeps its 44.1 kHz design at every rate
        c.meter.setSampleRate(rate);
        for (OnePoleSection* s : {&c.preEmphasis, &c.highPass1, &c.highPass2, &c.deEmphasis, &c.crosstalkHighPass})
            s->sampleRate = rate;
        c.tone.sampleRate = c.tolerance.sampleRate = rate;
    }
    // Has to follow the new sampleRate, from which the tolerance section's frequency is worked
    // out.
    reconfigure();
}

// Clears signal memories and meters but leaves the parameters and the trim and mix glides alone.
void MixBusDSP::reset()
{
    for (Channel& c : channelState)
    {
        c.sagDetector.clear();
        c.meter.reset();
        for (OnePoleSection* s : {&c.preEmphasis, &c.highPass1, &c.highPass2, &c.deEmphasis, &c.crosstalkHighPass})
            s->clear();
        c.tone.clear();
        c.tolerance.clear();
    }
    crosstalkDelay1.clear();
    crosstalkDelay2.clear();
}

void MixBusDSP::applyParameter(int index, float value, float)
{
    switch (index)
    {
    case consoleModel:
        if (static_cast<int>(value) != model)
        {
            model = static_cast<int>(value);
            reconfigure();
        }
        break;
    case inputTrim:
        trim.setTargetDb(value);
        break;
    case mixLevel:
        mixDb = value;
        mix.setTargetDb(value);
        // The clip limit and the tolerance gain jump to the new level here, while the audio gain
        // and the sag follow the glide of mix.
        reconfigure();
        break;
    case tolerance:
        toleranceOn = value > 0.5f;
        reconfigure();
        break;
    case meterMode:
        for (Channel& c : channelState)
            c.meter.setMode(value >= 0.5f ? 1 : 0);
        break;
    case instance:
        // Stored unclamped; reconfigure holds it to 0..15 when it reads the table.
        instanceIndex = static_cast<int>(value);
        reconfigure();
        break;
    case power:
        powered = value > 0.5f;
        break;
    case channelOrBus:
        bus = value > 0.5f;
        reconfigure();
        break;
    case meterCalibration:
        for (Channel& c : channelState)
            c.meter.setCalibrationDb(value);
        break;
    case meterFullScale:
        for (Channel& c : channelState)
            c.meter.setFullScaleDb(value);
        break;
    default:
        break;
    }
}

void MixBusDSP::reconfigure()
{
    // Instance 1 reads entries 4 to 11 and instance 15 entries 60 to 67, the end of the table.
    // Instance 0 gives channel 1 four ones, but channel 2 gets 1.01, 0.99, 1.04 and 1.02, so it is
    // neutral for the first channel alone.
    std::array<float, 8> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = toleranceOn ? toleranceTable[static_cast<size_t>(4 * std::clamp(instanceIndex, 0, 15)) + i] : 1.0f;
    const float b = decibelsToGain(mixDb);
    // Divides the soft clip's limit. For model 0 a mix level of 0 dB gives 3.6 dB and a limit of
    // 3.4 / 1.51 = 2.25; at 6 dB it is 13.2 dB and 3.4 / 4.57 = 0.74.
    const float d = decibelsToGain(1.6f * mixDb + 3.6f);

    static constexpr float sagFactors[] = {4.0f, 1.0f, 8.0f};
    static constexpr float softLimits[] = {3.4f, 2.4f, 2.8f};
    static constexpr float crosstalkHz[] = {100.0f, 4000.0f, 1500.0f};
    static constexpr float channelLevels[] = {0.0002511887f, 0.001f, 0.0019952619f};    // -72, -60 and -54 dB
    static constexpr float busLevels[] = {0.0019952619f, 0.0158489328f, 0.0316227749f}; // -54, -36 and -30 dB
    const int m = std::clamp(model, 0, 2);
    sagFactor = sagFactors[m];
    softClip.setup(ClipCurve::sineKnee, softLimits[m] / d, -10.0f, 0.0f, -8.0f);
    sagClip.setup(ClipCurve::hard, 0.35f, -0.35f, 0.35f, -0.35f);
    // Both directions share channel 1's third factor, so the leak is equally strong each way.
    crosstalk = t[2] * (bus ? busLevels[m] : channelLevels[m]);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        Channel& c = channelState[ch];
        const float* f = t.data() + 4 * ch; // t0..t3, or t4..t7 for channel 2
        c.sagDetector.setLowPass(3.0f, 1.0f);
        if (m == 0)
        {
            c.preEmphasis.setIdentity();
            c.deEmphasis.setIdentity();
        }
        else
        {
            // The highs are lifted before the clippers and lowered by the reciprocal after them,
            // 2.0 and 0.5 for model 1 with factors of 1. The two shelves must keep the same
            // frequency and inverse lifts, or the strip would colour even a signal that never
            // clips.
            const float hz = (m == 1 ? 2700.0f : 3700.0f) * f[0];
            const float lift = (m == 1 ? 2.0f : 1.3f) * f[1];
            c.preEmphasis.setHighShelf(hz, lift);
            c.deEmphasis.setHighShelf(hz, 1.0f / lift);
        }
        const float clip = m == 0 ? 1.52f : 1.42f;
        // The factor scales the positive side alone, so a tolerance makes the clip lopsided. The
        // 13 Hz high-passes that follow remove the constant offset this creates.
        c.hardClip.setup(ClipCurve::hard, clip * f[2], -clip, 1.42f, -1.42f);
        if (m == 0)
            c.tone.setDoubleShelf(150.0f, decibelsToGain(0.3f), 3000.0f, decibelsToGain(-0.6f));
        else if (m == 1)
            c.tone.setPeak(0.7f * f[2], 4000.0f * f[3], 0.4f * f[1]);
        else
            c.tone.setIdentity();
        c.crosstalkHighPass.setHighPass(crosstalkHz[m] * f[1]);
        c.highPass1.setHighPass(13.0f);
        c.highPass2.setHighPass(13.0f);

        // The tolerance section: channel 1 reads t0, t1, t2, channel 2 t4, t5, t6.
        const float hz = std::min(0.495f * sampleRate, 19500.0f * f[2]);
        // The usual bilinear prewarping: at 48 kHz, 19500 Hz becomes about 50.4 kHz.
        const float warped =
            sampleRate / std::numbers::pi_v<float> * std::tan(std::numbers::pi_v<float> * hz / sampleRate);
        // For channel 1 of instance 1 at 0 dB, f[1] = 0.99 gives x = -0.8, and since f[0] = 1.01
        // picks the shelf, that gets 2.5 · -0.8 = -2. With tolerance off x is 0 and the shelf is
        // chosen with no gain.
        const float x = 80.0f * b * (f[1] - 1.0f);
        if (f[0] < 1.0f)
            c.tolerance.setPeak(x < 0.0f ? 0.6f * x : x, warped, 2.0f);
        else
            c.tolerance.setHighShelf(x < 0.0f ? 2.5f * x : x, warped, 1.0f, 1.0f);
    }
}

void MixBusDSP::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    // Both glides step before the power check, so they keep moving while the strip is off.
    const float g = trim.step();
    const float m = mix.step();
    // Without power the input is copied through and the meter released. The filter and delay
    // memories are held, not cleared, so the strip resumes from them.
    if (!powered)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            channelState[static_cast<size_t>(ch)].meter.releaseBlock();
            outputs[ch] = inputs[ch];
        }
        return;
    }
    // The fifth root lets through just a fifth of the mix level in dB. In bus mode the gain is 1,
    // though m still scales the sag below.
    const float gain = bus ? 1.0f : g * std::pow(m, 0.2f);
    for (int ch = 0; ch < channels; ++ch)
    {
        Channel& c = channelState[static_cast<size_t>(ch)];
        BlockBuffer& y = outputs[ch];
        const BlockBuffer input = inputs[ch]; // outputs may be inputs
        // The sag: a slow low-passed copy of the input is inverted, bounded to 0.35 either way and
        // added back to the input.
        c.sagDetector.process(y.data, input.data);
        blockScaleInPlace(y.data, -sagFactor * m);
        sagClip.processInPlace(y.data, blockSize);
        blockAddInPlace(y.data, input.data);
        blockScaleInPlace(y.data, gain);
        // Read after the gain but before the clippers, so the meter shows how hard they are
        // driven.
        c.meter.processMono(y.data);
        c.preEmphasis.processInPlace(y.data);
        softClip.processInPlace(y.data, blockSize);
        c.tone.processInPlace(y.data);
        c.tolerance.processInPlace(y.data);
        c.hardClip.processInPlace(y.data, blockSize);
        c.highPass1.processInPlace(y.data);
        c.highPass2.processInPlace(y.data);
        c.deEmphasis.processInPlace(y.data);
    }
    if (channels < 2 || crosstalk <= 0.0f)
        return;
    // 2 ms in whole samples: 88 at 44.1 kHz, 96 at 48 kHz.
    const int delay = static_cast<int>(0.002f * sampleRate);
    BlockBuffer a, b;
    // Both leaks are taken before either output changes; otherwise channel 2's leak into channel 1
    // would travel back again.
    channelState[0].crosstalkHighPass.process(a.data, outputs[0].data);
    channelState[1].crosstalkHighPass.process(b.data, outputs[1].data);
    blockScaleInPlace(b.data, -crosstalk);
    blockAddInPlace(outputs[0].data, b.data);
    // The leak is already scaled and inverted here, so its repeat after the delay arrives at 0.4
    // of the direct leak.
    crosstalkDelay1.writeBlock(b.data);
    crosstalkDelay1.addDelayedBlock(outputs[0].data, delay, 0.4f);
    blockScaleInPlace(a.data, -crosstalk);
    blockAddInPlace(outputs[1].data, a.data);
    crosstalkDelay2.writeBlock(a.data);
    crosstalkDelay2.addDelayedBlock(outputs[1].data, delay, 0.4f);
}

float MixBusDSP::getMeter(int index)
{
    if (index != channel1Meter && index != channel2Meter)
        return noMeterReading;
    // In mono both indices read the first channel, since process does not feed the second one's
    // meter.
    const int ch = channels < 2 ? 0 : index;
    return levelDb(channelState[static_cast<size_t>(ch)].meter.output);
}

void MixBusDSP::tickMeters(int elapsedMs)
{
    for (Channel& c : channelState)
        c.meter.decay(elapsedMs);
}
