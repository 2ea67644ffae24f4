#include "ArchiveWriter.h"

#include "core/resources/Rc4.h"

namespace qor::pack
{

namespace
{

// Local-time fields, so that the stored stamp is the same in every time zone. Made once: the conversion reads the
// C library's time-zone state, which archives built on several threads would otherwise race on.
juce::Time fixedStamp()
{
    static const juce::Time stamp(2020, 0, 1, 0, 0, 0, 0, true);
    return stamp;
}

} // namespace

void applyArchiveCipher(juce::MemoryBlock& block)
{
    qx::Rc4 cipher;
    cipher.init(qx::archiveKey().data(), qx::archiveKey().size(), 0);
    cipher.process(static_cast<uint8_t*>(block.getData()), block.getSize());
}

void ArchiveWriter::add(const juce::String& storedName, const juce::MemoryBlock& data)
{
    entries.push_back({storedName, data});
}

void ArchiveWriter::add(const juce::String& storedName, const juce::String& text)
{
    const auto utf8 = text.toStdString();
    entries.push_back({storedName, juce::MemoryBlock(utf8.data(), utf8.size())});
}

void ArchiveWriter::addCiphered(const juce::String& storedName, const juce::MemoryBlock& data)
{
    auto ciphered = data;
    applyArchiveCipher(ciphered);
    entries.push_back({storedName + ".rc4", std::move(ciphered)});
}

juce::Result ArchiveWriter::addFile(const juce::String& storedName, const juce::File& file, bool ciphered)
{
    juce::MemoryBlock data;
    if (!file.existsAsFile() || !file.loadFileAsData(data))
        return juce::Result::fail("cannot read " + file.getFullPathName());
    if (ciphered)
        addCiphered(storedName, data);
    else
        add(storedName, data);
    return juce::Result::ok();
}

juce::MemoryBlock ArchiveWriter::build() const
{
    juce::ZipFile::Builder builder;
    // The entries outlive the builder, so the streams read them in place (copying an empty block is undefined).
    for (const auto& entry : entries)
        builder.addEntry(new juce::MemoryInputStream(entry.data.getData(), entry.data.getSize(), false), 9, entry.name,
                         fixedStamp());

    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock ArchiveWriter::buildCiphered() const
{
    auto block = build();
    applyArchiveCipher(block);
    return block;
}

juce::Result ArchiveWriter::writeTo(const juce::File& target, bool cipherWholeArchive) const
{
    const auto block = cipherWholeArchive ? buildCiphered() : build();
    if (!target.getParentDirectory().createDirectory())
        return juce::Result::fail("cannot create " + target.getParentDirectory().getFullPathName());
    if (!target.replaceWithData(block.getData(), block.getSize()))
        return juce::Result::fail("cannot write " + target.getFullPathName());
    return juce::Result::ok();
}

} // namespace qor::pack
