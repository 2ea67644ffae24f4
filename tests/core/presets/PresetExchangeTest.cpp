/*
 * Checks how presets and banks leave a PresetManager as XML and come back, through files,
 * clipboard text and foreign input. Content travels either as base64 in an attribute or, when it
 * holds XML itself, as a child element, and both forms must give the same preset again. Most tests
 * build XML by hand or export it, parse it with the foreign XML functions, and import it into a
 * manager with any bank size or one fixed at 128 slots. The last tests plug in a converter for
 * another product's content and an evaluator that decides which banks are allowed.
 */
#include "PresetTestSupport.h"

#include "core/platform/FileReplacement.h"
#include "core/util/Base64.h"
#include "core/util/ForeignXml.h"

#include <gtest/gtest.h>

using qor::test::productName;
using qor::test::stateContent;

namespace
{
// EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value. A bad
// text marks the test as failed, but the caller still runs on.
std::unique_ptr<juce::XmlElement> xmlFrom(const juce::String& text)
{
    auto read = qx::parseForeignXml(text);
    EXPECT_TRUE(read.wasOk()) << text << ": " << read.result.getErrorMessage();
    return std::move(read.element);
}

// Names come in document order, so the comparisons below fix the order in which attributes are
// written as well as their set.
juce::StringArray attributeNames(const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add(element.getAttributeName(i));
    return names;
}

struct PresetExchange : testing::Test
{
    // Must stay the first member: both managers open files in this folder, and members are
    // destroyed in reverse, so the managers go before the folder does.
    qor::test::TemporaryFolder folder;
    std::unique_ptr<qx::PresetManager> anySize = qor::test::createOpenManager(folder.file("any.db"), 0);
    std::unique_ptr<qx::PresetManager> fixedSize = qor::test::createOpenManager(folder.file("fixed.db"), 128);

    // Slots of a bank as "index name flag content" lines, empty slots left out.
    static juce::String describeBank(const qx::PresetManager& manager, int bank)
    {
        juce::String text;
        text << manager.getBankName(bank) << " (" << manager.getNumPresets(bank) << " slots)\n";
        for (int p = 0; p < manager.getNumPresets(bank); ++p)
        {
            juce::MemoryBlock content;
            // A slot without content is left out here, but the heading still counts it, and the
            // printed indices show where the gaps are.
            if (manager.getPresetContent(bank, p, content))
                text << p << " " << manager.getPresetName(bank, p) << " " << manager.getPresetFlag(bank, p) << " "
                     << qx::base64Encode(content) << "\n";
        }
        return text;
    }
};
} // namespace

TEST_F(PresetExchange, WritesPresetElementsInEitherForm)
{
    const qx::PresetData data{"Warm", 3, stateContent("warm"), productName};

    const auto encoded = qx::PresetManager::presetDataToXml(data, false);
    EXPECT_EQ(attributeNames(*encoded),
              juce::StringArray({"manager_format_version", "name", "flag", "product_name", "content"}));
    EXPECT_EQ(encoded->getStringAttribute("manager_format_version"), "1");
    EXPECT_EQ(encoded->getStringAttribute("flag"), "3");
    EXPECT_EQ(encoded->getStringAttribute("content"), qx::base64Encode(data.content));

    const auto inlined = qx::PresetManager::presetDataToXml(data, true);
    // In the inline form the content attribute is gone, because the state travels as the one child
    // element instead.
    EXPECT_EQ(attributeNames(*inlined), juce::StringArray({"manager_format_version", "name", "flag", "product_name"}));
    ASSERT_EQ(inlined->getNumChildElements(), 1);
    EXPECT_EQ(inlined->getFirstChildElement()->getStringAttribute("value"), "warm");

    // These seven bytes can't be read as XML, so the request for the inline form is met with
    // base64.
    const qx::PresetData opaque{"Raw", 0, juce::MemoryBlock("not xml", 7), productName};
    const auto fallback = qx::PresetManager::presetDataToXml(opaque, true);
    EXPECT_EQ(fallback->getNumChildElements(), 0) << "content that is not XML travels as base64";
    EXPECT_EQ(fallback->getStringAttribute("content"), "bm90IHhtbA==");
}

