#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qx
{

class Effect;

// The kind of a parameter as `getType` answers it. The numbers are stored and switched on across the framework;
// codes 1, 7, 10 and 13 are kinds that no class implements, but the engine push and the set-up reader know them.
struct ParameterType
{
    enum : int
    {
        engineValue = 1,
        engineContinuous = 2,
        plainFloat = 3,
        plainBool = 4,
        engineBool = 5,
        discrete = 6,
        engineDiscrete = 7,
        list = 8,
        engineList = 9,
        compound = 10,
        trigger = 13,
    };
};

// One value of an effect, readable and writable as bool, normalised 0..1, user value or step index. Every set
// operation answers whether the stored value changed; NaN is never stored and out-of-range input is clamped.
class Parameter
{
public:
    virtual ~Parameter() = default;
    Parameter& operator=(const Parameter&) = delete;

    [[nodiscard]] virtual std::unique_ptr<Parameter> clone() const = 0;
    [[nodiscard]] virtual int getType() const = 0;
    [[nodiscard]] virtual bool hasUserValue() const = 0;
    [[nodiscard]] virtual bool hasNormalisedValue() const = 0;
    [[nodiscard]] virtual bool hasIndex() const = 0;

    // The element "parameter" with "name" and "user_value".
    [[nodiscard]] std::unique_ptr<juce::XmlElement> createXml() const;
    // Checks the element as `loadFromXml` does, without changing anything.
    [[nodiscard]] juce::Result checkXml(const juce::XmlElement& element) const;
    [[nodiscard]] juce::Result loadFromXml(const juce::XmlElement& element);

    virtual bool setBoolValue(bool) { return false; }
    virtual bool setNormalisedValue(float) { return false; }
    virtual bool setUserValue(float) { return false; }
    virtual bool setIndex(int) { return false; }

    [[nodiscard]] virtual bool getBoolValue() const { return false; }
    [[nodiscard]] virtual float getNormalisedValue() const { return 0; }
    [[nodiscard]] virtual float getUserValue() const { return 0; }
    [[nodiscard]] virtual int getIndex() const { return 0; }
    [[nodiscard]] virtual int getNumSteps() const { return 0; }
    [[nodiscard]] virtual bool isStepped() const { return false; }
    [[nodiscard]] virtual juce::String getStringValue() const { return {}; }
    [[nodiscard]] virtual juce::MemoryBlock getBlockValue() const { return {}; }

    [[nodiscard]] virtual bool getDefaultBoolValue() const { return false; }
    [[nodiscard]] virtual float getDefaultNormalisedValue() const { return 0; }
    [[nodiscard]] virtual float getDefaultUserValue() const { return 0; }
    [[nodiscard]] virtual int getDefaultIndex() const { return 0; }

    [[nodiscard]] virtual juce::String getValueText(bool /*includeUnit*/) const { return {}; }
    [[nodiscard]] virtual juce::String getUnit() const { return {}; }
    [[nodiscard]] virtual juce::String getStepText(int /*step*/) const { return {}; }
    [[nodiscard]] virtual juce::String getTextForNormalisedValue(float /*normalised*/, bool /*includeUnit*/) const
    {
        return {};
    }

    // Called when an effect takes the parameter.
    virtual void attached() {}

    [[nodiscard]] const juce::String& getId() const { return id; }
    [[nodiscard]] const juce::String& getName() const { return name; }
    [[nodiscard]] const juce::String& getLabel() const { return label; }
    [[nodiscard]] int getCatalogNumber() const { return catalogNumber; }

    [[nodiscard]] bool isStoredInSetup() const { return storedInSetup; }
    void setStoredInSetup(bool stored) { storedInSetup = stored; }
    [[nodiscard]] bool isExcludedFromPresets() const { return excludedFromPresets; }
    void setExcludedFromPresets(bool excluded) { excludedFromPresets = excluded; }

    [[nodiscard]] int getEngineIndex() const { return engineIndex; }
    // Only a parameter that no effect owns yet can move to another engine index.
    void setEngineIndex(int index);

    [[nodiscard]] Effect* getOwner() const { return owner; }
    // Set by the effect that takes the parameter.
    void setOwner(Effect* newOwner) { owner = newOwner; }

    [[nodiscard]] juce::PropertySet& getProperties() { return properties; }
    [[nodiscard]] const juce::PropertySet& getProperties() const { return properties; }

protected:
    Parameter(int catalogNumber, const juce::String& id, const juce::String& name, const juce::String& label);
    // A copy has every field but the owner.
    Parameter(const Parameter& other);

private:
    juce::String id;
    juce::String name;
    int catalogNumber = -1;
    bool storedInSetup = true;
    bool excludedFromPresets = false;
    juce::String label;
    juce::PropertySet properties{false};
    int engineIndex = -1;
    Effect* owner = nullptr;
};

// A plain float with a unit text; it has no normalised form.
class FloatParameter : public Parameter
{
public:
    using TextFunction = std::function<juce::String(std::optional<float> normalised, float value)>;

    FloatParameter(int catalogNumber, const juce::String& id, const juce::String& name, const juce::String& unit,
                   const juce::String& label, float defaultValue);

    [[nodiscard]] std::unique_ptr<Parameter> clone() const override;
    [[nodiscard]] int getType() const override { return ParameterType::plainFloat; }
    [[nodiscard]] bool hasUserValue() const override { return true; }
    [[nodiscard]] bool hasNormalisedValue() const override { return false; }
    [[nodiscard]] bool hasIndex() const override { return false; }

    bool setUserValue(float newValue) override;
    [[nodiscard]] float getUserValue() const override { return value; }
    [[nodiscard]] float getDefaultUserValue() const override { return defaultValue; }
    [[nodiscard]] juce::String getValueText(bool includeUnit) const override;
    [[nodiscard]] juce::String getUnit() const override { return unit; }

    // Replaces the unit table for this parameter's texts.
    void setTextFunction(TextFunction function) { textFunction = std::move(function); }

protected:
    [[nodiscard]] juce::String textFor(std::optional<float> normalised, float plain, bool includeUnit) const;

    TextFunction textFunction;
    juce::String unit;
    float defaultValue = 0;
    float value = 0;
};

// A float whose normalised form comes from the process-wide converters that the catalogue installs.
class EngineContinuousParameter : public FloatParameter
{
public:
    // May change the plain value it is given (a clamp, say); the parameter keeps what the converter leaves.
    using PlainToNormalised = std::function<float(int typeId, int engineIndex, float& plain)>;
    using NormalisedToPlain = std::function<float(int typeId, int engineIndex, float normalised)>;

    [[nodiscard]] static std::unique_ptr<EngineContinuousParameter>
    create(int catalogNumber, const juce::String& id, const juce::String& name, int engineIndex,
           const juce::String& unit, const juce::String& label, float defaultValue);

    static void setValueConverters(PlainToNormalised plainToNormalised, NormalisedToPlain normalisedToPlain);

    EngineContinuousParameter(int catalogNumber, const juce::String& id, const juce::String& name,
                              const juce::String& unit, const juce::String& label, float defaultValue);

    [[nodiscard]] std::unique_ptr<Parameter> clone() const override;
    [[nodiscard]] int getType() const override { return ParameterType::engineContinuous; }
    [[nodiscard]] bool hasNormalisedValue() const override { return true; }

    bool setNormalisedValue(float x) override;
    bool setUserValue(float newValue) override;
    [[nodiscard]] float getNormalisedValue() const override { return normalised; }
    [[nodiscard]] float getDefaultNormalisedValue() const override { return defaultNormalised; }
    [[nodiscard]] juce::String getValueText(bool includeUnit) const override;
    [[nodiscard]] juce::String getTextForNormalisedValue(float x, bool includeUnit) const override;
    void attached() override;

private:
    [[nodiscard]] int typeId() const;
    [[nodiscard]] float toNormalised(float& plain) const;
    [[nodiscard]] float toPlain(float x) const;

    float defaultNormalised = -1;
    float normalised = -1;
};

// Two states with a text for each.
class BoolParameter : public Parameter
{
public:
    BoolParameter(int catalogNumber, const juce::String& id, const juce::String& name, bool defaultValue,
                  const juce::String& offText, const juce::String& onText, const juce::String& label);

    [[nodiscard]] std::unique_ptr<Parameter> clone() const override;
    [[nodiscard]] int getType() const override { return ParameterType::plainBool; }
    [[nodiscard]] bool hasUserValue() const override { return true; }
    [[nodiscard]] bool hasNormalisedValue() const override { return true; }
    [[nodiscard]] bool hasIndex() const override { return true; }

    bool setBoolValue(bool b) override;
    bool setNormalisedValue(float x) override;
    bool setUserValue(float x) override;
    bool setIndex(int i) override;

    [[nodiscard]] bool getBoolValue() const override { return value; }
    [[nodiscard]] float getNormalisedValue() const override { return value ? 1.0f : 0.0f; }
    [[nodiscard]] float getUserValue() const override { return value ? 1.0f : 0.0f; }
    [[nodiscard]] int getIndex() const override { return value ? 1 : 0; }
    [[nodiscard]] int getNumSteps() const override { return 2; }

    [[nodiscard]] bool getDefaultBoolValue() const override { return defaultValue; }
    [[nodiscard]] float getDefaultNormalisedValue() const override { return defaultValue ? 1.0f : 0.0f; }
    [[nodiscard]] float getDefaultUserValue() const override { return defaultValue ? 1.0f : 0.0f; }
    [[nodiscard]] int getDefaultIndex() const override { return defaultValue ? 1 : 0; }

    [[nodiscard]] juce::String getValueText(bool includeUnit) const override;
    [[nodiscard]] juce::String getStepText(int step) const override;
    [[nodiscard]] juce::String getTextForNormalisedValue(float x, bool includeUnit) const override;

private:
    juce::String offText;
    juce::String onText;
    bool defaultValue = false;
    bool value = false;
};

class EngineBoolParameter : public BoolParameter
{
public:
    using BoolParameter::BoolParameter;

    [[nodiscard]] static std::unique_ptr<EngineBoolParameter>
    create(int catalogNumber, const juce::String& id, const juce::String& name, int engineIndex, bool defaultValue,
           const juce::String& offText, const juce::String& onText, const juce::String& label);

    [[nodiscard]] std::unique_ptr<Parameter> clone() const override;
    [[nodiscard]] int getType() const override { return ParameterType::engineBool; }
};

// An index into a list of item texts.
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter(int catalogNumber, const juce::String& id, const juce::String& name,
                      const juce::StringArray& items, int defaultIndex, const juce::String& label);

    [[nodiscard]] std::unique_ptr<Parameter> clone() const override;
    [[nodiscard]] int getType() const override { return ParameterType::discrete; }
    [[nodiscard]] bool hasUserValue() const override { return true; }
    [[nodiscard]] bool hasNormalisedValue() const override { return true; }
    [[nodiscard]] bool hasIndex() const override { return true; }

    bool setNormalisedValue(float x) override;
    bool setUserValue(float x) override;
    bool setIndex(int i) override;

    [[nodiscard]] float getNormalisedValue() const override { return indexToNormalised(index); }
    [[nodiscard]] float getUserValue() const override { return static_cast<float>(index); }
    [[nodiscard]] int getIndex() const override { return index; }
    [[nodiscard]] int getNumSteps() const override { return items.size(); }

    [[nodiscard]] float getDefaultNormalisedValue() const override { return indexToNormalised(defaultIndex); }
    [[nodiscard]] float getDefaultUserValue() const override { return static_cast<float>(defaultIndex); }
    [[nodiscard]] int getDefaultIndex() const override { return defaultIndex; }

    [[nodiscard]] juce::String getValueText(bool includeUnit) const override;
    [[nodiscard]] juce::String getStepText(int step) const override;
    [[nodiscard]] juce::String getTextForNormalisedValue(float x, bool includeUnit) const override;

    [[nodiscard]] int normalisedToIndex(float x) const;

protected:
    [[nodiscard]] int clampIndex(int i) const;
    [[nodiscard]] float indexToNormalised(int i) const;

    juce::StringArray items;
    int defaultIndex = 0;
    int index = 0;
};

