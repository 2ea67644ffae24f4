#pragma once

#include "core/resources/ScaledImage.h"
#include "core/threads/LambdaThread.h"
#include "ui/widgets/LambdaAdapters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qx::box
{

// A sprite archive: one ZIP per widget kind holding its numbered animation frames, named still images, fonts,
// drawings and an optional "_hit_test" mask. Images are decoded on first request (or ahead of time on a "box
// preload" thread) and dropped again by purge() when only the box still holds them.
class Box
{
public:
    enum class PreloadFrames
    {
        immediately = 0,
        onFirstFrameRequest = 1
    };

    explicit Box(const juce::File& file);
    ~Box();

    const ScaledImage& getImage(const juce::String& name);
    int getNumFrames() const { return static_cast<int>(frameOrder.size()); }
    const ScaledImage& getFrame(int position);
    void preloadFrames(PreloadFrames mode);
    // Stops a preload under way; frames not decoded yet are decoded when asked for, and a later request may
    // preload again. Decoding must end before the process tears down the image formats.
    void stopPreloading();

    juce::Typeface::Ptr getTypeface(const juce::String& name);
    // The default font at that height when the box has no such typeface.
    juce::Font getFont(const juce::String& name, float height);

    const ScaledImage& getHitTestImage() const { return hitTestImage; }
    // The mask's fully opaque area in logical units, computed once.
    juce::Rectangle<int> getOpaqueBounds();
    bool hasPngEntries() const { return !frames.empty(); }

    void purge();
    LambdaTimer& getPurgeTimer() { return purgeTimer; }
    const juce::File& getFile() const { return file; }

    // How many frame records hold a decoded image now.
    int getNumDecodedImages() const;
    // How many frames of any box found no memory to be decoded in, since the process started.
    static int getFramesLostForMemory();

    static const juce::Identifier fileNameProperty;

private:
    struct Frame
    {
        int zipIndex = 0;
        std::unique_ptr<juce::SpinLock> lock;
        std::optional<ScaledImage> image;
    };

    struct FontEntry
    {
        int zipIndex = 0;
        std::optional<juce::Typeface::Ptr> typeface;
    };

    juce::String getEntryName(int index) const;
    juce::MemoryBlock readEntry(int index) const;
    const ScaledImage& loadImage(size_t frameIndex);
    juce::Typeface::Ptr loadTypeface(FontEntry& entry);

    juce::File file;
    std::unique_ptr<juce::ZipFile> zip;
    std::vector<Frame> frames;
    std::map<juce::String, size_t> framesByName;
    std::vector<size_t> frameOrder;
    ScaledImage hitTestImage;
    std::optional<juce::Rectangle<int>> opaqueBounds;
    std::map<juce::String, FontEntry> fonts;
    std::map<juce::String, int> drawables; // indexed by name only; nothing reads them yet

    bool preloadRequested = false;
    PreloadFrames preloadMode = PreloadFrames::immediately;
    bool preloadReleased = false;
    std::unique_ptr<LambdaThread> preloadThread;
    LambdaTimer purgeTimer;

    JUCE_DECLARE_NON_COPYABLE(Box)
};

// Creates and drops one of each graphics object that JUCE builds lazily, so that the first widget drawn later
// pays nothing for it. Runs once per process.
void warmUpGraphics();

} // namespace qx::box