TEST_F(PresetExchange, AcceptsOnlyPresetsOfThisProductAndAKnownFormat)
{
    // A missing or unreadable format version passes, but any number above 1 is refused, even one
    // too large for a 32-bit int. The flag must be present but needn't be a number. Name and
    // product are required, and the tag's case matters.
    const std::pair<const char*, bool> cases[] = {
        {R"(<preset name="n" flag="1" product_name="Qor PLIX" content="YWJj"/>)", true},
        {R"(<preset manager_format_version="1" name="n" flag="x" product_name="Qor PLIX"/>)", true},
        {R"(<preset manager_format_version="oops" name="n" flag="1" product_name="Qor PLIX"/>)", true},
        {R"(<preset manager_format_version="2" name="n" flag="1" product_name="Qor PLIX"/>)", false},
        {R"(<preset manager_format_version="99999999999" name="n" flag="1" product_name="Qor PLIX"/>)", false},
        {R"(<preset name="n" product_name="Qor PLIX"/>)", false},
        {R"(<preset flag="1" product_name="Qor PLIX"/>)", false},
        {R"(<preset name="n" flag="1"/>)", false},
        {R"(<preset name="n" flag="1" product_name="Other Product"/>)", false},
        {R"(<bank name="n" flag="1" product_name="Qor PLIX"/>)", false},
        {R"(<PRESET name="n" flag="1" product_name="Qor PLIX"/>)", false},
    };
    for (const auto& [text, accepted] : cases)
    {
        auto element = xmlFrom(text);
        EXPECT_EQ(anySize->parsePresetXml(element, "file.tpr").has_value(), accepted) << text;
        // The text is parsed afresh, so that this call starts from an element that parsePresetXml
        // hasn't handled.
        EXPECT_EQ(anySize->storePresetFromXml(true, 0, 0, xmlFrom(text), "file.tpr", false), false)
            << "no bank to store into";
    }

    std::unique_ptr<juce::XmlElement> none;
    EXPECT_FALSE(anySize->parsePresetXml(none, {}).has_value());
    // A null element is refused like a bad one. The calls after it each break one rule for banks:
    // another product, no name, a newer format, and a tag with a capital letter.
    EXPECT_FALSE(anySize->insertBankFromXml(-1, nullptr, {}, false));
    EXPECT_FALSE(anySize->insertBankFromXml(-1, xmlFrom(R"(<bank name="b" product_name="Other"/>)"), {}, false));
    EXPECT_FALSE(anySize->insertBankFromXml(-1, xmlFrom(R"(<bank product_name="Qor PLIX"/>)"), {}, false));
    EXPECT_FALSE(anySize->insertBankFromXml(
        -1, xmlFrom(R"(<bank manager_format_version="2" name="b" product_name="Qor PLIX"/>)"), {}, false));
    EXPECT_FALSE(anySize->insertBankFromXml(-1, xmlFrom(R"(<Bank name="b" product_name="Qor PLIX"/>)"), {}, false));
    // The refused imports must not leave an empty bank behind.
    EXPECT_EQ(anySize->getNumBanks(), 0);
}

TEST_F(PresetExchange, ReadsContentFromTheAttributeBeforeAChild)
{
    auto both = xmlFrom(R"(<preset name="n" flag="2" product_name="Qor PLIX" content="YWJj"><state v="1"/></preset>)");
    const auto fromAttribute = anySize->parsePresetXml(both, {});
    ASSERT_TRUE(fromAttribute.has_value());
    // "YWJj" is base64 for "abc", so the content came from the attribute and the state child was
    // passed over.
    EXPECT_EQ(fromAttribute->content, juce::MemoryBlock("abc", 3));
    EXPECT_EQ(fromAttribute->flag, 2);

    // The line breaks around the child must not be mistaken for the preset's content.
    auto child = xmlFrom("<preset name=\"n\" flag=\"0\" product_name=\"Qor PLIX\">\n  <state v=\"1\"/>\n</preset>");
    const auto fromChild = anySize->parsePresetXml(child, {});
    ASSERT_TRUE(fromChild.has_value());
    const auto state = qx::parseForeignXmlBinary(fromChild->content);
    ASSERT_TRUE(state.wasOk());
    EXPECT_EQ(state.element->getStringAttribute("v"), "1");

    auto neither = xmlFrom(R"(<preset name="n" flag="0" product_name="Qor PLIX"/>)");
    // A preset with neither form is still accepted, with empty content.
    EXPECT_EQ(anySize->parsePresetXml(neither, {})->content.getSize(), size_t(0));
}

