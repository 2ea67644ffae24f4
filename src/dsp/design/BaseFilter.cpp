/*
 * Turns an analogue prototype into a digital filter, runs it, and measures second-order
 * prototypes. The analogue arrays are the input of bilinearTransform, which fills the digital
 * arrays that processSample reads along with the histories. analysePrototype works on the analogue
 * side alone: it divides the gain out of the numerator, measures what is left, then multiplies the
 * gain back in.
 */
#include "dsp/design/BaseFilter.h"

#include <cmath>
#include <numbers>

// Both orders bound loops over arrays of maxOrder + 1 entries, so neither may exceed maxOrder.
BaseFilter::BaseFilter(int filterOrder, int filterStateOrder) : order(filterOrder), stateOrder(filterStateOrder) {}

void BaseFilter::clearCoefficients()
{
    analogDenominator = {};
    analogNumerator = {};
    digitalDenominator = {};
    digitalNumerator = {};
}

void BaseFilter::clearState()
{
    inputHistory = {};
    outputHistory = {};
}

// Takes over the signal history but no coefficients, so this filter carries on from the other's
// past with its own response. This object's stateOrder decides how many entries are copied.
void BaseFilter::copyState(const BaseFilter& other)
{
    for (int k = 0; k <= stateOrder; ++k)
    {
        inputHistory[k] = other.inputHistory[k];
        outputHistory[k] = other.outputHistory[k];
    }
}

// Each input is read before its output is written, so input and output may be the same buffer.
void BaseFilter::processBlock(const double* input, double* output, int count)
{
    for (int i = 0; i < count; ++i)
        output[i] = processSample(input[i]);
}

namespace
{

// Coefficients (lowest power first) of (1 - z^-1)^m (1 + z^-1)^(n - m), for m, n up to the largest order.
BaseFilter::Coefficients bilinearBasis(int m, int n)
{
    BaseFilter::Coefficients p{};
    p[0] = 1.0;
    for (int factor = 0; factor < n; ++factor)
    {
        const double sign = factor < m ? -1.0 : 1.0;
        // Runs downward so that p[k - 1] still belongs to the previous product. For m = 1, n = 2
        // the array goes from {1} to {1, -1} to {1, 0, -1}, which is 1 - z^-2.
        for (int k = factor + 1; k > 0; --k)
            p[k] += sign * p[k - 1];
    }
    return p;
}

} // namespace

void BaseFilter::bilinearTransform(double sampleRate)
{
    const double k = 2.0 * sampleRate;
    digitalDenominator = {};
    digitalNumerator = {};

    // s^m becomes K^m (1 - z^-1)^m (1 + z^-1)^(order - m) once multiplied through by (1 + z^-1)^order.
    double kPower = 1.0;
    for (int m = 0; m <= order; ++m)
    {
        const auto basis = bilinearBasis(m, order);
        for (int i = 0; i <= order; ++i)
        {
            // At order 1 the denominator a0 + a1 s becomes {a0 + K a1, a0 - K a1}.
            digitalDenominator[i] += analogDenominator[m] * kPower * basis[i];
            digitalNumerator[i] += analogNumerator[m] * kPower * basis[i];
        }
        kPower *= k;
    }

    // Held in a copy because the first pass of the loop overwrites entry 0 with 1. It must not be
    // zero.
    const double leading = digitalDenominator[0];
    for (int i = 0; i <= order; ++i)
    {
        digitalDenominator[i] /= leading;
        digitalNumerator[i] /= leading;
    }
}

double BiquadraticFilter::processSample(double x)
{
    const auto& b = digitalNumerator;
    const auto& a = digitalDenominator;
    auto& xi = inputHistory;
    auto& yi = outputHistory;

    // a[0] is left out, so the coefficients must be normalised to a[0] = 1. The histories then
    // shift oldest first; the other order would lose a sample.
    const double y = b[2] * xi[2] + b[0] * x + b[1] * xi[1] - a[1] * yi[1] - a[2] * yi[2];
    xi[2] = xi[1];
    xi[1] = x;
    yi[2] = yi[1];
    yi[1] = y;
    return y;
}

