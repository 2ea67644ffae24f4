/*
 * Maps one flat index space of parameters onto three pairs of voice units and the stages they
 * share. A changed row enters through applyParameter; indices 15 to 76 belong to the units, which
 * setUnitRow serves, and the rest to the common stages. For audio, process is the entry point and
 * runEngine takes one unit at a time, with the envelope and drift handed over as plain numbers.
 * The rate and channel counts come from prepare, so it has to precede process whenever they differ
 * from the defaults.
 */
#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/delay/Lfo.h"
#include "dsp/dynamics/Clipper.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "models/chorus/ChorusVoiceUnits.h"
#include "models/common/WetEqualiser.h"

#include <array>

// The chorus and ensemble: one of three voice engines runs, in two units so that with "Dual" the right channel can
// take different settings. Around them an input stage, an envelope follower that lets the input push speed, depth
// and amount, a slow random drift, a width matrix, an equaliser on the wet signal and the mix.
class QorVantiqDSP final : public TableEffect
{
public:
    static constexpr int effectId = 418;
    // Larger than the 78 described rows: indices 78 to 99 have a slot in stored but no descriptor,
    // so a loop over rows must end at rowCount.
    static constexpr int storedRows = 100;

    enum Row
    {
        inputMode,
        inLevel,
        eqOn,
        eq1Gain,
        eq1Freq,
        eq1Q,
        eq2Gain,
        eq2Freq,
        eq2Q,
        randomDrift,
        timelineSync,
        dual,
        stereo,
        mix,
        outLevel,
        // These bases are written out by hand, so a row added to one block means moving each base
        // after it. A Dimension block opens with four mode rows, which puts its speed at base + 4
        // (46 + 4 = 50 for the second unit), while the other two kinds have speed at the base
        // itself.
        ensemble1 = 15, // nine rows per Ensemble and Symphonic unit, thirteen per Dimension unit
        ensemble2 = 24,
        dimension1 = 33,
        dimension2 = 46,
        symphonic1 = 59,
        symphonic2 = 68,
        oversampling = 77,
        rowCount
    };

    // The numbering differs from the order of the row blocks, where Ensemble comes first, so an
    // engine's value can't be used to compute a base row.
    enum class Engine
    {
        dimension = 0,
        ensemble = 1,
        symphonic = 2,
    };

