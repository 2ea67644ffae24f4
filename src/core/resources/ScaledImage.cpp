#include "core/resources/ScaledImage.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace qx
{

ScaledImage::ScaledImage(juce::Image imageToUse, int pixelScale) : image(std::move(imageToUse)), scale(pixelScale) {}

ScaledImage::ScaledImage(juce::InputStream& stream, int pixelScale) : image(decodeImage(stream)), scale(pixelScale) {}

namespace
{

struct PngSize
{
    size_t width = 0;
    size_t height = 0;
};

// The size in a PNG's header; none for a stream that is not a PNG.
std::optional<PngSize> pngSize(juce::InputStream& stream)
{
    constexpr size_t headerSize = 24;
    constexpr juce::uint8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    juce::uint8 header[headerSize] = {};
    const auto start = stream.getPosition();
    const bool complete = stream.read(header, static_cast<int>(headerSize)) == static_cast<int>(headerSize);
    stream.setPosition(start);
    if (!complete || std::memcmp(header, signature, sizeof(signature)) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return PngSize{static_cast<size_t>(juce::ByteOrder::bigEndianInt(header + 16)),
                   static_cast<size_t>(juce::ByteOrder::bigEndianInt(header + 20))};
}

// The PNG library refuses a side of no pixels or of more than its limit, and JUCE's reader does not survive the
// refusal: its error handler returns where it must jump, and the process dies.
bool isReadablePngSize(const PngSize& size)
{
    constexpr size_t sideLimit = 1000000;
    return size.width > 0 && size.height > 0 && size.width <= sideLimit && size.height <= sideLimit;
}

// The bytes that JUCE's PNG reader takes at once for an image of this size: its rows in the file's format, the row
// pointers and the image itself, plus room for what the reader and the image keep beside them.
size_t pngDecodingBytes(const PngSize& size)
{
    constexpr size_t margin = size_t(1) << 20;
    constexpr size_t pixelBytes = 4;
    return 2 * size.width * size.height * pixelBytes + size.height * sizeof(void*) + margin;
}

std::mutex& decodingLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

juce::Image decodeImage(juce::InputStream& stream)
{
    const auto size = pngSize(stream);
    if (!size.has_value())
        return juce::ImageFileFormat::loadFrom(stream);
    if (!isReadablePngSize(*size))
        return {};

    // One PNG at a time, so that the memory found free is still free when the reader asks for it.
    const std::lock_guard<std::mutex> held(decodingLock());
    void* room = std::malloc(pngDecodingBytes(*size));
    if (room == nullptr)
        throw std::bad_alloc();
    std::free(room);
    return juce::ImageFileFormat::loadFrom(stream);
}

int ScaledImage::scaleFromName(const juce::String& fileName)
{
    auto suffix = fileName.contains("@") ? fileName.fromLastOccurrenceOf("@", false, false) : fileName;
    suffix = suffix.upToFirstOccurrenceOf(".", false, false);
    if (suffix.length() == 2 && suffix[1] == 'x' && juce::CharacterFunctions::isDigit(suffix[0]))
        return suffix[0] - '0';
    return 0;
}

void ScaledImage::computeBounds() const
{
    if (floatBounds.has_value())
        return;
    // A null image, or one without a scale, has no logical size.
    if (!isDrawable())
    {
        floatBounds = juce::Rectangle<float>();
        intBounds = juce::Rectangle<int>();
        return;
    }
    const float width = static_cast<float>(image.getWidth()) / static_cast<float>(scale);
    const float height = static_cast<float>(image.getHeight()) / static_cast<float>(scale);
    floatBounds = juce::Rectangle<float>(0.0f, 0.0f, width, height);
    intBounds = juce::Rectangle<int>(0, 0, static_cast<int>(width), static_cast<int>(height));
}

const juce::Rectangle<int>& ScaledImage::getBounds() const
{
    computeBounds();
    return *intBounds;
}

const juce::Rectangle<float>& ScaledImage::getFloatBounds() const
{
    computeBounds();
    return *floatBounds;
}

bool ScaledImage::hasIntegralSize() const
{
    computeBounds();
    return floatBounds->getWidth() == static_cast<float>(intBounds->getWidth()) &&
           floatBounds->getHeight() == static_cast<float>(intBounds->getHeight());
}

void ScaledImage::drawAt(juce::Graphics& g, int x, int y) const
{
    if (!isDrawable())
        return;
    const juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / static_cast<float>(scale)));
    g.drawImageAt(image, x * scale, y * scale, false);
}

void ScaledImage::drawSubImage(juce::Graphics& g, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const
{
    if (!isDrawable())
        return;
    const juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / static_cast<float>(scale)));
    g.drawImage(image, dx * scale, dy * scale, dw * scale, dh * scale, sx * scale, sy * scale, sw * scale, sh * scale,
                false);
}

void ScaledImage::draw(juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const
{
    drawSubImage(g, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

juce::Rectangle<int> findOpaqueBounds(const juce::Image& image)
{
    if (!image.isValid())
        return {};

    const int width = image.getWidth();
    const int height = image.getHeight();
    const auto opaque = [&image](int x, int y) { return image.getPixelAt(x, y).getAlpha() == 255; };
    const auto rowHasOpaque = [&](int y)
    {
        for (int x = 0; x < width; ++x)
            if (opaque(x, y))
                return true;
        return false;
    };

    int top = 0;
    while (top < height && !rowHasOpaque(top))
        ++top;
    if (top == height)
        return {};
    int bottom = height - 1;
    while (bottom > top && !rowHasOpaque(bottom))
        --bottom;

    const auto columnHasOpaque = [&](int x)
    {
        for (int y = top; y <= bottom; ++y)
            if (opaque(x, y))
                return true;
        return false;
    };
    int left = 0;
    while (!columnHasOpaque(left))
        ++left;
    int right = width - 1;
    while (right > left && !columnHasOpaque(right))
        --right;

    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace qx
