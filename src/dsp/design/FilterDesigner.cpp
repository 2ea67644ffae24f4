/*
 * Converts analogue transfer functions, shelves and peaks into section coefficients. Third-order
 * prototypes are factored into roots first, regrouped as a quadratic and a real pole, and shared
 * between a biquad and a one-pole whose product restores the prototype. Every biquad design ends
 * in one helper that works in double precision and narrows the result to float. The biquad must
 * already hold its sample rate when a design from roots or polynomials starts, since it is read
 * from there.
 */
#include "dsp/design/FilterDesigner.h"

#include "dsp/block/Angles.h"
#include "dsp/block/Decibels.h"
#include "dsp/design/BaseFilter.h"
#include "dsp/design/MatchedDesign.h"

#include <cmath>

namespace
{

// Takes the coefficients highest power first but stores them lowest power first, as the filter's
// arrays expect. The feedback coefficients are stored negated, and digitalDenominator[0] is not
// stored at all, so the section relies on its being 1.
void design(BiquadSection* section, double sampleRate, float b2, float b1, float b0, float a2, float a1, float a0,
            bool matched)
{
    BiquadraticFilter filter;
    filter.analogNumerator = {b0, b1, b2};
    filter.analogDenominator = {a0, a1, a2};
    if (matched)
        designMatchedPrototype(filter, sampleRate);
    else
        filter.bilinearTransform(sampleRate);

    const auto& numerator = filter.digitalNumerator;
    const auto& denominator = filter.digitalDenominator;
    section->b0 = static_cast<float>(numerator[0]);
    section->b1 = static_cast<float>(numerator[1]);
    section->b2 = static_cast<float>(numerator[2]);
    section->a1 = static_cast<float>(-denominator[1]);
    section->a2 = static_cast<float>(-denominator[2]);
}

// Each polynomial yields at most maxCount - 1 roots, so two of them fit: 14 roots in 16 slots.
constexpr int rootSlots = 2 * Polynomial::maxCount;

struct Roots
{
    double re[rootSlots]{};
    double im[rootSlots]{};
};

// The roots of first, then those of second from slot count(first) - 1 on.
Roots rootsOf(const Polynomial& first, const Polynomial& second)
{
    Roots roots;
    solvePolynomial(first, roots.re, roots.im);
    const int next = first.count - 1;
    solvePolynomial(second, roots.re + next, roots.im + next);
    return roots;
}

// Three roots split into a quadratic s^2 + linear s + constant and the remaining real root.
struct Split
{
    float linear = 0.0f;
    float constant = 0.0f;
    double realRoot = 0.0;
};

// The tolerance is absolute, so a pair with a tiny imaginary part is treated as two real roots.
bool isComplex(const Roots& roots, int slot)
{
    return std::abs(roots.im[slot]) > static_cast<double>(1e-6f);
}

// A conjugate pair: s^2 - 2 Re(p) s + |p|^2.
void pairFromComplex(Split& split, const Roots& roots, int slot)
{
    const double re = roots.re[slot];
    const double im = roots.im[slot];
    split.linear = static_cast<float>(-2.0 * re);
    split.constant = static_cast<float>(re * re + im * im);
}

// Expands (s - p)(s - q): roots -2 and -3 give linear 5 and constant 6.
void pairFromReal(Split& split, const Roots& roots, int first, int second)
{
    split.linear = static_cast<float>(-(roots.re[first] + roots.re[second]));
    split.constant = static_cast<float>(roots.re[first] * roots.re[second]);
}

// The first complex slot of 0, 1, 2 gives the pair (with slot 2 as the real root when it is slot 0, else slot 0);
// with none complex, slot 0 is the real root and slots 1 and 2 the pair.
Split splitThree(const Roots& roots)
{
    Split split;
    // This works because of the order the solvers write in. A quadratic fills two adjacent slots
    // and a cubic puts its real root in slot 0, so a pair sits in slots 0 and 1 or in 1 and 2.
    for (int slot = 0; slot < 3; ++slot)
    {
        if (!isComplex(roots, slot))
            continue;
        pairFromComplex(split, roots, slot);
        split.realRoot = roots.re[slot == 0 ? 2 : 0];
        return split;
    }
    pairFromReal(split, roots, 1, 2);
    split.realRoot = roots.re[0];
    return split;
}

float leading(const Polynomial& p)
{
    return p.coefficients[p.count - 1];
}

} // namespace

void designMatchedFilter(BiquadSection* section, float sampleRate, float b2, float b1, float b0, float a2, float a1,
                         float a0)
{
    design(section, sampleRate, b2, b1, b0, a2, a1, a0, true);
}

