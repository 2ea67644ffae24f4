/*
 * Pins down the product's catalogue, its meter calibration codes and its set-up state. The
 * catalogue tests compare the converters and the parameter list with literal expectations, partly
 * through a table walked in step with the effect's parameters. The set-up tests get a fresh core
 * each, mostly take the XML that the set-up writes itself, alter a detail and load it back, so
 * that a refusal or an upgrade can be traced to that detail. The test that switches the processor
 * has to deliver the mailbox before looking, since setting a parameter only queues the change.
 */
#include "ProductTestEnvironment.h"

#include "product/Catalog.h"
#include "product/Resources.h"
#include "product/Setup.h"

#include "dsp/effect/TPublicEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

// With ends of 3000 and 20000 the geometric mean is about 7746, whereas a linear row would give
// 11500 at the same position. The tolerance of 0.5 only absorbs float rounding.
TEST(CatalogTest, ConvertersFollowTheProcessorRows)
{
    // Logarithmic crossover: the middle of the travel is the geometric mean of its ends.
    EXPECT_NEAR(catalogNormalisedToValue(420, 14, 0.5f), std::sqrt(3000.0f * 20000.0f), 0.5f);
    // The threshold runs backwards, +10 dB at the bottom of the travel.
    EXPECT_FLOAT_EQ(catalogValueToNormalised(420, 13, 10), 0.0f);
    // Position 0 stands for the larger number on this row and position 1 for the smaller, so code
    // that clamps a value here cannot take the first end as the lower bound.
    EXPECT_FLOAT_EQ(catalogValueToNormalised(420, 13, -10), 1.0f);
    // Drive 0 is below the row's range: clamped to its minimum.
    EXPECT_FLOAT_EQ(catalogValueToNormalised(420, 4, 0), 0.0f);
    // A type id other than the catalogue effect's 420 is answered with -1000 in both directions.
    // That number lies outside the 0..1 of a normalised position, so it cannot be mistaken for a
    // clamped result.
    EXPECT_FLOAT_EQ(catalogValueToNormalised(416, 0, 1), -1000.0f);
    EXPECT_FLOAT_EQ(catalogNormalisedToValue(416, 0, 1), -1000.0f);
}

TEST(CatalogTest, OneEffectWithTheProductsParametersInOrder)
{
    // The effect is reached through a raw pointer, so the catalogue stays in scope for as long as
    // the pointer is used.
    const Catalog catalog;
    const auto* effect = catalog.findEffect(Catalog::effectId);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getName(), "PLIX");
    EXPECT_EQ(effect->getTypeId(), 420);
    // Asserted rather than expected, because reading index 42 below needs all 43 entries to be
    // there.
    ASSERT_EQ(effect->getNumParameters(), 43);
    EXPECT_EQ(effect->getParameter(0)->getId(), "power");
    EXPECT_EQ(effect->getParameter(42)->getId(), "transformer_mix");

    for (int i = 0; i < effect->getNumParameters(); ++i)
    {
        const auto* parameter = effect->getParameter(i);
        // Comparing the two booleans checks both directions at once: "power" has to be excluded
        // from presets, and no other parameter may be.
        EXPECT_EQ(parameter->isExcludedFromPresets(), parameter->getId() == "power") << parameter->getId();
    }
    // A list parameter sends its item's value; the high-pass items are the positions 0..3.
    auto* hpf = effect->findParameter("side_hpf");
    ASSERT_NE(hpf, nullptr);
    EXPECT_EQ(hpf->getEngineIndex(), 17);
    // Four steps give the indices 0 to 3, so the text asked for next belongs to the last one.
    EXPECT_EQ(hpf->getNumSteps(), 4);
    EXPECT_EQ(hpf->getStepText(3), "50");
    EXPECT_EQ(effect->findParameter("master_mid_side")->getStepText(1), "Mid-Side");
}

// Every parameter as the product documents it: id, name, kind, processor row, unit or texts, and default.
struct RowCase
{
    const char* id;
    // The name is compared as a whole string, so a change in spacing or capitals fails the test.
    const char* name;
    int type;
    // The processor row the parameter drives, which is not its position in the list.
    int engine;
    // Has two readings: the unit of a continuous parameter, or the text of step 0 for a switch or
    // a list.
    const char* unitOrOff;
    // The text of step 1. Continuous parameters have no such text; they leave it empty and it is
    // not compared.
    const char* onText;
    // A value in the parameter's own unit for continuous rows, such as 16000 Hz, but a step index
    // for switches and lists.
    float defaultValue;
};

