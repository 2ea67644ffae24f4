#pragma once

#include "core/threads/RealtimeSafeNotifier.h"

#include <functional>

namespace juce
{
class AudioProcessor;
}

namespace qx
{

// Runs an update as soon as possible: at once on the message thread, during non-real-time rendering or with no
// message manager; otherwise later on the message thread. Triggering from the audio thread only raises an atomic
// flag, so it neither allocates nor locks.
class AsapUpdater
{
public:
    AsapUpdater() = default;
    explicit AsapUpdater(std::function<void()> onUpdate);
    virtual ~AsapUpdater() = default;

    AsapUpdater(const AsapUpdater&) = delete;
    AsapUpdater& operator=(const AsapUpdater&) = delete;

    void trigger();
    [[nodiscard]] bool isUpdatePending() const { return later.isPending(); }

    // The processor whose non-real-time state decides; may be null.
    void setProcessor(juce::AudioProcessor* newProcessor) { processor = newProcessor; }

    std::function<void()> onUpdate;

protected:
    virtual void update();

private:
    juce::AudioProcessor* processor = nullptr;
    RealtimeSafeNotifier later{[this] { update(); }};
};

} // namespace qx
