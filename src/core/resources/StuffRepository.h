#pragma once

#include "core/resources/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qx
{

// The interface resources that are not widget sprites: typefaces, drawings, images, XML documents and named points
// and rectangles, read from one ciphered archive and kept under path keys ("/fonts/<name>", "/vector/trash").
class StuffRepository
{
public:
    StuffRepository();
    virtual ~StuffRepository();

    // False when the file is missing or its MD5 differs from the expected one; then nothing is stored.
    bool loadArchive(const juce::File& file, const juce::String& expectedMd5);
    void addEntries(juce::ZipFile& zip);
    virtual void addEntry(const juce::String& key, const juce::String& name, juce::InputStream& stream);

    bool hasImage(const juce::String& name) const;
    const ScaledImage& getImage(const juce::String& name) const;
    juce::Drawable* getDrawable(const juce::String& path) const;
    const juce::Typeface::Ptr& getFont(const juce::String& name) const;
    const juce::XmlElement* getXml(const juce::String& key) const;
    std::optional<juce::Point<int>> getPoint(const juce::String& key) const;
    std::optional<juce::Rectangle<int>> getRectangle(const juce::String& key) const;

    // The primary display's scale, read once per process; stored images are resampled to it, rounded.
    static double getDisplayScale();
    // Loads into this repository as if the display had this scale (0 goes back to the display's own).
    void useDisplayScale(double scale) { scaleOverride = scale; }

private:
    double effectiveDisplayScale() const { return scaleOverride > 0.0 ? scaleOverride : getDisplayScale(); }
    void readPoints(const juce::String& prefix, juce::InputStream& stream);
    void readRectangles(const juce::String& prefix, juce::InputStream& stream);

    std::map<juce::String, std::unique_ptr<juce::XmlElement>> xmlDocuments;
    std::map<juce::String, juce::Point<int>> points;
    std::map<juce::String, juce::Rectangle<int>> rectangles;
    std::map<juce::String, ScaledImage> images;
    std::map<juce::String, std::unique_ptr<juce::Drawable>> drawables;
    std::map<juce::String, juce::Typeface::Ptr> typefaces;
    double scaleOverride = 0.0;

    JUCE_DECLARE_NON_COPYABLE(StuffRepository)
};

} // namespace qx
