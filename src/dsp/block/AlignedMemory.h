#pragma once

#include <cstddef>
#include <memory>

// Sample storage from the system heap on a power-of-two boundary. The system block's own address is kept in the
// eight bytes just before the returned address. Returns null when the heap has no room.
[[nodiscard]] void* alignedAlloc(std::size_t bytes, std::size_t alignment);

// Releases a block from alignedAlloc; null is accepted.
void alignedFree(void* block);

struct AlignedFree
{
    void operator()(float* block) const { alignedFree(block); }
};

using AlignedFloats = std::unique_ptr<float[], AlignedFree>;

// A zero-filled, 16-byte aligned array of count floats; null when the heap has no room.
[[nodiscard]] AlignedFloats makeAlignedFloats(std::size_t count);
