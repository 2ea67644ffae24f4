/*
 * Serves images, fonts and drawables out of a zip archive. The constructor only sorts the entries
 * into tables by name; pictures, apart from the hit-test mask, and fonts are decoded on first
 * request and then kept. Image requests and the preload thread meet in loadImage, where a lock per
 * frame keeps them apart. purge later drops the pictures nobody else holds, and the next request
 * decodes them again.
 */
#include "ui/box/Box.h"

#include "core/resources/Rc4.h"
#include "core/resources/Typefaces.h"

#include <sched.h>

#include <atomic>
#include <mutex>
#include <new>

namespace qx::box
{

const juce::Identifier Box::fileNameProperty{"file_name"};

namespace
{

// A static object, because getImage returns a reference that must outlive the call.
const ScaledImage& missingImage()
{
    static const ScaledImage image;
    return image;
}

const ScaledImage& outOfRangeImage()
{
    static const ScaledImage image;
    return image;
}

// Shared by all boxes and raised from whichever thread decodes, hence atomic.
std::atomic<int> framesLostForMemory{0};

bool hasCipherEnding(const juce::String& storedName)
{
    return storedName.endsWithIgnoreCase(".rc4");
}

juce::String stemOf(const juce::String& name)
{
    return name.contains(".") ? name.upToLastOccurrenceOf(".", false, false) : name;
}

// A png's key drops the extension, then the "@" suffix.
juce::String pngKeyOf(const juce::String& name)
{
    const auto stem = stemOf(name);
    return stem.contains("@") ? stem.upToLastOccurrenceOf("@", false, false) : stem;
}

} // namespace

namespace
{

void createAndDropLazyGraphics()
{
    const juce::Image pixel(juce::Image::RGB, 1, 1, true);
    const juce::Image none;
    const juce::DrawableComposite composite;
    const juce::DrawablePath path;
    const juce::ColourGradient gradient;
    const auto typeface = juce::Typeface::createSystemTypefaceFor(juce::Font());
    juce::CustomTypeface custom;
    custom.addGlyph(32, juce::Path(), 10.0f);

    // JUCE's table of image decoders is built here, inside the first box's construction, so that it outlives every
    // box: a box kept until exit may still be decoding on its preload thread.
    juce::MemoryInputStream nothing(nullptr, 0, false);
    juce::ignoreUnused(juce::ImageFileFormat::loadFrom(nothing));
}

} // namespace

void warmUpGraphics()
{
    // Other threads that arrive during the first call wait until it has finished.
    static std::once_flag once;
    std::call_once(once, createAndDropLazyGraphics);
}

Box::Box(const juce::File& archive) : file(archive)
{
    warmUpGraphics();

    // Leaves a box with empty tables: images come back null, and fonts as nullptr.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return;

    zip = std::make_unique<juce::ZipFile>(file);
    const int numEntries = zip->getNumEntries();
    frames.reserve(static_cast<size_t>(numEntries));

    std::map<juce::int64, size_t> numbered;
    for (int index = 0; index < numEntries; ++index)
    {
        const auto name = getEntryName(index);
        if (name.endsWithIgnoreCase(".png"))
        {
            // The lock sits behind a pointer because a SpinLock can't be moved, while the records
            // of a vector must be.
            frames.push_back({index, std::make_unique<juce::SpinLock>(), std::nullopt});
            const size_t record = frames.size() - 1;
            const auto key = pngKeyOf(name);
            // A later png with the same key replaces the earlier one, whereas for fonts and
            // drawables the first entry wins.
            framesByName[key] = record;
            // Names made of digits form the animation. The map sorts them as numbers, so 2, 9 and
            // 10 become positions 0, 1 and 2 and gaps close up.
            if (key.containsOnly("0123456789"))
                numbered[key.getLargeIntValue()] = record;
        }
        else if (name.endsWithIgnoreCase(".typeface") || name.endsWithIgnoreCase(".ttf"))
            fonts.try_emplace(stemOf(name), FontEntry{index, std::nullopt});
        else if (name.endsWithIgnoreCase(".svg"))
            drawables.try_emplace(stemOf(name), index);
    }

    purgeTimer.function = [this] { purge(); };

    for (const auto& [number, record] : numbered)
        frameOrder.push_back(record);

    hitTestImage = getImage("_hit_test");
    // A mask stored without a scale suffix is read pixel for pixel rather than dividing by zero.
    if (!hitTestImage.isNull() && hitTestImage.getScale() <= 0)
        hitTestImage = ScaledImage(hitTestImage.getImage(), 1);
}

Box::~Box()
{
    // The thread uses this box's archive and frames, so it has to end before the members are
    // destroyed.
    stopPreloading();
    purgeTimer.stopTimer();
}

void Box::stopPreloading()
{
    // stopThread also wakes a thread still waiting for the first frame request; it then sees the
    // exit flag before decoding anything.
    if (preloadThread != nullptr)
        preloadThread->stopThread(1000);
    preloadThread.reset();
    // Clearing both flags lets preloadFrames be called anew.
    preloadRequested = false;
    preloadReleased = false;
}

// Hides the cipher ending, so "a.png.rc4" is handled as "a.png" everywhere except in readEntry.
juce::String Box::getEntryName(int index) const
{
    const auto& stored = zip->getEntry(index)->filename;
    return hasCipherEnding(stored) ? stored.upToLastOccurrenceOf(".", false, false) : stored;
}

juce::MemoryBlock Box::readEntry(int index) const
{
    juce::MemoryBlock data;
    if (std::unique_ptr<juce::InputStream> stream{zip->createStreamForEntry(index)})
        stream->readIntoMemoryBlock(data);

    // Asks the stored name, since getEntryName has already removed the ending looked for here.
    if (hasCipherEnding(zip->getEntry(index)->filename))
    {
        // A fresh cipher for each entry, because RC4 carries state from byte to byte; this way
        // entries can be read in any order.
        Rc4 cipher;
        cipher.init(archiveKey().data(), archiveKey().size(), 0);
        cipher.process(static_cast<uint8_t*>(data.getData()), data.getSize());
    }
    return data;
}

// Holding the frame's lock while decoding means two threads asking for one frame decode it once,
// while other frames stay available. The returned reference is good until a purge drops the image,
// so whoever needs it longer must keep a copy.
const ScaledImage& Box::loadImage(size_t frameIndex)
{
    auto& frame = frames[frameIndex];
    const juce::SpinLock::ScopedLockType sl(*frame.lock);
    if (!frame.image.has_value())
    {
        // Frames are drawn from paint calls and the preload thread, where a failure may not escape: without the
        // memory for it a frame stays a null image, which the next purge drops to be tried again.
        ScaledImage decoded;
        try
        {
            const auto data = readEntry(frame.zipIndex);
            const auto name = getEntryName(frame.zipIndex);
            juce::MemoryInputStream stream(data, false);
            decoded = ScaledImage(stream, ScaledImage::scaleFromName(name));
            // A png that failed to decode stays a null image, which has no properties to set.
            if (!decoded.isNull())
                decoded.getImage().getProperties()->set(fileNameProperty, name);
        }
        catch (const std::bad_alloc&)
        {
            decoded = ScaledImage();
            ++framesLostForMemory;
        }
        frame.image = std::move(decoded);
    }
    return *frame.image;
}

const ScaledImage& Box::getImage(const juce::String& name)
{
    const auto found = framesByName.find(name);
    return found != framesByName.end() ? loadImage(found->second) : missingImage();
}

const ScaledImage& Box::getFrame(int position)
{
    // As unsigned, a negative position turns into a huge number, so this one comparison rejects
    // both ends.
    if (static_cast<unsigned>(position) >= static_cast<unsigned>(getNumFrames()))
        return outOfRangeImage();

    const auto& image = loadImage(frameOrder[static_cast<size_t>(position)]);
    // The waiting thread is released only after the requested frame is loaded, so the two don't
    // compete for it.
    if (preloadRequested && preloadMode == PreloadFrames::onFirstFrameRequest && !preloadReleased)
    {
        preloadReleased = true;
        if (preloadThread != nullptr)
            preloadThread->notify();
    }
    return image;
}

void Box::preloadFrames(PreloadFrames mode)
{
    // The first mode stays in force until stopPreloading.
    if (preloadRequested)
        return;
    preloadMode = mode;
    preloadRequested = true;
    if (mode == PreloadFrames::immediately)
        preloadReleased = true;

    if (getNumFrames() == 0)
        return;

    preloadThread = std::make_unique<LambdaThread>("box preload");
    const bool waitForRequest = mode == PreloadFrames::onFirstFrameRequest;
    auto* thread = preloadThread.get();
    preloadThread->start(
        [this, thread, waitForRequest]
        {
            if (waitForRequest)
                thread->wait(-1);
            // Needs no lock, as frameOrder doesn't change after the constructor.
            for (const auto record : frameOrder)
            {
                // Checked between frames, so stopping waits for one decode at most.
                if (thread->threadShouldExit())
                    return;
                loadImage(record);
                sched_yield();
            }
        });
}

// The result is kept even if it is null, and purge doesn't touch fonts. Unlike frames, entries
// have no lock, so calls must not overlap.
juce::Typeface::Ptr Box::loadTypeface(FontEntry& entry)
{
    if (!entry.typeface.has_value())
    {
        const auto data = readEntry(entry.zipIndex);
        if (getEntryName(entry.zipIndex).endsWithIgnoreCase(".typeface"))
        {
            juce::MemoryInputStream stream(data, false);
            entry.typeface = readSerialisedTypeface(stream);
        }
        else
            entry.typeface = createTypefaceFromFontData(data.getData(), data.getSize());
    }
    return *entry.typeface;
}

juce::Typeface::Ptr Box::getTypeface(const juce::String& name)
{
    const auto found = fonts.find(name);
    return found != fonts.end() ? loadTypeface(found->second) : nullptr;
}

juce::Font Box::getFont(const juce::String& name, float height)
{
    return fontFromTypeface(getTypeface(name), height);
}

juce::Rectangle<int> Box::getOpaqueBounds()
{
    if (!opaqueBounds.has_value() && hitTestImage.isNull())
        opaqueBounds = juce::Rectangle<int>();
    if (!opaqueBounds.has_value())
    {
        // Pixels (3, 4, 10 x 5) at scale 2 become (1.5, 2, 5 x 2.5), and rounding outwards gives
        // (1, 2, 6 x 3), so no opaque pixel falls outside.
        const auto pixels = findOpaqueBounds(hitTestImage.getImage());
        const float s = static_cast<float>(hitTestImage.getScale());
        const auto logical = juce::Rectangle<float>(
            static_cast<float>(pixels.getX()) / s, static_cast<float>(pixels.getY()) / s,
            static_cast<float>(pixels.getWidth()) / s, static_cast<float>(pixels.getHeight()) / s);
        opaqueBounds = logical.getSmallestIntegerContainer();
    }
    return *opaqueBounds;
}

// A reference count of 1 means that only the frame itself holds the picture. Preloaded frames
// nobody has copied are therefore dropped as well.
void Box::purge()
{
    for (auto& frame : frames)
    {
        const juce::SpinLock::ScopedLockType sl(*frame.lock);
        // A null image (a png that failed to decode) holds nothing and is dropped too, to be tried again later.
        if (frame.image.has_value() && (frame.image->isNull() || frame.image->getImage().getReferenceCount() == 1))
            frame.image.reset();
    }
    // Makes each start of the timer good for a single purge.
    purgeTimer.stopTimer();
}

int Box::getFramesLostForMemory()
{
    return framesLostForMemory.load();
}

// Null images from failed decodes count too, until a purge removes them. Frames are locked one at
// a time, so during preloading the sum is only a snapshot.
int Box::getNumDecodedImages() const
{
    int count = 0;
    for (const auto& frame : frames)
    {
        const juce::SpinLock::ScopedLockType sl(*frame.lock);
        count += frame.image.has_value() ? 1 : 0;
    }
    return count;
}

} // namespace qx::box
