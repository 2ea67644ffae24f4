/*
 * Looks up an effect model by its id in one constexpr registry and answers from the entry found: a
 * new object, its row table, or a value converted by one row's taper. Each lookup goes through
 * find, and the two conversions reach their row through rowOf, which builds on
 * effectParameterTable. One registry line is therefore enough for creation, listing and conversion
 * alike.
 */
#include "product/engine/EffectFactory.h"

#include "models/chorus/QorVantiqDSP.h"
#include "models/console/ConsoleTape.h"
#include "models/dynamics/Comp160DSP.h"
#include "models/dynamics/DynamicsLA2A.h"
#include "models/dynamics/DynamicsSSL4000.h"
#include "models/dynamics/Fairchild670.h"
#include "models/dynamics/Urei1176.h"
#include "models/echo/BinsonEchorec.h"
#include "models/echo/TwAdaStd1.h"
#include "models/equalisers/EQPultecDSP.h"
#include "models/equalisers/NeumannW495b.h"
#include "models/equalisers/Neve1084.h"
#include "models/equalisers/TAPI550A.h"
#include "models/saturation/QorSorvane.h"
#include "models/saturation/TQCultureVulture.h"
#include "models/vocal/QorVocalProcessor.h"
#include "product/engine/QorPlixDSP.h"

namespace
{

struct ModelEntry
{
    int id;
    // A plain function pointer, so that the whole registry can be a compile-time constant.
    std::unique_ptr<TEffect> (*create)();
    // A view of the model class's own static table; the rows are not copied.
    std::span<const ParameterDescriptor> rows;
};

template <typename Model>
std::unique_ptr<TEffect> make()
{
    return std::make_unique<Model>();
}

// A model joins with one line: its id, its constructor and its row table.
constexpr ModelEntry registry[] = {
    {TQCultureVulture::effectId, &make<TQCultureVulture>, TQCultureVulture::rows},
    {Fairchild670::effectId, &make<Fairchild670>, Fairchild670::rows},
    {NeumannW495b::effectId, &make<NeumannW495b>, NeumannW495b::rows},
    {Urei1176::effectId, &make<Urei1176>, Urei1176::rows},
    {ConsoleTape::effectId, &make<ConsoleTape>, ConsoleTape::rows},
    {Neve1084::effectId, &make<Neve1084>, Neve1084::rows},
    {QorSorvane::effectId, &make<QorSorvane>, QorSorvane::rows},
    {TAPI550A::effectId, &make<TAPI550A>, TAPI550A::rows},
    {DynamicsSSL4000::effectId, &make<DynamicsSSL4000>, DynamicsSSL4000::rows},
    {BinsonEchorec::effectId, &make<BinsonEchorec>, BinsonEchorec::rows},
    {DynamicsLA2A::effectId, &make<DynamicsLA2A>, DynamicsLA2A::rows},
    {TwAdaStd1::effectId, &make<TwAdaStd1>, TwAdaStd1::rows},
    {QorVocalProcessor::effectId, &make<QorVocalProcessor>, QorVocalProcessor::rows},
    {QorVantiqDSP::effectId, &make<QorVantiqDSP>, QorVantiqDSP::rows},
    {EQPultecDSP::effectId, &make<EQPultecDSP>, EQPultecDSP::rows},
    {QorPlixDSP::effectId, &make<QorPlixDSP>, QorPlixDSP::rows},
    {Comp160DSP::effectId, &make<Comp160DSP>, Comp160DSP::rows},
};

// A linear scan: if two entries shared an id, the first would win and the second could not be
// reached.
const ModelEntry* find(int id)
{
    for (const ModelEntry& entry : registry)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Stands in for a result, so a caller has to test for it before using the number.
constexpr float unknown = -1000.0f;

const ParameterDescriptor* rowOf(int id, int index)
{
    const std::span<const ParameterDescriptor> rows = effectParameterTable(id);
    // An unknown id gives an empty table, so every index fails here and the id needs no check of
    // its own.
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return nullptr;
    return &rows[static_cast<size_t>(index)];
}

} // namespace

std::unique_ptr<TEffect> createEffectModel(int id)
{
    const ModelEntry* entry = find(id);
    return entry != nullptr ? entry->create() : nullptr;
}

std::vector<int> effectModelIds()
{
    std::vector<int> ids;
    // Registry order, unsorted: a new entry must stand at its id's place to keep the ids rising.
    for (const ModelEntry& entry : registry)
        ids.push_back(entry.id);
    return ids;
}

std::span<const ParameterDescriptor> effectParameterTable(int id)
{
    const ModelEntry* entry = find(id);
    return entry != nullptr ? entry->rows : std::span<const ParameterDescriptor>{};
}

float effectValueToNormalised(int id, int index, float value)
{
    const ParameterDescriptor* row = rowOf(id, index);
    return row != nullptr ? valueToNormalised(*row, value) : unknown;
}

float effectNormalisedToValue(int id, int index, float x)
{
    const ParameterDescriptor* row = rowOf(id, index);
    return row != nullptr ? normalisedToValue(*row, x) : unknown;
}
