/*
 * Clears the convolution units in play, channel by channel, and does nothing while no slot is
 * filled.
 */
#include "dsp/stages/StageSlots.h"

#include <algorithm>

void StageSlots::reset()
{
    const Slots::State state = slots.currentState();
    if (state == Slots::State::empty)
        return;
    for (int c = 0; c < std::min(slots.channelCount(), 2); ++c) // units come in pairs
    {
        IrSlot* inPlay[3] = {slots.playing(c), nullptr, nullptr};
        // Outside a fade only the playing unit is asked for; the null entries are skipped below.
        if (state == Slots::State::crossfading)
        {
            inPlay[1] = slots.incoming(c);
            inPlay[2] = slots.waiting(c);
        }
        for (IrSlot* unit : inPlay)
            if (unit != nullptr)
                unit->clear();
    }
}
