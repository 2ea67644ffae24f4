/*
 * Builds test tones and noise as float vectors and reduces signals to single figures: amplitude at
 * a frequency, level, RMS and peak. The level measurements are layered: harmonicDbc subtracts two
 * levelDbAt readings, and each of those passes an amplitudeAt projection through gainToDb. No
 * state is kept between calls, so equal arguments give equal results.
 */
#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace qor::test
{

std::vector<float> sine(double hz, double sampleRate, int length, double amplitude, double phase)
{
    // A negative length gives an empty vector; cast to size_t unclamped, it would ask for an
    // enormous one.
    std::vector<float> out(static_cast<size_t>(std::max(length, 0)));
    const double step = 2.0 * std::numbers::pi * hz / sampleRate;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude * std::sin(phase + step * static_cast<double>(i)));
    return out;
}

double amplitudeAt(std::span<const float> signal, double hz, double sampleRate)
{
    const size_t n = signal.size();
    // The window divides by n - 1, which is zero for a single sample.
    if (n < 2)
        return 0.0;
    // The four terms sum to 1, the window's value at its centre; at both ends they nearly cancel,
    // to 0.00006.
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    const double twoPi = 2.0 * std::numbers::pi;
    const double step = twoPi * hz / sampleRate;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = twoPi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w = a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x);
        const double phase = step * static_cast<double>(i);
        re += w * signal[i] * std::cos(phase);
        im -= w * signal[i] * std::sin(phase);
        windowSum += w;
    }
    // Dividing by windowSum undoes the window's own gain. The 2 restores the half of a real tone
    // that sits at the negative frequency; a constant has no such half, so at 0 Hz it reads
    // double.
    return 2.0 * std::hypot(re, im) / windowSum;
}

double gainToDb(double gain)
{
    // The floor turns silence into -600 dB instead of minus infinity, so differences of levels
    // stay finite.
    return 20.0 * std::log10(std::max(gain, 1e-30));
}

double dbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

double levelDbAt(std::span<const float> signal, double hz, double sampleRate)
{
    return gainToDb(amplitudeAt(signal, hz, sampleRate));
}

double harmonicDbc(std::span<const float> signal, double fundamentalHz, int harmonic, double sampleRate)
{
    return levelDbAt(signal, fundamentalHz * harmonic, sampleRate) - levelDbAt(signal, fundamentalHz, sampleRate);
}

double rms(std::span<const float> signal)
{
    if (signal.empty())
        return 0.0;
    double sum = 0.0;
    for (float x : signal)
        sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(signal.size()));
}

double peak(std::span<const float> signal)
{
    double result = 0.0;
    for (float x : signal)
        result = std::max(result, std::abs(static_cast<double>(x)));
    return result;
}

std::vector<float> noise(int length, double amplitude, unsigned seed)
{
    std::mt19937 generator(seed);
    // The amplitude must not be negative, or the lower bound would lie above the upper one.
    std::uniform_real_distribution<double> distribution(-amplitude, amplitude);
    std::vector<float> out(static_cast<size_t>(std::max(length, 0)));
    for (auto& x : out)
        x = static_cast<float>(distribution(generator));
    return out;
}

} // namespace qor::test
