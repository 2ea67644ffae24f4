#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/effect/TEffect.h"

#include <span>
#include <string_view>
#include <vector>

// Drives a model as its host would: whole blocks, main inputs followed by side chains.
namespace qor::test
{

// The index of the row with that name; fails the test when there is none.
int rowIndex(TEffect& model, std::string_view name);

// Sets a row by its plain value.
void setRow(TEffect& model, std::string_view name, float value);

// Runs channels of signal (and side chains) through the model; returns the output channels.
std::vector<std::vector<float>> runModel(TEffect& model, const std::vector<std::vector<float>>& inputs,
                                         int sideChainCount = 0);

// A constant level on every main input for a number of seconds.
std::vector<std::vector<float>> runConstant(TEffect& model, int channels, float level, double seconds,
                                            double sampleRate);

} // namespace qor::test
