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
    const int length = static_cast<int>(sampleRate / 2) / blockSize * blockSize;
    std::vector<float> impulse(static_cast<size_t>(length), 0.0f);
    impulse[0] = amplitude;
    const std::vector<float> response = runModel(model, {impulse, impulse})[0];
    std::vector<double> db;
    for (double f : hz)
    {
        const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * f / sampleRate);
        std::complex<double> phasor = 1.0, sum = 0.0;
        for (float v : response)
        {
            sum += static_cast<double>(v) * phasor;
            phasor *= turn;
        }
        db.push_back(20 * std::log10(std::abs(sum) / amplitude));
    }
    return db;
}

std::vector<float> settledLeft(TEffect& model, const std::vector<float>& signal)
{
    std::vector<float> out = runModel(model, {signal, signal})[0];
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(out.size() / 2));
    return out;
}

std::vector<double> probeFrequencies()
{
    std::vector<double> hz;
    for (double f = 25.0; f <= 20000.0; f *= 1.25)
        hz.push_back(f);
    hz.push_back(20000.0);
    return hz;
}

} // namespace qor::test
