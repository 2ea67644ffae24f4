#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Display texts of parameter values. Units are matched by their exact text.
namespace qx
{

// The value with exactly `decimals` digits after the point, halves rounded away from zero.
[[nodiscard]] juce::String formatFixed(double value, int decimals);

// Three significant digits, with "k" or "m" prefixes where allowed ("1.50 k", "12.5 m", "123").
[[nodiscard]] juce::String formatValue3Digits(float value, bool kiloAllowed, bool milliAllowed,
                                              const juce::String& positivePrefix = {},
                                              const juce::String& negativePrefix = "-");

// The same with one digit less.
[[nodiscard]] juce::String formatValue2Digits(float value, bool kiloAllowed, bool milliAllowed,
                                              const juce::String& positivePrefix = {},
                                              const juce::String& negativePrefix = "-");

// The text of a value in its unit; `normalised` is given when the parameter has a normalised form.
[[nodiscard]] juce::String formatValueWithUnit(std::optional<float> normalised, const juce::String& unit,
                                               bool includeUnit, float value);

} // namespace qx
