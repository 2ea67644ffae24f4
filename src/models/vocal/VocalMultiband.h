#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "models/vocal/DeBoxStage.h"
#include "models/vocal/DeEsserStage.h"
#include "models/vocal/ModulePeaks.h"

// The two band dynamics in series, de-box then de-esser, with six timing voicings and a level.
class VocalMultiband
{
public:
    VocalMultiband();

    void prepare(int channels, float rate);
    void reset();

    void setVoicing(int voicing);
    void setDeBoxAmountDb(float db);
    void setDeBoxFrequency(float hz) { deBox.setFrequency(hz); }
    void setDeEsserAmountDb(float db);
    void setDeEsserFrequency(float hz) { deEsser.setFrequency(hz); }
    void setDeBoxListen(bool on) { deBox.setListen(on); }
    void setDeEsserListen(bool on) { deEsser.setListen(on); }
    void setLevelDb(float db) { level.setTargetDb(db); }

    // io is processed in place; work is the caller's block pair.
    void process(BlockBuffer* io, BlockBuffer* work, int channels);

    [[nodiscard]] DeBoxStage& deBoxStage() { return deBox; }
    [[nodiscard]] DeEsserStage& deEsserStage() { return deEsser; }

    ModulePeaks peaks;

private:
    void applyVoicing();

    DeBoxStage deBox;
    DeEsserStage deEsser;
    int voicing = 0;
    SmoothedGain level;
};
