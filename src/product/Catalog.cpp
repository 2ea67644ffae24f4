/*
 * Builds the product's one effect from a static table. Each row names a parameter and its engine
 * index, and the alternative held in its variant decides which parameter class is created. The
 * constructor first installs the value converters, then creates the parameters in table order and
 * hands them to the effect, which is added to the catalogue once complete. Core later walks the
 * same effect by index to create the host's parameters, so moving a row here moves it in the host
 * too.
 */
#include "product/Catalog.h"

#include "product/engine/EffectFactory.h"

#include <variant>
#include <vector>

namespace
{

struct Switch
{
    bool on = false;
    const char* offText = "Off";
    const char* onText = "On";
};

// Holds no range, because the converters get that from the processor's table.
struct Continuous
{
    const char* unit = "";
    float defaultValue = 0;
};

// An empty tag: its choices are the same for both rows that use it and stand in highPassItems.
struct HighPass
{
};

struct Row
{
    const char* id;
    const char* name;
    // This addresses the processor's row and is independent of the position in this table: indices
    // 6 and 22 have no entry here, and the power switch uses a number outside the table.
    int engineIndex;
    std::variant<Switch, Continuous, HighPass> kind;
};

// Each label is paired with the plain value for the engine, which is a position and not the
// frequency: choosing "40" means 2.
const std::vector<qx::ListParameter::Item> highPassItems{{"OFF", 0.0f}, {"30", 1.0f}, {"40", 2.0f}, {"50", 3.0f}};

// The order is the effect's parameter order, and so the order of the host's parameters.
const Row rows[] = {
    {"power", "Power", Catalog::powerEngineIndex, Switch{true}},
    {"mid_in_trim", "Mid In Trim", 0, Continuous{"dB", 0}},
    {"mid_hpf", "Mid HPF", 1, HighPass{}},
    {"mid_fat", "Mid Fat", 2, Switch{}},
    {"mid_vintage_drive_power", "Mid Vintage Drive On", 3, Switch{}},
    // Below the row's range on purpose: the processor clamps it to 1, no drive.
    {"mid_drive", "Mid Drive", 4, Continuous{"", 0}},
    {"mid_density", "Mid Density", 5, Continuous{"", 5}},
    {"mid_indigo_eq_power", "Mid Indigo EQ On", 7, Switch{}},
    {"mid_eq_low_freq", "Mid EQ Low Freq", 8, Continuous{"Hz", 50}},
    {"mid_eq_low_gain", "Mid EQ Low Gain", 9, Continuous{"dB", 0}},
    {"mid_eq_high_freq", "Mid EQ High Freq", 10, Continuous{"Hz", 16000}},
    {"mid_eq_high_gain", "Mid EQ High Gain", 11, Continuous{"dB", 0}},
    {"mid_hf_smoother_power", "Mid HF Smoother On", 12, Switch{}},
    {"mid_threshold", "Mid Threshold", 13, Continuous{"dB", 0}},
    {"mid_xover", "Mid XOver", 14, Continuous{"Hz", 5000}},
    {"mid_out_trim", "Mid Out Trim", 15, Continuous{"dB", 0}},
    {"side_in_trim", "Side In Trim", 16, Continuous{"dB", 0}},
    {"side_hpf", "Side HPF", 17, HighPass{}},
    {"side_fat", "Side Fat", 18, Switch{}},
    {"side_vintage_drive_power", "Side Vintage Drive On", 19, Switch{}},
    {"side_drive", "Side Drive", 20, Continuous{"", 0}},
    {"side_density", "Side Density", 21, Continuous{"", 5}},
    {"side_indigo_eq_power", "Side Indigo EQ On", 23, Switch{}},
    {"side_eq_low_freq", "Side EQ Low Freq", 24, Continuous{"Hz", 50}},
    {"side_eq_low_gain", "Side EQ Low Gain", 25, Continuous{"dB", 0}},
    {"side_eq_high_freq", "Side EQ High Freq", 26, Continuous{"Hz", 16000}},
    {"side_eq_high_gain", "Side EQ High Gain", 27, Continuous{"dB", 0}},
    {"side_hf_smoother_power", "Side HF Smoother On", 28, Switch{}},
    {"side_threshold", "Side Threshold", 29, Continuous{"dB", 0}},
    {"side_xover", "Side XOver", 30, Continuous{"Hz", 5000}},
    {"side_out_trim", "Side Out Trim", 31, Continuous{"dB", 0}},
    {"master_in_trim", "Master In Trim", 32, Continuous{"dB", 0}},
    {"master_mid_side", "Master Mid-Side", 33, Switch{false, "Stereo", "Mid-Side"}},
    {"master_stereo_power", "Master Stereo On", 34, Switch{}},
    {"master_shuffle", "Master Shuffle", 35, Continuous{"Hz", 220}},
    {"master_space", "Master Space", 36, Continuous{"dB", 0}},
    {"master_width", "Master Width", 37, Continuous{"dB", 0}},
    {"master_transformer_power", "Master Transformer On", 38, Switch{}},
    {"master_out_trim", "Master Out Trim", 39, Continuous{"dB", 0}},
    {"master_transformer_lf_extend", "Master Transformer LF Extend", 40, Switch{}},
    {"transformer_shine", "Transformer Shine", 41, Continuous{"%", 100}},
    {"transformer_amount", "Transformer Amount", 42, Continuous{"%", 100}},
    {"transformer_mix", "Transformer Mix", 43, Continuous{"%", 100}},
};

// The power switch and the engine indices 0 to 43 without 6 and 22 make 43 rows. Adding or
// removing one stops the build until the constant follows.
static_assert(std::size(rows) == Catalog::parameterCount);

// A row that is neither a switch nor continuous becomes the high-pass list. A new alternative in
// the variant therefore needs its own branch before the last return, or it would silently come out
// as that list.
std::unique_ptr<qx::Parameter> makeParameter(const Row& row)
{
    if (const auto* s = std::get_if<Switch>(&row.kind))
        return qx::EngineBoolParameter::create(-1, row.id, row.name, row.engineIndex, s->on, s->offText, s->onText, "");
    if (const auto* c = std::get_if<Continuous>(&row.kind))
        return qx::EngineContinuousParameter::create(-1, row.id, row.name, row.engineIndex, c->unit, "",
                                                     c->defaultValue);
    return qx::EngineListParameter::create(-1, row.id, row.name, row.engineIndex, 0, highPassItems, "");
}

} // namespace

