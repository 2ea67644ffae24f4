#pragma once

#include "dsp/effect/TEffect.h"

#include <span>

// The parameter frame that every model shares, driven by its static row table: an index outside the table does
// nothing and returns -1; a plain value is clamped by its row before the model sees it.
class TableEffect : public TEffect
{
public:
    // Publishes the table, kind, flag and latencySamples().
    void describe(EffectInfo& info) override;

    float setParameterNormalised(int index, bool convertOnly, float x) final;
    float setParameter(int index, bool convertOnly, float value) final;

    [[nodiscard]] std::span<const ParameterDescriptor> parameterRows() const { return rows; }

protected:
    explicit TableEffect(std::span<const ParameterDescriptor> table, int kind = 6, bool flag = false);

    // Acts on a row with its clamped plain value and that value's normalised position.
    virtual void applyParameter(int index, float value, float normalised) = 0;

    [[nodiscard]] virtual int latencySamples() const { return 0; }

private:
    std::span<const ParameterDescriptor> rows;
    int effectKind = 6;
    bool effectFlag = false;
};
