/*
 * Fills a property set from an XML file on construction and writes the whole set back on saving.
 * Loading sorts what it finds: a missing file means an empty set, a failed read blocks saving
 * through leftAlone, and unusable content is moved aside, with leftAlone as the fallback if that
 * fails. The needsWriting flag joins the two halves: a change raises it, and the end of loading or
 * a successful write clears it.
 */
#include "core/util/SettingsFile.h"

#include "core/platform/FileReplacement.h"
#include "core/platform/RegularFile.h"
#include "core/util/FileNames.h"
#include "core/util/ForeignXml.h"
#include "core/util/UserDialogs.h"

#include "ProductInfo.h"

#include <mutex>
#include <set>

namespace qx
{
namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

// Once per file and process, from the message loop (the file may be read on another thread), without a modal loop.
void tellOnce(const juce::File& file, const juce::String& reason)
{
    static std::mutex mutex;
    static std::set<juce::String> told;
    {
        const std::scoped_lock lock(mutex);
        // The insert is both the test and the entry, in one step under the lock, so two threads
        // that report the same path cannot both go on to show the alert.
        if (!told.insert(file.getFullPathName()).second)
            return;
    }
    const auto message = "This settings file cannot be read (" + reason +
                         "). It is left as it is, and changes to these settings will not be kept:\n" +
                         file.getFullPathName();
    juce::MessageManager::callAsync(
        [message]
        {
            UserDialogs::get().showAlertAsync(UserDialogs::Icon::warning,
                                              juce::String(qor::build::productName) + " error", message, "OK", nullptr);
        });
}
} // namespace

SettingsFile::SettingsFile(juce::File fileToUse) : juce::PropertySet(false), file(std::move(fileToUse))
{
    load();
    needsWriting = false;
}

void SettingsFile::load()
{
    using Outcome = RegularFileRead::Outcome;
    const ForeignXmlLimits limits;
    const auto read = readRegularFile(file, limits.maxBytes);
    if (read.outcome == Outcome::missing)
        return;
    // A file that is too large is not caught here. It goes on with the read's reason as its parse
    // failure and is moved aside like a damaged one.
    if (read.outcome != Outcome::read && read.outcome != Outcome::tooLarge)
    {
        leaveAlone(read.reason);
        return;
    }

    const auto parsed = read.wasRead() ? parseForeignXml(read.bytes.getData(), read.bytes.getSize(), limits)
                                       : ForeignXml{nullptr, juce::Result::fail(read.reason)};
    // The null test has to come first, since a refused document has no element to ask for its tag.
    // Well-formed XML with another root tag counts as damaged too.
    if (!parsed.wasOk() || parsed.element->getTagName() != fileTag)
    {
        movedAside = moveDamagedAside(file);
        if (movedAside == juce::File())
            leaveAlone("it is damaged and cannot be moved aside");
        return;
    }

    for (const auto* entry : parsed.element->getChildWithTagNameIterator(valueTag))
    {
        const auto name = entry->getStringAttribute(nameAttribute);
        if (name.isEmpty())
            continue;
        // A child element wins over the value attribute. Entries go straight into the underlying
        // array, and a later entry with the same name replaces the earlier one.
        if (const auto* xml = entry->getFirstChildElement())
            getAllProperties().set(name, toSingleLineText(*xml));
        else
            getAllProperties().set(name, entry->getStringAttribute(valueAttribute));
    }
}

void SettingsFile::leaveAlone(const juce::String& reason)
{
    leftAlone = true;
    tellOnce(file, reason);
}

juce::Result SettingsFile::saveIfNeeded()
{
    return needsWriting ? save() : juce::Result::ok();
}

juce::Result SettingsFile::save()
{
    // needsWriting stays raised here, so after a change each saveIfNeeded reports this failure
    // again.
    if (leftAlone)
        return juce::Result::fail("\"" + file.getFullPathName() + "\" is left as it was found");

    juce::XmlElement document(fileTag);
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement(valueTag);
        entry->setAttribute(nameAttribute, values.getAllKeys()[i]);
        // A value that is XML is kept as XML, as juce::PropertiesFile keeps it.
        const auto& value = values.getAllValues()[i];
        // Text that starts with "<" but is refused by the parser falls through to the attribute
        // and is kept as plain text. Text that parses comes back from load in its single-line
        // form, so its layout can differ from what was set.
        if (auto xml = value.trimStart().startsWithChar('<') ? parseForeignXml(value).element : nullptr)
            entry->addChildElement(xml.release());
        else
            entry->setAttribute(valueAttribute, value);
    }

    if (!file.getParentDirectory().createDirectory())
        return juce::Result::fail("Cannot create the folder of \"" + file.getFullPathName() + "\"");
    const auto written = replaceFileText(file, document.toString());
    // After a failed write the flag stays up, and the next saveIfNeeded tries again.
    if (written.wasOk())
        needsWriting = false;
    return written;
}

} // namespace qx
