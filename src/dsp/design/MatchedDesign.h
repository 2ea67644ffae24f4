#pragma once

#include "dsp/design/BaseFilter.h"

// The corrected ("matched") bilinear design of the second-order prototype in the filter's analogue arrays: the
// prototype is measured, corrected by its numerator form's tables and then transformed (K = 2 sampleRate, no
// prewarping), so that the digital response follows the prototype's magnitude up to the Nyquist frequency. An
// all-zero numerator is transformed as it is.
void designMatchedPrototype(BaseFilter& filter, double sampleRate);
