#pragma once

#include "core/threads/RealtimeSafeNotifier.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace qx
{

// Objects retired on the audio thread wait here and are deleted on the message thread. One producer at a time,
// one consumer; all N places can be used.
template <typename T, size_t N>
class LockFreeGarbageCollection : public RealtimeSafeNotifier
{
public:
    LockFreeGarbageCollection() = default;
    // Whatever is still queued goes at once, on the destroying thread.
    ~LockFreeGarbageCollection() override { collect(); }

    // Lock-free. When all places are taken the object is not queued (and so never deleted on the audio thread):
    // the answer is false and the object stays allocated.
    bool add(T* object)
    {
        const size_t written = writeCount.load(std::memory_order_relaxed);
        if (written - readCount.load(std::memory_order_acquire) >= N)
            return false;
        places[written % N].store(object, std::memory_order_relaxed);
        writeCount.store(written + 1, std::memory_order_release);
        notify();
        return true;
    }

    [[nodiscard]] size_t size() const
    {
        return writeCount.load(std::memory_order_acquire) - readCount.load(std::memory_order_acquire);
    }

    // Deletes everything queued.
    void collect()
    {
        size_t read = readCount.load(std::memory_order_relaxed);
        const size_t written = writeCount.load(std::memory_order_acquire);
        for (; read != written; ++read)
        {
            delete places[read % N].exchange(nullptr, std::memory_order_relaxed);
            readCount.store(read + 1, std::memory_order_release);
        }
    }

    void handleNotification() override { collect(); }

private:
    std::array<std::atomic<T*>, N> places{};
    std::atomic<size_t> writeCount{0};
    std::atomic<size_t> readCount{0};
};

} // namespace qx
