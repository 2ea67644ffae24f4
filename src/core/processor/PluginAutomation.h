#pragma once

#include "core/parameters/ParameterAddress.h"
#include "core/threads/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qx
{

class PluginCore;

// The host's view of one engine parameter. Host values may arrive on any thread; they reach the core on the
// message thread, except while a gesture of the core is open on the parameter (then they are the core's own
// changes echoed back).
class PluginAutomation : public juce::AudioProcessorParameterWithID
{
public:
    PluginAutomation(PluginCore* core, const juce::String& parameterId, const juce::String& name, float defaultValue);
    ~PluginAutomation() override;

    float getValue() const override { return value.load(); }
    void setValue(float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    float getValueForText(const juce::String& text) const override { return text.getFloatValue(); }

    [[nodiscard]] virtual bool isBoundTo(const ParameterAddress& address) const = 0;
    // Takes the host value from the core's current value.
    virtual void refreshFromCore() = 0;
    virtual void coreValueChanged(const ParameterAddress& address, bool changed);
    // Hands the current host value to the core; message thread.
    virtual void applyHostValue(bool changed) = 0;
    // Called once the core has registered the parameter.
    virtual void attached() {}

    // Gesture bookkeeping of the core, on the message thread.
    [[nodiscard]] int getGestureCount() const { return gestureCount.load(); }
    void setGestureCount(int count) { gestureCount.store(count); }
    void setApplyNextHostValue(bool apply) { applyNextHostValue.store(apply); }
    [[nodiscard]] bool willApplyNextHostValue() const { return applyNextHostValue.load(); }

    [[nodiscard]] PluginCore* getCore() const { return core; }

    // Whether host values wait for the message thread.
    [[nodiscard]] bool hasPendingHostValue() const { return asyncCaller.isPending(); }

protected:
    // Stores a value that came from the core and tells the host, without handing it back to the core.
    void setValueFromCore(float newValue)
    {
        value.store(newValue);
        sendValueChangedMessageToListeners(newValue);
    }

private:
    class ActionFromHostAsyncCaller : public RealtimeSafeNotifier
    {
    public:
        explicit ActionFromHostAsyncCaller(PluginAutomation& owner) : automation(owner) {}
        void handleNotification() override { automation.applyHostValue(changed.exchange(false)); }

        PluginAutomation& automation;
        // The change flags of the host values since the last delivery, joined.
        std::atomic<bool> changed{false};
    };

    PluginCore* core = nullptr;
    float defaultValue = 0;
    std::atomic<float> value{0};
    std::atomic<int> gestureCount{0};
    std::atomic<bool> applyNextHostValue{false};
    ActionFromHostAsyncCaller asyncCaller{*this};
};

} // namespace qx
