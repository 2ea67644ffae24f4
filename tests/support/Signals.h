#pragma once

#include <span>
#include <vector>

// Test signals and the measurements that a bench instrument would make on them.
namespace qor::test
{

[[nodiscard]] std::vector<float> sine(double hz, double sampleRate, int length, double amplitude = 1.0,
                                      double phase = 0.0);

// Peak amplitude of the component at hz, by a Blackman-Harris windowed projection. The window keeps other
// components more than about four bins away below -90 dB, so harmonics of a tone a few hundred bins long are apart.
[[nodiscard]] double amplitudeAt(std::span<const float> signal, double hz, double sampleRate);

[[nodiscard]] double gainToDb(double gain);
[[nodiscard]] double dbToGain(double db);

// Level of the component at hz relative to a full-scale (amplitude 1) sine, in dB.
[[nodiscard]] double levelDbAt(std::span<const float> signal, double hz, double sampleRate);

// Level of harmonic n of the fundamental at hz, relative to the fundamental (dBc).
[[nodiscard]] double harmonicDbc(std::span<const float> signal, double fundamentalHz, int harmonic, double sampleRate);

[[nodiscard]] double rms(std::span<const float> signal);
[[nodiscard]] double peak(std::span<const float> signal);

// Uniform noise in [-amplitude, amplitude] from a private seeded generator.
[[nodiscard]] std::vector<float> noise(int length, double amplitude, unsigned seed = 1);

} // namespace qor::test
