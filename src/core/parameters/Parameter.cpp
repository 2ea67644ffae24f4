/*
 * Implements the kinds of effect parameter: floats, switches and lists. The base class stores each
 * as a user value in XML, and every kind maps that number onto its own state. Setters return
 * whether they changed something, and those that take a float refuse a NaN. Engine parameters get
 * their index before an effect owns them. The continuous engine kind also needs the process-wide
 * converters, which have to be installed before an effect takes such a parameter, as attaching it
 * already converts its default.
 */
#include "core/parameters/Parameter.h"

#include "core/parameters/Effect.h"
#include "core/parameters/ValueText.h"

#include <cmath>
#include <limits>

namespace qx
{

namespace
{

const juce::Identifier parameterTag{"parameter"};
const juce::Identifier nameAttribute{"name"};
const juce::Identifier userValueAttribute{"user_value"};

juce::String quoted(const juce::String& text)
{
    return "\"" + text + "\"";
}

// A stored number beyond the float range reads as an infinity of its sign, which the setters refuse.
float toFloat(double value)
{
    // Converting a double outside the float range is undefined in C++, so it is caught first: 1e39
    // becomes positive infinity. A NaN fails the comparison and stays a NaN.
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

struct Converters
{
    EngineContinuousParameter::PlainToNormalised plainToNormalised;
    EngineContinuousParameter::NormalisedToPlain normalisedToPlain;
};

// One pair serves all parameters of the process. No lock guards it, so it has to be set before
// other threads convert values.
Converters& converters()
{
    static Converters instance;
    return instance;
}

} // namespace

//==============================================================================
Parameter::Parameter(int catalogNumber_, const juce::String& id_, const juce::String& name_, const juce::String& label_)
    : id(id_)
    , name(name_)
    , catalogNumber(catalogNumber_)
    , label(label_)
{
}

// Leaves out the owner, so that a clone starts free and Effect::addParameter attaches it to its
// new effect. The list is written by hand: a new field of the base class must be added here or
// clones lose it.
Parameter::Parameter(const Parameter& other)
    : id(other.id)
    , name(other.name)
    , catalogNumber(other.catalogNumber)
    , storedInSetup(other.storedInSetup)
    , excludedFromPresets(other.excludedFromPresets)
    , label(other.label)
    , properties(other.properties)
    , engineIndex(other.engineIndex)
{
}

void Parameter::setEngineIndex(int index)
{
    // The index is fixed once an effect owns the parameter, because the normalised default has
    // been worked out with it by then. A later call changes nothing.
    jassert(owner == nullptr);
    if (owner == nullptr)
        engineIndex = index;
}

std::unique_ptr<juce::XmlElement> Parameter::createXml() const
{
    auto element = std::make_unique<juce::XmlElement>(parameterTag);
    element->setAttribute(nameAttribute, id);
    element->setAttribute(userValueAttribute, static_cast<double>(getUserValue()));
    return element;
}

juce::Result Parameter::checkXml(const juce::XmlElement& element) const
{
    if (!element.hasTagName(parameterTag.toString()))
        return juce::Result::fail("wrong parameter tag");
    const auto storedName = element.getStringAttribute(nameAttribute);
    if (storedName != id)
        return juce::Result::fail("wrong name: expected " + quoted(id) + ", got " + quoted(storedName));
    // Only the presence of the value is tested here; whether the number is acceptable is left to
    // the setter.
    if (!element.hasAttribute(userValueAttribute.toString()))
        return juce::Result::fail("missing " + quoted(userValueAttribute.toString()) + " attribute");
    return juce::Result::ok();
}

juce::Result Parameter::loadFromXml(const juce::XmlElement& element)
{
    // The result speaks only of the element's form. It is also ok when the setter refuses the
    // number or already holds it.
    auto result = checkXml(element);
    if (result.wasOk())
        setUserValue(toFloat(element.getDoubleAttribute(userValueAttribute)));
    return result;
}

//==============================================================================
FloatParameter::FloatParameter(int catalogNumber_, const juce::String& id_, const juce::String& name_,
                               const juce::String& unit_, const juce::String& label_, float defaultValue_)
    : Parameter(catalogNumber_, id_, name_, label_)
    , unit(unit_)
    , defaultValue(defaultValue_)
    , value(defaultValue_)
{
}

std::unique_ptr<Parameter> FloatParameter::clone() const
{
    return std::make_unique<FloatParameter>(*this);
}

bool FloatParameter::setUserValue(float newValue)
{
    // Keeps NaN and infinities out of the value, and so out of what createXml saves. The
    // comparison is exact, unlike the one in EngineContinuousParameter.
    if (!std::isfinite(newValue) || newValue == value)
        return false;
    value = newValue;
    return true;
}

juce::String FloatParameter::textFor(std::optional<float> normalised_, float plain, bool includeUnit) const
{
    // A text function of the parameter's own replaces the formatter altogether, and includeUnit
    // then has no effect.
    if (textFunction)
        return textFunction(normalised_, plain);
    return formatValueWithUnit(normalised_, getUnit(), includeUnit, plain);
}

juce::String FloatParameter::getValueText(bool includeUnit) const
{
    // Stays empty for a parameter without a normalised value, which keeps that case apart from a
    // normalised 0.
    std::optional<float> normalised_;
    if (hasNormalisedValue())
        normalised_ = getNormalisedValue();
    return textFor(normalised_, value, includeUnit);
}

//==============================================================================
std::unique_ptr<EngineContinuousParameter>
EngineContinuousParameter::create(int catalogNumber_, const juce::String& id_, const juce::String& name_,
                                  int engineIndex_, const juce::String& unit_, const juce::String& label_,
                                  float defaultValue_)
{
    auto parameter =
        std::make_unique<EngineContinuousParameter>(catalogNumber_, id_, name_, unit_, label_, defaultValue_);
    // Done while the parameter has no owner yet, since setEngineIndex ignores later calls.
    parameter->setEngineIndex(engineIndex_);
    return parameter;
}

void EngineContinuousParameter::setValueConverters(PlainToNormalised plainToNormalised,
                                                   NormalisedToPlain normalisedToPlain)
{
    converters() = {std::move(plainToNormalised), std::move(normalisedToPlain)};
}

EngineContinuousParameter::EngineContinuousParameter(int catalogNumber_, const juce::String& id_,
                                                     const juce::String& name_, const juce::String& unit_,
                                                     const juce::String& label_, float defaultValue_)
    : FloatParameter(catalogNumber_, id_, name_, unit_, label_, defaultValue_)
{
}

std::unique_ptr<Parameter> EngineContinuousParameter::clone() const
{
    return std::make_unique<EngineContinuousParameter>(*this);
}

int EngineContinuousParameter::typeId() const
{
    // Conversions need the owner's engine type; the catalogue never converts before the effect takes the parameter.
    jassert(getOwner() != nullptr);
    return getOwner() != nullptr ? getOwner()->getTypeId() : -1;
}

// The converter may clamp plain in place, which is why it comes by reference: the caller gets back
// the number that really belongs to the normalised result.
float EngineContinuousParameter::toNormalised(float& plain) const
{
    // Without converters (a programming error) plain and normalised values are taken as the same number.
    jassert(converters().plainToNormalised);
    const float x =
        converters().plainToNormalised ? converters().plainToNormalised(typeId(), getEngineIndex(), plain) : plain;
    // A NaN is handed on for the callers to deal with; any other result ends up within 0 to 1.
    return std::isnan(x) ? x : juce::jlimit(0.0f, 1.0f, x);
}

float EngineContinuousParameter::toPlain(float x) const
{
    jassert(converters().normalisedToPlain);
    return converters().normalisedToPlain ? converters().normalisedToPlain(typeId(), getEngineIndex(), x) : x;
}

bool EngineContinuousParameter::setNormalisedValue(float x)
{
    if (std::isnan(x))
        return false;
    x = juce::jlimit(0.0f, 1.0f, x);
    const float old = normalised;
    // Stored before the conversion and kept even if that yields a NaN, in which case the plain
    // value stays at its last number.
    normalised = x;
    const float plain = toPlain(x);
    if (!std::isnan(plain))
        value = plain;
    // Tiny moves are stored but not reported: going from 0.5 to 0.5000005 returns false, going to
    // 0.51 returns true.
    return std::abs(static_cast<double>(old) - static_cast<double>(x)) > 1e-6;
}

bool EngineContinuousParameter::setUserValue(float newValue)
{
    if (std::isnan(newValue))
        return false;
    // A working copy, because toNormalised may change it. From here on the possibly clamped number
    // counts, not the one passed in.
    float plain = newValue;
    const float n = toNormalised(plain);
    // A converter may clamp an infinity into the range; one that leaves it would store it and save it again.
    if (std::isnan(n) || !std::isfinite(plain))
        return false;
    value = plain;
    // Compared on the normalised scale. A number beyond the range that is clamped to where the
    // parameter already stands therefore reports no change.
    const bool changed = std::abs(static_cast<double>(normalised) - static_cast<double>(n)) > 1e-6;
    normalised = n;
    return changed;
}

juce::String EngineContinuousParameter::getValueText(bool includeUnit) const
{
    return textFor(normalised, value, includeUnit);
}

juce::String EngineContinuousParameter::getTextForNormalisedValue(float x, bool includeUnit) const
{
    // Converts x only for the text; the stored value and its normalised form stay untouched.
    return textFor(x, toPlain(x), includeUnit);
}

void EngineContinuousParameter::attached()
{
    // Copied because the conversion may change its argument, and defaultValue must stay as given.
    float plain = defaultValue;
    defaultNormalised = toNormalised(plain);
    // A negative number means that no normalised value has been set yet. One that was set or
    // copied earlier is kept and not overwritten by the default.
    if (normalised < 0)
        normalised = defaultNormalised;
}

//==============================================================================
BoolParameter::BoolParameter(int catalogNumber_, const juce::String& id_, const juce::String& name_, bool defaultValue_,
                             const juce::String& offText_, const juce::String& onText_, const juce::String& label_)
    : Parameter(catalogNumber_, id_, name_, label_)
    , offText(offText_)
    , onText(onText_)
    , defaultValue(defaultValue_)
    , value(defaultValue_)
{
}

std::unique_ptr<Parameter> BoolParameter::clone() const
{
    return std::make_unique<BoolParameter>(*this);
}

bool BoolParameter::setBoolValue(bool b)
{
    if (b == value)
        return false;
    value = b;
    return true;
}

bool BoolParameter::setNormalisedValue(float x)
{
    // 0.5 itself switches on. A NaN returns false and leaves the switch as it is.
    return !std::isnan(x) && setBoolValue(x >= 0.5f);
}

bool BoolParameter::setUserValue(float x)
{
    return !std::isnan(x) && setBoolValue(x >= 0.5f);
}

bool BoolParameter::setIndex(int i)
{
    // Any index but 0 means on, negative ones included, whereas getStepText gives the on text for
    // step 1 alone.
    return setBoolValue(i != 0);
}

juce::String BoolParameter::getValueText(bool) const
{
    return value ? onText : offText;
}

juce::String BoolParameter::getStepText(int step) const
{
    return step == 1 ? onText : offText;
}

juce::String BoolParameter::getTextForNormalisedValue(float x, bool) const
{
    // Written so that a NaN counts as on.
    return getStepText(x < 0.5f ? 0 : 1);
}

std::unique_ptr<EngineBoolParameter> EngineBoolParameter::create(int catalogNumber_, const juce::String& id_,
                                                                 const juce::String& name_, int engineIndex_,
                                                                 bool defaultValue_, const juce::String& offText_,
                                                                 const juce::String& onText_,
                                                                 const juce::String& label_)
{
    auto parameter =
        std::make_unique<EngineBoolParameter>(catalogNumber_, id_, name_, defaultValue_, offText_, onText_, label_);
    parameter->setEngineIndex(engineIndex_);
    return parameter;
}

// Overridden again because the inherited clone would make a plain BoolParameter, and the copy
// would lose its engine kind.
std::unique_ptr<Parameter> EngineBoolParameter::clone() const
{
    return std::make_unique<EngineBoolParameter>(*this);
}

//==============================================================================
DiscreteParameter::DiscreteParameter(int catalogNumber_, const juce::String& id_, const juce::String& name_,
                                     const juce::StringArray& items_, int defaultIndex_, const juce::String& label_)
    : Parameter(catalogNumber_, id_, name_, label_)
    , items(items_)
{
    // clampIndex looks at the number of items, so the list has to be filled before this runs. A
    // default past the end becomes the last item.
    defaultIndex = clampIndex(defaultIndex_);
    index = defaultIndex;
}

std::unique_ptr<Parameter> DiscreteParameter::clone() const
{
    return std::make_unique<DiscreteParameter>(*this);
}

int DiscreteParameter::clampIndex(int i) const
{
    // The inner limit keeps the upper bound at 0 for an empty list, where size minus one would be
    // -1. Index 0 then names no item, and getStepText returns an empty text.
    return juce::jlimit(0, juce::jmax(0, items.size() - 1), i);
}

float DiscreteParameter::indexToNormalised(int i) const
{
    const int n = getNumSteps();
    // A single step sits in the middle, as the division below would be by zero. With four steps,
    // index 1 gives 1/3 and index 3 gives 1.
    if (n == 1)
        return 0.5f;
    return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
}

// Rounds to the nearest item, halves upwards. With four items, 0.6 gives 0.6 * 3 + 0.5 = 2.3 and
// so index 2, and 0.1 gives 0.8 and so index 0.
int DiscreteParameter::normalisedToIndex(float x) const
{
    const int n = items.size();
    if (n <= 1 || std::isnan(x))
        return 0;
    // Clamped first: a normalised value above 1 must not select past the last item.
    x = juce::jlimit(0.0f, 1.0f, x);
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): a half added, then truncated, as saved states expect; x >= 0
    return static_cast<int>(x * static_cast<float>(n - 1) + 0.5f);
}

bool DiscreteParameter::setIndex(int i)
{
    // Clamped before the comparison: with three items and the last one selected, setIndex(7)
    // becomes 2 and reports no change.
    i = clampIndex(i);
    if (i == index)
        return false;
    index = i;
    return true;
}

bool DiscreteParameter::setNormalisedValue(float x)
{
    return !std::isnan(x) && setIndex(normalisedToIndex(x));
}

bool DiscreteParameter::setUserValue(float x)
{
    // The user value is the index itself, rounded: 1.4 selects item 1 and 1.5 item 2. Infinities
    // are limited to the first or last item.
    if (std::isnan(x))
        return false;
    // Limited before the conversion, which would overflow for huge values.
    x = juce::jlimit(0.0f, static_cast<float>(juce::jmax(0, items.size() - 1)), x);
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): a half added, then truncated, as above; x >= 0
    return setIndex(static_cast<int>(x + 0.5f));
}

