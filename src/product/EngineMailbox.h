#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class TPublicEffect;

// The one crossing point between the message thread and the audio thread of a set-up. The message thread leaves
// the latest value of each processor row (and the active switch) here; the audio thread hands what changed to the
// processor at the start of a block. Values posted inside a batch reach the processor in one block or not at all,
// so a loaded preset never plays half-applied. A queue would overflow while no device runs; this holds one value
// per row, however many changes come.
//
// Meters travel the other way: the message thread asks for a reading and gets the latest one the audio thread
// took. The processor's read-outs relax with each read, so they are read on the audio thread only.
class EngineMailbox
{
public:
    static constexpr int meterCount = 10;
    using MeterValues = std::array<float, meterCount>;

    // rowCount: the processor's table rows; one more slot carries the active switch.
    EngineMailbox(TPublicEffect& effect, int rowCount);
    ~EngineMailbox();

    EngineMailbox(const EngineMailbox&) = delete;
    EngineMailbox& operator=(const EngineMailbox&) = delete;

    //==============================================================================
    // Message thread.

    // Leaves the plain value for the row; answers the row's normalised position of it.
    float setParameter(int row, float value);
    void setActive(bool active);

    // Posts made while one lives reach the audio thread together. Batches nest.
    class Batch
    {
    public:
        explicit Batch(EngineMailbox& mailbox);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        EngineMailbox& mailbox;
    };

    // The latest reading (indices 0..9 of the processor's meters), and a request for the next one.
    [[nodiscard]] MeterValues readMeters();

    //==============================================================================
    // Audio thread, or the owner while no audio thread runs.

    // Hands every changed value to the processor, unless a batch is being written.
    void deliver();
    // Takes a meter reading when one was asked for.
    void serviceMeters();
    // Delivers everything and takes a reading now; for the owner before audio starts.
    void flush();

private:
    struct Slot
    {
        std::atomic<float> value{0};
        std::atomic<std::uint32_t> version{0};
    };

    void post(int slot, float value);
    void beginBatch();
    void endBatch();
    void apply(int slot, float value);
    void takeReading();

    TPublicEffect& effect;
    const int rowCount;
    const int slotCount;
    std::unique_ptr<Slot[]> slots;

    // Message thread: versions written and the batch depth.
    std::unique_ptr<std::uint32_t[]> postedVersions;
    int batchDepth = 0;
    // Odd while a batch is being written.
    std::atomic<std::uint32_t> sequence{0};

    // Audio thread: the versions applied, and room for one consistent copy of the slots.
    std::unique_ptr<std::uint32_t[]> appliedVersions;
    std::unique_ptr<std::uint32_t[]> seenVersions;
    std::unique_ptr<float[]> seenValues;

    std::atomic<bool> readingRequested{false};
    std::array<std::atomic<float>, meterCount> meters{};
};
