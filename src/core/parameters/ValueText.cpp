#include "core/parameters/ValueText.h"

#include <cmath>
#include <cstdio>

namespace qx
{

namespace
{

// Ties go to the even neighbour, as the current rounding mode does. Printed rather than converted to an integer
// type, which a large value would overflow.
juce::String nearestInteger(float value)
{
    char buffer[64];
    (void)std::snprintf(buffer, sizeof(buffer), "%.0f", std::nearbyint(static_cast<double>(value)) + 0.0);
    return buffer;
}

juce::String withUnit(juce::String text, const juce::String& unit)
{
    if (text.isNotEmpty() && juce::CharacterFunctions::isDigit(text.getLastCharacter()))
        text << ' ';
    return text + unit;
}

} // namespace

juce::String formatFixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Adding 0 turns a rounded -0 into 0, so that no "-0.0" appears.
    const double rounded = std::round(value * scale) / scale + 0.0;
    char buffer[64];
    (void)std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, rounded);
    return buffer;
}

juce::String formatValue3Digits(float value, bool kiloAllowed, bool milliAllowed, const juce::String& positivePrefix,
                                const juce::String& negativePrefix)
{
    const juce::String& prefix = value < 0 ? negativePrefix : positivePrefix;
    const float a = std::abs(value);

    if (value == 0)
        return prefix + "0.0";
    if (milliAllowed && a < 1)
    {
        const float m = a * 1000;
        if (a < 0.01f)
            return prefix + formatFixed(m, 2) + " m";
        if (a < 0.1f)
            return prefix + formatFixed(m, 1) + " m";
        return prefix + nearestInteger(m) + " m";
    }
    if (kiloAllowed && a >= 1000)
    {
        const float k = a / 1000;
        return prefix + formatFixed(k, a >= 10000 ? 1 : 2) + " k";
    }
    if (a < 1)
        return prefix + formatFixed(a, 3);
    if (a < 10)
        return prefix + formatFixed(a, 2);
    if (a < 100)
        return prefix + formatFixed(a, 1);
    return prefix + nearestInteger(a);
}

juce::String formatValue2Digits(float value, bool kiloAllowed, bool milliAllowed, const juce::String& positivePrefix,
                                const juce::String& negativePrefix)
{
    const juce::String& prefix = value < 0 ? negativePrefix : positivePrefix;
    const float a = std::abs(value);

    if (value == 0)
        return prefix + "0.0";
    if (milliAllowed && a < 1)
    {
        const float m = a * 1000;
        return prefix + (a < 0.01f ? formatFixed(m, 1) : nearestInteger(m)) + " m";
    }
    if (kiloAllowed && a >= 1000)
    {
        const float k = a / 1000;
        return prefix + (a >= 10000 ? nearestInteger(k) : formatFixed(k, 1)) + " k";
    }
    if (a < 1)
        return prefix + formatFixed(a, 2);
    if (a < 10)
        return prefix + formatFixed(a, 1);
    return prefix + nearestInteger(a);
}

namespace
{

// The digits without the k and m prefixes, as the units below show them.
juce::String unprefixed3Digits(float value)
{
    constexpr bool kiloPrefix = false;
    constexpr bool milliPrefix = false;
    return formatValue3Digits(value, kiloPrefix, milliPrefix);
}

juce::String unprefixed2Digits(float value)
{
    constexpr bool kiloPrefix = false;
    constexpr bool milliPrefix = false;
    return formatValue2Digits(value, kiloPrefix, milliPrefix);
}

} // namespace

juce::String formatValueWithUnit(std::optional<float> normalised, const juce::String& unit, bool includeUnit,
                                 float value)
{
    const auto normalisedIs = [&](float x) { return normalised.has_value() && *normalised == x; };

    if (unit == "Hz" || unit == "s")
    {
        const auto text = formatValue3Digits(value, includeUnit && unit == "Hz", includeUnit && unit == "s");
        return includeUnit ? withUnit(text, unit) : text;
    }
    if (unit == "Qs")
        return normalisedIs(0) ? "Shelf" : formatFixed(value, 2);
    if (unit == "Qxl" || unit == "Qxh")
    {
        if (normalisedIs(0))
            return unit == "Qxl" ? "L-Shelf" : "H-Shelf";
        if (normalisedIs(1))
            return unit == "Qxl" ? "HPF" : "LPF";
        return formatFixed(value, 2);
    }
    if (unit == "dB" || unit == "dB-off" || unit == "dB-inf" || unit == "dB-2digit" || unit == "dB-3digit")
    {
        if (value <= -1000)
            return unit == "dB-off" ? "Off" : unit == "dB-inf" ? "-inf" : "-oo";
        juce::String text;
        if (unit == "dB-3digit")
            text = unprefixed3Digits(value);
        else if (unit == "dB-2digit")
            text = unprefixed2Digits(value);
        else
            text = formatFixed(value, 1);
        return includeUnit ? text + " dB" : text;
    }
    if (unit == "dB-clip")
    {
        if (value > 0)
            return "Off";
        return formatFixed(value, 1) + (includeUnit ? " dB" : "");
    }
    if (unit == "+%")
    {
        if (value == 0)
            return "Original";
        char buffer[64];
        (void)std::snprintf(buffer, sizeof(buffer), "%+.0f %%", static_cast<double>(value));
        return buffer;
    }
    if (unit == "%LR")
    {
        const auto text = unprefixed3Digits(std::abs(value));
        if (!includeUnit)
            return text;
        if (value < 0)
            return "L " + text;
        if (value > 0)
            return "R " + text;
        return "0";
    }
    if (unit == "#%")
        return unprefixed3Digits(value) + "%";
    if (unit == "slks-ratio")
        return value > 10 ? juce::String("Limit") : formatFixed(value, 1) + ":1";
    if (unit == "dbx160-ratio")
    {
        if (value < 20)
            return formatFixed(value, 1) + ":1";
        if (value < 21)
            return "Limit";
        return formatFixed(1.0 / ((static_cast<double>(value) - 20) * -0.03), 1) + ":1";
    }
    if (unit == "volts")
        return formatFixed(value, 1) + (includeUnit ? " V" : "");

    const auto text = unprefixed3Digits(value);
    return includeUnit && unit.isNotEmpty() ? withUnit(text, unit) : text;
}

} // namespace qx
