#pragma once

#include "dsp/effect/TEffect.h"

#include <vector>

namespace qor::test
{

// The response of a stereo model's audio path in dB at each frequency, from the left output's response to an
// impulse of the given amplitude on both inputs, half a second long. The model is reset first.
std::vector<double> impulseResponseDb(TEffect& model, double sampleRate, const std::vector<double>& hz,
                                      float amplitude = 1e-3f);

// The same response measured on steady tones: one tone of the given amplitude per frequency (whole numbers of Hz),
// all at once on both inputs, read over one second once the model has settled. Where a section's poles sit close
// to DC, as low corners do at high rates, the rounding of the float path spreads an impulse's error into the low
// bins; on tones the measurement stays with the response.
std::vector<double> toneResponseDb(TEffect& model, double sampleRate, const std::vector<double>& hz,
                                   float amplitude = 1e-5f);

// The left output's second half, once the model has settled on a signal fed to both inputs.
std::vector<float> settledLeft(TEffect& model, const std::vector<float>& signal);

// Frequencies from 25 Hz to 20 kHz, a quarter apart and rounded to whole Hz, ending on 20 kHz.
std::vector<double> probeFrequencies();

} // namespace qor::test
