/*
 * Checks how parameter values become text, how each kind of parameter converts between user value,
 * normalised 0..1 value and item index, and how one value is stored as XML. Setters return whether
 * the value changed, so many checks pair that result with the value read afterwards. The
 * continuous tests share a fixture that installs global converters and attaches a 6 dB "gain" to
 * an effect; the others build a parameter on the spot. Out-of-range, NaN and infinite input recurs
 * throughout.
 */
#include "core/parameters/Parameter.h"
#include "core/parameters/Effect.h"
#include "core/parameters/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using qx::formatValueWithUnit;

TEST(ValueText, UnitsGiveTheirTexts)
{
    struct Case
    {
        // Empty when the position is not known; a unit that names its end positions then falls
        // back to the number.
        std::optional<float> normalised;
        const char* unit;
        bool includeUnit;
        float value;
        const char* expected;
    };
    // The unit picks both the format and the special words. Without includeUnit the kilo prefix
    // goes as well, so 1500 Hz stays "1500", whereas "#%" keeps its sign. "Qxl" gives "L-Shelf" at
    // normalised 0 but "0.70" for the same value with no position. Rounding differs too: 0.25
    // becomes "0.3" with one fixed decimal, while 12.5 becomes "12" as a whole number.
    const Case cases[] = {
        {{}, "Hz", true, 1500, "1.50 kHz"},
        {{}, "Hz", false, 1500, "1500"},
        {{}, "Hz", true, 440, "440 Hz"},
        {{}, "s", true, 0.0125f, "12.5 ms"},
        {{}, "dB", true, -1000, "-oo"},
        {{}, "dB-off", true, -1200, "Off"},
        {{}, "dB-inf", true, -1000, "-inf"},
        {{}, "dB", true, -3, "-3.0 dB"},
        {{}, "dB", false, 0.25f, "0.3"},
        {{}, "dB-2digit", true, 12.5f, "12 dB"},
        {{}, "dB-clip", true, 0.5f, "Off"},
        {{}, "+%", true, 0, "Original"},
        {{}, "+%", true, 25, "+25 %"},
        {{}, "%LR", true, -20, "L 20.0"},
        {{}, "%LR", true, 0, "0"},
        {0.0f, "Qxl", true, 0.7f, "L-Shelf"},
        {1.0f, "Qxh", true, 0.7f, "LPF"},
        {{}, "Qxl", true, 0.7f, "0.70"},
        {0.0f, "Qs", true, 2, "Shelf"},
        {{}, "%", true, 50, "50.0 %"},
        {{}, "", true, 5, "5.00"},
        {{}, "#%", false, 5, "5.00%"},
        {{}, "slks-ratio", true, 11, "Limit"},
        {{}, "dbx160-ratio", true, 20.5f, "Limit"},
        {{}, "dbx160-ratio", true, 21, "-33.3:1"},
        {{}, "volts", true, 1.25f, "1.3 V"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValueWithUnit(c.normalised, c.unit, c.includeUnit, c.value), c.expected)
            << c.unit << " " << c.value;
}

TEST(ValueText, DigitsAndPrefixes)
{
    // The first flag allows the kilo prefix and the second the milli prefix: 0.005 × 1000 gives
    // "5.00 m". A minus sign does not use up a digit, so -25000 still shows three.
    EXPECT_EQ(qx::formatValue3Digits(0.005f, false, true), "5.00 m");
    EXPECT_EQ(qx::formatValue3Digits(-25000, true, false), "-25.0 k");
    EXPECT_EQ(qx::formatValue3Digits(123.4f, false, false), "123");
    EXPECT_EQ(qx::formatValue3Digits(0, false, false), "0.0");
    EXPECT_EQ(qx::formatValue2Digits(0.005f, false, true), "5.0 m");
    EXPECT_EQ(qx::formatValue2Digits(25000, true, false), "25 k");
    // Fixed decimals round halves away from zero; JUCE's own formatting would give "0.12" and "-0.12".
    EXPECT_EQ(qx::formatFixed(0.125, 2), "0.13");
    EXPECT_EQ(qx::formatFixed(-0.125, 2), "-0.13");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(qx::formatFixed(-0.01, 1), "0.0");
    // Whole numbers round halves to the even neighbour.
    EXPECT_EQ(qx::formatValue3Digits(100.5f, false, false), "100");
    EXPECT_EQ(qx::formatValue3Digits(101.5f, false, false), "102");
    // Every digit of a value too large for any integer type: the float nearest 1e30 is 1000000015047466219876688855040.
    EXPECT_EQ(qx::formatValue3Digits(1e30f, false, false), "1000000015047466219876688855040");
    EXPECT_EQ(formatValueWithUnit({}, "Hz", false, 1e30f), "1000000015047466219876688855040");
    EXPECT_EQ(qx::formatValue2Digits(-1e30f, false, false), "-1000000015047466219876688855040");
}

// An engine-continuous parameter needs an owner and the process-wide converters: dB in -24..24 over 0..1.
class ContinuousParameter : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set again before each test because the converters are shared by the whole process and
        // one test below replaces them.
        qx::EngineContinuousParameter::setValueConverters(
            [](int, int, float& plain)
            {
                // plain is a reference, so the clamp also reaches the caller: 40 comes back as 24
                // and normalises to (24 + 24) / 48 = 1.
                plain = juce::jlimit(-24.0f, 24.0f, plain);
                return (plain + 24) / 48;
            },
            [](int, int, float x) { return -24 + 48 * x; });
        effect.addParameterGroup({}, {});
        // The converters must be in place by now, because attaching the parameter normalises its
        // default of 6.
        effect.addParameter(qx::EngineContinuousParameter::create(-1, "gain", "Gain", 0, "dB", "", 6), {});
        // The effect owns the parameter; this pointer is valid only as long as the effect is.
        gain = effect.findParameter("gain");
    }

    qx::Effect effect{"E", "E", 1, ""};
    qx::Parameter* gain = nullptr;
};

