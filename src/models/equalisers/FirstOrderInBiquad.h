#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

// A first-order design carried by a second-order section, so that a band can switch between the two orders
// without changing the section it runs in.
inline void storeFirstOrder(BiquadSection& section, const OnePoleSection& firstOrder)
{
    section.b0 = firstOrder.b0;
    section.b1 = firstOrder.b1;
    section.b2 = 0.0f;
    section.a1 = firstOrder.a1;
    section.a2 = 0.0f;
}

// A design of OnePoleSection at the section's own rate, stored in it.
template <typename Design>
void designFirstOrderInto(BiquadSection& section, Design&& design)
{
    OnePoleSection firstOrder;
    firstOrder.sampleRate = section.sampleRate;
    design(firstOrder);
    storeFirstOrder(section, firstOrder);
}
