#pragma once

// The unit of all real-time processing below the host wrapper: one channel's block of 32 samples.
constexpr int blockSize = 32;

// The samples are held inline, so a record copies like a value and never dangles.
struct alignas(16) BlockBuffer
{
    float data[blockSize]{};
};