// Takes the plain value by copy, so although the installed converter receives a reference, the
// caller's number can't change here, even when it lies below the row's range like the default of
// mid_drive.
float catalogValueToNormalised(int typeId, int engineIndex, float plain)
{
    return effectValueToNormalised(typeId, engineIndex, plain);
}

float catalogNormalisedToValue(int typeId, int engineIndex, float normalised)
{
    return effectNormalisedToValue(typeId, engineIndex, normalised);
}

// The converters are set on the class and not on an object, so they serve all continuous
// parameters. They capture nothing, and installing them again from another Catalog gives the same
// behaviour.
Catalog::Catalog()
{
    // The stored plain value stays as given: the processor clamps what it receives.
    qx::EngineContinuousParameter::setValueConverters(
        [](int typeId, int engineIndex, float& plain) { return catalogValueToNormalised(typeId, engineIndex, plain); },
        [](int typeId, int engineIndex, float x) { return catalogNormalisedToValue(typeId, engineIndex, x); });

    auto effect = std::make_unique<CatalogEffect>(effectId, effectName, 0, engineTypeId, "");
    for (const auto& row : rows)
    {
        auto parameter = makeParameter(row);
        // The power switch is the user's, not the preset's.
        if (row.engineIndex == powerEngineIndex)
            parameter->setExcludedFromPresets(true);
        // The move leaves the local pointer null, so anything set on the parameter, such as its
        // exclusion from presets, has to come before this.
        effect->addEngineParameter(std::move(parameter), "");
    }
    addEffect(std::move(effect));
}
