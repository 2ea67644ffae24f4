/*
 * Turns parameter calls into table lookups and conversions, and passes real changes on to the
 * model's applyParameter. Both setters end in setParameter, so a model sees one kind of call
 * whichever form the caller used.
 */
#include "dsp/effect/TableEffect.h"

TableEffect::TableEffect(std::span<const ParameterDescriptor> table, int kind, bool flag)
    : rows(table)
    , effectKind(kind)
    , effectFlag(flag)
{
}

void TableEffect::describe(EffectInfo& info)
{
    info.parameters = rows.data();
    info.parameterCount = static_cast<int>(rows.size());
    info.kind = effectKind;
    info.flag = effectFlag;
    info.latency = latencySamples();
}

float TableEffect::setParameterNormalised(int index, bool convertOnly, float x)
{
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return -1.0f;
    const float value = normalisedToValue(rows[static_cast<size_t>(index)], x);
    // The plain value goes through setParameter, which works out the normalised position again
    // from the row, so applyParameter receives a matching pair.
    if (!convertOnly)
        setParameter(index, false, value);
    return value;
}

float TableEffect::setParameter(int index, bool convertOnly, float value)
{
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return -1.0f;
    const float normalised = valueToNormalised(rows[static_cast<size_t>(index)], value);
    if (!convertOnly)
        applyParameter(index, value, normalised);
    return normalised;
}
