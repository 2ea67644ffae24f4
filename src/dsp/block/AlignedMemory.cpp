/*
 * Carves an aligned block out of a larger malloc block and frees it through the system address
 * stored just below it, so a block must be released by alignedFree and not by free.
 */
#include "dsp/block/AlignedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

void* alignedAlloc(std::size_t bytes, std::size_t alignment)
{
    constexpr std::size_t slot = sizeof(void*);
    void* system = std::malloc(bytes + alignment + slot);
    if (system == nullptr)
        return nullptr;
    // With start 4096, alignment 16 and an 8-byte slot, 4120 rounds down to 4112, leaving 4104 to
    // 4111 for the address.
    const auto start = reinterpret_cast<std::uintptr_t>(system);
    // The first boundary above the slot that holds the system address.
    const std::uintptr_t aligned = (start + slot + alignment) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    std::memcpy(reinterpret_cast<void*>(aligned - slot), &system, slot);
    return reinterpret_cast<void*>(aligned);
}

void alignedFree(void* block)
{
    if (block == nullptr)
        return;
    void* system = nullptr;
    std::memcpy(&system, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
    std::free(system);
}

AlignedFloats makeAlignedFloats(std::size_t count)
{
    auto* block = static_cast<float*>(alignedAlloc(count * sizeof(float), 16));
    if (block != nullptr)
        std::memset(block, 0, count * sizeof(float));
    return AlignedFloats(block);
}
