/*
 * Reads a whole-number preference and posts it to the mailbox, from which the audio thread passes
 * it on at a later block; without a mailbox nothing is sent.
 */
#include "product/PreferenceActuator.h"

#include "product/EngineMailbox.h"

TPublicEffectDiscretePreferenceActuator::TPublicEffectDiscretePreferenceActuator(qx::PreferencesSet& preferences,
                                                                                 int id, EngineMailbox* mailbox,
                                                                                 int index)
    : SinglePreferenceCarer(preferences, id)
    , target(mailbox)
    , parameterIndex(index)
{
}

void TPublicEffectDiscretePreferenceActuator::applyPreferenceValue()
{
    const int value = set.getInt(preferenceId);
    // The mailbox ignores an index outside its rows.
    if (target != nullptr)
        target->setParameter(parameterIndex, static_cast<float>(value));
}