void designFromRoots(BiquadSection* biquad, OnePoleSection* onePole, const Polynomial& numerator1,
                     const Polynomial& numerator2, const Polynomial& denominator1, const Polynomial& denominator2,
                     bool matched)
{
    // A count is the degree plus one, hence the 2: counts 3 and 2 make degree 3. The check
    // precedes all writes, so a rejected prototype leaves both sections as they were, and it
    // ensures that splitThree finds three poles.
    const int denominatorDegree = denominator1.count + denominator2.count - 2;
    const int numeratorDegree = numerator1.count + numerator2.count - 2;
    if (denominatorDegree != 3 || numeratorDegree < 0 || numeratorDegree > 3)
        return;

    const Split poles = splitThree(rootsOf(denominator1, denominator2));
    // A real pole at -100 gives c = 100 and the one-pole denominator s + 100. That denominator is
    // monic, so the whole leading factor kd goes to the biquad.
    const float c = static_cast<float>(-poles.realRoot);
    const float kd = leading(denominator1) * leading(denominator2);
    const float a2 = kd;
    const float a1 = kd * poles.linear;
    const float a0 = kd * poles.constant;

    const Roots zeros = rootsOf(numerator1, numerator2);
    const float kn = leading(numerator1) * leading(numerator2);
    float b2 = 0.0f;
    float b1 = 0.0f;
    float b0 = 0.0f;
    float onePoleA = 0.0f; // the one-pole's numerator onePoleA s + onePoleB
    float onePoleB = c;    // unit DC gain unless a zero is its own

    switch (numeratorDegree)
    {
    case 0:
        // The one-pole is c / (s + c) here, so its numerator brings in a factor c that the
        // biquad's gain must cancel: (kn / c) c = kn.
        b0 = kn / c;
        break;
    case 1:
        b0 = kn;
        // The single zero moves to the one-pole as s - zero, which leaves the biquad a constant
        // numerator and needs no division by c.
        onePoleA = 1.0f;
        onePoleB = static_cast<float>(-zeros.re[0]);
        break;
    case 2:
    {
        Split pair;
        // Testing slot 0 is enough, as two roots are either conjugates or both real.
        if (isComplex(zeros, 0))
            pairFromComplex(pair, zeros, 0);
        else
            pairFromReal(pair, zeros, 0, 1);
        const float gain = kn / c;
        b2 = gain;
        b1 = gain * pair.linear;
        b0 = gain * pair.constant;
        break;
    }
    default:
    {
        const Split split = splitThree(zeros);
        b2 = kn;
        b1 = kn * split.linear;
        b0 = kn * split.constant;
        onePoleA = 1.0f;
        onePoleB = static_cast<float>(-split.realRoot);
        break;
    }
    }

    design(biquad, biquad->sampleRate, b2, b1, b0, a2, a1, a0, matched);
    onePole->setAnalog(onePoleA, onePoleB, 1.0f, c);
}

void designFromPolynomials(BiquadSection* biquad, OnePoleSection* onePole, const Polynomial& numerator,
                           const Polynomial& denominator, bool matched)
{
    // A constant 1 has no roots and a leading coefficient of 1, so it changes neither the degree
    // nor the gain.
    Polynomial one;
    one.coefficients[0] = 1.0f;
    designFromRoots(biquad, onePole, numerator, one, denominator, one, matched);
}

void BiquadSection::setHighShelfMatched(float rate, float gainDb, float hz, float q1, float q2)
{
    if (std::abs(gainDb) < 0.01f)
    {
        setIdentity();
        return;
    }
    // Half the decibels, so that a * a is the full shelf gain. At s = 0 both branches give 1, and
    // at high frequencies the s^2 terms give a * a. The cut is the exact reciprocal of the boost
    // of equal size, multiplied through by a * a to keep the leading denominator coefficient at 1.
    const float a = decibelsToGain(gainDb / 2.0f);
    const float w = (hz + hz) * pi;
    if (a > 1.0f)
        designMatchedFilter(this, rate, a * a, a * w / q1, w * w, 1.0f, w / q2, w * w);
    else
        designMatchedFilter(this, rate, a * a, a * a * w / q2, a * a * w * w, 1.0f, a * w / q1, a * a * w * w);
}

void BiquadSection::setPeakMatched(float rate, float gainDb, float hz, float q)
{
    if (std::abs(gainDb) < 0.01f)
    {
        setIdentity();
        return;
    }
    // At s = jw the s^2 and w^2 terms cancel, leaving the ratio of the linear terms, which is g
    // for a boost. Far from w the gain returns to 1. A cut swaps numerator and denominator, so it
    // undoes the boost of the same size in the analogue prototype.
    const float w = hz * twoPi;
    if (gainDb > 0.0f)
    {
        const float g = decibelsToGain(gainDb);
        designMatchedFilter(this, rate, 1.0f, g * w / q, w * w, 1.0f, w / q, w * w);
    }
    else
    {
        const float g = decibelsToGain(-gainDb);
        designMatchedFilter(this, rate, 1.0f, w / q, w * w, 1.0f, g * w / q, w * w);
    }
}
