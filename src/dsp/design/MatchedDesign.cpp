/*
 * Corrects the analogue prototype in place, where its numerator form has a set, before the
 * bilinear transform reads it.
 */
#include "dsp/design/MatchedDesign.h"

#include "dsp/design/CorrectionTables.h"

void designMatchedPrototype(BaseFilter& filter, double sampleRate)
{
    const auto& b = filter.analogNumerator;
    if (const auto* set = correctionSetFor(numeratorFormOf(b[2], b[1], b[0])))
        set->correct(filter, sampleRate);
    filter.bilinearTransform(sampleRate);
}
