/*
 * Designs first-order coefficients and evaluates their response. The plain low-pass and high-pass
 * apply the bilinear transform directly, while the shelves and the corrected low-pass build a
 * prototype for setAnalog, which adjusts its gain and pole before transforming. The designs depend
 * on sampleRate being set beforehand.
 */
#include "dsp/filters/OnePoleSection.h"

#include "dsp/block/Angles.h"

#include <algorithm>
#include <cmath>

float OnePoleSection::magnitudeAt(float hz) const
{
    const float omega = twoPi * hz / sampleRate;
    const float c = std::cos(omega);
    return std::sqrt((b0 * b0 + b1 * b1 + 2.0f * b0 * b1 * c) / (1.0f + a1 * a1 - 2.0f * a1 * c));
}

void OnePoleSection::setLowPass(float hz)
{
    const double w = twoPi * hz;
    const double k = 2.0 * sampleRate;
    b0 = b1 = static_cast<float>(w / (k + w));
    a1 = static_cast<float>((k - w) / (k + w));
}

void OnePoleSection::setHighPass(float hz)
{
    const double w = twoPi * hz;
    const double k = 2.0 * sampleRate;
    b0 = static_cast<float>(k / (k + w));
    b1 = -b0;
    a1 = static_cast<float>((k - w) / (k + w));
}

// c and d must be nonzero, since both are divisors. After the transform the gain is
// beta/digitalPole at DC and alpha at the Nyquist frequency, so each branch below chooses beta and
// digitalPole together.
void OnePoleSection::setAnalog(float a, float b, float c, float d)
{
    // Normalise by the larger of the high-frequency and DC gains.
    const float gain = std::max(a / c, b / d);
    const float an = a / gain;
    const float bn = b / gain;
    const float pole = d / c;
    // A low-pass has a = 0; the floor keeps its zero finite but very high, which selects the last
    // branch.
    const float zero = bn / (std::fabs(an) < 1e-8f ? 1e-8f : an);

    // The normalised prototype's magnitude at the Nyquist frequency.
    const float nyquist = pi * sampleRate;
    float level = std::sqrt(((an * nyquist) * (an * nyquist) + bn * bn) / ((c * nyquist) * (c * nyquist) + d * d));

    float beta = 0.0f;
    float digitalPole = 0.0f;
    if (static_cast<double>(zero) < 1e-6) // a zero at DC
    {
        level *= std::max(0.75f, 1.0f - 0.075f * pole / nyquist);
        digitalPole = pole * level;
    }
    else if (pole > zero)
    {
        beta = gain * zero * level;
        digitalPole = zero * level / (bn / d);
    }
    else
    {
        // The pole is lowered as it nears the Nyquist frequency: to 0.87 of its value when equal
        // to it, and to no less than 0.35.
        const float m = std::max(0.35f, 1.0f - 0.13f * pole / nyquist);
        beta = (bn / d) * pole * m * gain;
        digitalPole = pole * m;
    }
    const float alpha = gain * level;

    const double k = 2.0 * sampleRate;
    const double denominator = k + digitalPole;
    b0 = static_cast<float>((alpha * k + beta) / denominator);
    b1 = static_cast<float>((beta - alpha * k) / denominator);
    a1 = static_cast<float>((k - digitalPole) / denominator);
}

void OnePoleSection::setLowPassCorrected(float hz)
{
    // This design's constant is 6.283, not 2π.
    const float w = hz * 6.283f;
    setAnalog(0.0f, w, 1.0f, w);
}

void OnePoleSection::setHighShelf(float hz, float gain)
{
    if (std::fabs(gain - 1.0f) < 0.01f)
    {
        setIdentity();
        return;
    }
    const float w = twoPi * hz;
    // A cut puts the zero at hz and the pole below it: 1000 Hz with gain 0.5 has its pole at 500
    // Hz.
    const float corner = gain > 1.0f ? w : w * gain;
    setAnalog(gain, corner, 1.0f, corner);
}

void OnePoleSection::setLowShelf(float hz, float gain)
{
    if (std::fabs(gain - 1.0f) < 0.01f)
    {
        setIdentity();
        return;
    }
    const float w = twoPi * hz;
    if (gain > 1.0f)
        setAnalog(1.0f, w * gain, 1.0f, w);
    else
        setAnalog(gain, w * gain, gain, w);
}
