#pragma once

#include "editor/assets/GuiAssetList.h"
#include "ui/box/Assets.h"
#include "ui/box/Box.h"

#include <vector>

// The installed asset files, in registry order; filled during static initialisation.
std::vector<const GuiAssetRecord*>& getGuiAssetRegistry();

// The record of one asset.
const GuiAssetRecord& recordOf(GuiAsset asset);

// Points the assets folder at the system data folder's "assets_box" and checks every file in registry order,
// stopping at the first that is missing or differs. True for an empty registry.
[[nodiscard]] bool checkGuiAssets();

// The asset's archive, opened on first use and kept for the process; empty when its file failed the check.
qx::box::Box& boxOf(GuiAsset asset);
// Ends the background decoding of every opened archive; the editor calls it when it goes, so that no decoding
// outlives the window into the process's exit.
void stopGuiAssetPreloading();

#define QOR_GUI_ASSET_ACCESSOR(stem, folder, kind)                                                                     \
    inline qx::box::Box& stem##Box()                                                                                   \
    {                                                                                                                  \
        return boxOf(GuiAsset::stem);                                                                                  \
    }
QOR_GUI_ASSETS(QOR_GUI_ASSET_ACCESSOR)
#undef QOR_GUI_ASSET_ACCESSOR
