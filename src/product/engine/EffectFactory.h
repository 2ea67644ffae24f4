#pragma once

#include "dsp/effect/TEffect.h"

#include <memory>
#include <span>
#include <vector>

// The one place that knows the effect ids: a model by its id, and the static row table of every id.

// Null for an id without a model.
[[nodiscard]] std::unique_ptr<TEffect> createEffectModel(int id);

// Every id that has a model, in rising order.
[[nodiscard]] std::vector<int> effectModelIds();

// Empty for an id without a model.
[[nodiscard]] std::span<const ParameterDescriptor> effectParameterTable(int id);

// The row tapers of an id's table. An unknown id or a row outside the table gives -1000.
[[nodiscard]] float effectValueToNormalised(int id, int index, float value);
[[nodiscard]] float effectNormalisedToValue(int id, int index, float x);
