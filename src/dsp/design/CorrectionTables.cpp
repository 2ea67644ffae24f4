/*
 * Turns a measured analogue prototype into a corrected one by way of interpolated factor tables,
 * one set for each numerator form that has a nonzero term. A correction makes the denominator
 * monic, measures the prototype, has the set's virtual lookup interpolate its factors, and loads
 * the result back into the same filter. The sets are immutable and borrow their axes and grids, so
 * that data must outlive them. Callers reach a set through its form and must handle the null one.
 */
#include "dsp/design/CorrectionTables.h"

#include "dsp/design/CorrectionGridData.h"
#include "dsp/design/CorrectionGrids.h"
#include "dsp/design/InterpolationTable.h"

void CorrectionTableSet::correct(BaseFilter& prototype, double sampleRate) const
{
    // Copied before the loop because the last pass turns analogDenominator[2] into 1, and the
    // numerator's s^2 term still needs the old value. Dividing both sides alike leaves the
    // transfer function unchanged: 2 s^2 + 4 s + 6 becomes s^2 + 2 s + 3.
    const double leading = prototype.analogDenominator[2];
    for (int k = 0; k <= 2; ++k)
    {
        prototype.analogDenominator[k] /= leading;
        prototype.analogNumerator[k] /= leading;
    }

    PrototypeParameters p;
    analysePrototype(p, prototype, sampleRate);
    correctParameters(p, sampleRate);
    loadCorrectedPrototype(prototype, numeratorForm, p);
}

void CorrectionTableSet::correctParameters(PrototypeParameters& p, double sampleRate) const
{
    p = correctedParameters(numeratorForm, p, lookup(p, sampleRate));
}

namespace
{

template <int Dimensions>
class CorrectionTableSetOf final : public CorrectionTableSet
{
public:
    constexpr explicit CorrectionTableSetOf(NumeratorForm setForm) : CorrectionTableSet(setForm)
    {
        const auto& layout = correctionLayoutFor(setForm);
        tableCount = layout.tableCount;
        std::array<std::span<const double>, Dimensions> axes{};
        for (int level = 0; level < Dimensions; ++level)
            axes[level] = layout.axes[level];
        // Slots from tableCount on stay default-constructed with a null grid, so lookup must stop
        // at the same count.
        for (int t = 0; t < tableCount; ++t)
            tables[t] =
                InterpolationTable<Dimensions>(axes, correctionGridData::grids[static_cast<int>(setForm)].tables[t]);
    }

    CorrectionFactors lookup(const PrototypeParameters& p, double sampleRate) const override
    {
        const auto all = correctionCoordinates(form(), p, sampleRate);
        typename InterpolationTable<Dimensions>::Coordinates x{};
        for (int level = 0; level < Dimensions; ++level)
            x[level] = all[level];

        CorrectionFactors factors;
        for (int t = 0; t < tableCount; ++t)
        {
            double value = tables[t].lookup(x);
            // Written as a negation so that NaN takes the clamped lookup as well as zero and
            // negative values.
            if (!(value > 0.0))
                value = tables[t].lookup(tables[t].clamp(x));
            setCorrectionFactor(factors, form(), t, value);
        }
        return factors;
    }

private:
    std::array<InterpolationTable<Dimensions>, 3> tables{};
    int tableCount = 0;
};

// Constant-initialised, so that they exist before any code runs, static initialisers included.
constinit const CorrectionTableSetOf<2> correctionSetA(NumeratorForm::linear);            // b1 s
constinit const CorrectionTableSetOf<3> correctionSetB(NumeratorForm::squareAndConstant); // b2 s^2 + b0
constinit const CorrectionTableSetOf<2> correctionSetC(NumeratorForm::square);            // b2 s^2
constinit const CorrectionTableSetOf<2> correctionSetD(NumeratorForm::constant);          // b0
constinit const CorrectionTableSetOf<3> correctionSetE(NumeratorForm::linearAndConstant); // b1 s + b0
constinit const CorrectionTableSetOf<3> correctionSetF(NumeratorForm::squareAndLinear);   // b2 s^2 + b1 s
constinit const CorrectionTableSetOf<4> correctionSetG(NumeratorForm::full);              // b2 s^2 + b1 s + b0

} // namespace

const CorrectionGrid& correctionGridFor(NumeratorForm form)
{
    return correctionGridData::grids[static_cast<int>(form)];
}

const CorrectionTableSet* correctionSetFor(NumeratorForm form)
{
    // A slot number is the sum of 1 for a constant term, 2 for a linear one and 4 for a square
    // one. Slot 5 = 4 + 1 therefore holds the square and constant set. The order must match the
    // enumerator values, which are used as the index.
    static constexpr std::array<const CorrectionTableSet*, 8> sets{nullptr,         &correctionSetD, &correctionSetA,
                                                                   &correctionSetE, &correctionSetC, &correctionSetB,
                                                                   &correctionSetF, &correctionSetG};
    return sets[static_cast<int>(form)];
}
