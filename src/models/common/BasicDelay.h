#pragma once

#include "dsp/delay/DelayItem.h"

// The library's plain long delay line: a delay buffer with one storage and nothing of its own.
class BasicDelay : public DelayItem
{
public:
    explicit BasicDelay(int minLength) : DelayItem(minLength, false) {}
};
