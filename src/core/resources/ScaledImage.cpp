#include "core/resources/ScaledImage.h"

namespace qx
{

ScaledImage::ScaledImage(juce::Image imageToUse, int pixelScale) : image(std::move(imageToUse)), scale(pixelScale) {}

ScaledImage::ScaledImage(juce::InputStream& stream, int pixelScale)
    : image(juce::ImageFileFormat::loadFrom(stream))
    , scale(pixelScale)
{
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
