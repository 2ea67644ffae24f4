#pragma once

#include "core/resources/PreferencesSet.h"

class EngineMailbox;

// Sends a whole-number preference to one processor row, as a plain value.
class TPublicEffectDiscretePreferenceActuator : public qx::PreferencesSet::SinglePreferenceCarer
{
public:
    TPublicEffectDiscretePreferenceActuator(qx::PreferencesSet& set, int preferenceId, EngineMailbox* target,
                                            int parameterIndex);

protected:
    void applyPreferenceValue() override;

private:
    EngineMailbox* target = nullptr;
    int parameterIndex = 0;
};
