#pragma once

#include <juce_events/juce_events.h>

#include <map>

namespace tesk
{

// One timer of 20 ms ticks for many clients with their own periods (the meters' refresh, say). Message thread
// only; a client must not add or remove clients from inside its tick.
class Ticker : private juce::Timer
{
public:
    static constexpr int tickMs = 20;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tick(Ticker*) = 0;
    };

    [[nodiscard]] static Ticker& getInstance();

    // Ticks the client every period ticks; 0 or less never ticks it.
    void addListener(Listener* listener, int periodTicks);
    void removeListener(Listener* listener);

    [[nodiscard]] bool isTicking() const { return isTimerRunning(); }

    // Runs one tick now, as the timer would.
    void tickNow() { timerCallback(); }

private:
    struct Client
    {
        int period = 0;
        int countdown = 0;
    };

    Ticker() = default;
    void timerCallback() override;
    void startOrStop();

    std::map<Listener*, Client> clients;
};

} // namespace tesk
