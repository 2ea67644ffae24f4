/*
 * Routes the processor's parameter rows to four strips and runs each audio block through them. A
 * table built at compile time says where a row goes, and applyParameter only looks it up. process
 * applies the master input gain, then uses either the stereo strip's channel section or those of
 * the mid and side strips, and ends with the master strip's master section on the outputs. The
 * channel sections leave the signal at the strips' operating level and the master section divides
 * it out again, so the two halves must stay paired.
 */
#include "product/engine/QorPlixDSP.h"

#include "dsp/block/BlockOps.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace
{

// The side strip works 2.5 times (about 8 dB) hotter; its output is scaled back by 0.4.
constexpr float sideHotter = 2.5f;
// Must stay the reciprocal of sideHotter (2.5 * 0.4 = 1), or left and right no longer decode to
// the input at neutral settings.
constexpr float sideReturn = 0.4f;

// The EQ's band positions run 0..3.
constexpr float positionCount = 3.0f;

using Strip = MasteringStrip;

// A channel section's rows in the processor's order: the "Normal/Mid" rows from 0, the "Side" rows after them. The
// master rows are the strip's own, from its "Stereo On" to its last.
constexpr std::array channelSectionRows{
    Strip::inputTrim,    Strip::highPass,  Strip::fat,       Strip::driveOn,    Strip::drive,    Strip::density,
    Strip::driveMix,     Strip::eqOn,      Strip::lowFreq,   Strip::lowGain,    Strip::highFreq, Strip::highGain,
    Strip::hfSmootherOn, Strip::threshold, Strip::crossover, Strip::outputTrim,
};
constexpr int channelSectionRowCount = static_cast<int>(channelSectionRows.size());
// 25 - 15 = 10 rows. This holds only while the strip's master rows stay together at the end of its
// enum.
constexpr int masterRowCount = Strip::rowCount - Strip::stereoOn;

enum class Target
{
    midOnly,      // in stereo mode the input level is set by the master input trim alone
    stereoAndMid, // the "Normal/Mid" rows set the stereo strip and the mid strip together
    side,
    master,
    masterInput,
    midSideMode,
    meterCalibration,
};

// Where one processor row goes. A stripRow of rowCount means that no strip row is involved, and
// rowsAgree skips such a row.
struct Route
{
    Target target = Target::master;
    Strip::Row stripRow = Strip::rowCount;
    bool asPosition = false; // the EQ's frequency rows arrive in Hz and reach the strips as a position 0..3
};

constexpr Route routeOf(int row)
{
    // Looks the strip row up by its offset in the section, because the strip's own enum keeps
    // outputTrim among the master rows. "Side Low Freq" is row 24, so 24 - 16 = 8 gives lowFreq,
    // sent as a position.
    const auto channelRoute = [](Target target, int first, int r)
    {
        const Strip::Row stripRow = channelSectionRows[static_cast<size_t>(r - first)];
        return Route{target, stripRow, stripRow == Strip::lowFreq || stripRow == Strip::highFreq};
    };
    // Tested before the range below, which also contains this row and would send it to the stereo
    // strip too.
    if (row == QorPlixDSP::midInputTrim)
        return channelRoute(Target::midOnly, QorPlixDSP::midInputTrim, row);
    if (row <= QorPlixDSP::midOutputTrim)
        return channelRoute(Target::stereoAndMid, QorPlixDSP::midInputTrim, row);
    if (row <= QorPlixDSP::sideOutputTrim)
        return channelRoute(Target::side, QorPlixDSP::sideInputTrim, row);
    if (row == QorPlixDSP::masterInputTrim)
        return {Target::masterInput};
    if (row == QorPlixDSP::midSideMode)
        return {Target::midSideMode};
    if (row == QorPlixDSP::meterCalibration)
        return {Target::meterCalibration};
    // The rows left over run in the same order in both enums, so an offset is enough: outputTrim
    // is 39 here and 15 + 39 - 34 = 20 in the strip.
    return {Target::master, static_cast<Strip::Row>(Strip::stereoOn + row - QorPlixDSP::stereoOn)};
}

constexpr auto routes = []
{
    std::array<Route, QorPlixDSP::rowCount> table{};
    for (int row = 0; row < QorPlixDSP::rowCount; ++row)
        table[static_cast<size_t>(row)] = routeOf(row);
    return table;
}();

// Both tables keep one order: the sections' rows follow one another, and each routed row is its strip row's name
// after its section's prefix, with the strip row's range (a position row's strip range is 0..3).
static_assert(QorPlixDSP::sideInputTrim - QorPlixDSP::midInputTrim == channelSectionRowCount);
static_assert(QorPlixDSP::masterInputTrim - QorPlixDSP::sideInputTrim == channelSectionRowCount);
static_assert(QorPlixDSP::meterCalibration - QorPlixDSP::stereoOn == masterRowCount);

constexpr std::string_view prefixOf(Target target)
{
    switch (target)
    {
    case Target::midOnly:
    case Target::stereoAndMid:
        return "Normal/Mid ";
    case Target::side:
        return "Side ";
    default:
        return "";
    }
}

// Compares names and ranges at compile time, so a row inserted or moved in only one of the two
// tables stops the build instead of driving the wrong control. "Side Low Freq" without "Side "
// must equal the strip's "Low Freq".
constexpr bool rowsAgree()
{
    for (int row = 0; row < QorPlixDSP::rowCount; ++row)
    {
        const Route route = routes[static_cast<size_t>(row)];
        if (route.stripRow == Strip::rowCount)
            continue;
        const ParameterDescriptor& outer = QorPlixDSP::rows[static_cast<size_t>(row)];
        const ParameterDescriptor& inner = Strip::rows[route.stripRow];
        const std::string_view name = outer.name;
        const std::string_view prefix = prefixOf(route.target);
        if (!name.starts_with(prefix) || name.substr(prefix.size()) != inner.name)
            return false;
        // A position row's own range in Hz isn't compared, since only its normalised value is sent
        // on.
        if (route.asPosition ? inner.min != 0.0f || inner.max != positionCount
                             : inner.min != outer.min || inner.max != outer.max || inner.taper != outer.taper)
            return false;
    }
    return true;
}
static_assert(rowsAgree(), "a processor row and the strip row it reaches must be the same control");

} // namespace

