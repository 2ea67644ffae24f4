#pragma once

#include "dsp/block/BlockBuffer.h"
#include "models/dynamics/DynamicsLA2A.h"
#include "models/dynamics/Urei1176.h"
#include "models/vocal/ExpanderGate.h"
#include "models/vocal/ModulePeaks.h"

// The compressor: an expander, then the FET compressor in three voicings or the opto compressor in two. One
// amount, time, low-frequency sensitivity and level drive both, so that switching voicings keeps the setting.
class VocalCompressor
{
public:
    VocalCompressor();

    void prepare(int channels, float rate);
    void reset();

    void setVoicing(int voicing);
    // The row's dB and its 0..1 position: the FET compressor takes the one, the opto compressor the other.
    void setAmount(float db, float position);
    void setTime(float position);
    void setLowFrequencySensitivity(float position);
    void setLevelDb(float db);
    void setExpanderThresholdDb(float db) { expander.setThresholdDb(db); }

    // From inputs into outputs; work is the caller's block pair.
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, BlockBuffer* work, int channels);

    [[nodiscard]] TEffect& current() { return *selected; }

    ModulePeaks peaks;

private:
    void applyTimeRule();

    Urei1176 fet;
    DynamicsLA2A opto;
    TEffect* selected = &fet;
    ExpanderGate expander;
    float time = 0.5f;
    // The FET compressor's attack and release positions at the middle of "Compr Time".
    float attackBase = 0.5f;
    float releaseBase = 0.5f;
};
