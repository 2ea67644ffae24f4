// Draws the editor's 55 sprite archives and writes the table of their sizes and digests:
//   qor-artwork ASSETS_DIR TABLE_HEADER REGULAR.ttf SEMIBOLD.ttf BOLD.ttf SCRIBBLE.otf
// Each archive is named by its own MD5 and lies in a folder named after its asset (the backgrounds directly in
// ASSETS_DIR). Archives of an earlier drawing are removed first.

#include "ArchiveWriter.h"
#include "Artwork.h"

#include "product/Catalog.h"
#include "product/engine/QorPlixDSP.h"

#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace
{

// The values printed round each kind of knob; the rest of the ticks are unlabelled.
struct ScaleDesign
{
    // Matched against the end of a parameter id, so one design serves every id that shares the
    // ending.
    const char* suffix;
    // Values are in the parameter's own units and become positions only when a scale is looked up.
    std::vector<float> labelled;
    std::vector<float> minor;
    // For rows whose own unit is empty.
    const char* unit = "";
};

// The first matching suffix wins, so an ending that contains another one must stand before it. The
// order of values inside a design does not affect where they are placed.
const std::vector<ScaleDesign> designs{
    {"in_trim", {-12, -6, 0, 6, 12}, {-9, -3, 3, 9}},
    {"out_trim", {-12, -6, 0, 6, 12}, {-9, -3, 3, 9}},
    {"drive", {1, 6, 11}, {2, 3, 4, 5, 7, 8, 9, 10}},
    {"density", {0, 5, 10}, {1, 2, 3, 4, 6, 7, 8, 9}},
    {"eq_low_gain", {-9, 0, 9}, {-6, -3, 3, 6}},
    {"eq_high_gain", {-9, 0, 9}, {-6, -3, 3, 6}},
    {"eq_low_freq", {30, 50, 70, 90}, {}, "Hz"},
    {"eq_high_freq", {8000, 12000, 16000, 20000}, {}, "Hz"},
    {"threshold", {10, 5, 0, -5, -10}, {7.5f, 2.5f, -2.5f, -7.5f}},
    {"xover", {3000, 5000, 8000, 12000, 20000}, {4000, 6000, 10000, 16000}},
    {"shuffle", {40, 100, 200, 300, 400}, {70, 150, 250, 350}},
    {"space", {-12, -6, 0, 6, 12}, {-9, -3, 3, 9}},
    {"width", {-6, -3, 0, 3, 6}, {-4.5f, -1.5f, 1.5f, 4.5f}},
    {"shine", {0, 50, 100, 150, 200}, {25, 75, 125, 175}},
    {"amount", {0, 50, 100, 150, 200}, {25, 75, 125, 175}},
    {"mix", {0, 25, 50, 75, 100}, {12.5f, 37.5f, 62.5f, 87.5f}},
};

// Thousands are shortened, so 12000 becomes "12k", and never take a plus sign. Smaller values are
// rounded to whole numbers: on a signed scale 6 gives "+6" while 0 stays "0".
juce::String textOf(float value, bool signedScale)
{
    if (std::abs(value) >= 1000.0f)
        return juce::String(value / 1000.0f, 0) + "k";
    const auto text = juce::String(static_cast<int>(std::lround(value)));
    return signedScale && value > 0.0f ? "+" + text : text;
}

// The returned lookup keeps a raw pointer obtained from the catalog, so the catalog must outlive
// it. The workers call it concurrently. It builds its result in a local and only reads what it
// captured, and new code here has to keep to that.
qor::art::ScaleLookup makeScales(const Catalog& catalog)
{
    const auto* effect = catalog.findEffect(Catalog::effectId);
    return [effect](const char* parameterId, bool selector)
    {
        qor::art::KnobScale scale;
        const auto* parameter = effect->findParameter(parameterId);
        if (parameter == nullptr)
            return scale;
        if (selector)
        {
            for (int n = 0; n < selectorFrameCount; ++n)
            {
                // Spreads the positions evenly with both ends included: five frames would give 0,
                // 0.25, 0.5, 0.75 and 1. Dividing by the count minus one needs at least two
                // frames.
                const float x = static_cast<float>(n) / static_cast<float>(selectorFrameCount - 1);
                scale.ticks.push_back({x, parameter->getTextForNormalisedValue(x, false)});
            }
            scale.unit = "Hz";
            return scale;
        }
        const auto& row = QorPlixDSP::rows[static_cast<size_t>(parameter->getEngineIndex())];
        const juce::String id(parameterId);
        for (const auto& design : designs)
            if (id.endsWith(design.suffix))
            {
                // A range that reaches below zero, such as -12 to 12, prints its positive values
                // with a plus.
                const bool signedScale = row.min < 0.0f || row.max < 0.0f;
                for (auto value : design.labelled)
                {
                    // The conversion goes through the engine row, so each tick lands where the
                    // knob points at that value, not at an even spacing.
                    const float x = valueToNormalised(row, value);
                    scale.ticks.push_back({x, textOf(value, signedScale)});
                }
                for (auto value : design.minor)
                    scale.ticks.push_back({valueToNormalised(row, value), {}});
                scale.unit = design.unit;
                break;
            }
        // Runs after the design search so that the row's own unit replaces the design's. A
        // parameter without a design still gets its unit here, but no ticks.
        if (row.unit != nullptr && *row.unit != '\0')
            scale.unit = row.unit;
        return scale;
    };
}

juce::MemoryBlock pngOf(const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

// A finished archive waits in memory until all assets are drawn, so a drawing failure leaves the
// files on disk untouched.
struct DrawnAsset
{
    juce::MemoryBlock archive;
    juce::String md5;
};

// Hands the failure back instead of printing it, because it runs on a worker thread and main
// reports after the join.
juce::Result addFont(qor::pack::ArchiveWriter& writer, const juce::String& name, const juce::File& file)
{
    return writer.addFile(name + ".ttf", file, false);
}

// Null means the file could not be read or JUCE made no typeface of it; main checks for both at
// once.
juce::Typeface::Ptr loadTypeface(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
    {
        std::cerr << "usage: qor-artwork ASSETS_DIR TABLE_HEADER REGULAR.ttf SEMIBOLD.ttf BOLD.ttf SCRIBBLE.otf\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto assetsDir = cwd.getChildFile(juce::String::fromUTF8(argv[1]));
    const auto header = cwd.getChildFile(juce::String::fromUTF8(argv[2]));
    const juce::File regularFile = cwd.getChildFile(juce::String::fromUTF8(argv[3]));
    const juce::File scribbleFile = cwd.getChildFile(juce::String::fromUTF8(argv[6]));

    const qor::art::Typefaces faces{loadTypeface(regularFile),
                                    loadTypeface(cwd.getChildFile(juce::String::fromUTF8(argv[4]))),
                                    loadTypeface(cwd.getChildFile(juce::String::fromUTF8(argv[5])))};
    // The scribble font is only checked for existence here. Its data is first needed when a worker
    // packs it, and an error there goes into failures.
    if (faces.regular == nullptr || faces.semibold == nullptr || faces.bold == nullptr || !scribbleFile.existsAsFile())
    {
        std::cerr << "qor-artwork: cannot read the typefaces\n";
        return 1;
    }

    const Catalog catalog;
    const auto scales = makeScales(catalog);

    // Both vectors get their full size before the threads start. Each worker writes only to the
    // slot of the index it claimed, so no lock is needed and nothing is reallocated under a
    // running thread.
    std::vector<DrawnAsset> drawn(guiAssetCount);
    std::vector<juce::String> failures(guiAssetCount);
    std::atomic<size_t> nextAsset{0};
    const auto worker = [&]
    {
        // The atomic increment returns the old value, so no two workers get the same asset: one
        // takes 0, the next 1. Each worker stops at its first index past the end, leaving the
        // counter above guiAssetCount.
        for (size_t n = nextAsset++; n < guiAssetCount; n = nextAsset++)
        {
            const auto asset = static_cast<GuiAsset>(n);
            qor::pack::ArchiveWriter writer;
            const auto kind = infoOf(asset).kind;
            if (kind == AssetKind::fonts)
            {
                // A failure is only recorded. The worker goes on with the other assets, and main
                // discards the whole result later.
                if (const auto r = addFont(writer, "Myriad Pro Regular", regularFile); r.failed())
                    failures[n] = r.getErrorMessage();
            }
            else
            {
                // JUCE reads the OpenType data under a .ttf name as well.
                if (kind == AssetKind::scribble)
                    if (const auto r = addFont(writer, "Marker Felt Thin", scribbleFile); r.failed())
                        failures[n] = r.getErrorMessage();
                for (const auto& [name, image] : qor::art::drawAsset(asset, faces, scales))
                    writer.add(name + "@" + juce::String(assetPixelScale) + "x.png", pngOf(image));
            }
            drawn[n].archive = writer.build();
            // The digest covers the complete archive bytes, so it must follow build(). It serves
            // as both the file name and the table entry.
            drawn[n].md5 = juce::MD5(drawn[n].archive).toHexString();
        }
    };
    // A few threads: the knobs and meters are thousands of small images.
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(worker);
    // The workers hold references to main's locals, and their results may be read only once all
    // have ended.
    for (auto& t : threads)
        t.join();
    // Reports the first failure in asset order and leaves before any old archive is deleted.
    for (const auto& failure : failures)
        if (failure.isNotEmpty())
        {
            std::cerr << "qor-artwork: " << failure << "\n";
            return 1;
        }

    // Only this drawing's archives stay.
    for (const auto& old : assetsDir.findChildFiles(juce::File::findFiles, true, "*.box"))
        old.deleteFile();

    juce::String table;
    table << "#pragma once\n\n// Written by the artwork tool: the size and MD5 of every asset archive, in registry "
             "order.\n\n"
          << "#include <cstdint>\n\nnamespace qor::build\n{\n\nstruct GuiAssetFile\n{\n    const char* path;\n"
          << "    int32_t size;\n    const char* md5;\n};\n\ninline constexpr GuiAssetFile guiAssetFiles[] = {\n";
    // Row n of the table describes the asset whose enum value is n, the same index the workers
    // used, so the order must not change.
    for (size_t n = 0; n < guiAssetCount; ++n)
    {
        const auto folder = juce::String(std::string(guiAssetInfo[n].folder));
        // The path is relative to assetsDir: a folder "knobs" would give "knobs/<md5>.box", and an
        // empty folder just "<md5>.box".
        const auto path = (folder.isEmpty() ? juce::String() : folder + "/") + drawn[n].md5 + ".box";
        const auto target = assetsDir.getChildFile(path);
        // The folder is created first because the write needs it; createDirectory also succeeds
        // when it already exists.
        if (!target.getParentDirectory().createDirectory() ||
            !target.replaceWithData(drawn[n].archive.getData(), drawn[n].archive.getSize()))
        {
            std::cerr << "qor-artwork: cannot write " << target.getFullPathName() << "\n";
            return 1;
        }
        table << "    {\"" << path << "\", " << static_cast<int>(drawn[n].archive.getSize()) << ", \"" << drawn[n].md5
              << "\"},\n";
    }
    // The header is written last, after every archive is in place, so a failed archive write never
    // leaves a new table naming missing files.
    table << "};\n\n} // namespace qor::build\n";

    // Rewritten only when it changes, so that an unchanged drawing compiles nothing again.
    if (header.loadFileAsString() != table && !header.replaceWithText(table))
    {
        std::cerr << "qor-artwork: cannot write " << header.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