// A discrete parameter with a float value per item; its user value is the selected item's value.
class ListParameter : public DiscreteParameter
{
public:
    using Item = std::pair<juce::String, float>;

    ListParameter(int catalogNumber, const juce::String& id, const juce::String& name, const std::vector<Item>& items,
                  int defaultIndex, const juce::String& label);

    [[nodiscard]] std::unique_ptr<Parameter> clone() const override;
    [[nodiscard]] int getType() const override { return ParameterType::list; }

    // Selects the item whose value is nearest; on a tie item 0 stays, otherwise the highest index wins.
    bool setUserValue(float x) override;
    [[nodiscard]] float getUserValue() const override { return itemValue(index); }
    [[nodiscard]] float getDefaultUserValue() const override { return itemValue(defaultIndex); }

private:
    [[nodiscard]] float itemValue(int i) const;

    std::vector<float> itemValues;
};

class EngineListParameter : public ListParameter
{
public:
    using ListParameter::ListParameter;

    [[nodiscard]] static std::unique_ptr<EngineListParameter> create(int catalogNumber, const juce::String& id,
                                                                     const juce::String& name, int engineIndex,
                                                                     int defaultIndex, const std::vector<Item>& items,
                                                                     const juce::String& label);

    [[nodiscard]] std::unique_ptr<Parameter> clone() const override;
    [[nodiscard]] int getType() const override { return ParameterType::engineList; }
};

// A parameter made of a switch, a continuous value and a step, each of which reaches the engine under its own
// engine index. The framework knows the kind; products that need it derive from this.
class CompoundParameter : public Parameter
{
public:
    using Parameter::Parameter;

    [[nodiscard]] int getType() const override { return ParameterType::compound; }
    [[nodiscard]] virtual const Parameter& getSwitchMember() const = 0;
    [[nodiscard]] virtual const Parameter& getContinuousMember() const = 0;
    [[nodiscard]] virtual const Parameter& getDiscreteMember() const = 0;
};

} // namespace qx
