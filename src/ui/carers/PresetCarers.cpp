/*
 * Keeps a label on the current preset's name and an indicator on the core's dirty flag, and binds
 * a caller's function to one parameter. The updateWidget methods read the core afresh instead of
 * relying on values passed with a notification. The widgets are raw pointers that the carers do
 * not own, so they must exist for as long as updates can arrive.
 */
#include "ui/carers/PresetCarers.h"

#include "core/processor/PluginSetup.h"

namespace qx
{

CurrentPresetNameDisplayCarer::CurrentPresetNameDisplayCarer(PluginCore* coreToWatch, juce::Label* caredLabel)
    : PluginWidgetCarer(coreToWatch)
    , label(caredLabel)
{
}

void CurrentPresetNameDisplayCarer::updateWidget()
{
    const auto* setup = core->getCurrentSetup();
    if (setup == nullptr)
        return;
    auto text = setup->getSourcePresetName();
    // An empty bank name drops the separator too: bank "Keys" and preset "Lead" give "Keys - Lead"
    // with the default separator, and without a bank just "Lead".
    if (showBankName && setup->getSourceBankName().isNotEmpty())
        text = setup->getSourceBankName() + separator + text;
    label->setText(text, juce::dontSendNotification);
}

//==============================================================================
CurrentPresetDirtyIndicatorCarer::CurrentPresetDirtyIndicatorCarer(PluginCore* coreToWatch,
                                                                   juce::Component* caredIndicator)
    : PluginWidgetCarer(coreToWatch)
    , indicator(caredIndicator)
{
}

void CurrentPresetDirtyIndicatorCarer::updateWidget()
{
    indicator->setVisible(core->isSetupDirty());
}

//==============================================================================
LambdaParameterCarer::LambdaParameterCarer(PluginCore* coreToWatch, const ParameterAddress& boundAddress,
                                           std::function<void()> onRefresh)
    : SingleParameterWidgetCarer(coreToWatch, boundAddress)
    , function(std::move(onRefresh))
{
}

} // namespace qx
