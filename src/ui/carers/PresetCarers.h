#pragma once

#include "ui/carers/WidgetCarers.h"

#include <functional>

namespace qx
{

// The name of the preset that the current state came from, with its bank's name in front when asked.
class CurrentPresetNameDisplayCarer : public PluginWidgetCarer
{
public:
    CurrentPresetNameDisplayCarer(PluginCore* coreToWatch, juce::Label* caredLabel);

    void sourcePresetChanged(PluginCore*) override { refresh(); }
    void stateApplied(PluginCore*, int) override { refresh(); }

    bool showBankName = false;
    juce::String separator{" - "};

protected:
    void updateWidget() override;

private:
    juce::Label* const label;
};

// Shows the modified-state dot exactly while the current state differs from its preset.
class CurrentPresetDirtyIndicatorCarer : public PluginWidgetCarer
{
public:
    CurrentPresetDirtyIndicatorCarer(PluginCore* coreToWatch, juce::Component* caredIndicator);

    void setupDirtyChanged(PluginCore*) override { refresh(); }

protected:
    void updateWidget() override;

private:
    juce::Component* const indicator;
};

// Runs a function whenever its parameter is refreshed: on its changes, its auxiliary events and applied states.
class LambdaParameterCarer : public SingleParameterWidgetCarer
{
public:
    LambdaParameterCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress,
                         std::function<void()> onRefresh = {});

    std::function<void()> function;

protected:
    void updateWidget() override
    {
        if (function)
            function();
    }
};

} // namespace qx