juce::String DiscreteParameter::getValueText(bool) const
{
    return getStepText(index);
}

juce::String DiscreteParameter::getStepText(int step) const
{
    // Returns an empty text for a step outside the list, which also covers the selected index of
    // an empty one.
    return juce::isPositiveAndBelow(step, items.size()) ? items[step] : juce::String();
}

juce::String DiscreteParameter::getTextForNormalisedValue(float x, bool) const
{
    return getStepText(normalisedToIndex(x));
}

//==============================================================================
namespace
{

juce::StringArray itemTexts(const std::vector<ListParameter::Item>& items)
{
    juce::StringArray texts;
    for (const auto& item : items)
        texts.add(item.first);
    return texts;
}

} // namespace

ListParameter::ListParameter(int catalogNumber_, const juce::String& id_, const juce::String& name_,
                             const std::vector<Item>& items_, int defaultIndex_, const juce::String& label_)
    : DiscreteParameter(catalogNumber_, id_, name_, itemTexts(items_), defaultIndex_, label_)
{
    // Kept in the same order as the texts handed to the base class, so that one index serves both
    // arrays.
    for (const auto& item : items_)
        itemValues.push_back(item.second);
}

std::unique_ptr<Parameter> ListParameter::clone() const
{
    return std::make_unique<ListParameter>(*this);
}

