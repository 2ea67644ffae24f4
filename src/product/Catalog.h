#pragma once

#include "core/parameters/PluginCatalog.h"

// The product's one effect and its parameters. Every continuous parameter takes its range and taper from the
// mastering processor's row table, through the converters that the constructor installs.
class Catalog : public qx::PluginCatalog
{
public:
    static constexpr const char* effectId = "TK_QOR_PLIX";
    static constexpr const char* effectName = "PLIX";
    static constexpr int engineTypeId = 420;
    // The engine index of the power switch: the processor's active state, not a table row.
    static constexpr int powerEngineIndex = 10000;
    static constexpr int parameterCount = 43;

    Catalog();
};

// The converters of continuous engine parameters; -1000 for a type without a table.
[[nodiscard]] float catalogValueToNormalised(int typeId, int engineIndex, float plain);
[[nodiscard]] float catalogNormalisedToValue(int typeId, int engineIndex, float normalised);
