#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"

#include <array>

// One channel of the four-band compander: each band is lifted by up to 20 dB while it is quiet and held down once
// its envelope rises, so quiet detail comes forward in every band.
struct CompanderBandSet
{
    struct Band
    {
        float envelope = 0.0f;
        Clipper clipper;
        float attack = 0.0f;
        float release = 0.0f;
        bool fast = false; // the two upper bands follow twice as fast
    };

    std::array<Band, 4> bands;
    BiquadSection lowPass80;
    BiquadSection highPass3000;
    BiquadSection highPass9000;
    Clipper outputClipper;
    bool vocalMod = false;

    void init();
    void prepare(float rate);
    void reset();
    void process(float* out, const float* in);
};

// The four-band enhancer: half the input plus half its enhanced bands, scaled by "Wet", with the dry input beside.
class Dolby361 final : public TableEffect
{
public:
    enum Row
    {
        dry,
        vocalMod,
        compression,
        wet,
        level,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("Dry", 0, 100, "%"), integer("Vocal Mod", 0, 1),     linear("Compression", 0, 100, "%"),
        linear("Wet", 0, 100, "%"), linear("Level", -15, 15, "dB"),
    };

    Dolby361();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    int channels = 1;
    int outputCount = 1;
    std::array<CompanderBandSet, 2> bandSets;
    SmoothedGain dryGain;
    SmoothedGain wetGain;
    SmoothedGain levelGain;
    bool vocalModOn = false;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
};
