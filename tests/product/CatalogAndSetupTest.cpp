#include "ProductTestEnvironment.h"

#include "product/Catalog.h"
#include "product/Resources.h"
#include "product/Setup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using qor::test::ProductEnvironment;

struct ConverterCase
{
    int typeId;
    int row;
    float normalised;
    float plain;
};

TEST(CatalogTest, ConvertersFollowTheProcessorRows)
{
    // Logarithmic crossover: the middle of the travel is the geometric mean of its ends.
    EXPECT_NEAR(catalogNormalisedToValue(420, 14, 0.5f), std::sqrt(3000.0f * 20000.0f), 0.5f);
    // The threshold runs backwards, +10 dB at the bottom of the travel.
    EXPECT_FLOAT_EQ(catalogValueToNormalised(420, 13, 10), 0.0f);
    EXPECT_FLOAT_EQ(catalogValueToNormalised(420, 13, -10), 1.0f);
    // Drive 0 is below the row's range: clamped to its minimum.
    EXPECT_FLOAT_EQ(catalogValueToNormalised(420, 4, 0), 0.0f);
    EXPECT_FLOAT_EQ(catalogValueToNormalised(416, 0, 1), -1000.0f);
    EXPECT_FLOAT_EQ(catalogNormalisedToValue(416, 0, 1), -1000.0f);
}

TEST(CatalogTest, OneEffectWithTheProductsParametersInOrder)
{
    const Catalog catalog;
    const auto* effect = catalog.findEffect(Catalog::effectId);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getName(), "PLIX");
    EXPECT_EQ(effect->getTypeId(), 420);
    ASSERT_EQ(effect->getNumParameters(), 43);
    EXPECT_EQ(effect->getParameter(0)->getId(), "power");
    EXPECT_EQ(effect->getParameter(42)->getId(), "transformer_mix");

    for (int i = 0; i < effect->getNumParameters(); ++i)
    {
        const auto* parameter = effect->getParameter(i);
        EXPECT_EQ(parameter->isExcludedFromPresets(), parameter->getId() == "power") << parameter->getId();
    }
    // A list parameter sends its item's value; the high-pass items are the positions 0..3.
    auto* hpf = effect->findParameter("side_hpf");
    ASSERT_NE(hpf, nullptr);
    EXPECT_EQ(hpf->getEngineIndex(), 17);
    EXPECT_EQ(hpf->getNumSteps(), 4);
    EXPECT_EQ(hpf->getStepText(3), "50");
    EXPECT_EQ(effect->findParameter("master_mid_side")->getStepText(1), "Mid-Side");
}

TEST(MeterCalibrationTest, CodesRoundTripInSteps)
{
    EXPECT_EQ(MeterCalibrationCarer::toPreferenceValue(-14), Resources::defaultMeterCalibrationCode);
    EXPECT_EQ(MeterCalibrationCarer::toPreferenceValue(-8.5f), 991500);
    EXPECT_FLOAT_EQ(MeterCalibrationCarer::toDecibels(991500), -8.5f);
    EXPECT_FLOAT_EQ(MeterCalibrationCarer::toDecibels(MeterCalibrationCarer::toPreferenceValue(-21)), -21.0f);
}

//==============================================================================
class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owned = environment.createCore();
        core = owned.get();
        ASSERT_NE(core, nullptr);
        setup = core->getProductSetup();
    }

    std::unique_ptr<juce::XmlElement> stateWith(const juce::String& attribute, const juce::String& value)
    {
        auto xml = setup->createXml();
        xml->setAttribute(attribute, value);
        return xml;
    }

    ProductEnvironment environment;
    std::unique_ptr<Core> owned;
    Core* core = nullptr;
    ::Setup* setup = nullptr;
};

TEST_F(SetupTest, RefusesStatesItCannotRead)
{
    auto wrongTag = setup->createXml();
    wrongTag->setTagName("preset");
    auto noEffect = setup->createXml();
    noEffect->removeChildElement(noEffect->getChildByName("effect"), true);
    auto otherEffect = setup->createXml();
    otherEffect->getChildByName("effect")->setAttribute("id", "TK_OTHER");
    auto noVersion = setup->createXml();
    noVersion->removeAttribute("version");
    auto versionThree = stateWith("version", "3");

    const std::pair<juce::XmlElement*, const char*> cases[] = {
        {wrongTag.get(), "Wrong tag: \"setup\" expected, got \"preset\" instead"},
        {noVersion.get(), "The preset has been created with a version too old to be loaded"},
        {versionThree.get(), "The preset has been created with a newer version and cannot be loaded"},
        {noEffect.get(), "The preset seems to be malformed"},
        {otherEffect.get(), "This is not a preset for PLIX"},
    };
    for (const auto& [xml, message] : cases)
        EXPECT_EQ(setup->loadFromXml(*xml, 1).getErrorMessage(), message);
}

TEST_F(SetupTest, VersionOneClipperIsUpgraded)
{
    auto xml = setup->createXml();
    xml->setAttribute("version", 1);
    auto* clipper = xml->getChildByName("effect")->getChildByName("parameters")->createNewChildElement("parameter");
    clipper->setAttribute("name", "clipper");
    clipper->setAttribute("user_value", 1.0);
    // The renamed parameter is unknown to this effect and ignored; the state loads.
    EXPECT_TRUE(setup->loadFromXml(*xml, 1).wasOk());
}

TEST_F(SetupTest, NotesKeepTheirIdsAndTheCounterOnlyGrows)
{
    auto xml = setup->createXml();
    auto* notes = xml->getChildByName("scribbles");
    for (const auto& [id, text] : {std::pair{3, "first"}, {7, "second"}, {3, "third"}})
    {
        auto* note = notes->createNewChildElement("scribble");
        note->setAttribute("id", id);
        note->setAttribute("text", text);
    }
    notes->createNewChildElement("scribble")->setAttribute("text", "no id: skipped");
    ASSERT_TRUE(setup->loadFromXml(*xml, 1).wasOk());

    // Of two notes with one id the later wins, listed once.
    EXPECT_EQ(setup->getScribbleIds(), (std::vector<int>{7, 3}));
    EXPECT_EQ(setup->getScribble(3)->text, "third");

    setup->clearScribbles();
    EXPECT_EQ(setup->addScribble("new", {1, 2}, 40), 8);
    EXPECT_EQ(setup->createXml()->getChildByName("scribbles")->getNumChildElements(), 1);
}

TEST_F(SetupTest, PowerIndexSwitchesTheProcessor)
{
    EXPECT_EQ(setup->setParameter({}, QorsSetup::activeEngineIndex, 0.49f), 0.0f);
    EXPECT_EQ(setup->setParameter({}, QorsSetup::activeEngineIndex, 0.5f), 1.0f);
    // Other rows answer the normalised position of the clamped value.
    EXPECT_FLOAT_EQ(setup->setParameter({}, 0, 12), 1.0f);
    EXPECT_FLOAT_EQ(setup->setParameter({}, 0, 40), 1.0f);
}

} // namespace
