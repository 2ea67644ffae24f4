#pragma once

#include "dsp/block/SmoothedGain.h"
#include "dsp/delay/Lfo.h"
#include "dsp/dynamics/MeterBallistics.h"
#include "dsp/effect/TableEffect.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"
#include "dsp/resample/Interpolators.h"
#include "models/common/BasicDelay.h"
#include "models/common/RecordAmplifier.h"
#include "models/common/WetEqualiser.h"
#include "models/echo/AltecCompr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

// One magnetic drum with its record amplifier and four playback heads at fixed fractions of a revolution.
struct EchoDrum
{
    static constexpr int headCount = 4;
    static constexpr int lineLength = 262144;
    // No external wow: the drum's own oscillators move it.
    static constexpr float ownWow = -1000.0f;

    struct Head
    {
        int readState = 0;
        OnePoleSection smoother; // 2 Hz at the block rate
        float slewed = 0.0f;     // seconds
        float nominal = 0.0f;    // seconds
    };

    enum Selector
    {
        echo = 0,   // the play heads, no feedback
        repeat = 1, // the play heads, the rec heads feed back
        swell = 2,  // all four heads, the rec heads feed back
    };

    float sampleRate = 44100.0f;
    Lfo wow1, wow2;
    float wowValue1 = 0.0f, wowValue2 = 0.0f;
    SmoothedGain recordLevel;
    SmoothedGain feedbackLevel;
    BiquadSection regeneration;
    OnePoleSection highPass132, preEmphasis, deEmphasis, highPass170;
    RecordAmplifier amplifier;
    MeterBallistics meter;
    std::unique_ptr<BasicDelay> line;
    std::array<Head, headCount> heads;
    float slewStep = 32.0f / 44100.0f;
    int selector = echo;
    int playMask = 8;
    int recMask = 8;
    float wowDepth = 0.1f;
    int startupMute = 128;
    bool started = false;
    // Noise: the loop played through a resampler at the running rate.
    int noiseIndex = 0;
    float noiseLevel = 0.0f;
    StreamResampler noiseResampler;
    std::span<const std::int16_t> noiseLoop;
    static constexpr int noiseCapacity = 4 * blockSize + 8; // a block at 11,025 Hz
    float noiseSource[4 + noiseCapacity]{};

    EchoDrum();
    void prepare(float rate);
    void reset();
    // Head delays from the drum's time; before the first block they are taken at once.
    void setTime(float seconds);
    void setWowRates(float seconds);
    // Writes out; feedback carries this block's feedback heads into the next block's record.
    void process(float* out, const float* source, float* feedback, bool isActive, float wowA, float wowB);
};

// A magnetic-drum echo: the input, evened out by a compressor, is recorded onto a rotating drum and read back by
// four heads. A second drum row can take the right channel; tone, a two-band equaliser and the mix follow.
class BinsonEchorec final : public TableEffect
{
public:
    static constexpr int effectId = 412;

    enum Row
    {
        inLevel,
        mix,
        outLevel,
        delayTime,
        syncSpeed,
        syncOnOff,
        feedbackTop,
        selectorTop,
        play1Top,
        rec1Top = play1Top + 4,
        timeMultiplier = rec1Top + 4,
        feedbackBottom,
        selectorBottom,
        play1Bottom,
        rec1Bottom = play1Bottom + 4,
        tone = rec1Bottom + 4,
        stereoMode,
        wow,
        eqOn,
        eq1Gain,
        eq1Freq,
        eq1Q,
        eq2Gain,
        eq2Freq,
        eq2Q,
        bottomRow,
        noise,
        rowCount
    };

    static constexpr std::array<ParameterDescriptor, rowCount> rows{
        linear("In Level", -15, 15, "dB"),
        linear("Mix", 0, 10),
        linear("Out Level", -15, 15, "dB"),
        logarithmic("Time", 0.07f, 1.3f, "s"),
        integer("sync_speed", 0, 10),
        integer("sync_onoff", 0, 1),
        linear("Feedback Top", 0, 10),
        integer("Selector Top", 0, 2),
        integer("Play 1 Top", 0, 1),
        integer("Play 2 Top", 0, 1),
        integer("Play 3 Top", 0, 1),
        integer("Play 4 Top", 0, 1),
        integer("Rec 1 Top", 0, 1),
        integer("Rec 2 Top", 0, 1),
        integer("Rec 3 Top", 0, 1),
        integer("Rec 4 Top", 0, 1),
        logarithmic("2nd Time Mult", 0.5f, 2, "x"),
        linear("Feedback Bot", 0, 10),
        integer("Selector Bot", 0, 2),
        integer("Play 1 Bot", 0, 1),
        integer("Play 2 Bot", 0, 1),
        integer("Play 3 Bot", 0, 1),
        integer("Play 4 Bot", 0, 1),
        integer("Rec 1 Bot", 0, 1),
        integer("Rec 2 Bot", 0, 1),
        integer("Rec 3 Bot", 0, 1),
        integer("Rec 4 Bot", 0, 1),
        linear("Tone", -10, 10),
        integer("Stereo Mode", 0, 2),
        linear("Wow", 0, 10),
        integer("EQon", 0, 1),
        linear("EQ1 Gain", -15, 15),
        logarithmic("EQ1 Freq", 40, 5000),
        row(Taper::logarithmicWithEnds, "EQ1 Q", 0.2f, 20),
        linear("EQ2 Gain", -15, 15),
        logarithmic("EQ2 Freq", 200, 20000),
        row(Taper::logarithmicWithEnds, "EQ2 Q", 0.2f, 20),
        integer("Stereo hide/show", 0, 1),
        linear("Noise", 0, 10),
    };

    BinsonEchorec();

    void reset() override;
    void prepare(int inputs, int outputs, float sampleRate) override;
    void process(BlockBuffer* outputs, const BlockBuffer* inputs, int sideChainCount) override;
    void setTempo(float bpm) override;
    // Meter indices of getMeter, in dB.
    enum Meter
    {
        recordMeter,     // the top drum's record level; the larger of it and its twin's while the bottom row is hidden
        bottomDrumMeter, // the bottom drum's record level
    };

    float getMeter(int index) override;

    // What the two channels' feedback does ("Stereo Mode").
    enum class StereoMode
    {
        apart = 0,
        crossed = 1, // ping-pong
        mixed = 2,
    };

protected:
    void applyParameter(int index, float value, float normalised) override;

private:
    enum Drum
    {
        top,
        twin,
        bottom
    };

    void updateTimes();
    void updateTone();
    void forTopDrums(auto action)
    {
        action(drums[top]);
        action(drums[twin]);
    }

    int inputCount = 2;
    int outputCount = 2;
    float sampleRate = 44100.0f;
    float tonePosition = 0.5f;
    AltecCompr compressor;
    std::array<EchoDrum, 3> drums;
    StereoMode stereoModeValue = StereoMode::apart;
    int bottomRowShown = 0;
    std::array<OnePoleSection, 2> toneShelves;
    std::array<BlockBuffer, 2> feedback;
    SmoothedGain mixGain;
    SmoothedGain outputGain;
    float timeSeconds = 0.301f;
    float bottomMultiplier = 1.0f;
    bool syncOn = false;
    float bpm = 120.0f;
    float syncNoteLength = 0.5f;
    WetEqualiser equaliser;
};
