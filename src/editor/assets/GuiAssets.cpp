/*
 * Registers a record for each artwork file during static initialisation, then opens each archive
 * on demand. checkGuiAssets sets the assets folder and verifies the registered files, so it
 * belongs before the first boxOf call. That first call settles an asset's path and check result
 * for good; a later checkGuiAssets does not reopen it.
 */
#include "editor/assets/GuiAssets.h"

#include "core/resources/PluginResources.h"

#include "GuiAssetFiles.h"

#include <array>
#include <memory>
#include <mutex>

namespace
{

// This compares lengths only. The table must also follow the enum's order, because recordOf uses
// the enum value as the index.
static_assert(std::size(qor::build::guiAssetFiles) == guiAssetCount, "the artwork tool wrote another table");

// One record per asset, created in table order before the program's entry point runs.
struct AssetDefinitions
{
    AssetDefinitions()
    {
        for (std::size_t n = 0; n < guiAssetCount; ++n)
        {
            const auto& file = qor::build::guiAssetFiles[n];
            records[n] = std::make_unique<GuiAssetRecord>(GuiAssetRecord{file.path, file.size, file.md5});
            getGuiAssetRegistry().push_back(records[n].get());
        }
    }

    std::array<std::unique_ptr<GuiAssetRecord>, guiAssetCount> records;
};

const AssetDefinitions definitions;

// What an asset's first request fixes for the process: its file, its check and the box.
struct OpenedAsset
{
    explicit OpenedAsset(const GuiAssetRecord& record)
        : file(qx::box::getAssetFilePath(&record))
        , verified(qx::box::verifyAsset(&record))
        , box(verified ? file : juce::File())
    {
    }

    // Declaration order matters: box is initialised from file and verified, so it must stay last.
    juce::File file;
    bool verified = false;
    qx::box::Box box;
};

} // namespace

std::vector<const GuiAssetRecord*>& getGuiAssetRegistry()
{
    // A function-local static is constructed on first call, so the registry exists when the
    // AssetDefinitions constructor pushes into it, whatever the initialisation order.
    static std::vector<const GuiAssetRecord*> registry;
    return registry;
}

const GuiAssetRecord& recordOf(GuiAsset asset)
{
    return *definitions.records[static_cast<std::size_t>(asset)];
}

bool checkGuiAssets()
{
    auto* resources = qx::PluginResources::getInstance();
    if (resources == nullptr)
        return false;
    qx::box::setAssetsDirectory(resources->getSystemDataFolder().getChildFile("assets_box"));

    for (const auto* record : getGuiAssetRegistry())
        if (!qx::box::verifyAsset(record))
            return false;
    return true;
}

namespace
{
struct OpenedAssets
{
    std::array<std::once_flag, guiAssetCount> once;
    std::array<std::unique_ptr<OpenedAsset>, guiAssetCount> boxes;
};

OpenedAssets& openedAssets()
{
    static OpenedAssets opened;
    return opened;
}
} // namespace

qx::box::Box& boxOf(GuiAsset asset)
{
    auto& opened = openedAssets();
    const auto n = static_cast<std::size_t>(asset);
    // One flag per asset, so opening one does not block requests for another. If the constructor
    // throws, the flag stays unset and the next call tries again.
    std::call_once(opened.once[n], [&opened, n]
                   { opened.boxes[n] = std::make_unique<OpenedAsset>(recordOf(static_cast<GuiAsset>(n))); });
    return opened.boxes[n]->box;
}

void stopGuiAssetPreloading()
{
    for (auto& asset : openedAssets().boxes)
        if (asset != nullptr)
            asset->box.stopPreloading();
}
