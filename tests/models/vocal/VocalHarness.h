#pragma once

#include "models/vocal/QorVocalProcessor.h"

#include <vector>

namespace qor::test
{

using Vocal = QorVocalProcessor;
using Channels = std::vector<std::vector<float>>;

inline void set(Vocal& chain, Vocal::Row row, float value)
{
    chain.setParameter(row, false, value);
}

// Runs whole blocks of the inputs through the chain into outputCount channels.
Channels runChain(Vocal& chain, const Channels& inputs, int outputCount);

// Every module off but the one given, by soloing it.
void soloOnly(Vocal& chain, Vocal::Module module);

// The rows that switch a module on and solo it.
Vocal::Row powerRow(Vocal::Module module);
Vocal::Row soloRow(Vocal::Module module);

// A unit impulse at the start of seconds of silence.
std::vector<float> impulse(double seconds, double sampleRate);

} // namespace qor::test
