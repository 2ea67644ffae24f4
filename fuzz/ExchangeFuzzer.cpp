// A preset or bank file, or the clipboard's text: read as the editor reads it, imported into the user database,
// written out and read back (which must give what was imported), and the imported preset loaded into the core.

#include "FuzzSupport.h"

#include "core/presets/PresetManager.h"
#include "core/resources/PluginResources.h"
#include "core/util/ForeignXml.h"
#include "core/util/Versions.h"

namespace
{
// Both pointers are set once in LLVMFuzzerInitialize, which stops the process if there is no user
// database; neither is owned here.
qor::fuzz::CoreUnderTest* underTest = nullptr;
qx::PresetManager* user = nullptr;
int banksAtStart = 0;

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
        // The export goes through text and the parser again, so escaping is tested along with the
        // tree.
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

// A refused load is no finding: its result isn't used, and the core has to play finite samples
// either way.
void loadAndPlay(int bank, int preset)
{
    underTest->core->loadPreset(*user, bank, preset).wasOk();
    underTest->playBlock("an imported preset plays non-finite samples");
}

// Parses a copy first, because the store takes the element away, and then holds the two answers
// against each other: both must accept the preset or both refuse it. The parsed copy is also what
// the export is compared with.
void importPreset(std::unique_ptr<juce::XmlElement> element)
{
    auto copy = std::make_unique<juce::XmlElement>(*element);
    const auto parsed = user->parsePresetXml(copy, "fuzz.tpr");
    const int bank = 0;
    if (!user->storePresetFromXml(true, bank, 0, std::move(element), "fuzz.tpr", true))
    {
        if (parsed)
            qor::fuzz::fail("a preset that parses is refused by the database");
        return;
    }
    if (!parsed)
        qor::fuzz::fail("the database takes a preset that does not parse");
    checkExportOf(*user, bank, 0, *parsed);
    loadAndPlay(bank, 0);
    // The clean-up in LLVMFuzzerTestOneInput only takes away added banks, so a preset put into
    // bank 0 has to go here.
    if (!user->deletePreset(bank, 0, true))
        qor::fuzz::fail("an imported preset cannot be deleted");
}

// Makes the same agreement test as importPreset, for a whole bank. The new bank is still in the
// database on return; the loop in LLVMFuzzerTestOneInput deletes it.
void importBank(std::unique_ptr<juce::XmlElement> element)
{
    auto copy = std::make_unique<juce::XmlElement>(*element);
    const auto parsed = user->parseBankXml(copy, "fuzz.tbk", true);
    if (!user->insertBankFromXml(-1, std::move(element), "fuzz.tbk", true))
    {
        if (parsed)
            qor::fuzz::fail("a bank that parses is refused by the database");
        return;
    }
    if (!parsed)
        qor::fuzz::fail("the database takes a bank that does not parse");

    // The bank inserted at -1 is looked for at the end: with 3 banks before the import, its index
    // is 3.
    const int bank = user->getNumBanks() - 1;
    if (user->getBankName(bank) != parsed->name)
        qor::fuzz::fail("an imported bank has another name");
    // Presets are looked up by their own index and not by a running count, so a bank with gaps is
    // checked at the right places.
    for (const auto& [index, preset] : parsed->presets)
        checkExportOf(*user, bank, index, preset);
    if (!parsed->presets.empty())
        loadAndPlay(bank, parsed->presets.begin()->first);
}

// Two factory banks give up to 2 x 2 x 2 = 8 files, the bank and its first preset in each form,
// such as bank-0-base64; the empty preset comes on top.
void writeSeeds(const juce::File& folder)
{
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
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    underTest = &qor::fuzz::startCoreUnderTest();
    user = qx::PluginResources::getInstance()->getUserPresetManager();
    // importPreset stores into bank 0, so at least one bank must exist.
    if (user == nullptr || !user->isWritable() || user->getNumBanks() == 0)
        qor::fuzz::fail("the user database is not open for writing");
    banksAtStart = user->getNumBanks();
    qor::fuzz::writeSeedsIfAsked(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    auto read = qx::parseForeignXml(data, size);
    // Input that isn't readable XML skips the import and goes straight to the clean-up. A root tag
    // other than "bank" is tried as a preset.
    if (read.wasOk())
    {
        if (read.element->getTagName() == "bank")
            importBank(std::move(read.element));
        else
            importPreset(std::move(read.element));
    }

    // Back to the banks and the state that every run starts from.
    while (user->getNumBanks() > banksAtStart)
        if (!user->deleteBank(user->getNumBanks() - 1, true))
            qor::fuzz::fail("an imported bank cannot be deleted");
    // Undoes what loadAndPlay left in the core.
    underTest->restoreStartState();
    qor::fuzz::dispatchMessages();
    return 0;
}
