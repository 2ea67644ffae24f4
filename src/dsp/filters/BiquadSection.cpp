/*
 * Turns frequencies, gains and damping into second-order coefficients and evaluates the resulting
 * response. The single-frequency shapes hand an analogue transfer function to setAnalog;
 * setAnalogSplit and setCascade design temporary first-order sections and merge them in
 * setProduct; setDoubleShelf does its own transform. The designs use sampleRate, so it must be set
 * first. They replace the coefficients but leave the sample history alone, so applyGainDb has to
 * follow the design it scales.
 */
#include "dsp/filters/BiquadSection.h"

#include "dsp/block/Angles.h"
#include "dsp/block/Decibels.h"

#include <cmath>
#include <complex>

namespace
{

bool nearUnityDb(float gainDb)
{
    return std::fabs(gainDb) < 0.01f;
}

} // namespace

// Evaluates H at z = e^(jω) with both polynomials multiplied by z², which leaves the ratio
// unchanged. The denominator subtracts a1 and a2 because they are stored negated.
float BiquadSection::magnitudeAt(float hz) const
{
    const float omega = twoPi * hz / sampleRate;
    const std::complex<double> z1(std::cos(omega), std::sin(omega));
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> numerator = double(b0) * z2 + double(b1) * z1 + double(b2);
    const std::complex<double> denominator = z2 - double(a1) * z1 - double(a2);
    return static_cast<float>(std::abs(numerator) / std::abs(denominator));
}

// Substitutes s = K·(1 - z^-1)/(1 + z^-1) and multiplies through by (1 + z^-1)². Dividing by the
// denominator's constant term gives it the leading 1 that process() assumes.
void BiquadSection::setAnalog(float a, float b, float c, float d, float e, float f)
{
    const double k = 2.0 * sampleRate;
    const double kk = k * k;
    const double denominator = d * kk + e * k + f;
    b0 = static_cast<float>((a * kk + b * k + c) / denominator);
    b1 = static_cast<float>(2.0 * (c - a * kk) / denominator);
    b2 = static_cast<float>((a * kk - b * k + c) / denominator);
    a1 = static_cast<float>(-2.0 * (f - d * kk) / denominator);
    a2 = static_cast<float>(-(d * kk - e * k + f) / denominator);
}

// The prototype's gain at hz is 1/damping: 1.414 gives about 0.707, or -3 dB.
void BiquadSection::setLowPass(float hz, float damping)
{
    const float w = twoPi * hz;
    setAnalog(0.0f, 0.0f, w * w, 1.0f, damping * w, w * w);
}

void BiquadSection::setHighPass(float hz, float damping)
{
    const float w = twoPi * hz;
    setAnalog(1.0f, 0.0f, 0.0f, 1.0f, damping * w, w * w);
}

void BiquadSection::setBandPass(float hz, float damping)
{
    const float w = twoPi * hz;
    setAnalog(0.0f, damping * w, 0.0f, 1.0f, damping * w, w * w);
}

void BiquadSection::setPeak(float gainDb, float hz, float q)
{
    if (nearUnityDb(gainDb))
    {
        setIdentity();
        return;
    }
    // The magnitude of the gain serves both directions: a cut swaps numerator and denominator, so
    // -6 dB undoes +6 dB at the same hz and q.
    const float a = decibelsToGain(std::fabs(gainDb));
    const float w = twoPi * hz;
    if (gainDb > 0.0f)
        setAnalog(1.0f, a * w / q, w * w, 1.0f, w / q, w * w);
    else
        setAnalog(1.0f, w / q, w * w, 1.0f, a * w / q, w * w);
}

void BiquadSection::setLowShelf(float gainDb, float hz, float q1, float q2)
{
    if (nearUnityDb(gainDb))
    {
        setIdentity();
        return;
    }
    // Half the decibels give the square root of the linear gain, so aa is the full gain: at 12 dB,
    // a is about 2 and aa about 4. The cut form is the reciprocal of the equal boost.
    const float a = decibelsToGain(gainDb / 2.0f);
    const float w = (2.0f * hz) * pi;
    const float aa = a * a;
    if (a > 1.0f)
        setAnalog(1.0f, a * w / q1, aa * w * w, 1.0f, w / q2, w * w);
    else
        setAnalog(aa, aa * (w / q2), aa * (w * w), aa, a * w / q1, w * w);
}

void BiquadSection::setHighShelf(float gainDb, float hz, float q1, float q2)
{
    if (nearUnityDb(gainDb))
    {
        setIdentity();
        return;
    }
    const float a = decibelsToGain(gainDb / 2.0f);
    const float w = (2.0f * hz) * pi;
    const float aa = a * a;
    if (a > 1.0f)
        setAnalog(aa, a * w / q1, w * w, 1.0f, w / q2, w * w);
    else
        setAnalog(aa, aa * (w / q2), aa * (w * w), 1.0f, a * w / q1, aa * w * w);
}