TEST_F(ContinuousParameter, TakesItsNormalisedDefaultWhenAttached)
{
    // (6 + 24) / 48 = 0.625, and 48 × 0.625 - 24 leads back to 6.
    EXPECT_FLOAT_EQ(gain->getDefaultNormalisedValue(), 30.0f / 48);
    EXPECT_FLOAT_EQ(gain->getNormalisedValue(), 30.0f / 48);
    EXPECT_FLOAT_EQ(gain->getUserValue(), 6);
}

TEST_F(ContinuousParameter, KeepsTheClampedPlainValueAndReportsOnlyMovesAboveOneMillionth)
{
    EXPECT_TRUE(gain->setUserValue(40));
    EXPECT_FLOAT_EQ(gain->getUserValue(), 24);
    EXPECT_FLOAT_EQ(gain->getNormalisedValue(), 1);
    EXPECT_FALSE(gain->setUserValue(30)) << "clamped to the same normalised value";
    // A move of 5e-7 is under the threshold of one millionth and is not reported as a change.
    EXPECT_FALSE(gain->setNormalisedValue(1 - 5e-7f));
    EXPECT_TRUE(gain->setNormalisedValue(0.5f));
    EXPECT_FLOAT_EQ(gain->getUserValue(), 0);
}

TEST_F(ContinuousParameter, IgnoresNanAndClampsNormalisedValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails every comparison, so a clamp or a "has it moved" test can't be relied on to stop
    // it.
    EXPECT_FALSE(gain->setUserValue(nan));
    EXPECT_FALSE(gain->setNormalisedValue(nan));
    EXPECT_FLOAT_EQ(gain->getUserValue(), 6);
    // 3 is limited to 1, which converts to -24 + 48 = 24.
    EXPECT_TRUE(gain->setNormalisedValue(3));
    EXPECT_FLOAT_EQ(gain->getNormalisedValue(), 1);
    EXPECT_FLOAT_EQ(gain->getUserValue(), 24);
}

