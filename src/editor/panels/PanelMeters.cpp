/*
 * Turns the processor's meter readings into sprite frames for one panel. meterSourceFor first
 * picks the section that belongs to the panel, then the reading and scale that belong to the
 * control; refreshPanelMeters walks the panel's rows, asks for that source and hands the resulting
 * frame to the row's sprite.
 */
#include "editor/panels/PanelMeters.h"

std::optional<MeterSource> meterSourceFor(Panel panel, ControlKind kind, const MeterReadings& readings,
                                          int inputChannels)
{
    struct SectionReadings
    {
        float level1, level2, gainReduction, drive;
    };
    // Zeroed first, so a panel value without a case would read 0 on its meters.
    SectionReadings section{};
    switch (panel)
    {
    case Panel::mid:
        section = {readings.mainLeft, readings.mainRight, readings.mainGainReduction, readings.mainDrive};
        break;
    case Panel::stereo:
        // With one input channel, a mainLeft of 0.4 puts 0.4 on both level meters, whatever
        // mainRight holds.
        section = {readings.mainLeft, inputChannels == 2 ? readings.mainRight : readings.mainLeft,
                   readings.mainGainReduction, readings.mainDrive};
        break;
    case Panel::side:
        section = {readings.sideLeft, readings.sideRight, readings.sideGainReduction, readings.sideDrive};
        break;
    case Panel::master:
        section = {readings.outputLeft, readings.outputRight, 0.0f, 0.0f};
        break;
    }

    switch (kind)
    {
    case ControlKind::levelMeter1:
        return MeterSource{MeterScale::level, section.level1};
    case ControlKind::levelMeter2:
        return MeterSource{MeterScale::level, section.level2};
    case ControlKind::reductionMeter:
        return MeterSource{MeterScale::gainReduction, section.gainReduction};
    case ControlKind::driveLed:
        return MeterSource{MeterScale::drive, section.drive};
    case ControlKind::knob:
    case ControlKind::toggle:
        break;
    }
    return std::nullopt;
}

void refreshPanelMeters(Panel panel, const PanelRecord& record, const MeterReadings& readings, int inputChannels)
{
    // Rows without a sprite and controls without a reading are skipped.
    for (const auto& row : rowsOf(panel))
        if (auto* sprite = record.spriteFor(row.kind))
            if (const auto source = meterSourceFor(panel, row.kind, readings, inputChannels))
                sprite->setFrame(meterFrameFor(source->scale, source->reading));
}
