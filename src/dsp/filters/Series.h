#pragma once

#include "dsp/block/Lanes.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

#include <cstring>
#include <tuple>
#include <utility>

// Runs neighbouring stages of a signal path in one loop, sample by sample. Each recursive section is still
// evaluated exactly as its own process() would, but their recursions now overlap in time instead of waiting for
// each other block by block. A stage is a filter section or any callable of one sample. The same code runs one
// channel (float samples) or two side by side (Lanes), each lane with the scalar code's operations in its order.
namespace series
{

// One section: its samples are floats.
template <typename Section>
struct One
{
    using Value = float;

    One(Section& s) : section(s) {} // implicit: a section stands for itself

    [[nodiscard]] float load(float Section::*field) const { return section.*field; }
    void save(float Section::*field, float value) const { section.*field = value; }

    Section& section;
};

// Two sections, one per lane.
template <typename Section>
struct SectionPair
{
    using Value = Lanes;

    [[nodiscard]] Lanes load(float Section::*field) const { return lanes(a.*field, b.*field); }
    void save(float Section::*field, Lanes value) const
    {
        a.*field = value[0];
        b.*field = value[1];
    }

    Section& a;
    Section& b;
};

template <typename Section>
SectionPair<Section> pairOf(Section& a, Section& b)
{
    return {a, b};
}

// A section's state and coefficients held in locals for the length of one loop.
template <typename Sections>
class OnePoleRunner
{
public:
    using Value = typename Sections::Value;

    explicit OnePoleRunner(Sections s)
        : sections(s)
        , x1(s.load(&OnePoleSection::x1))
        , y1(s.load(&OnePoleSection::y1))
        , b0(s.load(&OnePoleSection::b0))
        , b1(s.load(&OnePoleSection::b1))
        , a1(s.load(&OnePoleSection::a1))
    {
    }

    Value operator()(Value x)
    {
        const Value y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void store() const
    {
        sections.save(&OnePoleSection::x1, x1);
        sections.save(&OnePoleSection::y1, y1);
    }

private:
    Sections sections;
    Value x1, y1, b0, b1, a1;
};

OnePoleRunner(OnePoleSection&)->OnePoleRunner<One<OnePoleSection>>;
OnePoleRunner(SectionPair<OnePoleSection>)->OnePoleRunner<SectionPair<OnePoleSection>>;

template <typename Sections>
class BiquadRunner
{
public:
    using Value = typename Sections::Value;

    explicit BiquadRunner(Sections s)
        : sections(s)
        , x1(s.load(&BiquadSection::x1))
        , x2(s.load(&BiquadSection::x2))
        , y1(s.load(&BiquadSection::y1))
        , y2(s.load(&BiquadSection::y2))
        , b0(s.load(&BiquadSection::b0))
        , b1(s.load(&BiquadSection::b1))
        , b2(s.load(&BiquadSection::b2))
        , a1(s.load(&BiquadSection::a1))
        , a2(s.load(&BiquadSection::a2))
    {
    }

    Value operator()(Value x)
    {
        // The previous output is added last, so that the recursion through it is one multiply and one add long.
        const Value y = b0 * x + b1 * x1 + b2 * x2 + a2 * y2 + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store() const
    {
        sections.save(&BiquadSection::x1, x1);
        sections.save(&BiquadSection::x2, x2);
        sections.save(&BiquadSection::y1, y1);
        sections.save(&BiquadSection::y2, y2);
    }

private:
    Sections sections;
    Value x1, x2, y1, y2, b0, b1, b2, a1, a2;
};

BiquadRunner(BiquadSection&)->BiquadRunner<One<BiquadSection>>;
BiquadRunner(SectionPair<BiquadSection>)->BiquadRunner<SectionPair<BiquadSection>>;

template <typename Stage>
struct CallableRunner
{
    Stage& stage;
    template <typename Value>
    Value operator()(Value x)
    {
        return stage(x);
    }
    void store() const {}
};

inline auto runnerFor(OnePoleSection& s)
{
    return OnePoleRunner(s);
}

inline auto runnerFor(BiquadSection& s)
{
    return BiquadRunner(s);
}

inline auto runnerFor(SectionPair<OnePoleSection> s)
{
    return OnePoleRunner(s);
}

inline auto runnerFor(SectionPair<BiquadSection> s)
{
    return BiquadRunner(s);
}

// Any other stage is a function of one sample (or of one pair of samples).
template <typename Stage>
CallableRunner<Stage> runnerFor(Stage& stage)
{
    return {stage};
}

// Where a loop's samples come from and go to.
struct OneChannel
{
    float* out;
    const float* in;

    [[nodiscard]] float load(int i) const { return in[i]; }
    void store(int i, float x) const { out[i] = x; }
};

struct TwoChannels
{
    float* outA;
    const float* inA;
    float* outB;
    const float* inB;

    [[nodiscard]] Lanes load(int i) const { return lanes(inA[i], inB[i]); }
    void store(int i, Lanes x) const
    {
        outA[i] = x[0];
        outB[i] = x[1];
    }
};

// Two channels held as interleaved pairs: channel a's sample n at 2n, channel b's at 2n + 1.
struct InterleavedPairs
{
    float* out;
    const float* in;

    [[nodiscard]] Lanes load(int i) const { return lanes(in[2 * i], in[2 * i + 1]); }
    void store(int i, Lanes x) const
    {
        out[2 * i] = x[0];
        out[2 * i + 1] = x[1];
    }
};

// The stages applied in order to count samples (or pairs) of io; its output may be its input.
template <typename Io, typename... Stages>
void run(const Io& io, int count, Stages&&... stages)
{
    auto runners = std::make_tuple(runnerFor(stages)...);
    std::apply(
        [&](auto&... runner)
        {
            for (int i = 0; i < count; ++i)
            {
                auto x = io.load(i);
                ((x = runner(x)), ...);
                io.store(i, x);
            }
            (runner.store(), ...);
        },
        runners);
}

} // namespace series

// out[i] = the stages applied in order to in[i]; out may be in.
template <typename... Stages>
void processInSeries(float* out, const float* in, int count, Stages&&... stages)
{
    series::run(series::OneChannel{out, in}, count, stages...);
}

// The same for two channels side by side: stages are pairOf(sectionA, sectionB) or callables of Lanes (a generic
// lambda serves both forms).
template <typename... Stages>
void processInSeries(float* outA, const float* inA, float* outB, const float* inB, int count, Stages&&... stages)
{
    series::run(series::TwoChannels{outA, inA, outB, inB}, count, stages...);
}

// The same for two channels held as interleaved pairs: count pairs. outPairs may be inPairs.
template <typename... Stages>
void processPairsInSeries(float* outPairs, const float* inPairs, int count, Stages&&... stages)
{
    series::run(series::InterleavedPairs{outPairs, inPairs}, count, stages...);
}

// A stage without memory over count samples (a multiple of four), four at a time: interleaved pairs, or one
// channel's block. The stage must treat every lane alike: its constants built with twice().
template <typename Stage>
void applyFourAtATime(float* samples, int count, Stage&& stage)
{
    for (int n = 0; n < count; n += 4)
    {
        Lanes x;
        std::memcpy(&x, samples + n, sizeof x);
        x = stage(x);
        std::memcpy(samples + n, &x, sizeof x);
    }
}