TEST_F(ContinuousParameter, AnInfiniteValueIsClampedByItsConverterOrIgnored)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(gain->setUserValue(inf));
    EXPECT_FLOAT_EQ(gain->getUserValue(), 24) << "a converter that clamps makes it the top of the range";

    // A converter that leaves the plain value alone, as the product's does: nothing finite comes out.
    qx::EngineContinuousParameter::setValueConverters([](int, int, float& plain) { return (plain + 24) / 48; },
                                                      [](int, int, float x) { return -24 + 48 * x; });
    // Moves away from 24 first, so that the refused infinities have a known finite value to leave
    // in place.
    EXPECT_TRUE(gain->setUserValue(6));
    EXPECT_FALSE(gain->setUserValue(inf));
    EXPECT_FALSE(gain->setUserValue(-inf));
    EXPECT_FLOAT_EQ(gain->getUserValue(), 6);
    EXPECT_FLOAT_EQ(gain->getNormalisedValue(), 30.0f / 48);
}

TEST_F(ContinuousParameter, TextForANormalisedValueLeavesTheValueAlone)
{
    // -24 + 48 × 0.25 = -12, while the parameter itself still reads 6.
    EXPECT_EQ(gain->getTextForNormalisedValue(0.25f, true), "-12.0 dB");
    EXPECT_EQ(gain->getValueText(true), "6.0 dB");
}

TEST_F(ContinuousParameter, ClonesHaveNoOwnerAndTheirOwnValue)
{
    auto copy = gain->clone();
    EXPECT_EQ(copy->getOwner(), nullptr);
    EXPECT_EQ(copy->getEngineIndex(), 0);
    // The copy keeps the id "gain", so it is reached by index; looking it up by id would be
    // ambiguous.
    effect.addParameter(std::move(copy), {});
    EXPECT_TRUE(effect.getParameter(1)->setUserValue(-24));
    EXPECT_FLOAT_EQ(gain->getUserValue(), 6);
}

TEST(BoolParameter, ReadsAndWritesEveryForm)
{
    qx::BoolParameter p{-1, "b", "B", false, "Off", "On", ""};
    // 0.5 already counts as on.
    EXPECT_TRUE(p.setNormalisedValue(0.5f));
    EXPECT_TRUE(p.getBoolValue());
    // 0.7 also means on, which it is already, hence no change.
    EXPECT_FALSE(p.setUserValue(0.7f));
    EXPECT_TRUE(p.setIndex(0));
    EXPECT_EQ(p.getValueText(true), "Off");
    EXPECT_EQ(p.getNumSteps(), 2);
    // The switch is off at this point, so "On" is the text for NaN itself, not the current value.
    // Setting NaN is refused all the same.
    EXPECT_EQ(p.getTextForNormalisedValue(std::numeric_limits<float>::quiet_NaN(), true), "On");
    EXPECT_FALSE(p.setNormalisedValue(std::numeric_limits<float>::quiet_NaN()));
}

TEST(DiscreteParameter, OneItemSitsInTheMiddle)
{
    qx::DiscreteParameter p{-1, "d", "D", {"only"}, 0, ""};
    // Spacing items by index / (count - 1) would divide by zero here, so a single item is placed
    // at 0.5 and any position selects it.
    EXPECT_FLOAT_EQ(p.getNormalisedValue(), 0.5f);
    EXPECT_EQ(p.normalisedToIndex(0.9f), 0);
}

