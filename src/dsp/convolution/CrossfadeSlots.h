#pragma once

#include <array>
#include <memory>
#include <utility>

// The bookkeeping of per-channel processing units that replace each other with a crossfade: the pair that plays,
// the pair fading in, and one queued pair that fades in when the running fade ends. Units taken out of play wait
// in a retirement list, so that the audio thread never frees; the owner's next load or clear frees them.
template <typename Unit>
class CrossfadeSlots
{
public:
    enum class State
    {
        empty = -1, // nothing loaded
        steady = 0,
        crossfading = 1,
    };

    using Pair = std::array<std::unique_ptr<Unit>, 2>;

    static constexpr int retiredCapacity = 32;

    void prepare(int channelCount, float rate)
    {
        channels = channelCount;
        sampleRate = rate;
        fadeStep = 32.0f / (sampleRate * fadeTime);
    }

    void setFadeTime(float seconds)
    {
        fadeTime = seconds;
        fadeStep = 32.0f / (seconds * sampleRate);
    }

    // Puts a newly built pair into play. Before the first block it replaces the playing pair at once; while a fade
    // runs it waits, and a pair already waiting is dropped unheard. quickFade starts the fade at 0.99.
    void install(Pair pair, bool quickFade)
    {
        switch (state)
        {
        case State::empty:
            current = std::move(pair);
            state = State::steady;
            break;
        case State::steady:
            if (fresh)
            {
                retire(current);
                current = std::move(pair);
            }
            else
            {
                fading = std::move(pair);
                fadePosition = quickFade ? 0.99f : 0.0f;
                state = State::crossfading;
            }
            break;
        case State::crossfading:
            retire(queued);
            queued = std::move(pair);
            break;
        }
    }

    // After a crossfaded block: moves the fade on, and when it is complete the fading pair plays alone (or the
    // queued pair starts fading in).
    void advanceFade()
    {
        fadePosition += fadeStep;
        if (fadePosition < 1.0f)
            return;
        fadePosition = 0.0f;
        retire(current);
        current = std::move(fading);
        if (queued[0] != nullptr || queued[1] != nullptr)
            fading = std::move(queued);
        else
            state = State::steady;
    }

    // Ends any fade at once: the newest pair plays, the ones it replaces are retired.
    void settleOnNewest()
    {
        if (state != State::crossfading)
            return;
        retire(current);
        if (queued[0] != nullptr || queued[1] != nullptr)
        {
            retire(fading);
            current = std::move(queued);
        }
        else
            current = std::move(fading);
        state = State::steady;
    }

    void freeRetired()
    {
        for (int i = 0; i < retiredCount; ++i)
            retired[static_cast<size_t>(i)].reset();
        retiredCount = 0;
    }

    void markProcessed() { fresh = false; }

    [[nodiscard]] State currentState() const { return state; }
    [[nodiscard]] int channelCount() const { return channels; }
    [[nodiscard]] float rate() const { return sampleRate; }
    [[nodiscard]] float position() const { return fadePosition; }
    [[nodiscard]] float step() const { return fadeStep; }
    [[nodiscard]] int retiredUnits() const { return retiredCount; }

    Unit* playing(int channel) { return current[static_cast<size_t>(channel)].get(); }
    Unit* incoming(int channel) { return fading[static_cast<size_t>(channel)].get(); }
    Unit* waiting(int channel) { return queued[static_cast<size_t>(channel)].get(); }
    const Unit* playing(int channel) const { return current[static_cast<size_t>(channel)].get(); }
    const Unit* incoming(int channel) const { return fading[static_cast<size_t>(channel)].get(); }

private:
    void retire(Pair& pair)
    {
        for (auto& unit : pair)
            if (unit != nullptr)
            {
                // Between two loads or clears at most six units retire; the list has room for more.
                if (retiredCount < retiredCapacity)
                    retired[static_cast<size_t>(retiredCount++)] = std::move(unit);
                else
                    unit.reset();
            }
    }

    float sampleRate = 1.0f;
    int channels = 1;
    State state = State::empty;
    float fadeTime = 0.2f;
    float fadePosition = 0.0f;
    float fadeStep = 0.005f;
    bool fresh = true; // no block processed yet
    Pair current;
    Pair fading;
    Pair queued;
    std::array<std::unique_ptr<Unit>, retiredCapacity> retired;
    int retiredCount = 0;
};