    // Entries match Row by position alone. Too many fail to compile, but one left out or swapped
    // shifts the meaning of the rows after it.
    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        integer("Input Mode", 0, 2),
        linear("In Level", -15, 15, "dB"),
        integer("EQon", 0, 1),
        linear("EQ1 Gain", -15, 15),
        logarithmic("EQ1 Freq", 40, 5000),
        row(Taper::logarithmicWithEnds, "EQ1 Q", 0.2f, 20),
        linear("EQ2 Gain", -15, 15),
        logarithmic("EQ2 Freq", 200, 20000),
        row(Taper::logarithmicWithEnds, "EQ2 Q", 0.2f, 20),
        linear("Random", 0, 100),
        integer("Timeline Sync on/off", 0, 1),
        integer("Dual on/off", 0, 1),
        linear("Stereo", -100, 100),
        linear("Mix", 0, 100, "%"),
        linear("Out Level", -15, 15, "dB"),
        linear("Ensemble1 Speed", 0.3f, 2.3f, "Hz"),
        integer("sync_speed", 0, 15),
        integer("sync_speed", 0, 1),
        linear("Ensemble1 Speed Env", -100, 100, "%"),
        linear("Ensemble1 Depth", 0, 100),
        linear("Ensemble1 Depth Env", -100, 100),
        linear("Ensemble1 Shape", -100, 100),
        linear("Ensemble1 Amount", 0, 100),
        linear("Ensemble1 Amount Env", -100, 100),
        linear("Ensemble2 Speed", 0.3f, 2.3f, "Hz"),
        integer("sync_speed", 0, 15),
        integer("sync_speed", 0, 1),
        linear("Ensemble2 Speed Env", -100, 100, "%"),
        linear("Ensemble2 Depth", 0, 100),
        linear("Ensemble2 Depth Env", -100, 100),
        linear("Ensemble2 Shape", -100, 100),
        linear("Ensemble2 Amount", 0, 100),
        linear("Ensemble2 Amount Env", -100, 100),
        integer("Dimension1 Mode1", 0, 1),
        integer("Dimension1 Mode2", 0, 1),
        integer("Dimension1 Mode3", 0, 1),
        integer("Dimension1 Mode4", 0, 1),
        logarithmic("Dimension1 Speed", 0.1f, 2.5f, "Hz"),
        integer("sync_speed", 0, 15),
        integer("sync_speed", 0, 1),
        linear("Dimension1 Speed Env", -100, 100, "%"),
        linear("Dimension1 Depth", 0, 100),
        linear("Dimension1 Depth Env", -100, 100),
        linear("Dimension1 Shape", -100, 100),
        linear("Dimension1 Amount", 0, 100),
        linear("Dimension1 Amount Env", -100, 100),
        integer("Dimension2 Mode1", 0, 1),
        integer("Dimension2 Mode2", 0, 1),
        integer("Dimension2 Mode3", 0, 1),
        integer("Dimension2 Mode4", 0, 1),
        logarithmic("Dimension2 Speed", 0.1f, 2.5f, "Hz"),
        integer("sync_speed", 0, 15),
        integer("sync_speed", 0, 1),
        linear("Dimension2 Speed Env", -100, 100, "%"),
        linear("Dimension2 Depth", 0, 100),
        linear("Dimension2 Depth Env", -100, 100),
        linear("Dimension2 Shape", -100, 100),
        linear("Dimension2 Amount", 0, 100),
        linear("Dimension2 Amount Env", -100, 100),
        logarithmic("Symphonic1 Speed", 0.1f, 5, "Hz"),
        integer("sync_speed", 0, 15),
        integer("sync_speed", 0, 1),
        linear("Symphonic1 Speed Env", -100, 100, "%"),
        linear("Symphonic1 Depth", 0, 100),
        linear("Symphonic1 Depth Env", -100, 100),
        linear("Symphonic1 Shape", -100, 100),
        linear("Symphonic1 Amount", 0, 100),
        linear("Symphonic1 Amount Env", -100, 100),
        logarithmic("Symphonic2 Speed", 0.1f, 5, "Hz"),
        integer("sync_speed", 0, 15),
        integer("sync_speed", 0, 1),
        linear("Symphonic2 Speed Env", -100, 100, "%"),
        linear("Symphonic2 Depth", 0, 100),
        linear("Symphonic2 Depth Env", -100, 100),
        linear("Symphonic2 Shape", -100, 100),
        linear("Symphonic2 Amount", 0, 100),
        linear("Symphonic2 Amount Env", -100, 100),
        integer("Oversampling", 0, 1),
    };

    QorVantiqDSP();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    void setTempo(float bpm) override;
    // Meter indices of getMeter.
    enum Meter
    {
        leftOutputMeter, // the wet level of each output in dB
        rightOutputMeter,
        // Starts at 2 because the output meters take 0 and 1, so those two rows have no readable
        // offset. Index 20, for example, belongs to the Ensemble1 Depth Env row.
        firstEnvelopeOffsetMeter, // from here to the last stored row: the live offset of the row of that index
        lastEnvelopeOffsetMeter = storedRows - 1,
    };

    float getMeter(int index) override;
    void setActive(int state) override;

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    void setUnitRow(int index, float value, float normalised);
    // The unit is 0 or 1, an index into the engine pairs below. The parameter envelope hides the
    // field of the same name in a body that keeps it.
    void runEngine(int unit, BlockBuffer* outputs, const BlockBuffer* inputs, float envelope, float drift);

    float sampleRate = 44100.0f;
    int inputCount = 1;
    int outputCount = 2;
    std::array<float, storedRows> stored{};
    Engine engine = Engine::dimension;
    bool started = false;
    bool dualOn = false;
    float dualAmount = 0.0f;
    float dualStep = 1.0f;

    SmoothedGain inputLevel;
    SmoothedGain width;
    SmoothedGain mixGain;
    SmoothedGain outputLevel;
    // The target is base times both scales, so a zero in scale 1 silences it while the base
    // survives for the return.
    SmoothedGain activeRamp; // scale 1 is the active state

    Clipper inputClipper;
    // One filter per channel, since each carries its own history; the detector has a single filter
    // and a single envelope for both channels.
    std::array<OnePoleSection, 2> inputHighPass;
    OnePoleSection detectorHighPass;
    // Kept between blocks; a local would restart the follower with every call.
    float envelope = 0.0f;
    float envelopeCoefficient = 0.0f;
    Lfo randomSource;
    // Its coefficients must be worked out for sampleRate / 32, about 1378 Hz at 44100, because it
    // advances once per block.
    BiquadSection randomSmoother; // at the block rate
    float randomDepth = 0.0f;
    WetEqualiser equaliser;
    std::array<MeterBallistics, 2> meters;

    // All six units are held by value, so changing engine constructs nothing, and idle units keep
    // their old state until something resets them.
    std::array<DimensionUnit, 2> dimensions;
    std::array<EnsembleUnit, 2> ensembles;
    std::array<SymphonicUnit, 2> symphonics;
};
