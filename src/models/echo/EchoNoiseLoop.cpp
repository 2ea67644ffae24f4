#include "models/echo/EchoNoiseLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{

std::vector<std::int16_t> makeLoop()
{
    constexpr int n = echoNoiseLoopLength;
    constexpr double targetRms = 10000.0;
    // A whole number of hum cycles, close to 50 Hz at 44.1 kHz, so that the hum joins up at the loop point.
    constexpr double humCycles = 87.0;
    constexpr double humShare = 0.04;

    std::mt19937 random(20240611u); // NOLINT(cert-msc32-c,cert-msc51-cpp): the loop is the same on every run
    std::normal_distribution<double> white(0.0, 1.0);
    std::vector<double> hiss(n);
    for (double& s : hiss)
        s = white(random);

    // A one-pole low-pass run twice round the loop: on the second lap its state comes from the loop's own end, so
    // the filtered hiss has no seam.
    const double pole = std::exp(-2.0 * std::numbers::pi * 6000.0 / 44100.0);
    std::vector<double> filtered(n);
    double y = 0.0;
    for (int lap = 0; lap < 2; ++lap)
        for (int i = 0; i < n; ++i)
        {
            y = (1.0 - pole) * hiss[static_cast<size_t>(i)] + pole * y;
            filtered[static_cast<size_t>(i)] = y;
        }

    double sumSquares = 0.0;
    for (double s : filtered)
        sumSquares += s * s;
    const double hissScale = targetRms * std::sqrt(1.0 - humShare * humShare) / std::sqrt(sumSquares / n);
    const double humAmplitude = targetRms * humShare * std::numbers::sqrt2;

    std::vector<std::int16_t> loop(n);
    for (int i = 0; i < n; ++i)
    {
        const double hum = humAmplitude * std::sin(2.0 * std::numbers::pi * humCycles * i / n);
        const double s = std::round(filtered[static_cast<size_t>(i)] * hissScale + hum);
        loop[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::clamp(s, -32768.0, 32767.0));
    }
    return loop;
}

} // namespace

std::span<const std::int16_t> echoNoiseLoop()
{
    static const std::vector<std::int16_t> loop = makeLoop();
    return loop;
}
