#pragma once

#include "dsp/block/BlockBuffer.h"
#include "dsp/block/SmoothedGain.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/vocal/ModulePeaks.h"

#include <array>

// A three-band equaliser with a low cut in seven voicings. Each voicing maps the same gain and frequency rows to
// its own bandwidth laws and ranges, and adds a fixed colour of its own (a first-order section and one more
// band) that the response display leaves out.
class VocalEqualiser
{
public:
    static constexpr int curvePoints = 325;

    VocalEqualiser();

    void prepare(float rate);
    void reset();

    void setVoicing(int voicing);
    // Gains are the rows' positions as -1..1.
    void setLowGain(float gain);
    void setLowHz(float hz);
    void setMidGain(float gain);
    void setMidHz(float hz);
    void setHighGain(float gain);
    void setHighHz(float hz);
    void setLowCutHz(float hz);
    void setLowCutOn(bool on);
    void setLevelDb(float db) { level.setTargetDb(db); }

    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int channels);

    // The bands and the low cut in dB at the display points, recomputed after a change.
    const std::array<float, curvePoints>& curve();

    ModulePeaks peaks;

private:
    enum Section
    {
        colour,
        lowBand,
        midBand,
        highBand,
        lowCutSection,
        sectionCount
    };

    struct Band
    {
        float gain = 0.0f;
        float hz = 0.0f;
    };

    void designColour();
    void designLow();
    void designMid();
    void designHigh();
    void designLowCut();
    void copyToSecondChannel(Section section);

    float sampleRate = 44100.0f;
    int voicing = 0;
    Band low{0.0f, 100.0f};
    Band mid{0.0f, 700.0f};
    Band high{0.0f, 4000.0f};
    float lowCutHz = 90.0f;
    bool lowCutOn = false;
    std::array<OnePoleSection, 2> firstOrder;
    std::array<std::array<BiquadSection, sectionCount>, 2> sections;
    SmoothedGain level;
    std::array<float, curvePoints> response{};
    bool curveDirty = true;
};