namespace
{

void scaleNumerator(BaseFilter& filter, double factor)
{
    for (int k = 0; k <= filter.getOrder(); ++k)
        filter.analogNumerator[k] *= factor;
}

} // namespace

NumeratorForm numeratorFormOf(double b2, double b1, double b0)
{
    // b2 = 1, b1 = 0, b0 = 4 gives 4 | 1 = 5, squareAndConstant. The tests are exact, so a tiny
    // rounding residue counts as a term.
    const int terms = (b2 != 0.0 ? 4 : 0) | (b1 != 0.0 ? 2 : 0) | (b0 != 0.0 ? 1 : 0);
    return static_cast<NumeratorForm>(terms);
}

double normaliseNumeratorGain(BaseFilter& filter)
{
    const auto& b = filter.analogNumerator;
    const auto& a = filter.analogDenominator;

    double gain = 1.0;
    switch (numeratorFormOf(b[2], b[1], b[0]))
    {
    case NumeratorForm::square:
    case NumeratorForm::squareAndLinear:
        gain = b[2];
        break;
    case NumeratorForm::linear:
        // With b1 = 6 and a0 = 4 the gain is 3 and b1 becomes 2, the natural frequency, leaving w0
        // s as the numerator.
        gain = b[1] / std::sqrt(a[0]);
        break;
    case NumeratorForm::constant:
    case NumeratorForm::squareAndConstant:
    case NumeratorForm::linearAndConstant:
    case NumeratorForm::full:
        gain = b[0] / a[0];
        break;
    case NumeratorForm::zero:
        break;
    }

    scaleNumerator(filter, 1.0 / gain);
    return gain;
}

void analysePrototype(PrototypeParameters& out, BaseFilter& filter, double sampleRate)
{
    const double nyquist = sampleRate * std::numbers::pi;
    // Must come before the measurements: b refers to the filter's own array, so the magnitude and
    // shapes below are free of the gain.
    out.gain = normaliseNumeratorGain(filter);

    const auto& b = filter.analogNumerator;
    const auto& a = filter.analogDenominator;
    const double w0 = std::sqrt(a[0]);
    out.naturalFrequency = w0;
    out.damping = a[1] / w0;

    const double nyquistSquared = nyquist * nyquist;
    // At s = jw, s^2 is -w^2, so the even terms form the real part and the s term the imaginary
    // part.
    const double numeratorReal = b[0] - b[2] * nyquistSquared;
    const double numeratorImag = b[1] * nyquist;
    const double denominatorReal = a[0] - a[2] * nyquistSquared;
    const double denominatorImag = a[1] * nyquist;
    out.nyquistMagnitude = std::sqrt((numeratorReal * numeratorReal + numeratorImag * numeratorImag) /
                                     (denominatorReal * denominatorReal + denominatorImag * denominatorImag));

    switch (numeratorFormOf(b[2], b[1], b[0]))
    {
    case NumeratorForm::square:
        out.shape1 = 1.0;
        out.shape2 = 0.0;
        break;
    case NumeratorForm::constant:
    case NumeratorForm::linear:
        out.shape1 = 0.0;
        out.shape2 = 0.0;
        break;
    case NumeratorForm::squareAndConstant:
        out.shape1 = std::sqrt(b[2]);
        out.shape2 = 0.0;
        break;
    case NumeratorForm::linearAndConstant:
    case NumeratorForm::squareAndLinear:
        out.shape1 = b[1] / w0;
        out.shape2 = 0.0;
        break;
    case NumeratorForm::full:
        out.shape1 = std::sqrt(b[2]);
        // After normalisation b0 = w0^2, so the numerator's own frequency is w0 / sqrt(b2), and b1
        // / b2 divided by it gives this damping.
        out.shape2 = b[1] / (w0 * std::sqrt(b[2]));
        break;
    case NumeratorForm::zero:
        break;
    }

    scaleNumerator(filter, out.gain);
}
