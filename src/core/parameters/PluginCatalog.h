#pragma once

#include "core/parameters/Effect.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <utility>

namespace qx
{

// The master copies of every effect the plug-in can run. A set-up asks for a fresh copy of one.
class PluginCatalog
{
public:
    // An effect as the catalogue holds it; its engine indexes are offset by `engineIndexBase`.
    class CatalogEffect : public Effect
    {
    public:
        CatalogEffect(const juce::String& id, const juce::String& name, int engineIndexBase, int typeId,
                      const juce::String& category);

        // Offsets the engine index of a parameter that no effect owns yet, then adds it.
        void addEngineParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName);

        // A plain effect with clones of every parameter, already offset.
        [[nodiscard]] std::unique_ptr<Effect> createEffect() const;

        [[nodiscard]] int getEngineIndexBase() const { return engineIndexBase; }

    private:
        int engineIndexBase = 0;
    };

    struct Category
    {
        juce::String name;
        juce::String label;
        juce::StringArray effectIds;
    };

    // The names, without repeats regardless of case, become categories; the empty-name category always follows.
    explicit PluginCatalog(const juce::StringArray& categoryNames = {});
    virtual ~PluginCatalog();

    PluginCatalog(const PluginCatalog&) = delete;
    PluginCatalog& operator=(const PluginCatalog&) = delete;

    // An effect already stored under the id is replaced; the effect's category must exist.
    void addEffect(std::unique_ptr<CatalogEffect> effect);

    [[nodiscard]] bool hasEffect(const juce::String& id) const;
    [[nodiscard]] const CatalogEffect* findEffect(const juce::String& id) const;
    // Null for an unknown id.
    [[nodiscard]] std::unique_ptr<Effect> createEffect(const juce::String& id) const;

    [[nodiscard]] const juce::StringArray& getEffectIds() const { return effectIds; }
    [[nodiscard]] const juce::StringArray& getCategoryNames() const { return categoryNames; }
    [[nodiscard]] const Category* findCategory(const juce::String& name) const;

    // The effect and parameter that carry a catalogue-wide parameter number, or two nulls.
    [[nodiscard]] std::pair<Effect*, Parameter*> findParameterByNumber(int number) const;
    [[nodiscard]] int getHighestParameterNumber() const { return highestParameterNumber; }

private:
    std::map<juce::String, std::unique_ptr<CatalogEffect>> effects;
    juce::StringArray effectIds;
    std::map<juce::String, std::unique_ptr<Category>> categories;
    juce::StringArray categoryNames;
    std::map<int, std::pair<Effect*, Parameter*>> parametersByNumber;
    int highestParameterNumber = -1;
};

} // namespace qx
