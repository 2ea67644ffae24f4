#include "core/util/SettingsFile.h"

#include "core/platform/FileReplacement.h"
#include "core/util/ForeignXml.h"

namespace qx
{
namespace
{
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";
} // namespace

SettingsFile::SettingsFile(juce::File fileToUse) : juce::PropertySet(false), file(std::move(fileToUse))
{
    loadedOk = load();
    needsWriting = false;
}

bool SettingsFile::load()
{
    if (!file.exists())
        return true;
    const auto read = readForeignXmlFile(file);
    if (!read.wasOk() || read.element->getTagName() != fileTag)
        return false;

    for (const auto* entry : read.element->getChildWithTagNameIterator(valueTag))
    {
        const auto name = entry->getStringAttribute(nameAttribute);
        if (name.isEmpty())
            continue;
        if (const auto* xml = entry->getFirstChildElement())
            getAllProperties().set(name, toSingleLineText(*xml));
        else
            getAllProperties().set(name, entry->getStringAttribute(valueAttribute));
    }
    return true;
}

juce::Result SettingsFile::saveIfNeeded()
{
    return needsWriting ? save() : juce::Result::ok();
}

juce::Result SettingsFile::save()
{
    juce::XmlElement document(fileTag);
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement(valueTag);
        entry->setAttribute(nameAttribute, values.getAllKeys()[i]);
        // A value that is XML is kept as XML, as juce::PropertiesFile keeps it.
        const auto& value = values.getAllValues()[i];
        if (auto xml = value.trimStart().startsWithChar('<') ? parseForeignXml(value).element : nullptr)
            entry->addChildElement(xml.release());
        else
            entry->setAttribute(valueAttribute, value);
    }

    if (!file.getParentDirectory().createDirectory())
        return juce::Result::fail("Cannot create the folder of \"" + file.getFullPathName() + "\"");
    const auto written = replaceFileText(file, document.toString());
    if (written.wasOk())
        needsWriting = false;
    return written;
}

} // namespace qx
