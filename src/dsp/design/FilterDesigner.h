#pragma once

#include "dsp/design/Polynomial.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

// Designs single-precision sections from analogue prototypes given in rad/s. The work is done in double precision;
// nothing is allocated, so designs may run inside block steps while a parameter glides.

// (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0) by the matched design: corrected by the tables of its numerator form,
// then the bilinear transform with K = 2 sampleRate. Writes the five coefficients only; the state is left alone.
// Needs a2 != 0 and positive a0 and a1 (and a positive shape where the numerator has one).
void designMatchedFilter(BiquadSection* section, float sampleRate, float b2, float b1, float b0, float a2, float a1,
                         float a0);

// A third-order prototype (numerator1 numerator2) / (denominator1 denominator2), split into a second-order section
// (the complex pole pair, or two real poles) and a first-order one (the remaining real pole). The biquad is designed
// at its own sample rate, matched or by the plain bilinear transform; the one-pole at its own, by its corrected
// design. The denominator must be of total degree 3 and the numerator of degree 0 to 3; otherwise nothing is done.
void designFromRoots(BiquadSection* biquad, OnePoleSection* onePole, const Polynomial& numerator1,
                     const Polynomial& numerator2, const Polynomial& denominator1, const Polynomial& denominator2,
                     bool matched);

// designFromRoots with a single numerator and denominator.
void designFromPolynomials(BiquadSection* biquad, OnePoleSection* onePole, const Polynomial& numerator,
                           const Polynomial& denominator, bool matched);
