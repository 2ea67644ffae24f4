#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace qx
{

// An image with its pixel density (1 or 2 pixels per logical unit), drawn at logical coordinates so that its
// pixels land one to one on a display of that density. Copies share the pixels.
class ScaledImage
{
public:
    ScaledImage() = default;
    ScaledImage(juce::Image imageToUse, int pixelScale);
    // Throws std::bad_alloc when the pixels can't be given memory (see decodeImage).
    ScaledImage(juce::InputStream& stream, int pixelScale);

    // The digit of a "@<digit>x" suffix before the extension; 0 when there is none.
    static int scaleFromName(const juce::String& fileName);

    const juce::Image& getImage() const { return image; }
    int getScale() const { return scale; }
    bool isNull() const { return !image.isValid(); }

    const juce::Rectangle<int>& getBounds() const;
    const juce::Rectangle<float>& getFloatBounds() const;
    int getWidth() const { return getBounds().getWidth(); }
    int getHeight() const { return getBounds().getHeight(); }
    float getFloatHeight() const { return getFloatBounds().getHeight(); }
    bool hasIntegralSize() const;

    void drawAt(juce::Graphics& g, int x, int y) const;
    void drawSubImage(juce::Graphics& g, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
    void draw(juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const;

private:
    void computeBounds() const;
    bool isDrawable() const { return image.isValid() && scale > 0; }

    juce::Image image;
    int scale = 0;
    mutable std::optional<juce::Rectangle<int>> intBounds;
    mutable std::optional<juce::Rectangle<float>> floatBounds;
};

// JUCE's image decoders, with two guards: a PNG whose pixels can't be given memory throws std::bad_alloc, where
// JUCE's own PNG reader would write through the buffers it failed to get, and one of a size that the PNG library
// refuses is a null image, where that reader would end the process.
[[nodiscard]] juce::Image decodeImage(juce::InputStream& stream);

// The smallest pixel rectangle holding every fully opaque pixel; empty when there is none.
juce::Rectangle<int> findOpaqueBounds(const juce::Image& image);

} // namespace qx
