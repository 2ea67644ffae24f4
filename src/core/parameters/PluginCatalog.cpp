/*
 * Keeps master effects under their ids and hands out independent copies of them. The constructor
 * must set up the categories first, because addEffect files each effect under an existing one and
 * indexes its numbered parameters. Lookups by id, category or number then read those maps, and
 * createEffect clones a master so that a set-up never edits the catalogue's own parameters.
 */
#include "core/parameters/PluginCatalog.h"

namespace qx
{

PluginCatalog::CatalogEffect::CatalogEffect(const juce::String& id_, const juce::String& name_, int engineIndexBase_,
                                            int typeId_, const juce::String& category_)
    : Effect(id_, name_, typeId_, category_)
    , engineIndexBase(engineIndexBase_)
{
    addParameterGroup({}, {});
}

void PluginCatalog::CatalogEffect::addEngineParameter(std::unique_ptr<Parameter> parameter,
                                                      const juce::String& groupName)
{
    // A negative engine index stays as it is. The offset has to come before addParameter, since an
    // owned parameter can't move: with base 100, index 3 becomes 103.
    if (parameter->getEngineIndex() >= 0 && parameter->getOwner() == nullptr)
        parameter->setEngineIndex(parameter->getEngineIndex() + engineIndexBase);
    addParameter(std::move(parameter), groupName);
}

std::unique_ptr<Effect> PluginCatalog::CatalogEffect::createEffect() const
{
    auto copy = std::make_unique<Effect>(getId(), getName(), getTypeId(), getCategory());
    copy->copyDescriptionFrom(*this);
    for (const auto& parameter : parameters)
    {
        // The clone already carries the offset index but no owner, so the owner is set before
        // attached() runs.
        auto clone = parameter->clone();
        clone->setOwner(copy.get());
        clone->attached();
        // The raw pointer is taken before the move below empties the unique_ptr.
        copy->parametersById[clone->getId()] = clone.get();
        copy->parameters.push_back(std::move(clone));
    }
    return copy;
}

PluginCatalog::PluginCatalog(const juce::StringArray& names)
{
    for (const auto& name : names)
    {
        // The match ignores case, so "Delay" then "DELAY" leaves one category, "DELAY", in the
        // first position.
        const int existing = categoryNames.indexOf(name, true);
        if (existing >= 0)
        {
            // The later spelling replaces the earlier one in place.
            categories.erase(categoryNames[existing]);
            categoryNames.set(existing, name);
        }
        else
        {
            categoryNames.add(name);
        }
        categories[name] = std::make_unique<Category>(Category{name, name, {}});
    }
    categoryNames.add({});
    // Effects whose category is empty are filed here.
    categories[{}] = std::make_unique<Category>();
}

PluginCatalog::~PluginCatalog() = default;

void PluginCatalog::addEffect(std::unique_ptr<CatalogEffect> effect)
{
    jassert(effect != nullptr);
    // Still needed after ownership moves into the map.
    auto* stored = effect.get();
    const auto id = effect->getId();
    effects[id] = std::move(effect);
    effectIds.add(id);

    const auto category = categories.find(stored->getCategory());
    jassert(category != categories.end());
    if (category != categories.end())
        category->second->effectIds.add(id);

    // Counting down lets the lowest-placed parameter win if two in this effect share a number.
    for (int i = stored->getNumParameters(); --i >= 0;)
    {
        auto* parameter = stored->getParameter(i);
        if (const int number = parameter->getCatalogNumber(); number >= 0)
        {
            parametersByNumber[number] = {stored, parameter};
            highestParameterNumber = juce::jmax(highestParameterNumber, number);
        }
    }
}

bool PluginCatalog::hasEffect(const juce::String& id) const
{
    return effects.count(id) != 0;
}

const PluginCatalog::CatalogEffect* PluginCatalog::findEffect(const juce::String& id) const
{
    const auto found = effects.find(id);
    return found != effects.end() ? found->second.get() : nullptr;
}

std::unique_ptr<Effect> PluginCatalog::createEffect(const juce::String& id) const
{
    const auto* effect = findEffect(id);
    return effect != nullptr ? effect->createEffect() : nullptr;
}

const PluginCatalog::Category* PluginCatalog::findCategory(const juce::String& name) const
{
    const auto found = categories.find(name);
    return found != categories.end() ? found->second.get() : nullptr;
}

// The pointers refer to the catalogue's masters, not to a set-up's copies.
std::pair<Effect*, Parameter*> PluginCatalog::findParameterByNumber(int number) const
{
    const auto found = parametersByNumber.find(number);
    return found != parametersByNumber.end() ? found->second : std::pair<Effect*, Parameter*>{};
}

} // namespace qx
