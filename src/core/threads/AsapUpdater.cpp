/*
 * Sends a trigger either straight to the update or to a notifier that runs it later on the message
 * thread.
 */
#include "core/threads/AsapUpdater.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qx
{

AsapUpdater::AsapUpdater(std::function<void()> function) : onUpdate(std::move(function)) {}

void AsapUpdater::trigger()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    const bool offMessageThread = manager != nullptr && !manager->isThisTheMessageThread();
    // With no processor set, a trigger off the message thread is deferred.
    if (offMessageThread && (processor == nullptr || !processor->isNonRealtime()))
    {
        later.notify();
        return;
    }
    later.takePending();
    update();
}

void AsapUpdater::update()
{
    if (onUpdate)
        onUpdate();
}

} // namespace qx
