#pragma once

#include "dsp/design/BaseFilter.h"

#include <array>
#include <span>

// The model behind the matched design: where a measured prototype lies on the correction tables, and the
// corrected prototype that the table values describe. The tables themselves are fitted offline to this model.

// Uniform axis entries first + i * step; the table builder and the program read the same entries.
template <std::size_t Count>
constexpr std::array<double, Count> uniformAxis(double first, double step)
{
    std::array<double, Count> axis{};
    for (std::size_t i = 0; i < Count; ++i)
        axis[i] = first + static_cast<double>(i) * step;
    return axis;
}

namespace correctionAxes
{
inline constexpr auto frequency = uniformAxis<26>(0.0, 0.04);
inline constexpr auto frequencyFine = uniformAxis<51>(0.0, 0.02);
inline constexpr auto gainDb = uniformAxis<25>(-24.0, 2.0);
inline constexpr auto damping = uniformAxis<11>(0.0, 0.1);
inline constexpr auto dampingHighPass = uniformAxis<25>(0.0, 0.05);
inline constexpr auto dampingLowPass = uniformAxis<31>(0.0, 0.05);
inline constexpr auto shapeAndDamping = uniformAxis<13>(0.0, 0.1);
} // namespace correctionAxes

// Axes of one form's tables, outermost first, and how many tables it has.
struct CorrectionLayout
{
    int dimensions = 0;
    int tableCount = 0;
    std::array<std::span<const double>, 4> axes{};

    [[nodiscard]] std::size_t valueCount() const;
};

namespace detail
{
namespace axes = correctionAxes;

// Indexed by the form; constant data, so that the tables built on it are constant too.
inline constexpr std::array<CorrectionLayout, 8> correctionLayouts{{
    {},                                                                                    // zero: no correction
    {2, 3, {axes::frequencyFine, axes::dampingLowPass}},                                   // b0
    {2, 3, {axes::frequency, axes::damping}},                                              // b1 s
    {3, 3, {axes::frequency, axes::gainDb, axes::damping}},                                // b1 s + b0
    {2, 2, {axes::frequencyFine, axes::dampingHighPass}},                                  // b2 s^2
    {3, 3, {axes::frequency, axes::gainDb, axes::damping}},                                // b2 s^2 + b0
    {3, 3, {axes::frequency, axes::gainDb, axes::damping}},                                // b2 s^2 + b1 s
    {4, 3, {axes::frequency, axes::gainDb, axes::shapeAndDamping, axes::shapeAndDamping}}, // full
}};
} // namespace detail

[[nodiscard]] constexpr const CorrectionLayout& correctionLayoutFor(NumeratorForm form)
{
    return detail::correctionLayouts[static_cast<int>(form)];
}

// The table values of one design: factors, except the shape of the forms other than the full one, which is the
// corrected value itself.
struct CorrectionFactors
{
    double naturalFrequency = 1.0;
    double shape = 1.0;
    double damping = 1.0;
};

// Table value t of a form's tables into the factors (the high-pass form has no shape table).
void setCorrectionFactor(CorrectionFactors& factors, NumeratorForm form, int table, double value);

// Coordinates of a measured prototype on the form's axes, in axis order:
// frequency ln(500 w0 / (pi fs)) / ln(1000), then the gain in dB (40 log10 shape1 for the forms with s^2 and a
// constant, 20 log10 shape1 for those with an s term and one other), the full form's shape ln(10 |shape2|) / ln(100),
// and the damping ln(10 d) / ln(100).
[[nodiscard]] std::array<double, 4> correctionCoordinates(NumeratorForm form, const PrototypeParameters& p,
                                                          double sampleRate);

// The measured parameters with the table values applied: w0' = w0 T0, d' = d T(damping), and shape2' = T1 for
// the forms other than the full one, shape2 T1 for the full one.
[[nodiscard]] PrototypeParameters correctedParameters(NumeratorForm form, const PrototypeParameters& p,
                                                      const CorrectionFactors& factors);

// Loads the monic corrected prototype into the filter's analogue arrays: denominator (w0'^2, d' w0', 1), numerator
// with g M at s^2 (so that the digital response at the Nyquist frequency is the prototype's there), g w0'^2 at s^0
// where the prototype has a DC gain, and g sqrt(M) shape2' w0' at s^1 where the form has an s term.
void loadCorrectedPrototype(BaseFilter& filter, NumeratorForm form, const PrototypeParameters& corrected);
