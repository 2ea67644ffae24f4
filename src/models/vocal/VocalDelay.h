#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "models/echo/BinsonEchorec.h"
#include "models/vocal/ModulePeaks.h"

// The delay: the drum echo in seven voicings, with a make-up gain that rises with the echo's mix. The chain
// passes it no tempo, so synced times follow the echo's own.
class VocalDelay
{
public:
    VocalDelay();

    void prepare(int channels, float rate) { echo.prepare(channels, channels, rate); }
    void reset() { echo.reset(); }

    void setVoicing(int voicing);
    // The mix position 0..1; the make-up gain follows it from 0 to +4 dB.
    void setAmount(float position);
    void setTimeSeconds(float seconds) { echo.setParameter(BinsonEchorec::delayTime, false, seconds); }
    void setSyncDivision(float division) { echo.setParameter(BinsonEchorec::syncSpeed, false, division); }
    void setSync(float on) { echo.setParameter(BinsonEchorec::syncOnOff, false, on); }
    void setLevelDb(float db) { echo.setParameter(BinsonEchorec::outLevel, false, db); }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels);

    ModulePeaks peaks;

private:
    void writeNeutralRows();

    BinsonEchorec echo;
    SmoothedGain makeUp;
};
