/*
 * Turns a model's left output into levels in dB by summing it against a rotating phasor, one
 * frequency at a time. The impulse and tone measurements differ in what they feed in and how they
 * scale that sum, while the remaining helpers supply settled output and a frequency list.
 */
#include "FrequencyResponse.h"
#include "ModelHarness.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace qor::test
{

std::vector<double> impulseResponseDb(TEffect& model, double sampleRate, const std::vector<double>& hz, float amplitude)
{
    model.reset();
    // Integer division rounds down to whole blocks: at 44100 Hz with blocks of 32, 22050 becomes
    // 22048. At least one block must remain, since the first sample is written next.
    const int length = static_cast<int>(sampleRate / 2) / blockSize * blockSize;
    std::vector<float> impulse(static_cast<size_t>(length), 0.0f);
    impulse[0] = amplitude;
    const std::vector<float> response = runModel(model, {impulse, impulse})[0];
    std::vector<double> db;
    for (double f : hz)
    {
        const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * f / sampleRate);
        // Multiplying by turn once per sample replaces a sine and cosine call for each one; double
        // precision keeps the drift small.
        std::complex<double> phasor = 1.0, sum = 0.0;
        for (float v : response)
        {
            sum += static_cast<double>(v) * phasor;
            phasor *= turn;
        }
        // A model that passes the impulse unchanged sums to the amplitude itself, giving 0 dB.
        db.push_back(20 * std::log10(std::abs(sum) / amplitude));
    }
    return db;
}

std::vector<double> toneResponseDb(TEffect& model, double sampleRate, const std::vector<double>& hz, float amplitude)
{
    model.reset();
    const int settle = static_cast<int>(sampleRate / 2);
    const int window = static_cast<int>(sampleRate); // whole periods of every whole-Hz tone
    // Rounded up, unlike the impulse length, so that the reading window always fits: 66150 becomes
    // 66176 with blocks of 32.
    const int length = (settle + window + blockSize - 1) / blockSize * blockSize;
    std::vector<float> tones(static_cast<size_t>(length), 0.0f);
    for (size_t k = 0; k < hz.size(); ++k)
    {
        // Spread phases keep the sum's peak low.
        const double phase = std::numbers::pi * static_cast<double>(k * k) / static_cast<double>(hz.size());
        const std::complex<double> turn = std::polar(1.0, 2 * std::numbers::pi * hz[k] / sampleRate);
        std::complex<double> phasor = std::polar(static_cast<double>(amplitude), phase);
        for (int n = 0; n < length; ++n)
        {
            tones[static_cast<size_t>(n)] += static_cast<float>(phasor.imag());
            phasor *= turn;
        }
    }
    const std::vector<float> response = runModel(model, {tones, tones})[0];
    std::vector<double> db;
    for (double f : hz)
    {
        const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * f / sampleRate);
        // Starting at 1 on sample settle instead of sample 0 only turns the sum's phase, which abs
        // discards.
        std::complex<double> phasor = 1.0, sum = 0.0;
        for (int n = settle; n < settle + window; ++n)
        {
            sum += static_cast<double>(response[static_cast<size_t>(n)]) * phasor;
            phasor *= turn;
        }
        // Over whole periods a sine of amplitude A sums to A · window / 2 and the other tones
        // cancel. At unity gain, 1e-5 over 44100 samples gives 0.2205, which scales back to 0 dB.
        db.push_back(20 * std::log10(2 * std::abs(sum) / window / amplitude));
    }
    return db;
}

std::vector<float> settledLeft(TEffect& model, const std::vector<float>& signal)
{
    // No reset here: the model carries on from whatever state the caller left.
    std::vector<float> out = runModel(model, {signal, signal})[0];
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(out.size() / 2));
    return out;
}

std::vector<double> probeFrequencies()
{
    std::vector<double> hz;
    // The step multiplies the unrounded value, so rounding never builds up: 25, 31, 39 and so on
    // to 16156. The next would be about 20195, hence the separate last entry.
    for (double f = 25.0; f <= 20000.0; f *= 1.25)
        hz.push_back(std::round(f));
    hz.push_back(20000.0);
    return hz;
}

} // namespace qor::test