void BiquadSection::setDoubleShelf(float hz1, float gain1, float hz2, float gain2)
{
    if (std::fabs(gain1 - 1.0f) < 0.01f && std::fabs(gain2 - 1.0f) < 0.01f)
    {
        setIdentity();
        return;
    }
    const float w1 = twoPi * hz1;
    const float w2 = twoPi * hz2;
    // Each shelf is a zero and a pole whose ratio is its gain. With gain1 = 2 and gain2 = 0.5, z1
    // = 2·w1, p1 = w1, z2 = w2, p2 = 0.5·w2 and g = 0.5: the gain is g at high frequencies and
    // g·z1·z2/(p1·p2) = 2 at DC.
    const float z1 = gain1 >= 1.0f ? w1 * gain1 : w1;
    const float p1 = gain1 >= 1.0f ? w1 : w1 / gain1;
    const float z2 = gain2 >= 1.0f ? w2 / gain2 : w2;
    const float p2 = gain2 >= 1.0f ? w2 : w2 * gain2;
    const float g = gain1 * p1 * p2 / (z1 * z2);

    const double k = 2.0 * sampleRate;
    const double kk = k * k;
    const double zeroSum = double(z1) + z2, zeroProduct = double(z1) * z2;
    const double poleSum = double(p1) + p2, poleProduct = double(p1) * p2;
    const double denominator = kk + poleSum * k + poleProduct;
    b0 = static_cast<float>(g * (kk + zeroSum * k + zeroProduct) / denominator);
    b1 = static_cast<float>(2.0 * g * (zeroProduct - kk) / denominator);
    b2 = static_cast<float>(g * (kk - zeroSum * k + zeroProduct) / denominator);
    a1 = static_cast<float>(2.0 * (kk - poleProduct) / denominator);
    a2 = static_cast<float>(-(kk - poleSum * k + poleProduct) / denominator);
}

void BiquadSection::setAnalogSplit(float a, float b, float c, float d, float e, float f)
{
    const float numeratorDiscriminant = b * b - 4.0f * a * c;
    const float denominatorDiscriminant = e * e - 4.0f * d * f;
    // Complex roots cannot be divided between two real first-order sections, so they take the
    // plain transform.
    if (numeratorDiscriminant < 0.0f || denominatorDiscriminant < 0.0f)
    {
        setAnalog(a, b, c, d, e, f);
        return;
    }

    // d·s² + e·s + f = d·(s + rPlus)(s + rMinus)
    const double t = std::sqrt(double(denominatorDiscriminant));
    const auto rPlus = static_cast<float>((e + t) / (2.0 * d));
    const auto rMinus = static_cast<float>((e - t) / (2.0 * d));

    OnePoleSection first, second;
    // The temporaries start at 44100 Hz and would otherwise be designed for the wrong rate.
    first.sampleRate = second.sampleRate = sampleRate;
    if (a != 0.0f)
    {
        const double v = std::sqrt(double(numeratorDiscriminant));
        const auto nPlus = static_cast<float>((b + v) / (2.0 * a));
        const auto nMinus = static_cast<float>((b - v) / (2.0 * a));
        // The first section carries the overall factor a/d, so the second has leading coefficients
        // of 1.
        first.setAnalog(a, a * nPlus, d, d * rPlus);
        second.setAnalog(1.0f, nMinus, 1.0f, rMinus);
    }
    else
    {
        first.setAnalog(b, c, d, d * rPlus);
        second.setAnalog(0.0f, 1.0f, 1.0f, rMinus);
    }
    setProduct(first, second);
}

void BiquadSection::setCascade(float a, float b, float c, float d, float e, float f, float g, float h)
{
    OnePoleSection first, second;
    first.sampleRate = second.sampleRate = sampleRate;
    first.setAnalog(a, b, c, d);
    second.setAnalog(e, f, g, h);
    setProduct(first, second);
}

// Repeated calls accumulate: two of 6 dB add 12 dB.
void BiquadSection::applyGainDb(float db)
{
    const float gain = decibelsToGain(db);
    b0 *= gain;
    b1 *= gain;
    b2 *= gain;
}

void BiquadSection::setProduct(const OnePoleSection& first, const OnePoleSection& second)
{
    b0 = first.b0 * second.b0;
    b1 = first.b0 * second.b1 + second.b0 * first.b1;
    b2 = first.b1 * second.b1;
    // (1 - p·z^-1)(1 - q·z^-1) has -(p + q) and p·q as coefficients; stored negated, poles 0.9 and
    // 0.5 give a1 = 1.4 and a2 = -0.45.
    a1 = first.a1 + second.a1;
    a2 = -first.a1 * second.a1;
}
