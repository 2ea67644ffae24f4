/*
 * Forwards core notifications to std::function members, on the thread and at the moment of the
 * core's call. The overrides hand their arguments to one helper, which skips an unset function.
 * There is no locking, so functions should be assigned on the thread that notifies, or before the
 * listener is added.
 */
#pragma once

#include "core/processor/PluginCore.h"

#include <functional>

namespace qx
{

// Lets editor code react to the core without a subclass. Functions left empty ignore their notification. It does
// not register itself: the owner adds it to the core and removes it before destroying it.
class PluginCore::LambdaListener : public PluginCore::Listener
{
public:
    void bpmChanged(PluginCore* core) override { call(onBpmChanged, core); }
    void busesLayoutChanged(PluginCore* core) override { call(onBusesLayoutChanged, core); }
    void sampleRateChanged(PluginCore* core) override { call(onSampleRateChanged, core); }
    void undoHistoryChanged(PluginCore* core) override { call(onUndoHistoryChanged, core); }
    // The mode is a StateMode passed as an int.
    void stateApplied(PluginCore* core, int mode) override { call(onStateApplied, core, mode); }
    // False comes before a state is applied and true after it, also when the load failed. Nested
    // loads report just the outermost pair.
    void stateLoading(PluginCore* core, bool finished) override { call(onStateLoading, core, finished); }
    void sourcePresetChanged(PluginCore* core) override { call(onSourcePresetChanged, core); }
    void setupDirtyChanged(PluginCore* core) override { call(onSetupDirtyChanged, core); }
    using PluginCore::Listener::parameterChanged;
    // The source comes unchanged from whoever set the parameter, so a function can compare it with
    // its own pointer to skip its own edits.
    void parameterChanged(PluginCore* core, const ParameterAddress& address, void* source) override
    {
        call(onParameterChanged, core, address, source);
    }
    using PluginCore::Listener::auxiliaryParameterEvent;
    // The three-argument form keeps its default and so arrives here too.
    void auxiliaryParameterEvent(PluginCore* core, const ParameterAddress& address) override
    {
        call(onAuxiliaryParameterEvent, core, address);
    }
    void parameterGestureBegan(PluginCore* core, const ParameterAddress& address) override
    {
        call(onParameterGestureBegan, core, address);
    }
    void parameterGestureEnded(PluginCore* core, const ParameterAddress& address) override
    {
        call(onParameterGestureEnded, core, address);
    }

    // A function must not replace itself while it runs, as that would destroy the closure being
    // executed.
    std::function<void(PluginCore*)> onBpmChanged;
    std::function<void(PluginCore*)> onBusesLayoutChanged;
    std::function<void(PluginCore*)> onSampleRateChanged;
    std::function<void(PluginCore*)> onUndoHistoryChanged;
    std::function<void(PluginCore*)> onSourcePresetChanged;
    std::function<void(PluginCore*)> onSetupDirtyChanged;
    std::function<void(PluginCore*, int)> onStateApplied;
    std::function<void(PluginCore*, bool)> onStateLoading;
    std::function<void(PluginCore*, const ParameterAddress&, void*)> onParameterChanged;
    std::function<void(PluginCore*, const ParameterAddress&)> onAuxiliaryParameterEvent;
    std::function<void(PluginCore*, const ParameterAddress&)> onParameterGestureBegan;
    std::function<void(PluginCore*, const ParameterAddress&)> onParameterGestureEnded;

private:
    // Tested first because calling an empty std::function throws std::bad_function_call.
    template <typename Function, typename... Args>
    static void call(const Function& function, Args&&... args)
    {
        if (function)
            function(std::forward<Args>(args)...);
    }
};

} // namespace qx
