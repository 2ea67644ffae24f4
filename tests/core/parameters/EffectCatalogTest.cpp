/*
 * Exercises loading and saving an effect's parameters as XML, and the catalog that hands out
 * copies of registered effects. The tests build a small effect with three switches, load XML into
 * it and look at both the result and the parameter values, since a load may succeed and still
 * change nothing. The catalog tests register such effects and check that copies have their own
 * values and owner, and that lookups follow the latest registration.
 */
#include "core/parameters/PluginCatalog.h"

#include <gtest/gtest.h>

namespace
{

// "power" has no engine index and is on by default; "a" and "b" have numbers 5 and 9 and engine
// indexes 2 and 3, relative to engineIndexBase, and are off by default.
std::unique_ptr<qx::PluginCatalog::CatalogEffect> makeEffect(const juce::String& id, int engineIndexBase = 0)
{
    auto effect = std::make_unique<qx::PluginCatalog::CatalogEffect>(id, "Effect", engineIndexBase, 3, "");
    effect->addEngineParameter(std::make_unique<qx::BoolParameter>(-1, "power", "Power", true, "Off", "On", ""), "");
    // Index 0 is "power", because parameters keep the order in which they are added.
    effect->getParameter(0)->setExcludedFromPresets(true);
    effect->addEngineParameter(qx::EngineBoolParameter::create(5, "a", "A", 2, false, "0", "1", ""), "");
    effect->addEngineParameter(qx::EngineBoolParameter::create(9, "b", "B", 3, false, "0", "1", ""), "");
    return effect;
}

// parseXML returns null for malformed text and the callers dereference the result at once, so pass
// well-formed XML only.
std::unique_ptr<juce::XmlElement> xml(const char* text)
{
    return juce::parseXML(text);
}

TEST(Effect, WritesOnlyParametersStoredInTheSetup)
{
    auto effect = makeEffect("E");
    for (int i = 0; i < effect->getNumParameters(); ++i)
        effect->getParameter(i)->setStoredInSetup(false);
    // The parameters element is written even when nothing goes into it.
    const auto element = effect->createXml();
    EXPECT_EQ(element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<effect id=\"E\"><parameters/></effect>");
}

TEST(Effect, AFailingLoadChangesNoParameter)
{
    auto effect = makeEffect("E");
    // The first entry is valid and the second is not. "a" must stay off, so a value may not take
    // effect before the whole list has been found good.
    const auto result = effect->loadFromXml(*xml("<effect id=\"E\"><parameters>"
                                                 "<parameter name=\"a\" user_value=\"1\"/>"
                                                 "<parameter user_value=\"1\"/>"
                                                 "</parameters></effect>"),
                                            0);
    EXPECT_EQ(result.getErrorMessage(), "Parameter is missing its \"name\" attribute, which is required");
    EXPECT_FALSE(effect->findParameter("a")->getBoolValue());

    // Same rule with a later entry that names a real parameter but has no value.
    const auto wrongValue = effect->loadFromXml(*xml("<effect id=\"E\"><parameters>"
                                                     "<parameter name=\"a\" user_value=\"1\"/>"
                                                     "<parameter name=\"b\"/>"
                                                     "</parameters></effect>"),
                                                0);
    EXPECT_EQ(wrongValue.getErrorMessage(), "missing \"user_value\" attribute");
    EXPECT_FALSE(effect->findParameter("a")->getBoolValue());
}

TEST(Effect, PresetLoadsLeaveExcludedParametersAlone)
{
    auto effect = makeEffect("E");
    const auto element = xml("<effect id=\"E\"><parameters><parameter name=\"power\" user_value=\"0\"/>"
                             "<parameter name=\"unknown\" user_value=\"1\"/></parameters></effect>");
    // "power" starts on and the XML turns it off. A preset load skips it because it is excluded
    // from presets, while the same element with no flags applies it. The unknown name is passed
    // over without an error in both cases.
    EXPECT_TRUE(effect->loadFromXml(*element, qx::Effect::LoadFlags::presetLoad).wasOk());
    EXPECT_TRUE(effect->findParameter("power")->getBoolValue());
    EXPECT_TRUE(effect->loadFromXml(*element, 0).wasOk());
    EXPECT_FALSE(effect->findParameter("power")->getBoolValue());
}

TEST(Effect, ChecksItsClassId)
{
    auto effect = makeEffect("E");
    // The space at the end belongs to the expected message.
    EXPECT_EQ(effect->loadFromXml(*xml("<effect id=\"F\"/>"), 0).getErrorMessage(),
              "Mismatching class id: \"E\" expected, got \"F\" instead ");
    // An element without a parameters child is accepted.
    EXPECT_TRUE(effect->loadFromXml(*xml("<effect id=\"E\"/>"), 0).wasOk());

    // This id also accepts an element with the id TK_WINDER, but takes no values from it: the load
    // succeeds and "a" stays off.
    auto winder = makeEffect("TK_NEWWINDER");
    EXPECT_TRUE(winder
                    ->loadFromXml(*xml("<effect id=\"TK_WINDER\"><parameters>"
                                       "<parameter name=\"a\" user_value=\"1\"/></parameters></effect>"),
                                  0)
                    .wasOk());
    EXPECT_FALSE(winder->findParameter("a")->getBoolValue());
}

TEST(Catalog, CopiesAreIndependentAndOffsetOnce)
{
    qx::PluginCatalog catalog;
    catalog.addEffect(makeEffect("E", 100));
    auto first = catalog.createEffect("E");
    auto second = catalog.createEffect("E");
    ASSERT_NE(first, nullptr);
    // 100 + 2 = 102. Adding the base again for each copy would give 202 here, and an index of -1
    // must stay -1 instead of becoming 99.
    EXPECT_EQ(first->findParameter("a")->getEngineIndex(), 102);
    EXPECT_EQ(first->findParameter("power")->getEngineIndex(), -1);
    // The copy's parameters must point to the copy, not to the effect it was made from.
    EXPECT_EQ(first->findParameter("a")->getOwner(), first.get());
    EXPECT_TRUE(first->findParameter("power")->isExcludedFromPresets());
    first->findParameter("a")->setBoolValue(true);
    EXPECT_FALSE(second->findParameter("a")->getBoolValue());
    // The group with the empty name lists the ids in the order they were added.
    EXPECT_EQ(first->findGroup({})->parameterIds, juce::StringArray({"power", "a", "b"}));
    EXPECT_EQ(catalog.createEffect("missing"), nullptr);
}

TEST(Catalog, AnEffectAddedTwiceReplacesTheFirst)
{
    qx::PluginCatalog catalog;
    catalog.addEffect(makeEffect("E"));
    catalog.addEffect(makeEffect("E", 10));
    // The id list keeps an entry for each registration, while lookup by id gives the second
    // effect, whose base is 10. Don't take the list's size as the number of distinct effects.
    EXPECT_EQ(catalog.getEffectIds(), juce::StringArray({"E", "E"}));
    EXPECT_EQ(catalog.findEffect("E")->getEngineIndexBase(), 10);
    EXPECT_TRUE(catalog.hasEffect("E"));
    EXPECT_FALSE(catalog.hasEffect("e"));
    // Lookup by number must also lead to the replacement's parameter, not to that of the effect it
    // replaced.
    EXPECT_EQ(catalog.findParameterByNumber(9).second, catalog.findEffect("E")->findParameter("b"));
    EXPECT_EQ(catalog.getHighestParameterNumber(), 9);
}

TEST(Catalog, CategoriesIgnoreCaseAndEndWithTheEmptyOne)
{
    qx::PluginCatalog catalog{{"Dynamics", "EQ", "dynamics"}};
    // "dynamics" matches "Dynamics", so it adds no entry; the first position stays and the last
    // spelling wins. The empty category is added at the end.
    EXPECT_EQ(catalog.getCategoryNames(), juce::StringArray({"dynamics", "EQ", ""}));
    EXPECT_NE(catalog.findCategory(""), nullptr);
}

} // namespace
