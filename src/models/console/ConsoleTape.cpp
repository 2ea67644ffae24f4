/*
 * Runs each block through a channel strip, a tape machine and a bus strip, where the two strips
 * are MixBusDSP objects in different modes. Row changes are translated into parameters of those
 * parts, while the mix gain and the meter on the tape's output are kept here. Power depends on
 * both the row switches and the active state, so a change of either goes through applyConsolePower
 * or applyTapePower. The tape meter's reading is stored by process and falls through tickMeters
 * between blocks.
 */
#include "models/console/ConsoleTape.h"

#include "dsp/block/BlockOps.h"
#include "models/common/MeterBank.h"

#include <algorithm>

namespace
{

// The bus stage sees the tape 0.17 dB hot, with the console powered or not.
constexpr float busFeed = 1.02f;

// A mono MixBusDSP answers both indices with its first channel, so the maximum is then simply that
// channel's reading.
float louderDb(TEffect& part)
{
    return std::max(part.getMeter(0), part.getMeter(1));
}

} // namespace

ConsoleTape::ConsoleTape() : TableEffect(rows, 1)
{
    // In bus mode the strip leaves its trim and mix level out of the audio gain and takes the
    // stronger set of crosstalk levels.
    busStrip.setParameter(MixBusDSP::channelOrBus, false, 1.0f);
    // No row of this model reaches the tape's noise level, so the value set here stays.
    tape.setParameter(TapeMachineSim::noiseLevel, false, 0.0f);
    tapeOutput.init();
    tapeOutput.setMode(MeterBallistics::slow);
}

void ConsoleTape::prepare(int inputs, int, float rate)
{
    // tapeBlocks holds two blocks, so the channel count must stay within 1 and 2.
    channels = std::clamp(inputs, 1, 2);
    sampleRate = rate;
    channelStrip.prepare(channels, -1, rate);
    busStrip.prepare(channels, -1, rate);
    tape.prepare(channels, -1, rate);
    tapeOutput.setSampleRate(rate);
}

void ConsoleTape::reset()
{
    channelStrip.reset();
    busStrip.reset();
    tape.reset();
    tapeOutput.reset();
    // Without this getMeter would go on showing the level of the last block until the next process
    // or tick.
    tapeOutputReading = 0.0f;
}

void ConsoleTape::setActive(int state)
{
    active = state;
    applyConsolePower();
    applyTapePower();
}

void ConsoleTape::applyConsolePower()
{
    // process reads consoleOn too: with the console off the mix gain is left out and just busFeed
    // scales the tape's output.
    consoleOn = active != 0 && consolePowerOn;
    const float power = consoleOn ? 1.0f : 0.0f;
    channelStrip.setParameter(MixBusDSP::power, false, power);
    busStrip.setParameter(MixBusDSP::power, false, power);
}

void ConsoleTape::applyTapePower()
{
    // The tape starts from silence whenever it comes back on.
    tape.setActive(tapePowerOn && active != 0 ? 1 : 0);
}