constexpr int boolean = qx::ParameterType::engineBool;
constexpr int cont = qx::ParameterType::engineContinuous;
constexpr int list = qx::ParameterType::engineList;

// The order is part of the contract, because entry i is compared with parameter i. List position
// and processor row drift apart: power sits first with row 10000, so row 0 is at position 1; row 6
// is not used, so rows 7 to 21 match their positions; row 22 is not used either, so the last entry
// is row 43 at position 42.
const RowCase productRows[] = {
    {"power", "Power", boolean, 10000, "Off", "On", 1},
    {"mid_in_trim", "Mid In Trim", cont, 0, "dB", "", 0},
    {"mid_hpf", "Mid HPF", list, 1, "OFF", "30", 0},
    {"mid_fat", "Mid Fat", boolean, 2, "Off", "On", 0},
    {"mid_vintage_drive_power", "Mid Vintage Drive On", boolean, 3, "Off", "On", 0},
    {"mid_drive", "Mid Drive", cont, 4, "", "", 0},
    {"mid_density", "Mid Density", cont, 5, "", "", 5},
    {"mid_indigo_eq_power", "Mid Indigo EQ On", boolean, 7, "Off", "On", 0},
    {"mid_eq_low_freq", "Mid EQ Low Freq", cont, 8, "Hz", "", 50},
    {"mid_eq_low_gain", "Mid EQ Low Gain", cont, 9, "dB", "", 0},
    {"mid_eq_high_freq", "Mid EQ High Freq", cont, 10, "Hz", "", 16000},
    {"mid_eq_high_gain", "Mid EQ High Gain", cont, 11, "dB", "", 0},
    {"mid_hf_smoother_power", "Mid HF Smoother On", boolean, 12, "Off", "On", 0},
    {"mid_threshold", "Mid Threshold", cont, 13, "dB", "", 0},
    {"mid_xover", "Mid XOver", cont, 14, "Hz", "", 5000},
    {"mid_out_trim", "Mid Out Trim", cont, 15, "dB", "", 0},
    {"side_in_trim", "Side In Trim", cont, 16, "dB", "", 0},
    {"side_hpf", "Side HPF", list, 17, "OFF", "30", 0},
    {"side_fat", "Side Fat", boolean, 18, "Off", "On", 0},
    {"side_vintage_drive_power", "Side Vintage Drive On", boolean, 19, "Off", "On", 0},
    {"side_drive", "Side Drive", cont, 20, "", "", 0},
    {"side_density", "Side Density", cont, 21, "", "", 5},
    {"side_indigo_eq_power", "Side Indigo EQ On", boolean, 23, "Off", "On", 0},
    {"side_eq_low_freq", "Side EQ Low Freq", cont, 24, "Hz", "", 50},
    {"side_eq_low_gain", "Side EQ Low Gain", cont, 25, "dB", "", 0},
    {"side_eq_high_freq", "Side EQ High Freq", cont, 26, "Hz", "", 16000},
    {"side_eq_high_gain", "Side EQ High Gain", cont, 27, "dB", "", 0},
    {"side_hf_smoother_power", "Side HF Smoother On", boolean, 28, "Off", "On", 0},
    {"side_threshold", "Side Threshold", cont, 29, "dB", "", 0},
    {"side_xover", "Side XOver", cont, 30, "Hz", "", 5000},
    {"side_out_trim", "Side Out Trim", cont, 31, "dB", "", 0},
    {"master_in_trim", "Master In Trim", cont, 32, "dB", "", 0},
    {"master_mid_side", "Master Mid-Side", boolean, 33, "Stereo", "Mid-Side", 0},
    {"master_stereo_power", "Master Stereo On", boolean, 34, "Off", "On", 0},
    {"master_shuffle", "Master Shuffle", cont, 35, "Hz", "", 220},
    {"master_space", "Master Space", cont, 36, "dB", "", 0},
    {"master_width", "Master Width", cont, 37, "dB", "", 0},
    {"master_transformer_power", "Master Transformer On", boolean, 38, "Off", "On", 0},
    {"master_out_trim", "Master Out Trim", cont, 39, "dB", "", 0},
    {"master_transformer_lf_extend", "Master Transformer LF Extend", boolean, 40, "Off", "On", 0},
    {"transformer_shine", "Transformer Shine", cont, 41, "%", "", 100},
    {"transformer_amount", "Transformer Amount", cont, 42, "%", "", 100},
    {"transformer_mix", "Transformer Mix", cont, 43, "%", "", 100},
};

