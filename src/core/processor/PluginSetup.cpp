/*
 * Passes parameter values from a set-up to its engine and holds the set-up's tempo, bus layout and
 * source preset details. The value readers go through a lookup that always yields some parameter,
 * while the path to the engine does nothing when the parameter or the engine is absent. Storing a
 * bus layout does not reach the engine by itself: the preparation step reads the stored buses and
 * sample rate, so they must be in place before it runs. The tempo and source preset setters answer
 * true only when the value differed.
 */
#include "core/processor/PluginSetup.h"

#include <cstdlib>

namespace qx
{

Parameter& PluginSetup::parameterAt(const ParameterAddress& address)
{
    auto* parameter = findParameter(address, false);
    jassert(parameter != nullptr);
    if (parameter != nullptr)
        return *parameter;
    // Callers pass addresses of the current effect only; a stray one reads as a blank switch.
    static BoolParameter blank{-1, {}, {}, false, {}, {}, {}};
    return blank;
}

// Flags come back unchanged, even when nothing could be sent.
int PluginSetup::parameterChanged(const ParameterAddress& address, int flags)
{
    sendParameterToEngine(address);
    return flags;
}

void PluginSetup::sendParameterToEngine(const ParameterAddress& address)
{
    auto* parameter = findParameter(address, false);
    auto* engine = getEngine();
    if (parameter == nullptr || engine == nullptr)
        return;

    const int index = parameter->getEngineIndex();
    switch (parameter->getType())
    {
    case ParameterType::engineValue:
        // A parameter of this type may have a negative engine index; it is then not sent.
        if (index >= 0)
            engine->setParameter(address, index, parameter->getUserValue());
        break;
    case ParameterType::engineContinuous:
    case ParameterType::engineDiscrete:
    case ParameterType::engineList:
        engine->setParameter(address, index, parameter->getUserValue());
        break;
    case ParameterType::engineBool:
        engine->setParameter(address, index, parameter->getBoolValue() ? 1.0f : 0.0f);
        break;
    case ParameterType::compound:
        if (const auto* compound = dynamic_cast<const CompoundParameter*>(parameter))
        {
            // One address covers three engine parameters, told apart by their engine indices. The
            // discrete member sends its list index, not its user value.
            const auto& onOff = compound->getSwitchMember();
            const auto& continuous = compound->getContinuousMember();
            const auto& discrete = compound->getDiscreteMember();
            engine->setParameter(address, onOff.getEngineIndex(), onOff.getBoolValue() ? 1.0f : 0.0f);
            engine->setParameter(address, continuous.getEngineIndex(), continuous.getUserValue());
            engine->setParameter(address, discrete.getEngineIndex(), static_cast<float>(discrete.getIndex()));
        }
        break;
    case ParameterType::trigger:
        // Zero is the resting value, so the reset below sends nothing if the parameter passes
        // through here again.
        if (index < 0 || parameter->getUserValue() == 0)
            break;
        engine->setParameter(address, index, parameter->getUserValue());
        // A trigger fires once; looked up again since the engine may have replaced it.
        if (auto* again = findParameter(address, true))
            again->setUserValue(0);
        break;
    default:
        break;
    }
}

const juce::String& PluginSetup::getParameterName(const ParameterAddress& address)
{
    return parameterAt(address).getName();
}

bool PluginSetup::getParameterBool(const ParameterAddress& address)
{
    return parameterAt(address).getBoolValue();
}

float PluginSetup::getParameterNormalised(const ParameterAddress& address)
{
    return parameterAt(address).getNormalisedValue();
}

float PluginSetup::getParameterDefaultNormalised(const ParameterAddress& address)
{
    return parameterAt(address).getDefaultNormalisedValue();
}

void PluginSetup::prepareEngine()
{
    auto* engine = getEngine();
    if (engine == nullptr)
        return;
    // A rate of 0 counts as not yet known and becomes 44100; others are clamped, so 8000 gives
    // 11025 and 384000 gives 192000.
    const float rate = sampleRate == 0 ? 44100.0f : juce::jlimit(11025.0f, 192000.0f, sampleRate);
    engine->prepare(inputBuses.isEmpty() ? 0 : inputBuses[0].size(), outputBuses.isEmpty() ? 0 : outputBuses[0].size(),
                    rate);
    // The second input bus is the side chain. Without one the engine is told 0 channels, which
    // clears an earlier count.
    const int side = inputBuses.size() >= 2 ? inputBuses[1].size() : 0;
    engine->setSideChainChannels(juce::jmin(sideChainChannelLimit, side));
}

bool PluginSetup::setSourceBankName(const juce::String& name)
{
    if (name == sourceBankName)
        return false;
    sourceBankName = name;
    return true;
}

bool PluginSetup::setSourcePresetName(const juce::String& name)
{
    if (name == sourcePresetName)
        return false;
    sourcePresetName = name;
    return true;
}

bool PluginSetup::setSourcePresetId(const juce::String& idText)
{
    if (idText == sourcePresetId)
        return false;
    sourcePresetId = idText;
    // Text and number change together, so the number is empty whenever the text is not a plain
    // integer.
    sourcePresetNumber = parsePresetId(idText);
    return true;
}

bool PluginSetup::setBpm(float newBpm)
{
    // The comparison is exact: going from 120 to 120.01 counts as a change.
    if (newBpm == bpm)
        return false;
    bpm = newBpm;
    return true;
}

bool PluginSetup::hasBusesLayout(const juce::AudioProcessor::BusesLayout& layout) const
{
    // Channel sets are compared bus by bus, so equal channel counts in a different arrangement do
    // not match.
    return inputBuses == layout.inputBuses && outputBuses == layout.outputBuses;
}

void PluginSetup::setBusesLayout(const juce::AudioProcessor::BusesLayout& layout)
{
    inputBuses = layout.inputBuses;
    outputBuses = layout.outputBuses;
}

std::optional<juce::int64> PluginSetup::parsePresetId(const juce::String& idText)
{
    const auto text = idText.toStdString();
    // strtoll saturates where atoll would overflow; a saturated number never writes back to the same text.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    // Only text that the number reproduces exactly is accepted: "42" gives 42, while "042", "+42"
    // and "42a" also parse as 42 but give no number.
    if (juce::String(number) != idText)
        return std::nullopt;
    return static_cast<juce::int64>(number);
}

} // namespace qx