void ConsoleTape::applyParameter(int index, float value, float normalised)
{
    const auto both = [this](int row, float v)
    {
        channelStrip.setParameter(row, false, v);
        busStrip.setParameter(row, false, v);
    };
    switch (index)
    {
    case consolePower:
        consolePowerOn = value > 0.5f;
        applyConsolePower();
        break;
    case consoleModel:
        both(MixBusDSP::consoleModel, value);
        break;
    case inputTrim:
        // The trim drives the channel harder and makes a third of it up.
        channelStrip.setParameter(MixBusDSP::mixLevel, false, value);
        // At +6 dB the strip's trim is 2 dB and its mix level adds a fifth of 6, or 1.2 dB, so the
        // audio gains 3.2 dB. Meanwhile the soft clip's limit is divided by the gain of 1.6 · 6 +
        // 3.6 = 13.2 dB.
        channelStrip.setParameter(MixBusDSP::inputTrim, false, value / 3.0f);
        break;
    case micPre:
        // In bus mode this is drive, not volume: 6 dB lowers the soft clip's limit by a further
        // 9.6 dB and about doubles the sag.
        busStrip.setParameter(MixBusDSP::mixLevel, false, value < 0.5f ? 0.0f : 6.0f);
        break;
    case mixLevel:
        busStrip.setParameter(MixBusDSP::inputTrim, false, 0.0f);
        // This glide scales the tape's output ahead of the bus strip, so a higher level also
        // pushes harder into that strip's clippers.
        mix.setTargetDb(value);
        break;
    case tolerance:
        both(MixBusDSP::tolerance, value);
        break;
    case instance:
        both(MixBusDSP::instance, value);
        break;
    case meterInputMode:
        channelStrip.setParameter(MixBusDSP::meterMode, false, value);
        break;
    case meterOutputMode:
        busStrip.setParameter(MixBusDSP::meterMode, false, value);
        break;
    case tapePower:
        tapePowerOn = value > 0.5f;
        applyTapePower();
        break;
    case recLevel:
        tape.setParameter(TapeMachineSim::recLevel, false, value);
        break;
    case playBackLevel:
        tape.setParameter(TapeMachineSim::playBackLevel, false, value);
        break;
    case tapeSpeed:
        tape.setParameter(TapeMachineSim::tapeSpeed, false, value);
        break;
    case bias:
        tape.setParameter(TapeMachineSim::bias, false, value);
        break;
    case wowFlutter:
        tape.setParameter(TapeMachineSim::wowFlutter, false, value);
        break;
    case meterTapeMode:
        tape.setParameter(TapeMachineSim::meterMode, false, value);
        tapeOutput.setMode(value >= 0.5f ? MeterBallistics::fast : MeterBallistics::slow);
        break;
    case meterTapeSource:
        readsTapeOutput = value > 0.5f;
        break;
    case meterCalibration:
        tapeOutput.setCalibrationDb(value);
        channelStrip.setParameter(MixBusDSP::meterCalibration, false, value);
        tape.setParameter(TapeMachineSim::meterCalibration, false, value);
        busStrip.setParameter(MixBusDSP::meterCalibration, false, value);
        break;
    case meterFullScale:
        tapeOutput.setFullScaleDb(value);
        channelStrip.setParameter(MixBusDSP::meterFullScale, false, value);
        tape.setParameter(TapeMachineSim::meterFullScale, false, value);
        busStrip.setParameter(MixBusDSP::meterFullScale, false, value);
        break;
    case oversampling:
        tape.setParameterNormalised(TapeMachineSim::oversampling, false, normalised);
        break;
    default:
        break;
    }
}

void ConsoleTape::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    // Stepped with the console off as well, so that the glide is up to date when power returns.
    const float mixGain = mix.step();
    const float feed = busFeed * (consoleOn ? mixGain : 1.0f);

    // outputs serves as the buffer between the channel strip and the tape; the bus strip
    // overwrites it at the end.
    channelStrip.process(outputs, inputs, 0);
    tape.process(tapeBlocks.data(), outputs, 0);

    // Metered before the feed gain is applied, so neither the mix level nor busFeed moves the tape
    // reading. An inactive tape releases the meter instead of feeding it.
    if (tape.isActive() == 0)
        tapeOutput.releaseBlock();
    else if (channels >= 2)
        tapeOutput.processStereo(tapeBlocks.data());
    else
        tapeOutput.processMono(tapeBlocks[0].data);
    tapeOutputReading = tapeOutput.output;

    for (int ch = 0; ch < channels; ++ch)
        blockScaleInPlace(tapeBlocks[static_cast<size_t>(ch)].data, feed);
    busStrip.process(outputs, tapeBlocks.data(), 0);
}

float ConsoleTape::getMeter(int index)
{
    switch (index)
    {
    case inputMeter:
        return louderDb(channelStrip);
    case tapeMeter:
        return readsTapeOutput ? levelDb(tapeOutputReading) : louderDb(tape);
    case outputMeter:
        return louderDb(busStrip);
    case tapeInputMeter:
        return louderDb(tape);
    case tapeOutputMeter:
        return levelDb(tapeOutputReading);
    default:
        return noMeterReading;
    }
}

void ConsoleTape::tickMeters(int elapsedMs)
{
    tapeOutput.decay(elapsedMs);
    tapeOutputReading = tapeOutput.output; // so that the tape's output meter falls too while no audio runs
    channelStrip.tickMeters(elapsedMs);
    busStrip.tickMeters(elapsedMs);
    tape.tickMeters(elapsedMs);
}