QorPlixDSP::QorPlixDSP() : TableEffect(rows)
{
    QorPlixDSP::prepare(1, 1, 44100.0f);
    QorPlixDSP::reset();

    // No route carries an input trim to the stereo strip, so this 0 dB stays in force.
    stereoStrip.setParameter(MasteringStrip::inputTrim, false, 0.0f);
    // No route reaches these two switches in the front strips, and process runs only the channel
    // sections of those strips.
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip})
    {
        strip->setParameter(MasteringStrip::stereoOn, false, 0.0f);
        strip->setParameter(MasteringStrip::transformerOn, false, 0.0f);
    }
    masterStrip.setParameter(MasteringStrip::inputTrim, false, 0.0f);
    masterInputGain.setTargetLinear(1.0f);
    // masterStrip keeps the default false, so its output trim and meter run at the end of its
    // master section.
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip})
        strip->outputInChannelSection = true;
}

void QorPlixDSP::reset()
{
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip, &masterStrip})
        strip->reset();
}

// The mid and side strips get one channel each whatever the layout, as each carries a single
// encoded signal. The output count is not used.
void QorPlixDSP::prepare(int inputs, int, float rate)
{
    channels = std::clamp(inputs, 1, 2);
    stereoStrip.prepare(channels, -1, rate);
    midStrip.prepare(1, -1, rate);
    sideStrip.prepare(1, -1, rate);
    masterStrip.prepare(channels, -1, rate);
}

// masterStrip isn't told: while inactive, process returns before reaching it.
void QorPlixDSP::setActive(int state)
{
    active = state;
    for (MasteringStrip* strip : {&stereoStrip, &midStrip, &sideStrip})
        strip->setActive(state);
}

