#pragma once

#include <array>

// A double-precision filter that holds an analogue prototype (coefficient k multiplies s^k), its digital image
// (coefficient k multiplies z^-k) and a direct-form state. The designer uses it as the working object of a design;
// the coefficients live inside the object, so a design allocates nothing.
class BaseFilter
{
public:
    static constexpr int maxOrder = 5;
    using Coefficients = std::array<double, maxOrder + 1>;

    BaseFilter(int order, int stateOrder);
    virtual ~BaseFilter() = default;

    BaseFilter(const BaseFilter&) = default;
    BaseFilter& operator=(const BaseFilter&) = default;

    [[nodiscard]] int getOrder() const { return order; }

    void clearCoefficients();
    void clearState();
    void copyState(const BaseFilter& other);

    virtual double processSample(double x) = 0;
    void processBlock(const double* input, double* output, int count);

    // Fills the digital arrays by s = K (1 - z^-1) / (1 + z^-1), K = 2 sampleRate, no prewarping, multiplied
    // through by (1 + z^-1)^order and normalised so that the digital denominator starts with 1.
    void bilinearTransform(double sampleRate);

    Coefficients analogDenominator{};
    Coefficients analogNumerator{};
    Coefficients digitalDenominator{};
    Coefficients digitalNumerator{};
    Coefficients inputHistory{};  // entry 1 the previous input, 2 the one before
    Coefficients outputHistory{}; // the same for the output

private:
    int order = 2;
    int stateOrder = 2;
};

class BiquadraticFilter final : public BaseFilter
{
public:
    BiquadraticFilter() : BaseFilter(2, 2) {}

    double processSample(double x) override;
};

// Which coefficients of a second-order numerator b2 s^2 + b1 s + b0 are exactly zero; the value has a bit per
// non-zero term (4 for s^2, 2 for s, 1 for the constant).
enum class NumeratorForm
{
    zero = 0,
    constant = 1,
    linear = 2,
    linearAndConstant = 3,
    square = 4,
    squareAndConstant = 5,
    squareAndLinear = 6,
    full = 7,
};

[[nodiscard]] NumeratorForm numeratorFormOf(double b2, double b1, double b0);

// What the designer measures of a second-order prototype with a monic denominator.
struct PrototypeParameters
{
    double gain = 0.0;             // the numerator's gain, chosen by its form
    double shape1 = 0.0;           // numerator shape, see analysePrototype
    double shape2 = 0.0;           // the full form's numerator damping
    double damping = 0.0;          // a1 / sqrt(a0)
    double naturalFrequency = 0.0; // sqrt(a0), rad/s
    double nyquistMagnitude = 0.0; // |H(j pi fs)| of the prototype divided by its gain
};

// Divides the analogue numerator by a gain chosen by its form (DC gain where it has one) and returns that gain.
double normaliseNumeratorGain(BaseFilter& filter);

// Measures a second-order prototype whose denominator is monic. The numerator comes back as it was, up to rounding.
void analysePrototype(PrototypeParameters& out, BaseFilter& filter, double sampleRate);
