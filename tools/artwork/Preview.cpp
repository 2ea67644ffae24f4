// Composes the drawn archives into one picture of the four panels, to judge the artwork by eye:
//   qor-artwork-preview ASSETS_DIR OUTPUT.png
// Knobs show their middle frame, switches alternate on and off, meters stand at about -10 dB.

#include "editor/assets/PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{

juce::Image imageFrom(const juce::File& archive, const juce::String& name)
{
    juce::ZipFile zip(archive);
    if (const auto* entry = zip.getEntry(name + "@2x.png"))
        if (std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(*entry)); in != nullptr)
            return juce::ImageFileFormat::loadFrom(*in);
    return {};
}

// Archive names are digests that change with the artwork, so the file is found by its extension.
// The search does not descend: an empty folder name means assetsDir itself, and the subfolders'
// archives are left out. It relies on there being one .box per folder, since the first found is
// taken.
juce::File archiveOf(const juce::File& assetsDir, GuiAsset asset)
{
    const auto folder = juce::String(std::string(infoOf(asset).folder));
    const auto dir = folder.isEmpty() ? assetsDir : assetsDir.getChildFile(folder);
    return dir.findChildFiles(juce::File::findFiles, false, "*.box").getFirst();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: qor-artwork-preview ASSETS_DIR OUTPUT.png\n";
        return 2;
    }
    const auto assetsDir = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const auto backgrounds = archiveOf(assetsDir, GuiAsset::backgrounds);

    const std::pair<Panel, const char*> panels[] = {
        {Panel::mid, "bg_mid"}, {Panel::side, "bg_side"}, {Panel::stereo, "bg_stereo"}, {Panel::master, "bg_master"}};
    // Layout sizes are unscaled. At a pixel scale of 2 a panel is 410 pixels high and the whole
    // picture 2060 by 1640.
    const int panelHeight = 205 * assetPixelScale;
    juce::Image out(juce::Image::RGB, 1030 * assetPixelScale, panelHeight * 4, true);
    juce::Graphics g(out);
    int index = 0;
    for (const auto& [panel, name] : panels)
    {
        const int top = index++ * panelHeight;
        const auto origin = backgroundOriginOf(panel);
        // The background goes down first because the controls are painted over it.
        g.drawImageAt(imageFrom(backgrounds, name), 0, top);
        // Counted afresh for each panel, so the first toggle of every panel is shown on.
        int toggles = 0;
        for (const auto& row : rowsOf(panel))
        {
            const auto kind = infoOf(row.asset).kind;
            juce::String frame;
            switch (kind)
            {
            case AssetKind::knob:
                frame = juce::String(knobFrameCount / 2);
                break;
            case AssetKind::selector:
                frame = "1";
                break;
            case AssetKind::toggle:
                frame = (toggles++ % 2) == 0 ? "on" : "off";
                break;
            case AssetKind::lever:
                frame = "down";
                break;
            default:
                frame = juce::String(meterFrameFor(MeterScale::level, -10.0f));
                break;
            }
            const auto image = imageFrom(archiveOf(assetsDir, row.asset), frame);
            // Row position and origin are both in layout units and are scaled after adding, while
            // top is already in pixels.
            g.drawImageAt(image, (row.topLeft.x + origin.x) * assetPixelScale,
                          top + (row.topLeft.y + origin.y) * assetPixelScale);
        }
    }
    juce::FileOutputStream stream(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(out, stream))
    {
        std::cerr << "qor-artwork-preview: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
