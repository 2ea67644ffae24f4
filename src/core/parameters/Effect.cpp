/*
 * Keeps an effect's parameters and groups and moves the parameter values to and from XML. The
 * vectors own the objects and fix their order, while the two maps are look-ups into them, so the
 * add methods must update both together. A group has to be added before the parameters that name
 * it. Loading first checks the elements that apply and only then writes their values, so that one
 * bad element leaves all values as they were.
 */
#include "core/parameters/Effect.h"

namespace qx
{

namespace
{

juce::String quoted(const juce::String& text)
{
    return "\"" + text + "\"";
}

} // namespace

Effect::Effect(const juce::String& id_, const juce::String& name_, int typeId_, const juce::String& category_)
    : id(id_)
    , name(name_)
    , typeId(typeId_)
    , category(category_)
{
}

Effect::~Effect() = default;

Parameter* Effect::getParameter(int index) const
{
    jassert(juce::isPositiveAndBelow(index, getNumParameters()));
    // The assertion speaks up only in debug builds; an index out of range gives null, so callers
    // that are not sure of theirs must test the result.
    return juce::isPositiveAndBelow(index, getNumParameters()) ? parameters[static_cast<size_t>(index)].get() : nullptr;
}

Parameter* Effect::findParameter(const juce::String& parameterId) const
{
    const auto found = parametersById.find(parameterId);
    return found != parametersById.end() ? found->second : nullptr;
}

void Effect::addParameterGroup(const juce::String& groupName, const juce::String& groupLabel)
{
    if (groupPositions.count(groupName) != 0)
        return;
    // Taken before the push, so the size is the index that the new group gets. The stored
    // positions stay right only as long as groups are appended and not removed or reordered.
    groupPositions[groupName] = groups.size();
    groups.push_back(std::make_unique<Group>(Group{groupName, groupLabel, {}}));
}

const Effect::Group* Effect::getGroup(int index) const
{
    return juce::isPositiveAndBelow(index, getNumGroups()) ? groups[static_cast<size_t>(index)].get() : nullptr;
}

const Effect::Group* Effect::findGroup(const juce::String& groupName) const
{
    const auto found = groupPositions.find(groupName);
    return found != groupPositions.end() ? groups[found->second].get() : nullptr;
}

void Effect::addParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName)
{
    jassert(parameter != nullptr);
    const auto group = groupPositions.find(groupName);
    jassert(group != groupPositions.end());

    // The owner is set before attached runs, because an engine parameter needs the owner's engine
    // type there to convert its default. A parameter that already has an owner keeps it and is not
    // attached again.
    if (parameter->getOwner() == nullptr)
    {
        parameter->setOwner(this);
        parameter->attached();
    }
    // The plain pointer must be taken before the move at the end empties the unique_ptr. It stays
    // valid when the vector grows, since only the owning pointers move.
    parametersById[parameter->getId()] = parameter.get();
    if (group != groupPositions.end())
        groups[group->second]->parameterIds.add(parameter->getId());
    parameters.push_back(std::move(parameter));
}

std::unique_ptr<juce::XmlElement> Effect::createXml() const
{
    auto effect = std::make_unique<juce::XmlElement>("effect");
    effect->setAttribute("id", id);
    // Created even when no parameter is stored, so the list can be empty.
    auto* list = effect->createNewChildElement("parameters");
    for (const auto& parameter : parameters)
        if (parameter->isStoredInSetup())
            if (auto element = parameter->createXml())
                list->addChildElement(element.release());
    return effect;
}

juce::Result Effect::loadFromXml(const juce::XmlElement& effectElement, int flags)
{
    const auto storedId = effectElement.getStringAttribute("id");
    if (storedId != id)
    {
        // The older winder's presets load into its successor without their parameters.
        if (id == "TK_NEWWINDER" && storedId == "TK_WINDER")
            return juce::Result::ok();
        return juce::Result::fail("Mismatching class id: " + quoted(id) + " expected, got " + quoted(storedId) +
                                  " instead ");
    }

    const auto* list = effectElement.getChildByName("parameters");
    if (list == nullptr)
        return juce::Result::ok();

    // Collected now and applied after the loop. Both pointers stay good until then, as the effect
    // and the element outlive the call.
    std::vector<std::pair<Parameter*, const juce::XmlElement*>> reads;
    for (const auto* element : list->getChildWithTagNameIterator("parameter"))
    {
        if (!element->hasAttribute("name"))
            return juce::Result::fail("Parameter is missing its " + quoted("name") + " attribute, which is required");
        auto* parameter = findParameter(element->getStringAttribute("name"));
        // An unknown name is skipped and not an error, so XML that names a parameter this effect
        // lacks still loads.
        if (parameter == nullptr)
            continue;
        // With flags 1, excluded parameters and engine values are both skipped; with 4 both are
        // read; with 0 only the engine values are skipped.
        if ((flags & LoadFlags::presetLoad) != 0 && parameter->isExcludedFromPresets())
            continue;
        if (parameter->getType() == ParameterType::engineValue && (flags & LoadFlags::includeEngineValues) == 0)
            continue;
        // Parameters skipped above are not checked, so an error in their elements cannot fail the
        // load.
        if (auto check = parameter->checkXml(*element); check.failed())
            return check;
        reads.emplace_back(parameter, element);
    }

    // Every element here has passed its check, so the result is dropped. A setter may still refuse
    // the number, such as a NaN, and that parameter then keeps its value.
    for (const auto& [parameter, element] : reads)
        parameter->loadFromXml(*element).wasOk();
    return juce::Result::ok();
}

void Effect::copyDescriptionFrom(const Effect& other)
{
    properties = other.properties;
    auxiliaryValue = other.auxiliaryValue;
    auxiliaryFlag = other.auxiliaryFlag;
    for (const auto& group : other.groups)
    {
        addParameterGroup(group->name, group->label);
        // Replaces the list of ids, also in a group that was there before. Only ids are copied, no
        // parameters; addParameter appends ids as well, so using it afterwards for the same
        // parameters would list them twice.
        groups[groupPositions[group->name]]->parameterIds = group->parameterIds;
    }
}

} // namespace qx