float ListParameter::itemValue(int i) const
{
    return juce::isPositiveAndBelow(i, static_cast<int>(itemValues.size())) ? itemValues[static_cast<size_t>(i)] : 0.0f;
}

// Unlike in the base class, the number is one of the items' values and not an index, and the item
// with the nearest value is selected.
bool ListParameter::setUserValue(float x)
{
    if (std::isnan(x))
        return false;
    const int n = static_cast<int>(itemValues.size());
    // With a single item there is nothing to choose, and with none the first access below would
    // read past the end.
    if (n < 2)
        return setIndex(0);

    int best = 0;
    float bestDistance = std::abs(x - itemValues[0]);
    // Runs from the last item down and replaces only on a smaller distance, which settles ties.
    // With the values 0, 10 and 20, an x of 15 is equally far from two items and selects 20, the
    // later one; an x of 5 stays with item 0, which was taken first.
    for (int i = n - 1; i >= 1; --i)
    {
        const float distance = std::abs(x - itemValues[static_cast<size_t>(i)]);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return setIndex(best);
}

std::unique_ptr<EngineListParameter> EngineListParameter::create(int catalogNumber_, const juce::String& id_,
                                                                 const juce::String& name_, int engineIndex_,
                                                                 int defaultIndex_, const std::vector<Item>& items_,
                                                                 const juce::String& label_)
{
    auto parameter = std::make_unique<EngineListParameter>(catalogNumber_, id_, name_, items_, defaultIndex_, label_);
    parameter->setEngineIndex(engineIndex_);
    return parameter;
}

// Needed for the same reason as in EngineBoolParameter: the inherited clone would return a plain
// ListParameter.
std::unique_ptr<Parameter> EngineListParameter::clone() const
{
    return std::make_unique<EngineListParameter>(*this);
}

} // namespace qx
