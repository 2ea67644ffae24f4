#pragma once

#include "dsp/design/BaseFilter.h"
#include "dsp/design/CorrectionModel.h"

// The correction set of one numerator form: its two or three fitted tables and the step that turns a prototype
// into the corrected one whose bilinear image follows the prototype's magnitude response.
class CorrectionTableSet
{
public:
    virtual ~CorrectionTableSet() = default;

    // Makes the prototype's denominator monic, measures it, looks up the tables and loads the corrected prototype.
    void correct(BaseFilter& prototype, double sampleRate) const;

    // The lookups at p's coordinates, applied to p.
    void correctParameters(PrototypeParameters& p, double sampleRate) const;

    // The table values at p's coordinates. Where extrapolation would give a factor of zero or less (an unstable or
    // degenerate filter), the value at the coordinates clamped onto the axes is used instead.
    [[nodiscard]] virtual CorrectionFactors lookup(const PrototypeParameters& p, double sampleRate) const = 0;

    [[nodiscard]] NumeratorForm form() const { return numeratorForm; }

protected:
    constexpr explicit CorrectionTableSet(NumeratorForm setForm) : numeratorForm(setForm) {}

private:
    NumeratorForm numeratorForm;
};

// The set for a form; the zero numerator has none (null).
[[nodiscard]] const CorrectionTableSet* correctionSetFor(NumeratorForm form);
