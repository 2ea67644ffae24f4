#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

namespace qor::presets
{

// One factory preset: a name for what it is for, and the parameters it moves from their defaults (plain values in
// the parameter's own unit; switches 1 or 0; a high-pass as its position: 0 off, 1 for 30 Hz, 2 for 40, 3 for 50).
struct FactoryPreset
{
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

[[nodiscard]] const std::vector<FactoryPreset>& factoryPresets();

inline constexpr const char* factoryBankName = "Presets";

} // namespace qor::presets
