#include "core/resources/StuffRepository.h"

#include "core/resources/Rc4.h"
#include "core/resources/Typefaces.h"
#include "core/util/ComponentHelpers.h"

#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace qx
{

namespace
{

std::atomic<double> displayScale{0.0};

bool endsWith(const juce::String& text, const char* suffix)
{
    return text.endsWithIgnoreCase(suffix);
}

juce::String withoutExtension(const juce::String& name)
{
    return name.contains(".") ? name.upToLastOccurrenceOf(".", false, false) : name;
}

// Leading white space, an optional "-", then digits up to the first non-digit; no digits gives 0.
int parseLeadingInt(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (!p.isEmpty() && juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    bool negative = false;
    if (*p == '-')
    {
        negative = true;
        ++p;
    }
    juce::int64 value = 0;
    for (; !p.isEmpty() && juce::CharacterFunctions::isDigit(*p); ++p)
        value = std::min<juce::int64>(value * 10 + (*p - '0'), std::numeric_limits<int>::max());
    return static_cast<int>(negative ? -value : value);
}

// One record per line: the comment from "#" on is dropped, then the line is trimmed; empty lines are skipped.
template <typename Handler>
void forEachRecord(juce::InputStream& stream, Handler&& handler)
{
    juce::StringArray lines;
    lines.addLines(stream.readEntireStreamAsString());
    for (auto line : lines)
    {
        line = line.upToFirstOccurrenceOf("#", false, false).trim();
        if (line.isEmpty())
            continue;
        const auto name = line.upToFirstOccurrenceOf(":", false, false).trim();
        const auto rest = line.fromFirstOccurrenceOf(":", false, false);
        handler(name, rest);
    }
}

// JUCE's reader hands back a partial element for damaged text; only a clean parse counts.
std::unique_ptr<juce::XmlElement> parseCleanXml(juce::InputStream& stream)
{
    juce::XmlDocument document(stream.readEntireStreamAsString());
    auto element = document.getDocumentElement();
    if (document.getLastParseError().isNotEmpty())
        return nullptr;
    return element;
}

juce::String folderPrefixOf(const juce::String& key)
{
    return key.upToLastOccurrenceOf("/", true, false);
}

} // namespace

StuffRepository::StuffRepository() = default;

StuffRepository::~StuffRepository() = default;

double StuffRepository::getDisplayScale()
{
    if (const double known = displayScale.load(); known > 0.0)
        return known;

    double scale = 1.0;
    const auto readPrimary = [&scale]
    {
        if (const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            scale = primary->scale;
    };
    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
    {
        if (manager->isThisTheMessageThread())
            readPrimary();
        else
        {
            const juce::MessageManagerLock lock;
            if (lock.lockWasGained())
                readPrimary();
        }
    }
    if (!(scale > 0.0))
        scale = 1.0;

    double expected = 0.0;
    displayScale.compare_exchange_strong(expected, scale);
    return displayScale.load();
}

bool StuffRepository::loadArchive(const juce::File& file, const juce::String& expectedMd5)
{
    if (!file.existsAsFile())
        return false;

    juce::MemoryBlock block;
    if (!file.loadFileAsData(block))
        return false;
    if (!juce::MD5(block).toHexString().equalsIgnoreCase(expectedMd5.trim()))
        return false;

    Rc4 cipher;
    cipher.init(archiveKey().data(), archiveKey().size(), 0);
    cipher.process(static_cast<uint8_t*>(block.getData()), block.getSize());

    juce::MemoryInputStream source(block, false);
    juce::ZipFile zip(&source, false);
    addEntries(zip);
    return true;
}

void StuffRepository::addEntries(juce::ZipFile& zip)
{
    // Matched in single precision, so that a scale within rounding of 2 still prefers the "@2x" variants.
    const float scale = static_cast<float>(effectiveDisplayScale());

    std::vector<int> preferred, second, plain;
    for (int index = 0; index < zip.getNumEntries(); ++index)
    {
        const auto* entry = zip.getEntry(index);
        const auto& name = entry->filename;
        if (name.endsWith("/") || name.fromLastOccurrenceOf("/", false, false).startsWith("."))
            continue;
        const auto stem = withoutExtension(name);
        // Later entries go to the front, so the last variant in the archive wins among equals.
        const auto toFront = [index](std::vector<int>& list) { list.insert(list.begin(), index); };
        if (stem.endsWith("@2x"))
            toFront(scale == 2.0f ? preferred : second);
        else if (stem.endsWith("@1x"))
            toFront(scale == 1.0f ? preferred : second);
        else
            plain.push_back(index);
    }

    std::vector<int> order(preferred);
    order.insert(order.end(), second.begin(), second.end());
    order.insert(order.end(), plain.begin(), plain.end());

    for (const int index : order)
    {
        const auto& name = zip.getEntry(index)->filename;
        std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(index));
        if (stream == nullptr)
            continue;
        const auto stem = withoutExtension(name);
        const auto key = stem.startsWith("/") ? stem : "/" + stem;
        addEntry(key, name, *stream);
    }
}

void StuffRepository::addEntry(const juce::String& key, const juce::String& name, juce::InputStream& stream)
{
    if (endsWith(name, ".xml"))
    {
        if (auto xml = parseCleanXml(stream))
            xmlDocuments[key] = std::move(xml);
        return;
    }

    if (endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".jpeg"))
    {
        const auto imageKey = key.contains("@") ? key.upToLastOccurrenceOf("@", false, false) : key;
        if (hasImage(imageKey))
            return;
        auto image = decodeImage(stream);
        if (!image.isValid())
            return;
        const int fileScale = ScaledImage::scaleFromName(name);
        const int target = std::max(1, static_cast<int>(std::nearbyint(effectiveDisplayScale())));
        if (fileScale != 0 && fileScale != target)
            image = createScaledImage(image, nullptr, static_cast<float>(target) / static_cast<float>(fileScale));
        ScaledImage stored(image, target);
        stored.hasIntegralSize(); // fills the bounds caches once
        images[imageKey] = stored;
        return;
    }

    if (name.startsWithIgnoreCase("fonts/"))
    {
        juce::Typeface::Ptr typeface;
        if (endsWith(name, ".bin"))
            typeface = readSerialisedTypeface(stream);
        else if (endsWith(name, ".ttf") || endsWith(name, ".otf"))
        {
            juce::MemoryBlock data;
            stream.readIntoMemoryBlock(data);
            typeface = createTypefaceFromFontData(data.getData(), data.getSize());
        }
        else
            return;
        // Bad font data stores nothing, so that a look-up gives null rather than an unusable typeface.
        if (typeface != nullptr)
            typefaces[key] = typeface;
        return;
    }

    if (endsWith(name, "/points.txt") || name.equalsIgnoreCase("points.txt"))
    {
        readPoints(folderPrefixOf(key), stream);
        return;
    }

    if (endsWith(name, "/rectangles.txt") || name.equalsIgnoreCase("rectangles.txt"))
    {
        readRectangles(folderPrefixOf(key), stream);
        return;
    }

    if (endsWith(name, ".svg"))
    {
        if (auto xml = parseCleanXml(stream))
        {
            auto drawable = juce::Drawable::createFromSVG(*xml);
            xmlDocuments[key] = std::move(xml);
            if (drawable != nullptr)
                drawables[key] = std::move(drawable);
        }
    }
}

void StuffRepository::readPoints(const juce::String& prefix, juce::InputStream& stream)
{
    forEachRecord(stream,
                  [&](const juce::String& name, const juce::String& rest)
                  {
                      const int x = parseLeadingInt(rest.upToFirstOccurrenceOf(",", false, false).trim());
                      const int y = parseLeadingInt(rest.fromFirstOccurrenceOf(",", false, false).trim());
                      points[prefix + name] = {x, y};
                  });
}

void StuffRepository::readRectangles(const juce::String& prefix, juce::InputStream& stream)
{
    forEachRecord(stream,
                  [&](const juce::String& name, const juce::String& rest)
                  {
                      juce::StringArray tokens;
                      tokens.addTokens(rest, ",", "");
                      const auto value = [&tokens](int n)
                      { return n < tokens.size() ? parseLeadingInt(tokens[n].trim()) : 0; };
                      rectangles[prefix + name] = {value(0), value(1), value(2), value(3)};
                  });
}

bool StuffRepository::hasImage(const juce::String& name) const
{
    return images.count(name.startsWith("/") ? name : "/images/" + name) > 0;
}

const ScaledImage& StuffRepository::getImage(const juce::String& name) const
{
    static const ScaledImage none;
    const auto found = images.find(name.startsWith("/") ? name : "/images/" + name);
    return found != images.end() ? found->second : none;
}

juce::Drawable* StuffRepository::getDrawable(const juce::String& path) const
{
    const auto found = drawables.find(path);
    return found != drawables.end() ? found->second.get() : nullptr;
}

const juce::Typeface::Ptr& StuffRepository::getFont(const juce::String& name) const
{
    static const juce::Typeface::Ptr none;
    const auto found = typefaces.find(name.startsWith("/") ? name : "/fonts/" + name);
    return found != typefaces.end() ? found->second : none;
}

const juce::XmlElement* StuffRepository::getXml(const juce::String& key) const
{
    const auto found = xmlDocuments.find(key);
    return found != xmlDocuments.end() ? found->second.get() : nullptr;
}

std::optional<juce::Point<int>> StuffRepository::getPoint(const juce::String& key) const
{
    const auto found = points.find(key);
    return found != points.end() ? std::optional(found->second) : std::nullopt;
}

std::optional<juce::Rectangle<int>> StuffRepository::getRectangle(const juce::String& key) const
{
    const auto found = rectangles.find(key);
    return found != rectangles.end() ? std::optional(found->second) : std::nullopt;
}

} // namespace qx
