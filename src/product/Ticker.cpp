/*
 * Counts down each client's period on one shared timer, which stops while no client has a positive
 * period.
 */
#include "product/Ticker.h"

#include <algorithm>

namespace tesk
{

Ticker& Ticker::getInstance()
{
    static Ticker ticker;
    return ticker;
}

void Ticker::addListener(Listener* listener, int periodTicks)
{
    // Adding a listener again replaces its period and restarts its countdown.
    clients[listener] = {periodTicks, periodTicks};
    startOrStop();
}

void Ticker::removeListener(Listener* listener)
{
    clients.erase(listener);
    startOrStop();
}

void Ticker::startOrStop()
{
    const bool anyPeriod =
        std::any_of(clients.begin(), clients.end(), [](const auto& client) { return client.second.period > 0; });
    if (!anyPeriod)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(tickMs);
}

void Ticker::timerCallback()
{
    for (auto& [listener, client] : clients)
    {
        if (client.period <= 0)
            continue;
        // With a period of 3 the client is called on ticks 3, 6, 9.
        if (client.countdown-- <= 1)
        {
            client.countdown = client.period;
            listener->tick(this);
        }
    }
}

} // namespace tesk