TEST_F(PresetExchange, KeepsTheFirstOfEachValidIndexInAFixedSizeBank)
{
    // Valid indices are 0 to 127. Of the nine children only "first" at 3 and "last" at 127
    // qualify. The others repeat an index, lie outside the range, have none, belong to another
    // product or carry another tag, and each is skipped without failing the whole bank.
    auto bank = xmlFrom(R"(<bank name="Imported" product_name="Qor PLIX" allow_condition="">
        <preset index="3" name="first" flag="1" product_name="Qor PLIX" content="AQ=="/>
        <preset index="3" name="second" flag="1" product_name="Qor PLIX" content="Ag=="/>
        <preset index="128" name="too far" flag="1" product_name="Qor PLIX" content="Aw=="/>
        <preset index="-1" name="negative" flag="1" product_name="Qor PLIX" content="BA=="/>
        <preset name="no index" flag="1" product_name="Qor PLIX" content="BQ=="/>
        <preset index="5" name="other product" flag="1" product_name="Other" content="Bg=="/>
        <preset index="127" name="last" flag="0" product_name="Qor PLIX" content="Bw=="/>
        <Preset index="6" name="other tag" flag="0" product_name="Qor PLIX" content="CA=="/>
        <note index="4">kept apart</note>
    </bank>)");

    const auto parsed = fixedSize->parseBankXml(bank, "bank.tbk", false);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->createdWith, 65538) << "missing created_with";
    ASSERT_EQ(parsed->presets.size(), size_t(2));
    EXPECT_EQ(parsed->presets.at(3).name, "first");
    EXPECT_EQ(parsed->presets.at(127).name, "last");

    // The parsed bank holds two presets, and inserting it adds empty slots for the other 126
    // indices.
    ASSERT_TRUE(fixedSize->insertBankWithPresets(-1, *parsed, false));
    EXPECT_EQ(describeBank(*fixedSize, 0), "Imported (128 slots)\n3 first 1 AQ==\n127 last 0 Bw==\n");
    EXPECT_EQ(fixedSize->getBankCreatedWith(0), 65538);
}

TEST_F(PresetExchange, BoundsTheIndicesOfAnySizeBank)
{
    // One preset in the file: its index may lie at most 4096 beyond that.
    for (const auto& [index, slots] : {std::pair{"4097", 4098},
                                       {"4098", 0},
                                       {"2000000000", 0},
                                       {"99999999999", 0},
                                       {"4294967297", 0},
                                       {"-1", 0},
                                       {"0", 1}})
    {
        // With one preset the highest index allowed is 1 + 4096 = 4097, which gives slots 0 to
        // 4097, so 4098 in all. Index 4098 is already too far. 4294967297 is 2^32 + 1, which would
        // turn into a plausible 1 if it were cut to 32 bits.
        auto bank = xmlFrom(juce::String(R"(<bank name="b" product_name="Qor PLIX" created_with="70000">)") +
                            R"(<preset index=")" + index +
                            R"(" name="p" flag="0" product_name="Qor PLIX" content="AQ=="/></bank>)");
        // The import succeeds even when the preset's index is refused: only that preset is
        // dropped, and the bank arrives without slots.
        ASSERT_TRUE(anySize->insertBankFromXml(0, std::move(bank), {}, false)) << index;
        EXPECT_EQ(anySize->getNumPresets(0), slots) << index;
        EXPECT_EQ(anySize->getBankCreatedWith(0), 70000);
        // Each case must start without banks, because the next import goes to position 0 again.
        ASSERT_TRUE(anySize->deleteBank(0, false));
    }
}

