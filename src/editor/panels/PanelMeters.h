#pragma once

#include "editor/panels/PanelControls.h"
#include "product/Setup.h"

#include <optional>

// What one meter or LED of a panel shows: a reading of the processor and the scale that turns it into a frame.
struct MeterSource
{
    MeterScale scale = MeterScale::level;
    float reading = 0.0f;
};

// Empty for knobs and switches. The stereo/mono strip shows the mid section's readings; with a mono input both of
// its level meters show the first channel.
[[nodiscard]] std::optional<MeterSource> meterSourceFor(Panel panel, ControlKind kind, const MeterReadings& readings,
                                                        int inputChannels);

// Sets every meter and LED of the panel to its reading's frame; a frame repaints only when it changes.
void refreshPanelMeters(Panel panel, const PanelRecord& record, const MeterReadings& readings, int inputChannels);
