#pragma once

#include <array>

// The fitted correction grids, built into the program from the generated source; indexed by NumeratorForm.
// Each grid is row-major over its form's axes, the last axis varying fastest.
struct CorrectionGrid
{
    std::array<const double*, 3> tables{};
};

extern const std::array<CorrectionGrid, 8> correctionGrids;