TEST(CatalogTest, EveryParameterHasItsIdNameRowUnitAndDefault)
{
    const Catalog catalog;
    const auto* effect = catalog.findEffect(Catalog::effectId);
    ASSERT_NE(effect, nullptr);
    // The table is indexed with the effect's own count below, so a mismatch has to stop the test
    // before the loop reads past the end of the table.
    ASSERT_EQ(effect->getNumParameters(), static_cast<int>(std::size(productRows)));
    for (int i = 0; i < effect->getNumParameters(); ++i)
    {
        const auto& row = productRows[i];
        const auto* parameter = effect->getParameter(i);
        // Adds the parameter id to every failure inside this iteration; without it a failed
        // comparison would not tell which of the 43 rows is meant.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(parameter->getId(), row.id);
        EXPECT_EQ(parameter->getName(), row.name);
        EXPECT_EQ(parameter->getType(), row.type);
        EXPECT_EQ(parameter->getEngineIndex(), row.engine);
        EXPECT_EQ(parameter->getLabel(), "");
        // The kind decides which getters mean something: unit and user value for continuous
        // parameters, step texts and a default index for the two stepped kinds.
        if (row.type == cont)
        {
            EXPECT_EQ(parameter->getUnit(), row.unitOrOff);
            EXPECT_FLOAT_EQ(parameter->getDefaultUserValue(), row.defaultValue);
        }
        else
        {
            EXPECT_EQ(parameter->getStepText(0), row.unitOrOff);
            EXPECT_EQ(parameter->getStepText(1), row.onText);
            // The table keeps defaults as floats for the sake of the continuous rows, so a step
            // index is cast back. The stepped defaults are whole numbers, 0 or 1, and lose
            // nothing.
            EXPECT_EQ(parameter->getDefaultIndex(), static_cast<int>(row.defaultValue));
        }
    }
}

// A code is 1000000 plus a thousand times the decibels, which keeps tenths in an integer: -8.5 dB
// gives 1000000 - 8500 = 991500, and -21 dB gives 979000. The smallest int is the hard case, as
// subtracting 1000000 from it no longer fits in 32 bits.
TEST(MeterCalibrationTest, CodesRoundTripInSteps)
{
    EXPECT_EQ(MeterCalibrationCarer::toPreferenceValue(-14), Resources::defaultMeterCalibrationCode);
    EXPECT_EQ(MeterCalibrationCarer::toPreferenceValue(-8.5f), 991500);
    EXPECT_FLOAT_EQ(MeterCalibrationCarer::toDecibels(991500), -8.5f);
    EXPECT_FLOAT_EQ(MeterCalibrationCarer::toDecibels(MeterCalibrationCarer::toPreferenceValue(-21)), -21.0f);
    // Any code that the file holds, without overflow: (-2^31 - 10^6) / 1000.
    EXPECT_FLOAT_EQ(MeterCalibrationCarer::toDecibels(std::numeric_limits<int>::min()), -2148483.648f);
}

//==============================================================================
class SetupTest : public ::testing::Test
{
protected:
    // The assertion comes before the core is used, because a failed creation would otherwise crash
    // on the next line instead of reporting. A fatal failure in here also makes GoogleTest skip
    // the test body.
    void SetUp() override
    {
        owned = environment.createCore();
        core = owned.get();
        ASSERT_NE(core, nullptr);
        setup = core->getProductSetup();
    }

    // Starts from a state that the set-up has just written, so the attribute given here is the one
    // difference from a loadable state.
    std::unique_ptr<juce::XmlElement> stateWith(const juce::String& attribute, const juce::String& value)
    {
        auto xml = setup->createXml();
        xml->setAttribute(attribute, value);
        return xml;
    }

    // Declared before the core so that it is destroyed after it; members go in reverse order of
    // declaration.
    ProductEnvironment environment;
    std::unique_ptr<Core> owned;
    // Borrowed from the owner above, as is the set-up pointer below. The leading :: on that type
    // is needed because testing::Test has a member named Setup of its own, which would hide the
    // class.
    Core* core = nullptr;
    ::Setup* setup = nullptr;
};

