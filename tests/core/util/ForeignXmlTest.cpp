#include "core/util/ForeignXml.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
qx::ForeignXml parseBytes(const std::string& bytes, const qx::ForeignXmlLimits& limits = {})
{
    return qx::parseForeignXml(bytes.data(), bytes.size(), limits);
}

std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

std::string utf16(const std::u16string& text, bool bigEndian, bool withByteOrderMark)
{
    std::string bytes;
    const auto put = [&](char16_t unit)
    {
        const char high = char(unit >> 8), low = char(unit & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    if (withByteOrderMark)
        put(u'\xfeff');
    for (const char16_t unit : text)
        put(unit);
    return bytes;
}
} // namespace

TEST(ForeignXml, ReadsOrdinaryDocuments)
{
    const auto xml = parseBytes("<?xml version=\"1.0\"?>\n<!-- a > b --><preset name=\"a &gt; b\" flag=\"1\">"
                                "<setup x='&quot;&lt;deep&gt;'/><![CDATA[<not><markup>]]></preset>");
    ASSERT_TRUE(xml.wasOk()) << xml.result.getErrorMessage();
    EXPECT_TRUE(xml.element->hasTagName("preset"));
    EXPECT_EQ(xml.element->getStringAttribute("name"), "a > b");
    EXPECT_EQ(xml.element->getChildByName("setup")->getStringAttribute("x"), "\"<deep>");
}

TEST(ForeignXml, RefusesDeclarations)
{
    const juce::TemporaryFile secret;
    ASSERT_TRUE(secret.getFile().replaceWithText("<secret>password</secret>"));

    const std::string documents[] = {
        // A self-referring entity makes JUCE's parser recurse until the stack ends.
        "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>",
        // An external entity reads another local file.
        "<!DOCTYPE a SYSTEM \"" + secret.getFile().getFullPathName().toStdString() + "\"><a>&secret;</a>",
        "<a><!ENTITY x \"y\"></a>",
    };
    for (const auto& document : documents)
    {
        const auto xml = parseBytes(document);
        EXPECT_FALSE(xml.wasOk()) << document;
        EXPECT_TRUE(xml.result.failed());
    }
}

TEST(ForeignXml, AcceptsProcessingInstructionsOnlyBeforeTheRoot)
{
    // Found by fuzzing an imported bank: the first one made JUCE's parser loop for ever.
    for (const std::string document : {"<a><?pi x?>text</a>", "<a><b/><?xml version=\"2.0\"?>\r\n text</a>"})
        EXPECT_FALSE(parseBytes(document).wasOk()) << document;

    const auto declared = parseBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?style x?><a>text</a>");
    ASSERT_TRUE(declared.wasOk());
    EXPECT_EQ(declared.element->getAllSubText(), "text");
}

TEST(ForeignXml, BoundsTheNesting)
{
    const qx::ForeignXmlLimits limits;
    EXPECT_TRUE(parseBytes(nested(limits.maxDepth)).wasOk());
    EXPECT_FALSE(parseBytes(nested(limits.maxDepth + 1)).wasOk());
    EXPECT_FALSE(parseBytes(nested(200000)).wasOk());

    // Self-closing elements, closing tags and quoted ">" don't count as levels.
    std::string flat = "<root>";
    for (int i = 0; i < 1000; ++i)
        flat += "<p v=\"></a>\"/><q></q>";
    EXPECT_TRUE(parseBytes(flat + "</root>").wasOk());
}

// JUCE's parser skips comments and processing instructions inside a tag, reads an unknown entity up to the next ";"
// wherever that is and steps over the character after a broken one, so a depth count that reads the markup any
// other way can be led past nested elements.
TEST(ForeignXml, CountsNestingTheWayTheParserReadsIt)
{
    const auto repeat = [](const std::string& text, int times)
    {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    const qx::ForeignXmlLimits limits{size_t(64) << 20, 8};
    const int levels = 20;
    const std::string disguises[] = {
        "<r><a <!-- ' -->>" + repeat("<a>", levels) + "<!-- ' -->" + repeat("</a>", levels + 1) + "</r>",
        "<r><a <? ' ?>>" + repeat("<a>", levels) + "<? ' ?>" + repeat("</a>", levels + 1) + "</r>",
        "<r><<!-- ' -->a>" + repeat("<a>", levels) + "<!-- ' -->" + repeat("</a>", levels + 1) + "</r>",
        "<r>" + repeat("<a>&x</a>;", levels) + repeat("</a>", levels) + "</r>",
        "<r><a b=\"&#x\" c='\">" + repeat("<a>", levels) + "'/>" + repeat("</a>", levels + 1) + "</r>",
        "<r><a '>" + repeat("<a>", levels) + "'>" + repeat("</a>", levels) + "</r>",
        "<r><a\xc3\xa9 b=\"" + repeat("<a>", levels) + "\">" + repeat("</a>", levels) + "</r>",
    };
    for (const auto& document : disguises)
        EXPECT_FALSE(parseBytes(document, limits).wasOk()) << document;

    // Deep enough to exhaust the stack of a recursive parser.
    EXPECT_FALSE(parseBytes("<r><a <!-- ' -->>" + repeat("<a>", 200000) + "<!-- ' -->").wasOk());

    // What writers produce stays readable: numeric and named entities, quotes and markup inside values and comments.
    const std::string ordinary = "<r a=\"&#10;&#x41;&AMP;&lt;b&gt;\" b='\"'>x &amp; y<!-- <a> ' --><c d=\"'<e>'\"/>"
                                 "<f   g = \"1\"h=\"2\" /></r>";
    const auto read = parseBytes(ordinary, limits);
    ASSERT_TRUE(read.wasOk()) << read.result.getErrorMessage();
    EXPECT_EQ(read.element->getStringAttribute("a"), "\nA&<b>");
    EXPECT_EQ(read.element->getChildByName("f")->getStringAttribute("h"), "2");
}

TEST(ForeignXml, BoundsTheSize)
{
    // Built in steps: GCC 12 takes the one-line sum for an overflow (-Warray-bounds) once more headers are in.
    std::string document = "<a>";
    document.append(1000, 'x').append("</a>");
    EXPECT_TRUE(parseBytes(document, {2000, 8}).wasOk());
    EXPECT_FALSE(parseBytes(document, {1000, 8}).wasOk());
}

TEST(ForeignXml, AcceptsOnlyValidUnicode)
{
    EXPECT_TRUE(parseBytes("<a n=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\"/>").wasOk());
    EXPECT_TRUE(parseBytes("\xef\xbb\xbf<a/>").wasOk());

    for (const char* bad : {"<a n=\"\xc0\xaf\"/>", "<a n=\"\x80\"/>", "<a n=\"\xed\xa0\x80\"/>",
                            "<a n=\"\xf4\x90\x80\x80\"/>", "<a n=\"\xc3\"/>", "<a n=\"\xe2\x82\"/>"})
        EXPECT_FALSE(parseBytes(bad).wasOk()) << juce::String::toHexString(bad, int(std::strlen(bad)));

    EXPECT_FALSE(parseBytes(std::string("<a>\0</a>", 8)).wasOk());
}

TEST(ForeignXml, ReadsUtf16InEitherByteOrder)
{
    for (const bool bigEndian : {false, true})
        for (const bool mark : {false, true})
        {
            const auto xml = parseBytes(utf16(u"<a n=\"\u00e9\U0001f3b9\"/>", bigEndian, mark));
            ASSERT_TRUE(xml.wasOk()) << bigEndian << mark << xml.result.getErrorMessage();
            EXPECT_EQ(xml.element->getStringAttribute("n"), juce::String::fromUTF8("\xc3\xa9\xf0\x9f\x8e\xb9"));
        }

    EXPECT_FALSE(parseBytes(utf16(u"<a n=\"\xd800\"/>", false, true)).wasOk());
    EXPECT_FALSE(parseBytes(utf16(u"<a/>", false, true) + "x").wasOk());
}

TEST(ForeignXml, ReadsFilesAndBinaryStateBlocks)
{
    juce::XmlElement state("state");
    state.setAttribute("gain", 0.5);
    state.createNewChildElement("child")->setAttribute("name", "O'Brien");

    juce::MemoryBlock block;
    qx::writeXmlBinary(state, block);
    const auto read = qx::parseForeignXmlBinary(block);
    ASSERT_TRUE(read.wasOk());
    EXPECT_TRUE(read.element->isEquivalentTo(&state, false));

    juce::MemoryBlock notXml("plain bytes", 11);
    EXPECT_FALSE(qx::parseForeignXmlBinary(notXml).wasOk());

    // A block whose XML declares an entity is refused like any other document.
    juce::MemoryBlock hostile;
    juce::MemoryOutputStream out(hostile, false);
    const std::string text = "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>";
    out.writeInt(0x21324356);
    out.writeInt(int(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    out.flush();
    EXPECT_FALSE(qx::parseForeignXmlBinary(hostile).wasOk());

    const juce::TemporaryFile file;
    ASSERT_TRUE(file.getFile().replaceWithText("<bank name=\"b\"/>"));
    EXPECT_TRUE(qx::readForeignXmlFile(file.getFile()).wasOk());
    EXPECT_FALSE(qx::readForeignXmlFile(file.getFile(), {8, 8}).wasOk());
    EXPECT_FALSE(qx::readForeignXmlFile(file.getFile().getSiblingFile("missing.tbk")).wasOk());
}

TEST(ForeignXml, WritesTextMixedBetweenElementsOnOneLine)
{
    // Found by fuzzing imported presets: JUCE's single-line writer crashes on elements that follow text. Such an
    // element reads back as it was, apart from blanks between elements.
    for (const char* document :
         {"<setup>note<effect id=\"e\"><parameters/></effect>tail</setup>",
          // The second form: long attributes, which the writer wraps with the same null line break.
          "<setup>note<parameter name=\"mid_eq_high_freq_and_some_more\" user_value=\"16000.0\" x=\"1\"/></setup>"})
    {
        const auto read = qx::parseForeignXml(juce::String(document));
        ASSERT_TRUE(read.wasOk());

        juce::MemoryBlock block;
        qx::writeXmlBinary(*read.element, block);
        const auto back = qx::parseForeignXmlBinary(block);
        ASSERT_TRUE(back.wasOk()) << back.result.getErrorMessage();
        EXPECT_TRUE(back.element->isEquivalentTo(read.element.get(), false)) << document;
        EXPECT_EQ(back.element->getAllSubText(), read.element->getAllSubText());

        const auto text = qx::toSingleLineText(*read.element);
        EXPECT_FALSE(text.containsAnyOf("\r\n"));
        EXPECT_TRUE(qx::parseForeignXml(text).element->isEquivalentTo(read.element.get(), false));
    }

    // Without mixed content the block is JUCE's own, byte for byte.
    juce::XmlElement plain("setup");
    plain.createNewChildElement("effect")->createNewChildElement("parameters");
    juce::MemoryBlock ours, juces;
    qx::writeXmlBinary(plain, ours);
    juce::AudioProcessor::copyXmlToBinary(plain, juces);
    EXPECT_EQ(ours, juces);
}

// A FIFO would hold the reader until someone writes to it. Here someone would: a reader that opened it would get a
// sound document, so only a reader that refuses it without opening it for reading passes.
TEST(ForeignXml, ReadsOnlyRegularFiles)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto fifo = folder.getFile().getChildFile("preset.tpr");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // The reader may close the FIFO between the writer's open and its write, which then raises SIGPIPE; the write
    // is only there to offer bytes to a reader that would take them.
    const auto previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stop{false};
    std::thread writer(
        [&]
        {
            while (!stop)
            {
                const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                if (fd < 0)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                const std::string text = "<bank name=\"b\"/>";
                juce::ignoreUnused(::write(fd, text.data(), text.size()));
                ::close(fd);
                return;
            }
        });

    const auto fromFifo = qx::readForeignXmlFile(fifo);
    const auto fromFolder = qx::readForeignXmlFile(folder.getFile());
    stop = true;
    writer.join();
    std::signal(SIGPIPE, previousPipeHandler);

    EXPECT_FALSE(fromFifo.wasOk());
    EXPECT_EQ(fromFifo.result.getErrorMessage(), "not a regular file");
    EXPECT_FALSE(fromFolder.wasOk());
    EXPECT_EQ(fromFolder.result.getErrorMessage(), "not a regular file");
    fifo.deleteFile();
    folder.getFile().deleteRecursively();
}
