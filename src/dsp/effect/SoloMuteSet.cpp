/*
 * Keeps the outcome of all mute and solo switches in effective, which update recomputes for every
 * module because a single solo can change the others; until it runs, isAudible still answers from
 * the previous switches.
 */
#include "dsp/effect/SoloMuteSet.h"

#include <algorithm>

SoloMuteSet::SoloMuteSet(int count)
    : mute(static_cast<std::size_t>(std::max(0, count)), 0)
    , solo(mute.size(), 0)
    , effective(mute.size(), 1)
{
    update();
}

void SoloMuteSet::update()
{
    anySolo = std::any_of(solo.begin(), solo.end(), [](std::uint8_t soloed) { return soloed != 0; });
    for (std::size_t i = 0; i < effective.size(); ++i)
        effective[i] = mute[i] != 0 ? 0 : (anySolo ? (solo[i] != 0 ? 1 : 0) : 1);
}

SoloMuteSet::ModuleState SoloMuteSet::getState(int module) const
{
    const auto i = static_cast<std::size_t>(module);
    if (effective[i] != 0)
        return ModuleState::audible;
    // A module that is both muted and shut out by another's solo reports muted.
    return mute[i] == 0 ? ModuleState::silencedBySolo : ModuleState::muted;
}
