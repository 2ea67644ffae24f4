/*
 * Decides when a host value reaches the core: at once on the message thread, through the notifier
 * from other threads, and not at all during a gesture.
 */
#include "core/processor/PluginAutomation.h"

#include "core/processor/PluginCore.h"

namespace qx
{

PluginAutomation::PluginAutomation(PluginCore* owner, const juce::String& parameterId, const juce::String& displayName,
                                   float defaultValue_)
    : juce::AudioProcessorParameterWithID(juce::ParameterID{parameterId, 0}, displayName)
    , core(owner)
    , defaultValue(defaultValue_)
    , value(defaultValue_)
{
}

PluginAutomation::~PluginAutomation() = default;

void PluginAutomation::coreValueChanged(const ParameterAddress&, bool)
{
    refreshFromCore();
}

void PluginAutomation::setValue(float newValue)
{
    // Stored before any return, so getValue gives the host's latest value even when the core is
    // not told.
    const bool changed = value.exchange(newValue) != newValue;
    if (gestureCount.load() >= 1)
        return;
    // One use only: it lets a single unchanged value through after a gesture has ended.
    const bool force = applyNextHostValue.exchange(false);
    if (!force && !changed)
        return;

    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread())
    {
        // Set before notifying, so the delivery sees it. An unchanged value leaves an earlier
        // waiting change standing.
        if (changed)
            asyncCaller.changed.store(true);
        asyncCaller.notify();
        // Offline rendering does not wait for the message thread; the later delivery still follows.
        auto* effective = core != nullptr ? core->getEffectiveProcessor() : nullptr;
        if (effective != nullptr && effective->isNonRealtime())
        {
            juce::Thread::yield();
            if (asyncCaller.isPending())
                applyHostValue(changed);
        }
        return;
    }
    applyHostValue(changed);
}

} // namespace qx