TEST_F(PresetExchange, ABankWithGapsRoundTripsInBothForms)
{
    // Quotes and SQL in the name and the condition must be stored as plain text. Joined into a
    // statement, they would end the string early.
    ASSERT_TRUE(anySize->insertBank(-1, "O'Brien'); DROP TABLE banks;--", "cond 'x'", false));
    for (int slot = 0; slot < 8; ++slot)
        ASSERT_TRUE(anySize->insertEmptyPreset(0, -1, false));
    // With false as first argument the preset fills an existing slot, while true, as in the
    // clipboard test, inserts a new one.
    ASSERT_TRUE(anySize->storePreset(false, 0, 0, {"state", 1, stateContent("a"), productName}, false));
    ASSERT_TRUE(anySize->storePreset(false, 0, 3, {"opaque", 0, juce::MemoryBlock("\0\1\2", 3), productName}, false));
    ASSERT_TRUE(anySize->storePreset(false, 0, 6, {"empty content", 2, {}, productName}, false));
    // Empty slots aren't exported, and the size of an imported bank follows from its highest
    // index. An empty slot 7 at the end would be lost on the way and the comparison would fail;
    // ending at slot 6 gives 7 slots both times.
    ASSERT_TRUE(anySize->deletePreset(0, 7, false)) << "the bank ends with slot 6";
    const auto original = describeBank(*anySize, 0);

    for (const bool inlineContent : {false, true})
    {
        SCOPED_TRACE(inlineContent ? "inline" : "base64");
        // Takes the bank's id, not its position, unlike most calls here.
        const auto exported = anySize->createBankXml(anySize->getBankId(0), inlineContent);
        ASSERT_NE(exported, nullptr);
        EXPECT_EQ(attributeNames(*exported), juce::StringArray({"manager_format_version", "name", "product_name",
                                                                "created_with", "allow_condition"}));
        // Eight slots were made and one deleted, but only the filled ones, 0, 3 and 6, are
        // written, each with its index.
        EXPECT_EQ(exported->getNumChildElements(), 3);
        // The first child is slot 0, whose content is XML and so can go inline. Slot 3 holds bytes
        // that aren't XML and uses base64 in both rounds.
        EXPECT_EQ(exported->getFirstChildElement()->getNumChildElements(), inlineContent ? 1 : 0);

        // Through a file, as an export and an import would go.
        const auto file = folder.file(inlineContent ? "inline.tbk" : "base64.tbk");
        ASSERT_TRUE(qx::replaceFileText(file, exported->toString()).wasOk());
        auto imported = qx::readForeignXmlFile(file);
        ASSERT_TRUE(imported.wasOk());
        ASSERT_TRUE(anySize->insertBankFromXml(-1, std::move(imported.element), file.getFileName(), false));

        // The description holds the content as base64, so even the inline form must give back the
        // same bytes after its trip through XML text.
        EXPECT_EQ(describeBank(*anySize, anySize->getNumBanks() - 1), original);
        EXPECT_EQ(anySize->getNumPresets(anySize->getNumBanks() - 1), 7);
    }
}

TEST_F(PresetExchange, PresetsTravelThroughTheClipboardText)
{
    ASSERT_TRUE(anySize->insertBank(-1, "Bank", "", false));
    // The name holds each character that XML must escape, to show that escaping and reading back
    // cancel out.
    const qx::PresetData data{"Quote ' \" < & >", 1, stateContent("x"), productName};
    ASSERT_TRUE(anySize->storePreset(true, 0, -1, data, false));

    for (const bool inlineContent : {false, true})
    {
        const auto text = anySize->createPresetXml(0, 0, inlineContent)->toString();
        auto pasted = qx::parseForeignXml(text);
        ASSERT_TRUE(pasted.wasOk());
        // Position -1 appends, so the pasted preset is the last one, read back just below.
        ASSERT_TRUE(anySize->storePresetFromXml(true, 0, -1, std::move(pasted.element), {}, false));
        const int last = anySize->getNumPresets(0) - 1;
        EXPECT_EQ(anySize->getPresetName(0, last), data.name);
        juce::MemoryBlock content;
        ASSERT_TRUE(anySize->getPresetContent(0, last, content));
        // Compares the states as XML, because equal states needn't have equal bytes in the binary
        // form. The false means that the order of attributes counts too.
        EXPECT_TRUE(qx::parseForeignXmlBinary(content).element->isEquivalentTo(
            qx::parseForeignXmlBinary(data.content).element.get(), false));
    }
}

