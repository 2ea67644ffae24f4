/*
 * Links a measured prototype to the correction tables and back. correctionCoordinates gives the
 * place on a form's axes, setCorrectionFactor files each table value under its parameter,
 * correctedParameters applies them, and loadCorrectedPrototype writes the result as analogue
 * coefficients.
 */
#include "dsp/design/CorrectionModel.h"

#include <cmath>
#include <numbers>

std::size_t CorrectionLayout::valueCount() const
{
    // Starts at 0 without axes, since an empty product would claim one value. The count is for one
    // table: the full form has 26 * 25 * 13 * 13 = 109850.
    std::size_t count = dimensions > 0 ? 1 : 0;
    for (int level = 0; level < dimensions; ++level)
        count *= axes[level].size();
    return count;
}

void setCorrectionFactor(CorrectionFactors& factors, NumeratorForm form, int table, double value)
{
    if (table == 0)
        factors.naturalFrequency = value;
    else if (table == 2 || form == NumeratorForm::square)
        factors.damping = value;
    else
        factors.shape = value;
}

std::array<double, 4> correctionCoordinates(NumeratorForm form, const PrototypeParameters& p, double sampleRate)
{
    // A w0 of pi fs / 500 maps to 0 and 2 pi fs to 1; damping 0.1 maps to 0 and 10 to 1. Nothing
    // is clamped here.
    const double frequency = std::log(500.0 * p.naturalFrequency / (std::numbers::pi * sampleRate)) / std::log(1000.0);
    const double damping = std::log(10.0 * p.damping) / std::log(100.0);

    switch (form)
    {
    case NumeratorForm::squareAndConstant:
        // shape1 is the root of the normalised b2, hence 40 instead of 20: b2 = 4 gives shape1 = 2
        // and about 12 dB.
        return {frequency, 40.0 * std::log10(p.shape1), damping, 0.0};
    case NumeratorForm::linearAndConstant:
    case NumeratorForm::squareAndLinear:
        return {frequency, 20.0 * std::log10(p.shape1), damping, 0.0};
    case NumeratorForm::full:
        // The logarithm needs the magnitude; the sign of shape2 survives because
        // correctedParameters multiplies it by a factor for this form.
        return {frequency, 40.0 * std::log10(p.shape1), std::log(10.0 * std::abs(p.shape2)) / std::log(100.0), damping};
    default:
        return {frequency, damping, 0.0, 0.0};
    }
}

PrototypeParameters correctedParameters(NumeratorForm form, const PrototypeParameters& p,
                                        const CorrectionFactors& factors)
{
    PrototypeParameters corrected = p;
    corrected.naturalFrequency = p.naturalFrequency * factors.naturalFrequency;
    corrected.damping = p.damping * factors.damping;
    corrected.shape2 = form == NumeratorForm::full ? p.shape2 * factors.shape : factors.shape;
    return corrected;
}

void loadCorrectedPrototype(BaseFilter& filter, NumeratorForm form, const PrototypeParameters& corrected)
{
    const double w0 = corrected.naturalFrequency;
    const double g = corrected.gain;
    const double m = corrected.nyquistMagnitude;

    filter.analogDenominator = {};
    filter.analogDenominator[0] = w0 * w0;
    filter.analogDenominator[1] = corrected.damping * w0;
    filter.analogDenominator[2] = 1.0;

    const bool hasDcGain =
        form != NumeratorForm::linear && form != NumeratorForm::square && form != NumeratorForm::squareAndLinear;
    const bool hasLinearTerm = form != NumeratorForm::square;
    filter.analogNumerator = {};
    filter.analogNumerator[0] = hasDcGain ? g * w0 * w0 : 0.0;
    // The factor sqrt(m) makes shape2 the damping of the numerator m s^2 + sqrt(m) shape2 w0 s +
    // w0^2, whatever m is.
    filter.analogNumerator[1] = hasLinearTerm ? g * std::sqrt(m) * corrected.shape2 * w0 : 0.0;
    // The bilinear transform sends infinite s to Nyquist, where just the s^2 terms count: g m over
    // 1.
    filter.analogNumerator[2] = g * m;
}
