#pragma once

#include "core/parameters/Parameter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace qx
{

// One effect the plug-in can run: its class id, the engine type that selects its audio model, and its parameters
// in a fixed order and grouped. It owns the parameters.
class Effect
{
public:
    struct Group
    {
        juce::String name;
        juce::String label;
        juce::StringArray parameterIds;
    };

    // What `loadFromXml` takes from the element.
    struct LoadFlags
    {
        enum : int
        {
            none = 0,
            // A preset or file load: parameters excluded from presets keep their values.
            presetLoad = 1,
            // Parameters of the kind `ParameterType::engineValue` are read too.
            includeEngineValues = 4,
        };
    };

    Effect(const juce::String& id, const juce::String& name, int typeId, const juce::String& category);
    virtual ~Effect();

    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    [[nodiscard]] const juce::String& getId() const { return id; }
    [[nodiscard]] const juce::String& getName() const { return name; }
    [[nodiscard]] int getTypeId() const { return typeId; }
    [[nodiscard]] const juce::String& getCategory() const { return category; }
    [[nodiscard]] int getNumParameters() const { return static_cast<int>(parameters.size()); }
    [[nodiscard]] Parameter* getParameter(int index) const;
    [[nodiscard]] Parameter* findParameter(const juce::String& parameterId) const;

    [[nodiscard]] juce::PropertySet& getProperties() { return properties; }
    [[nodiscard]] const juce::PropertySet& getProperties() const { return properties; }

    // A group that exists already is kept as it is.
    void addParameterGroup(const juce::String& groupName, const juce::String& groupLabel);
    [[nodiscard]] int getNumGroups() const { return static_cast<int>(groups.size()); }
    [[nodiscard]] const Group* getGroup(int index) const;
    [[nodiscard]] const Group* findGroup(const juce::String& groupName) const;

    // Takes the parameter; a later parameter with the same id takes over the look-up by id. The group must exist.
    void addParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName);

    // The element "effect" with its "parameters"; only parameters stored in the set-up appear.
    [[nodiscard]] std::unique_ptr<juce::XmlElement> createXml() const;

    // Reads every parameter element; all of them are checked first, so a failed load changes nothing.
    [[nodiscard]] juce::Result loadFromXml(const juce::XmlElement& effectElement, int flags);

protected:
    // The fields that a copy of a catalogue effect takes over.
    void copyDescriptionFrom(const Effect& other);

    float auxiliaryValue = 0;
    bool auxiliaryFlag = false;

private:
    juce::PropertySet properties{false};
    juce::String id;
    juce::String name;
    int typeId = 0;
    juce::String category;
    std::map<juce::String, Parameter*> parametersById;
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::vector<std::unique_ptr<Group>> groups;
    std::map<juce::String, size_t> groupPositions;

    friend class PluginCatalog;
};

} // namespace qx
