#pragma once

#include <juce_core/juce_core.h>

namespace qx
{

// Names one parameter of the current set-up. The slot is always 0 in this product.
struct ParameterAddress
{
    ParameterAddress() = default;
    ParameterAddress(const juce::String& name) : parameterName(name) {}
    ParameterAddress(const char* name) : parameterName(name) {}
    ParameterAddress(int slotNumber, const juce::String& name) : slot(slotNumber), parameterName(name) {}

    bool operator==(const ParameterAddress& other) const
    {
        return slot == other.slot && parameterName == other.parameterName;
    }
    bool operator!=(const ParameterAddress& other) const { return !(*this == other); }
    // Slot first, then the name, compared by code points.
    bool operator<(const ParameterAddress& other) const
    {
        return slot != other.slot ? slot < other.slot : parameterName.compare(other.parameterName) < 0;
    }

    int slot = 0;
    juce::String parameterName;
};

} // namespace qx