TEST_F(SetupTest, RefusesStatesItCannotRead)
{
    auto wrongTag = setup->createXml();
    wrongTag->setTagName("preset");
    auto noEffect = setup->createXml();
    // The second argument deletes the detached child, so nothing else has to own it.
    noEffect->removeChildElement(noEffect->getChildByName("effect"), true);
    auto otherEffect = setup->createXml();
    otherEffect->getChildByName("effect")->setAttribute("id", "TK_OTHER");
    auto noVersion = setup->createXml();
    noVersion->removeAttribute("version");
    // One above the version 2 that the set-up writes.
    auto versionThree = stateWith("version", "3");

    // The pairs only borrow the elements, so the owning pointers above have to outlive the loop.
    // Each state carries a single defect, which ties each message to one check and leaves the
    // order of the checks open.
    const std::pair<juce::XmlElement*, const char*> cases[] = {
        {wrongTag.get(), "Wrong tag: \"setup\" expected, got \"preset\" instead"},
        {noVersion.get(), "The preset has been created with a version too old to be loaded"},
        {versionThree.get(), "The preset has been created with a newer version and cannot be loaded"},
        {noEffect.get(), "The preset seems to be malformed"},
        {otherEffect.get(), "This is not a preset for PLIX"},
    };
    for (const auto& [xml, message] : cases)
        EXPECT_EQ(setup->loadFromXml(*xml, 1).getErrorMessage(), message);

    // The notes are read before anything is checked, so a refused state still replaces them.
    auto refusedWithNote = stateWith("version", "3");
    setup->addScribble("before", {0, 0}, 10);
    auto* note = refusedWithNote->getChildByName("scribbles")->createNewChildElement("scribble");
    note->setAttribute("id", 40);
    note->setAttribute("text", "from the refused state");
    EXPECT_TRUE(setup->loadFromXml(*refusedWithNote, 1).failed());
    // The note "before" is gone and 40 is the only id left, although the load itself reported a
    // failure.
    EXPECT_EQ(setup->getScribbleIds(), (std::vector<int>{40}));
}

TEST_F(SetupTest, WritesNotesFirstThenTheEffect)
{
    // In a fresh set-up the ids start at 1, so this note gets 1 and the next one 2, which the
    // checks below rely on.
    setup->addScribble("later", {5, 6}, 1.5f);
    setup->addScribble("kept", {-3, 4}, 22.0f);
    setup->setBpm(98.5f);
    const auto xml = setup->createXml();

    EXPECT_TRUE(xml->hasTagName("setup"));
    EXPECT_EQ(xml->getIntAttribute("version"), 2);
    EXPECT_DOUBLE_EQ(xml->getDoubleAttribute("setup_bpm"), 98.5);
    // The children are fetched by index from here on, so both the count and the order matter:
    // notes at 0, effect at 1.
    ASSERT_EQ(xml->getNumChildElements(), 2);
    const auto* notes = xml->getChildElement(0);
    EXPECT_TRUE(notes->hasTagName("scribbles"));
    const auto* effectXml = xml->getChildElement(1);
    EXPECT_TRUE(effectXml->hasTagName("effect"));
    EXPECT_EQ(effectXml->getStringAttribute("id"), "TK_QOR_PLIX");

    ASSERT_EQ(notes->getNumChildElements(), 2);
    const auto* second = notes->getChildElement(1);
    EXPECT_TRUE(second->hasTagName("scribble"));
    EXPECT_EQ(second->getIntAttribute("id"), 2);
    EXPECT_EQ(second->getStringAttribute("text"), "kept");
    EXPECT_EQ(second->getIntAttribute("x"), -3);
    EXPECT_EQ(second->getIntAttribute("y"), 4);
    EXPECT_DOUBLE_EQ(second->getDoubleAttribute("height"), 22.0);

    // A missing tempo reads as 120; the notes come back in id order.
    xml->removeAttribute("setup_bpm");
    // The set-up still holds 98.5 when this state is loaded, so reading 120 afterwards shows that
    // a missing tempo replaces the current one instead of leaving it alone.
    ASSERT_TRUE(setup->loadFromXml(*xml, 0).wasOk());
    EXPECT_FLOAT_EQ(setup->getBpm(), 120.0f);
    EXPECT_EQ(setup->getScribbleIds(), (std::vector<int>{1, 2}));
    EXPECT_EQ(setup->getScribble(2)->position, juce::Point<int>(-3, 4));
}

