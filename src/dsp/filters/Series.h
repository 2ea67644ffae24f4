#pragma once

#include "dsp/block/Lanes.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

#include <cstring>
#include <tuple>
#include <utility>

// Runs neighbouring stages of a signal path in one loop, sample by sample. Each recursive section is still
// evaluated exactly as its own process() would, but their recursions now overlap in time instead of waiting for
// each other block by block. A stage is a filter section or any callable float(float).
namespace series
{

// A section's state and coefficients held in locals for the length of one loop.
class OnePoleRunner
{
public:
    explicit OnePoleRunner(OnePoleSection& s) : section(s), x1(s.x1), y1(s.y1), b0(s.b0), b1(s.b1), a1(s.a1) {}

    float operator()(float x)
    {
        const float y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void store() const
    {
        section.x1 = x1;
        section.y1 = y1;
    }

private:
    OnePoleSection& section;
    float x1, y1, b0, b1, a1;
};

class BiquadRunner
{
public:
    explicit BiquadRunner(BiquadSection& s)
        : section(s)
        , x1(s.x1)
        , x2(s.x2)
        , y1(s.y1)
        , y2(s.y2)
        , b0(s.b0)
        , b1(s.b1)
        , b2(s.b2)
        , a1(s.a1)
        , a2(s.a2)
    {
    }

    float operator()(float x)
    {
        // The previous output is added last, so that the recursion through it is one multiply and one add long.
        const float y = b0 * x + b1 * x1 + b2 * x2 + a2 * y2 + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store() const
    {
        section.x1 = x1;
        section.x2 = x2;
        section.y1 = y1;
        section.y2 = y2;
    }

private:
    BiquadSection& section;
    float x1, x2, y1, y2, b0, b1, b2, a1, a2;
};

// Two sections, one per lane.
template <typename Section>
struct SectionPair
{
    Section& a;
    Section& b;
};

template <typename Section>
SectionPair<Section> pairOf(Section& a, Section& b)
{
    return {a, b};
}

class OnePolePairRunner
{
public:
    explicit OnePolePairRunner(SectionPair<OnePoleSection> s)
        : sections(s)
        , x1(lanes(s.a.x1, s.b.x1))
        , y1(lanes(s.a.y1, s.b.y1))
        , b0(lanes(s.a.b0, s.b.b0))
        , b1(lanes(s.a.b1, s.b.b1))
        , a1(lanes(s.a.a1, s.b.a1))
    {
    }

    Lanes operator()(Lanes x)
    {
        const Lanes y = b0 * x + b1 * x1 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void store() const
    {
        sections.a.x1 = x1[0];
        sections.a.y1 = y1[0];
        sections.b.x1 = x1[1];
        sections.b.y1 = y1[1];
    }

private:
    SectionPair<OnePoleSection> sections;
    Lanes x1, y1, b0, b1, a1;
};

class BiquadPairRunner
{
public:
    explicit BiquadPairRunner(SectionPair<BiquadSection> s)
        : sections(s)
        , x1(lanes(s.a.x1, s.b.x1))
        , x2(lanes(s.a.x2, s.b.x2))
        , y1(lanes(s.a.y1, s.b.y1))
        , y2(lanes(s.a.y2, s.b.y2))
        , b0(lanes(s.a.b0, s.b.b0))
        , b1(lanes(s.a.b1, s.b.b1))
        , b2(lanes(s.a.b2, s.b.b2))
        , a1(lanes(s.a.a1, s.b.a1))
        , a2(lanes(s.a.a2, s.b.a2))
    {
    }

    Lanes operator()(Lanes x)
    {
        const Lanes y = b0 * x + b1 * x1 + b2 * x2 + a2 * y2 + a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store() const
    {
        sections.a.x1 = x1[0];
        sections.a.x2 = x2[0];
        sections.a.y1 = y1[0];
        sections.a.y2 = y2[0];
        sections.b.x1 = x1[1];
        sections.b.x2 = x2[1];
        sections.b.y1 = y1[1];
        sections.b.y2 = y2[1];
    }

private:
    SectionPair<BiquadSection> sections;
    Lanes x1, x2, y1, y2, b0, b1, b2, a1, a2;
};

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

inline OnePoleRunner runnerFor(OnePoleSection& s)
{
    return OnePoleRunner(s);
}

inline BiquadRunner runnerFor(BiquadSection& s)
{
    return BiquadRunner(s);
}

inline OnePolePairRunner runnerFor(SectionPair<OnePoleSection> s)
{
    return OnePolePairRunner(s);
}

inline BiquadPairRunner runnerFor(SectionPair<BiquadSection> s)
{
    return BiquadPairRunner(s);
}

// Any other stage is a function of one sample (or of one pair of samples).
template <typename Stage>
CallableRunner<Stage> runnerFor(Stage& stage)
{
    return {stage};
}

} // namespace series

// out[i] = the stages applied in order to in[i]; out may be in.
template <typename... Stages>
void processInSeries(float* out, const float* in, int count, Stages&&... stages)
{
    auto runners = std::make_tuple(series::runnerFor(stages)...);
    std::apply(
        [&](auto&... run)
        {
            for (int i = 0; i < count; ++i)
            {
                float x = in[i];
                ((x = run(x)), ...);
                out[i] = x;
            }
            (run.store(), ...);
        },
        runners);
}

// The same for two channels side by side: stages are pairOf(sectionA, sectionB) or callables of Lanes (a generic
// lambda serves both forms).
template <typename... Stages>
void processInSeries(float* outA, const float* inA, float* outB, const float* inB, int count, Stages&&... stages)
{
    auto runners = std::make_tuple(series::runnerFor(stages)...);
    std::apply(
        [&](auto&... run)
        {
            for (int i = 0; i < count; ++i)
            {
                Lanes x = lanes(inA[i], inB[i]);
                ((x = run(x)), ...);
                outA[i] = x[0];
                outB[i] = x[1];
            }
            (run.store(), ...);
        },
        runners);
}

// The same for two channels held as interleaved pairs (channel a's sample n at 2n, channel b's at 2n + 1): count
// pairs. outPairs may be inPairs.
template <typename... Stages>
void processPairsInSeries(float* outPairs, const float* inPairs, int count, Stages&&... stages)
{
    auto runners = std::make_tuple(series::runnerFor(stages)...);
    std::apply(
        [&](auto&... run)
        {
            for (int i = 0; i < count; ++i)
            {
                Lanes x = lanes(inPairs[2 * i], inPairs[2 * i + 1]);
                ((x = run(x)), ...);
                outPairs[2 * i] = x[0];
                outPairs[2 * i + 1] = x[1];
            }
            (run.store(), ...);
        },
        runners);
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
