#pragma once

#include "dsp/design/BaseFilter.h"

#include <array>

// The fitted correction grids of a numerator form: row-major over the form's axes, the last axis varying fastest.
// The high-pass form has two; the zero numerator none.
struct CorrectionGrid
{
    std::array<const double*, 3> tables{};
};

[[nodiscard]] const CorrectionGrid& correctionGridFor(NumeratorForm form);
