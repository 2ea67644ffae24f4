#pragma once

// The three processors of a model that runs either linked stereo or mid and side apart: the stereo one has the
// model's channels, the mid and the side one each. The main controls set the stereo and the mid processor alike;
// the side has its own.
template <typename Stage>
struct StageTrio
{
    Stage stereo;
    Stage mid;
    Stage side;

    // Each processor prepared alike, the stereo one for the model's channels and the other two for one.
    template <typename... Settings>
    void prepare(int channels, Settings... settings)
    {
        stereo.prepare(channels, settings...);
        mid.prepare(1, settings...);
        side.prepare(1, settings...);
    }

    template <typename Action>
    void forMain(Action action)
    {
        action(stereo);
        action(mid);
    }

    template <typename Action>
    void forAll(Action action)
    {
        action(stereo);
        action(mid);
        action(side);
    }

    // The processor that the first gain-reduction read-out follows.
    Stage& main(bool midSide) { return midSide ? mid : stereo; }
};