// The index goes straight into the table, so it must lie in 0..rowCount - 1. For a position row
// the normalised value is stretched to 0..3: 0.5 is sent as 1.5.
void QorPlixDSP::applyParameter(int index, float value, float normalised)
{
    const Route route = routes[static_cast<size_t>(index)];
    const float sent = route.asPosition ? normalised * positionCount : value;
    switch (route.target)
    {
    case Target::midOnly:
        midStrip.setParameter(route.stripRow, false, sent);
        break;
    // Both strips follow these rows at all times, so a switch of mid-side mode finds the other
    // strip already set.
    case Target::stereoAndMid:
        stereoStrip.setParameter(route.stripRow, false, sent);
        midStrip.setParameter(route.stripRow, false, sent);
        break;
    case Target::side:
        sideStrip.setParameter(route.stripRow, false, sent);
        break;
    case Target::master:
        masterStrip.setParameter(route.stripRow, false, sent);
        break;
    case Target::masterInput:
        masterInputGain.setTargetDb(value);
        break;
    case Target::midSideMode:
        midSideModeOn = value > 0.5f;
        break;
    case Target::meterCalibration:
        meterCalibrationDb = value;
        break;
    }
}

void QorPlixDSP::process(BlockBuffer* outputs, const BlockBuffer* inputs, int)
{
    // Stepped ahead of the bypass test, so the smoothing moves on during bypass as well.
    const float a = masterInputGain.step();
    if (!active)
    {
        midStrip.fallOutputMeters();
        sideStrip.fallOutputMeters();
        masterStrip.fallOutputMeters();
        // The bypass keeps the active path's 4-sample latency.
        for (int c = 0; c < channels; ++c)
            stereoStrip.bypassChannel(c, &outputs[c], &inputs[c]);
        return;
    }

    if (inMidSide())
    {
        const float* left = inputs[0].data;
        const float* right = inputs[1].data;
        BlockBuffer encodedMid, encodedSide, mid, side;
        for (int i = 0; i < blockSize; ++i)
        {
            // With left 1.0, right 0.5 and a = 1, mid is 0.75 and side 0.25 * 2.5 = 0.625. At
            // neutral settings, leaving the operating level aside, the side returns as 0.625 * 0.4
            // = 0.25, and sum and difference give 1.0 and 0.5 again.
            encodedMid.data[i] = (left[i] + right[i]) * a * 0.5f;
            encodedSide.data[i] = (left[i] - right[i]) * a * 0.5f * sideHotter;
        }
        // The two channel sections side by side.
        MasteringStrip::processChannelSections(midStrip, mid, encodedMid, sideStrip, side, encodedSide);
        // Has to come before the decoding, or the side would enter both outputs 2.5 times too
        // strong.
        blockScaleInPlace(side.data, sideReturn);
        blockAdd(outputs[0].data, mid.data, side.data);
        blockSubtract(outputs[1].data, mid.data, side.data);
    }
    else
    {
        // processChannelSection forbids aliasing; reading from this local copy meets that even if
        // the caller passes the same buffers as input and output.
        BlockBuffer scaled[2];
        for (int c = 0; c < channels; ++c)
            blockScale(scaled[c].data, inputs[c].data, a);
        stereoStrip.processChannelSection(outputs, scaled);
    }
    masterStrip.processMasterSection(outputs);
}

float QorPlixDSP::getMeter(int index)
{
    const bool midSide = inMidSide();
    // Indices 0, 2 and 8 read whichever strip carries the signal in the current mode.
    MasteringStrip& front = midSide ? midStrip : stereoStrip;
    switch (index)
    {
    case 0:
        return levelDb(front.outputMeterDb(0));
    case 1:
        if (midSide || channels < 2)
            return levelDb(midStrip.outputMeterDb(0));
        return levelDb(stereoStrip.outputMeterDb(1));
    case 2:
        // Reading relaxes the held value, so how often the meter is polled decides how fast it
        // falls. The drive indicators below behave alike.
        return front.readGainReduction();
    // The side strip has one channel, so both side meters show the same level.
    case 3:
    case 4:
        return levelDb(sideStrip.outputMeterDb(0));
    case 5:
        return sideStrip.readGainReduction();
    case 6:
        return levelDb(masterStrip.outputMeterDb(0));
    case 7:
        // In mono there is no second channel, and this meter repeats the first.
        return levelDb(masterStrip.outputMeterDb(channels >= 2 ? 1 : 0));
    case 8:
        return active ? front.readDriveIndicator() : 0.0f;
    case 9:
        return active ? sideStrip.readDriveIndicator() : 0.0f;
    default:
        return 0.0f;
    }
}
