#pragma once

// The band that a "Cue" row plays alone, by the row's stored values.
enum class Cue
{
    off = 0,
    low = 1,
    mid2 = 2,
    mid1 = 3,
    high = 4,
};
