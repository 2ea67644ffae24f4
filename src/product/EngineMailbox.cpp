#include "product/EngineMailbox.h"

#include "dsp/effect/TPublicEffect.h"

EngineMailbox::EngineMailbox(TPublicEffect& effectToFeed, int rows)
    : effect(effectToFeed)
    , rowCount(rows)
    , slotCount(rows + 1)
    , slots(std::make_unique<Slot[]>(static_cast<size_t>(slotCount)))
    , postedVersions(std::make_unique<std::uint32_t[]>(static_cast<size_t>(slotCount)))
    , appliedVersions(std::make_unique<std::uint32_t[]>(static_cast<size_t>(slotCount)))
    , seenVersions(std::make_unique<std::uint32_t[]>(static_cast<size_t>(slotCount)))
    , seenValues(std::make_unique<float[]>(static_cast<size_t>(slotCount)))
{
    for (auto& meter : meters)
        meter.store(0.0f, std::memory_order_relaxed);
}

EngineMailbox::~EngineMailbox() = default;

//==============================================================================
float EngineMailbox::setParameter(int row, float value)
{
    if (row < 0 || row >= rowCount)
        return -1.0f;
    // Converting reads the static row table only, so it is safe beside the audio thread.
    const float normalised = effect.setParameter(row, true, value);
    post(row, value);
    return normalised;
}

void EngineMailbox::setActive(bool active)
{
    post(rowCount, active ? 1.0f : 0.0f);
}

void EngineMailbox::post(int slot, float value)
{
    const Batch single(*this);
    auto& target = slots[static_cast<size_t>(slot)];
    target.value.store(value);
    target.version.store(++postedVersions[static_cast<size_t>(slot)]);
}

void EngineMailbox::beginBatch()
{
    if (batchDepth++ > 0)
        return;
    sequence.store(sequence.load() + 1);
}

void EngineMailbox::endBatch()
{
    if (--batchDepth > 0)
        return;
    sequence.store(sequence.load() + 1);
}

EngineMailbox::Batch::Batch(EngineMailbox& owner) : mailbox(owner)
{
    mailbox.beginBatch();
}

EngineMailbox::Batch::~Batch()
{
    mailbox.endBatch();
}

EngineMailbox::MeterValues EngineMailbox::readMeters()
{
    MeterValues values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = meters[i].load(std::memory_order_relaxed);
    readingRequested.store(true, std::memory_order_relaxed);
    return values;
}

//==============================================================================
void EngineMailbox::deliver()
{
    // A copy taken while no batch was written, and still no batch after it, is one consistent state. Every access
    // is sequentially consistent: then a value of a newer batch cannot be read without the count showing it, and
    // the thread sanitizer, which knows no fences, can follow it. On x86 the loads cost no more than relaxed ones.
    const auto before = sequence.load();
    if ((before & 1u) != 0)
        return;
    for (int i = 0; i < slotCount; ++i)
    {
        seenVersions[static_cast<size_t>(i)] = slots[static_cast<size_t>(i)].version.load();
        seenValues[static_cast<size_t>(i)] = slots[static_cast<size_t>(i)].value.load();
    }
    if (sequence.load() != before)
        return;

    for (int i = 0; i < slotCount; ++i)
    {
        const auto version = seenVersions[static_cast<size_t>(i)];
        if (version == appliedVersions[static_cast<size_t>(i)])
            continue;
        appliedVersions[static_cast<size_t>(i)] = version;
        apply(i, seenValues[static_cast<size_t>(i)]);
    }
}

void EngineMailbox::apply(int slot, float value)
{
    if (slot == rowCount)
        effect.setActive(value >= 0.5f ? 1 : 0);
    else
        effect.setParameter(slot, false, value);
}

void EngineMailbox::serviceMeters()
{
    if (readingRequested.exchange(false, std::memory_order_relaxed))
        takeReading();
}

void EngineMailbox::takeReading()
{
    for (int i = 0; i < meterCount; ++i)
        meters[static_cast<size_t>(i)].store(effect.getMeter(i), std::memory_order_relaxed);
}

void EngineMailbox::flush()
{
    deliver();
    takeReading();
}