// The four inputs sit on both sides of the threshold: 0.49 still counts as off and becomes 1,
// while 0.5 already counts as on and becomes -0.5.
TEST_F(SetupTest, VersionOneClipperIsUpgraded)
{
    // The old switch was on at 0.5 and above; the new level is -0.5 there and 1 below.
    for (const auto& [old, upgraded] : {std::pair{0.0, 1.0}, {0.49, 1.0}, {0.5, -0.5}, {1.0, -0.5}})
    {
        auto xml = setup->createXml();
        // The state was written as version 2 and is relabelled, so that the old parameter added
        // below goes through the upgrade.
        xml->setAttribute("version", 1);
        auto* parameters = xml->getChildByName("effect")->getChildByName("parameters");
        auto* clipper = parameters->createNewChildElement("parameter");
        clipper->setAttribute("name", "clipper");
        clipper->setAttribute("user_value", old);
        // Only a parameter element is converted.
        auto* stray = parameters->createNewChildElement("note");
        stray->setAttribute("name", "clipper");
        stray->setAttribute("user_value", old);

        // A deep copy, because the upgrade works in place and the untouched version 1 state is
        // loaded at the end of the loop.
        auto upgraded1 = *xml;
        ::Setup::upgradeFromVersion1(upgraded1);
        EXPECT_EQ(upgraded1.getIntAttribute("version"), 2);
        // Found under its new name, so the upgrade has to rename the element as well as convert
        // its value.
        const auto* converted =
            upgraded1.getChildByName("effect")->getChildByName("parameters")->getChildByAttribute("name", "clip_level");
        ASSERT_NE(converted, nullptr) << old;
        EXPECT_TRUE(converted->hasTagName("parameter"));
        EXPECT_DOUBLE_EQ(converted->getDoubleAttribute("user_value"), upgraded) << old;
        const auto* note = upgraded1.getChildByName("effect")->getChildByName("parameters")->getChildByName("note");
        EXPECT_EQ(note->getStringAttribute("name"), "clipper");
        EXPECT_DOUBLE_EQ(note->getDoubleAttribute("user_value"), old);

        // This effect has no such parameter: the state loads without it.
        EXPECT_TRUE(setup->loadFromXml(*xml, 1).wasOk()) << old;
    }
}

// A loaded id also raises the counter for new notes, and clearing the notes does not lower it.
// With 3, 7 and 3 loaded the highest is 7, so the next note gets 8 even though the list is empty
// by then.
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

// Counting on from the highest id would overflow a signed int here. With 1 and the maximum taken,
// the free ids from the bottom are 2 and then 3, and the listing shows the order of addition
// rather than sorted ids.
TEST_F(SetupTest, ANoteWithTheLargestIdLeavesRoomForNewOnes)
{
    auto xml = setup->createXml();
    auto* notes = xml->getChildByName("scribbles");
    for (const int id : {1, std::numeric_limits<int>::max()})
        notes->createNewChildElement("scribble")->setAttribute("id", id);
    ASSERT_TRUE(setup->loadFromXml(*xml, 1).wasOk());

    // No id lies above the largest: new notes take the free ones from the bottom.
    EXPECT_EQ(setup->addScribble("a", {}, 10), 2);
    EXPECT_EQ(setup->addScribble("b", {}, 10), 3);
    EXPECT_EQ(setup->getScribbleIds(), (std::vector<int>{1, std::numeric_limits<int>::max(), 2, 3}));
}

TEST_F(SetupTest, PowerIndexSwitchesTheProcessor)
{
    // A set-up of its own, which lets the test see its processor.
    struct Open : ::Setup
    {
        using ::Setup::getProcessor;
    } open;
    const auto& processor = open.getProcessor().getEffect();
    ASSERT_EQ(processor.isActive(), 1);
    // The answer is the switch position after the 0.5 threshold, not the value passed in, and it
    // is given at once. The processor itself follows only at the delivery.
    EXPECT_EQ(open.setParameter({}, QorsSetup::activeEngineIndex, 0.49f), 0.0f);
    open.getMailbox().deliver();
    EXPECT_EQ(processor.isActive(), 0) << "0.49 is the bypass";
    EXPECT_EQ(open.setParameter({}, QorsSetup::activeEngineIndex, 0.5f), 1.0f);
    open.getMailbox().deliver();
    EXPECT_EQ(processor.isActive(), 1);
    // Other rows answer the normalised position of the clamped value.
    EXPECT_FLOAT_EQ(setup->setParameter({}, 0, 12), 1.0f);
    // 40 is clamped and gives the same position as 12.
    EXPECT_FLOAT_EQ(setup->setParameter({}, 0, 40), 1.0f);
}

} // namespace