TEST_F(PresetExchange, InlineContentWithTextBetweenElementsImports)
{
    // Found by fuzzing: storing such a state in its binary form crashed the import.
    auto bank = xmlFrom("<bank manager_format_version=\"1\" name=\"Mixed\" product_name=\"Qor PLIX\">"
                        "<preset name=\"Odd\" flag=\"0\" product_name=\"Qor PLIX\" index=\"0\">"
                        "<setup>a note<effect id=\"x\"><parameters/></effect></setup></preset></bank>");
    ASSERT_TRUE(anySize->insertBankFromXml(-1, std::move(bank), "mixed.tbk", false));

    juce::MemoryBlock content;
    ASSERT_TRUE(anySize->getPresetContent(0, 0, content));
    const auto state = qx::parseForeignXmlBinary(content);
    ASSERT_TRUE(state.wasOk());
    // The note and the element beside it must both survive the binary form, down to the empty
    // parameters element inside effect.
    EXPECT_EQ(state.element->getAllSubText(), "a note");
    EXPECT_NE(state.element->getChildByName("effect")->getChildByName("parameters"), nullptr);
}

namespace
{
// Marks converted contents, so that the test sees the conversion happen.
struct MarkingConverter final : qx::PresetManager::ContentConverter
{
    bool convert(const juce::MemoryBlock& foreign, juce::MemoryBlock& out) override
    {
        // The length 10 leaves out the terminating zero, so the foreign bytes follow the prefix
        // directly and "abc" gives 13 bytes.
        out = juce::MemoryBlock("converted:", 10);
        out.append(foreign.getData(), foreign.getSize());
        return true;
    }
};

// An exact match: any other condition is refused, an empty one included.
struct AllowedWhenYes final : qx::PresetManager::AllowConditionEvaluator
{
    bool isAllowed(const juce::String& condition) override { return condition == "yes"; }
};
} // namespace

TEST_F(PresetExchange, AConverterTakesInPresetsOfAnotherProduct)
{
    // The manager takes ownership of the converter and looks it up by the product name found in
    // the XML.
    anySize->registerContentConverter("Other", std::make_unique<MarkingConverter>());

    auto preset = xmlFrom(R"(<preset name="n" flag="1" product_name="Other" content="YWJj"/>)");
    const auto read = anySize->parsePresetXml(preset, "other.tpr");
    ASSERT_TRUE(read.has_value());
    // A converted preset carries this product's name from then on, not the one in its file.
    EXPECT_EQ(read->productName, productName);
    EXPECT_EQ(read->content, juce::MemoryBlock("converted:abc", 13));

    // The converter's product name is accepted on the bank element as well as on the presets in
    // it. "YQ==" is "a", so slot 1 ends up with 10 + 1 = 11 bytes.
    auto bank = xmlFrom(R"(<bank name="b" product_name="Other">
        <preset index="1" name="p" flag="0" product_name="Other" content="YQ=="/></bank>)");
    ASSERT_TRUE(anySize->insertBankFromXml(-1, std::move(bank), "other.tbk", false));
    juce::MemoryBlock content;
    ASSERT_TRUE(anySize->getPresetContent(0, 1, content));
    EXPECT_EQ(content, juce::MemoryBlock("converted:a", 11));

    // No converter is registered for "Third", so this product is refused as before.
    auto unknown = xmlFrom(R"(<preset name="n" flag="1" product_name="Third" content="YWJj"/>)");
    EXPECT_FALSE(anySize->parsePresetXml(unknown, {}).has_value());
}

TEST_F(PresetExchange, AnEvaluatorDecidesWhichBanksAreAllowed)
{
    ASSERT_TRUE(anySize->insertBank(-1, "open", "yes", false));
    ASSERT_TRUE(anySize->insertBank(-1, "closed", "no", false));
    EXPECT_TRUE(anySize->isBankAllowed(1)) << "every bank is allowed without an evaluator";

    // Attached after the banks are inserted, so that it records only the calls that follow from
    // the evaluator.
    qor::test::Recorder recorder(*anySize);
    anySize->setAllowConditionEvaluator(std::make_unique<AllowedWhenYes>());
    // Returns true because the second bank went from allowed to refused; the first stayed as it
    // was.
    EXPECT_TRUE(anySize->updateBankAllowance(true));
    EXPECT_TRUE(anySize->isBankAllowed(0));
    EXPECT_FALSE(anySize->isBankAllowed(1));
    EXPECT_FALSE(anySize->updateBankAllowance(true)) << "nothing changed the second time";
    // One call for two updates: an update that changes nothing doesn't tell the listeners.
    EXPECT_EQ(recorder.calls, juce::StringArray({"bankAllowanceChanged"}));
    EXPECT_TRUE(recorder.messages().isEmpty());
}
