// A preset or bank file, or the clipboard's text: read as the editor reads it, imported into the user database,
// written out and read back (which must give what was imported), and the imported preset loaded into the core.

#include "FuzzSupport.h"

#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "core/util/ForeignXml.h"
#include "core/util/Versions.h"

#include <cmath>

namespace
{
struct Target
{
    std::unique_ptr<Core> core;
    juce::MemoryBlock defaultState;
    qx::PresetManager* user = nullptr;
    int banksBefore = 0;
};

// Kept to the end of the process and never destroyed (see startEnvironment).
Target& target()
{
    static auto* instance = new Target;
    return *instance;
}

bool samePreset(const qx::PresetData& a, const qx::PresetData& b)
{
    return a.name == b.name && a.flag == b.flag && qx::compareMemoryBlocks(a.content, b.content) == 0 &&
           a.productName == b.productName;
}

// The preset as it reads back from the database's own export, in both forms.
void checkExportOf(qx::PresetManager& manager, int bank, int preset, const qx::PresetData& imported)
{
    for (const bool inlineContent : {false, true})
    {
        auto exported = manager.createPresetXml(bank, preset, inlineContent);
        if (exported == nullptr)
            qor::fuzz::fail("an imported preset cannot be exported");
        auto reread = qx::parseForeignXml(exported->toString());
        if (!reread.wasOk())
            qor::fuzz::fail("an exported preset is not readable XML");
        const auto back = manager.parsePresetXml(reread.element, {});
        if (!back)
            qor::fuzz::fail("an exported preset does not import");
        // Inline content is the state XML itself, which may be written in another layout than the imported bytes.
        if (!inlineContent && !samePreset(*back, imported))
            qor::fuzz::fail("an exported preset reads back differently");
    }
}

void loadAndPlay(Target& t, int bank, int preset)
{
    t.core->loadPreset(*t.user, bank, preset).wasOk();
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < 64; ++i)
        audio.setSample(0, i, std::sin(0.1f * float(i))), audio.setSample(1, i, 0.5f);
    t.core->processBlock(audio, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (!std::isfinite(audio.getSample(c, i)))
                qor::fuzz::fail("an imported preset plays non-finite samples");
}

void importPreset(Target& t, std::unique_ptr<juce::XmlElement> element)
{
    auto copy = std::make_unique<juce::XmlElement>(*element);
    const auto parsed = t.user->parsePresetXml(copy, "fuzz.tpr");
    const int bank = 0;
    if (!t.user->storePresetFromXml(true, bank, 0, std::move(element), "fuzz.tpr", true))
    {
        if (parsed)
            qor::fuzz::fail("a preset that parses is refused by the database");
        return;
    }
    if (!parsed)
        qor::fuzz::fail("the database takes a preset that does not parse");
    checkExportOf(*t.user, bank, 0, *parsed);
    loadAndPlay(t, bank, 0);
    if (!t.user->deletePreset(bank, 0, true))
        qor::fuzz::fail("an imported preset cannot be deleted");
}

void importBank(Target& t, std::unique_ptr<juce::XmlElement> element)
{
    auto copy = std::make_unique<juce::XmlElement>(*element);
    const auto parsed = t.user->parseBankXml(copy, "fuzz.tbk", true);
    if (!t.user->insertBankFromXml(-1, std::move(element), "fuzz.tbk", true))
    {
        if (parsed)
            qor::fuzz::fail("a bank that parses is refused by the database");
        return;
    }
    if (!parsed)
        qor::fuzz::fail("the database takes a bank that does not parse");

    const int bank = t.user->getNumBanks() - 1;
    if (t.user->getBankName(bank) != parsed->name)
        qor::fuzz::fail("an imported bank has another name");
    for (const auto& [index, preset] : parsed->presets)
        checkExportOf(*t.user, bank, index, preset);
    if (!parsed->presets.empty())
        loadAndPlay(t, bank, parsed->presets.begin()->first);
}

void writeSeeds(const juce::File& folder)
{
    auto& t = target();
    auto* factory = qx::PluginResources::getInstance()->getFactoryPresetManager();
    for (int bank = 0; bank < std::min(2, factory->getNumBanks()); ++bank)
    {
        for (const bool inlineContent : {false, true})
        {
            const juce::String form = inlineContent ? "inline" : "base64";
            if (auto xml = factory->createBankXml(factory->getBankId(bank), inlineContent))
                qor::fuzz::writeSeed(folder, "bank-" + juce::String(bank) + "-" + form, xml->toString());
            if (auto xml = factory->createPresetXml(bank, 0, inlineContent))
                qor::fuzz::writeSeed(folder, "preset-" + juce::String(bank) + "-" + form, xml->toString());
        }
    }
    const qx::PresetData empty{"Empty", 0, {}, "Qor PLIX"};
    qor::fuzz::writeSeed(folder, "preset-empty", qx::PresetManager::presetDataToXml(empty, false)->toString());
    juce::ignoreUnused(t);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::fuzz::startEnvironment();
    auto& t = target();
    t.core = qor::fuzz::createCore();
    t.core->prepareToPlay(44100, 64);
    t.core->createStateBlock(t.defaultState, static_cast<int>(qx::StateMode::host));
    t.user = qx::PluginResources::getInstance()->getUserPresetManager();
    if (t.user == nullptr || !t.user->isWritable() || t.user->getNumBanks() == 0)
        qor::fuzz::fail("the user database is not open for writing");
    t.banksBefore = t.user->getNumBanks();

    if (juce::File folder; qor::fuzz::seedFolderRequested(folder))
    {
        writeSeeds(folder);
        qor::fuzz::finishSeeds();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto& t = target();
    auto read = qx::parseForeignXml(data, size);
    if (read.wasOk())
    {
        if (read.element->getTagName() == "bank")
            importBank(t, std::move(read.element));
        else
            importPreset(t, std::move(read.element));
    }

    // Back to the state and the banks that every run starts from.
    while (t.user->getNumBanks() > t.banksBefore)
        if (!t.user->deleteBank(t.user->getNumBanks() - 1, true))
            qor::fuzz::fail("an imported bank cannot be deleted");
    t.core->setStateFromBinary(t.defaultState.getData(), static_cast<int>(t.defaultState.getSize()), 0).wasOk();
    qor::fuzz::dispatchMessages();
    return 0;
}
