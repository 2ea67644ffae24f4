#pragma once

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/OnePoleSection.h"

#include <tuple>
#include <type_traits>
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

template <typename Stage>
struct CallableRunner
{
    Stage& stage;
    float operator()(float x) { return stage(x); }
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

template <typename Stage>
requires std::is_invocable_r_v<float, Stage&, float> CallableRunner<Stage> runnerFor(Stage& stage)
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