TEST(DiscreteParameter, NeverSelectsPastItsItems)
{
    qx::DiscreteParameter p{-1, "d", "D", {"a", "b", "c"}, 1, ""};
    // Three items sit at 0, 0.5 and 1. 0.74 × 2 = 1.48 rounds to item 1, and 0.75 × 2 = 1.5 goes
    // up to item 2.
    EXPECT_EQ(p.normalisedToIndex(0.74f), 1);
    EXPECT_EQ(p.normalisedToIndex(0.75f), 2);
    EXPECT_TRUE(p.setNormalisedValue(7));
    EXPECT_EQ(p.getIndex(), 2);
    // Item 2 is already selected and 1e30 is limited to it, so nothing changes. The limit has to
    // come before the conversion to int, which is undefined in C++ for a value that large.
    EXPECT_FALSE(p.setUserValue(1e30f));
    EXPECT_TRUE(p.setIndex(-4));
    EXPECT_EQ(p.getIndex(), 0);
    // An index past the end gives empty text, unlike the setters, which move to the nearest item.
    EXPECT_EQ(p.getStepText(5), "");
    EXPECT_FLOAT_EQ(p.getNormalisedValue(), 0);
}

TEST(ListParameter, SelectsTheNearestItemTheHighestOnATieExceptItemZero)
{
    qx::ListParameter p{-1, "l", "L", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}}, 0, ""};
    // 1.5 is as near to 1 as to 2 and takes the higher item, but 0.5 stays on item 0. The same
    // parameter is used throughout, so the result must not depend on the item selected before.
    for (const auto& [value, index] : {std::pair{1.5f, 2}, {-5.0f, 0}, {2.9f, 3}, {0.5f, 0}, {0.6f, 1}})
    {
        p.setUserValue(value);
        EXPECT_EQ(p.getIndex(), index) << value;
    }
    p.setIndex(3);
    EXPECT_FLOAT_EQ(p.getUserValue(), 3);
    EXPECT_FLOAT_EQ(p.getDefaultUserValue(), 0);
}

TEST(ParameterXml, RoundTripsAndNamesWhatIsWrong)
{
    qx::BoolParameter p{-1, "switch", "Switch", false, "Off", "On", ""};
    // On differs from q's default, so the load below can't pass by leaving q as it was.
    p.setBoolValue(true);
    const auto xml = p.createXml();
    EXPECT_EQ(xml->getTagName(), "parameter");
    EXPECT_EQ(xml->getStringAttribute("name"), "switch");

    qx::BoolParameter q{-1, "switch", "Switch", false, "Off", "On", ""};
    EXPECT_TRUE(q.loadFromXml(*xml).wasOk());
    EXPECT_TRUE(q.getBoolValue());

    // All three calls load into the same q, which is on. The first two carry the value 0, so
    // applying it before checking tag and name would turn q off and fail the last check.
    const auto fails = [&](const char* text) { return q.loadFromXml(*juce::parseXML(text)).getErrorMessage(); };
    EXPECT_EQ(fails("<param name=\"switch\" user_value=\"0\"/>"), "wrong parameter tag");
    EXPECT_EQ(fails("<parameter name=\"other\" user_value=\"0\"/>"), "wrong name: expected \"switch\", got \"other\"");
    EXPECT_EQ(fails("<parameter name=\"switch\"/>"), "missing \"user_value\" attribute");
    EXPECT_TRUE(q.getBoolValue()) << "a failed load changes nothing";
}

TEST(ParameterXml, AStoredValueThatIsNoFiniteFloatIsIgnored)
{
    // 1e39 is a finite double but beyond the largest float.
    for (const char* stored : {"nan", "inf", "-inf", "1e39", "-1e39"})
    {
        // A fresh parameter with the default 2 for each text. The load reports success even though
        // the value is dropped, so one bad number does not make the rest of a setup fail to load.
        qx::FloatParameter p{-1, "f", "F", "", "", 2};
        const auto xml = juce::parseXML(juce::String("<parameter name=\"f\" user_value=\"") + stored + "\"/>");
        EXPECT_TRUE(p.loadFromXml(*xml).wasOk()) << stored;
        EXPECT_EQ(p.getUserValue(), 2) << stored;
    }
}

} // namespace
