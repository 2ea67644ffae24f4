/*
 * Drives preset export and import from the toolbar's burger menu and checks the files, the preset
 * database and the dialogs that result. Replies are queued on a scripted dialogs object before a
 * menu item is chosen: button indices in answers, chooser results in files and fileSets, typed
 * names in texts. The dialogs record each request and question in order, so later checks index
 * into a list that grows through the whole test. Cases cover round trips, name clashes, damaged
 * input and folders that refuse writing.
 */
#include "ToolbarFixtures.h"

#include "core/util/FileNames.h"
#include "core/util/ForeignXml.h"

#include <sys/stat.h>

using namespace qor::test;

namespace
{

// A folder that nobody may write to; the superuser may write anywhere on disk, so for it a kernel folder serves.
juce::File unwritableFolder(const juce::File& inside)
{
    auto folder = inside.getChildFile("locked");
    folder.createDirectory();
    folder.setReadOnly(true, false);
    // The probe shows whether the permission bits hold for this user. If the file can be created
    // they do not, so the probe is removed and a kernel folder is returned, where creating files
    // fails for the superuser as well. The locked folder stays read-only in both cases, and the
    // caller has to unlock it.
    if (!folder.getChildFile("probe").create().wasOk())
        return folder;
    folder.getChildFile("probe").deleteFile();
    return juce::File("/sys/kernel");
}

struct ToolbarFiles : ToolbarTest
{
    juce::File folder(const juce::String& name) const
    {
        auto made = environment.home.getChildFile(name);
        made.createDirectory();
        return made;
    }

    [[nodiscard]] juce::StringArray filesIn(const juce::File& dir) const
    {
        juce::StringArray names;
        // Only plain files directly in the folder count. That is why the home can be reported as
        // empty although folder() has made subfolders in it. Sorting is needed because the order
        // of a directory listing is not defined.
        for (const auto& file : dir.findChildFiles(juce::File::findFiles, false, "*"))
            names.add(file.getFileName());
        names.sort(true);
        return names;
    }

    [[nodiscard]] juce::String storedFolder() const
    {
        return preferences->get(Resources::importExportDirectoryId).toString();
    }
};

TEST_F(ToolbarFiles, ExportingTheCurrentStateSuggestsItsNameAndWritesAPresetFile)
{
    openToolbar();
    setParameter("master_out_trim", 0.3f);
    // With an empty source preset the state has no name of its own, and the changed trim marks it
    // as modified; the suggested file name joins the two.
    core->setSourcePreset({}, {}, {}, true);
    // No file is queued for this first call, so it only records what the chooser was asked for.
    choose("burger menu", "Export.../Current state");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const auto& request = dialogs.fileRequests[0];
    EXPECT_EQ(request.title, "Choose destination file");
    EXPECT_EQ(request.kind, qx::UserDialogs::ChooserKind::saveFile);
    EXPECT_EQ(request.patterns, "*.tpr");
    EXPECT_EQ(request.initialFile.getFileName(), "Untitled (modified).tpr");
    // With nothing stored: the documents folder, or the home when there is none.
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    EXPECT_EQ(request.initialFile.getParentDirectory(),
              documents.isDirectory() ? documents : juce::File::getSpecialLocation(juce::File::userHomeDirectory));

    const auto target = folder("out").getChildFile("Mine.tpr");
    dialogs.files = {target};
    choose("burger menu", "Export.../Current state");
    EXPECT_EQ(storedFolder(), target.getParentDirectory().getFullPathName());
    choose("burger menu", "Export.../Current state");
    EXPECT_EQ(dialogs.fileRequests[2].initialFile.getParentDirectory(), target.getParentDirectory())
        << "the next chooser starts where the last one ended";

    auto parsed = qx::readForeignXmlFile(target);
    ASSERT_TRUE(parsed.wasOk());
    const auto preset = db->parsePresetXml(parsed.element, "Mine");
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->name, "Mine");
    ASSERT_TRUE(db->storePreset(true, 0, -1, *preset, true));
    // The trim moves to 0.9 first, so that reading 0.3 afterwards proves the value came from the
    // exported file.
    setParameter("master_out_trim", 0.9f);
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    EXPECT_NEAR(parameter("master_out_trim"), 0.3f, 1e-4f);
}

TEST_F(ToolbarFiles, AllPresetsExportedAndImportedIntoAnEmptyHomeAreTheSamePresets)
{
    // Two of the names hold path separators, and one would climb out of the folder if used as a
    // path. The trim is raised before each store, giving 0.3, 0.5, 0.7 and 0.9, so no two presets
    // have the same content and a mix-up would show.
    const char* names[] = {"Warm", "Cold / Dry", "../../escape", "Air"};
    float trim = 0.1f;
    for (const auto* name : names)
        storePreset(0, name, trim += 0.2f);
    openToolbar();
    const auto out = folder("all");
    dialogs.files = {out};
    choose("burger menu", "Export.../All presets");
    EXPECT_EQ(dialogs.fileRequests[0].title, "Choose destination directory");
    EXPECT_EQ(dialogs.fileRequests[0].kind, qx::UserDialogs::ChooserKind::chooseFolder);
    // Four files for four names also means that no two names were turned into the same file name.
    const auto written = filesIn(out);
    EXPECT_EQ(written.size(), 4) << written.joinIntoString(", ");
    EXPECT_TRUE(filesIn(environment.home).isEmpty()) << "no name leads out of the folder";

    juce::StringArray contents;
    for (int p = 0; p < 4; ++p)
    {
        juce::MemoryBlock content;
        ASSERT_TRUE(db->getPresetContent(0, p, content));
        contents.add(content.toBase64Encoding());
    }

    // Another home, started afresh with its user database emptied: every preset comes back with its name and
    // content, in the chooser's order.
    toolbarEditor.reset();
    core.reset();
    ProductEnvironment emptyHome;
    core = emptyHome.createCore();
    ASSERT_NE(core, nullptr);
    db = qx::PluginResources::getInstance()->getUserPresetManager();
    preferences = qx::PluginResources::getInstance()->getPreferences();
    while (db->getNumBanks() > 0)
        ASSERT_TRUE(db->deleteBank(0, true));
    openToolbar();
    juce::Array<juce::File> chosen;
    for (int p = 0; p < 4; ++p)
        chosen.add(qx::fileInFolderFromName(out, names[p], "tpr"));
    dialogs.fileSets = {chosen};
    choose("burger menu", "Import preset(s)");
    // Index 1, because the dialogs outlive the change of home and request 0 was the export.
    EXPECT_EQ(dialogs.fileRequests[1].title, "Choose preset files to import");
    EXPECT_TRUE(dialogs.fileRequests[1].multipleFiles);
    ASSERT_EQ(presetNames(), juce::StringArray(names, 4));
    for (int p = 0; p < 4; ++p)
    {
        juce::MemoryBlock content;
        ASSERT_TRUE(db->getPresetContent(0, p, content));
        EXPECT_EQ(content.toBase64Encoding(), contents[p]) << names[p];
    }
    EXPECT_TRUE(dialogs.questions.empty());
    // emptyHome is a local and is destroyed when the test body ends, before the fixture's members.
    // The toolbar and the core that run on it must therefore be gone by then.
    toolbarEditor.reset();
    core.reset();
}

TEST_F(ToolbarFiles, ExportAllAsksOncePerExistingFileAndFirstSavesPendingChanges)
{
    storePreset(0, "Warm", 0.2f);
    storePreset(0, "Cold", 0.4f);
    openToolbar();
    const auto out = folder("all");
    ASSERT_TRUE(out.getChildFile("Warm.tpr").replaceWithText("keep me"));
    ASSERT_TRUE(out.getChildFile("Cold.tpr").replaceWithText("replace me"));

    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    setParameter("master_out_trim", 0.7f);
    // Answers are indices into the button list, so 1 picks the second button. Cancelling here ends
    // the export before a folder is asked for.
    dialogs.answers = {1}; // "Cancel"
    choose("burger menu", "Export.../All presets");
    EXPECT_EQ(lastQuestion().title, "Export all presets");
    EXPECT_EQ(lastQuestion().message, "Pending changes must be saved. Proceed?");
    EXPECT_EQ(lastQuestion().buttons, juce::StringArray("Yes, save then export", "Cancel"));
    EXPECT_TRUE(dialogs.fileRequests.empty());

    dialogs.answers = {0, 1, 0}; // save, keep Warm.tpr, overwrite Cold.tpr
    dialogs.files = {out};
    choose("burger menu", "Export.../All presets");
    EXPECT_FALSE(core->isSetupDirty());
    // The titles include the cancelled round: one question from it, then the save question and one
    // question for each existing file. That makes index 2 the question about Warm.tpr.
    EXPECT_EQ(questionTitles(),
              juce::StringArray("Export all presets", "Export all presets", "Export preset", "Export preset"));
    EXPECT_EQ(dialogs.questions[2].message, "File \"Warm.tpr\" exists.\nOverwrite?");
    EXPECT_EQ(out.getChildFile("Warm.tpr").loadFileAsString(), "keep me");
    EXPECT_NE(out.getChildFile("Cold.tpr").loadFileAsString(), "replace me");
}

TEST_F(ToolbarFiles, AFailedSaveBeforeExportingAllStopsTheExport)
{
    storePreset(0, "Warm");
    openToolbar();
    ASSERT_TRUE(core->loadPreset(*db, 0, 0).wasOk());
    setParameter("master_out_trim", 0.7f);
    reopenUserDatabase(false);
    dialogs.answers = {0};
    // A folder is queued although none should be asked for, so an export that went on after the
    // failed save would show up in fileRequests.
    dialogs.files = {folder("all")};
    choose("burger menu", "Export.../All presets");
    EXPECT_EQ(questionTitles(), juce::StringArray("Export all presets", "Save error"));
    EXPECT_TRUE(dialogs.fileRequests.empty());
}

TEST_F(ToolbarFiles, ImportingAKnownNameInOtherLettersAsksToReplaceItAndANewNameIsAppended)
{
    storePreset(0, "Warm", 0.2f);
    openToolbar();
    const auto out = folder("files");
    storePreset(0, "WARM copy", 0.6f); // slot 1, to be exported under another name
    // One element serves for both files: its name attribute is changed between the writes, and
    // each file keeps the name set at that moment. The preset it came from is deleted afterwards,
    // which leaves Warm as the only name to clash with.
    auto xml = db->createPresetXml(0, 1, false);
    xml->setAttribute("name", "wARM");
    ASSERT_TRUE(xml->writeTo(out.getChildFile("a.tpr")));
    xml->setAttribute("name", "Fresh");
    ASSERT_TRUE(xml->writeTo(out.getChildFile("b.tpr")));
    ASSERT_TRUE(db->deletePreset(0, 1, true));

    dialogs.fileSets = {{out.getChildFile("a.tpr"), out.getChildFile("b.tpr")}};
    // Answer 1 declines the replacement, so Warm stays as it is. The refusal skips just that file,
    // and Fresh is still appended from the next one.
    dialogs.answers = {1};
    choose("burger menu", "Import preset(s)");
    EXPECT_EQ(questionTitles(), juce::StringArray("Import preset"));
    EXPECT_EQ(lastQuestion().message, "Replace existing preset \"wARM\"");
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "Fresh"));

    dialogs.fileSets = {{out.getChildFile("a.tpr")}};
    dialogs.answers = {0};
    choose("burger menu", "Import preset(s)");
    // Accepting replaces the preset in its old slot and takes over the spelling from the file, so
    // wARM comes first and no third preset appears.
    EXPECT_EQ(presetNames(), juce::StringArray("wARM", "Fresh"));
}

TEST_F(ToolbarFiles, AFileUnderTheReservedNameGoesThroughTheNameDialog)
{
    storePreset(0, "Warm");
    openToolbar();
    auto xml = db->createPresetXml(0, 0, false);
    xml->setAttribute("name", "Initial preset");
    const auto file = folder("files").getChildFile("i.tpr");
    ASSERT_TRUE(xml->writeTo(file));

    dialogs.fileSets = {{file}};
    // The first typed name differs from the reserved one only in the case of a letter and is
    // refused as well, which brings the name dialog up again. The second text is accepted, giving
    // the three titles checked below.
    dialogs.texts = {"Initial Preset", "Start"};
    choose("burger menu", "Import preset(s)");
    EXPECT_EQ(questionTitles(), juce::StringArray("New preset", "Reserved name", "New preset"));
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "Start"));

    dialogs.fileSets = {{file}};
    choose("burger menu", "Import preset(s)"); // the name dialog cancelled
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "Start"));
}

TEST_F(ToolbarFiles, AFileWithABlankNameGoesThroughTheNameDialog)
{
    storePreset(0, "Warm");
    openToolbar();
    const auto out = folder("files");
    auto xml = db->createPresetXml(0, 0, false);
    for (const auto* blank : {"", "  "})
    {
        xml->setAttribute("name", blank);
        // Each blank name needs its own file, as a shared one would be overwritten by the second
        // pass before either was imported.
        const auto file = out.getChildFile(juce::String(blank).length() == 0 ? "empty.tpr" : "spaces.tpr");
        ASSERT_TRUE(xml->writeTo(file));
        dialogs.fileSets.push_back({file});
    }
    // One text for two imports: the first dialog takes it, and the second finds the queue empty,
    // which counts as cancelling and adds nothing.
    dialogs.texts = {"Named"};
    choose("burger menu", "Import preset(s)");
    choose("burger menu", "Import preset(s)"); // the name dialog cancelled
    EXPECT_EQ(questionTitles(), juce::StringArray("New preset", "New preset"));
    EXPECT_EQ(presetNames(), juce::StringArray("Warm", "Named"));
}

TEST_F(ToolbarFiles, BrokenFilesAreNamedInOneAlertAndTheOthersAreStillImported)
{
    storePreset(0, "Good");
    openToolbar();
    const auto out = folder("files");
    auto xml = db->createPresetXml(0, 0, false);
    ASSERT_TRUE(xml->writeTo(out.getChildFile("good.tpr")));
    // Good is removed after its file is written, so finding it at the end proves that it was
    // imported.
    ASSERT_TRUE(db->deletePreset(0, 0, true));
    // The three broken files fail in different ways. This one stops inside an attribute value and
    // is not well-formed, the next is well-formed but names another product, and the last nests
    // 5000 elements, which a recursive reader would follow 5000 calls deep.
    ASSERT_TRUE(out.getChildFile("torn.tpr").replaceWithText("<preset name=\"x\" content=\"AAA"));
    ASSERT_TRUE(out.getChildFile("foreign.tpr").replaceWithText(R"(<preset name="y" product="Other" content=""/>)"));
    const auto deep = juce::String::repeatedString("<a>", 5000) + juce::String::repeatedString("</a>", 5000);
    ASSERT_TRUE(out.getChildFile("deep.tpr").replaceWithText(deep));

    // The good file stands between broken ones, so the test shows that a failure before it does
    // not end the import.
    dialogs.fileSets = {{out.getChildFile("torn.tpr"), out.getChildFile("good.tpr"), out.getChildFile("foreign.tpr"),
                         out.getChildFile("deep.tpr")}};
    choose("burger menu", "Import preset(s)");
    EXPECT_EQ(presetNames(), juce::StringArray("Good"));
    ASSERT_EQ(questionTitles(), juce::StringArray("Import error"));
    const auto& message = lastQuestion().message;
    EXPECT_TRUE(message.startsWith("These files were not imported:\n")) << message;
    for (const auto* name : {"torn.tpr", "foreign.tpr", "deep.tpr"})
        EXPECT_TRUE(message.contains(name)) << name;
    EXPECT_FALSE(message.contains("good.tpr"));
}

TEST_F(ToolbarFiles, AFifoNamedAsAPresetIsNotReadAndSaysSo)
{
    openToolbar();
    const auto fifo = folder("files").getChildFile("pipe.tpr");
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // does so here, so the import must check the file type first or the test would hang.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    dialogs.fileSets = {{fifo}};
    choose("burger menu", "Import preset(s)");
    ASSERT_EQ(questionTitles(), juce::StringArray("Import error"));
    EXPECT_EQ(lastQuestion().message, "These files were not imported:\npipe.tpr: not a regular file");
    EXPECT_TRUE(presetNames().isEmpty());
}

TEST_F(ToolbarFiles, AnUnwritableFolderGivesAnExportErrorAndLosesNothing)
{
    storePreset(0, "Warm");
    openToolbar();
    const auto locked = unwritableFolder(environment.home);
    dialogs.files = {locked.getChildFile("Mine.tpr")};
    choose("burger menu", "Export.../Current state");
    ASSERT_EQ(questionTitles(), juce::StringArray("Export error"));
    EXPECT_TRUE(lastQuestion().message.contains("Mine.tpr"));

    // Exporting everything takes a folder instead of a file, so the error has to name the file
    // made from the preset, Warm.tpr.
    dialogs.files = {locked};
    choose("burger menu", "Export.../All presets");
    EXPECT_EQ(lastQuestion().title, "Export error");
    EXPECT_TRUE(lastQuestion().message.contains("Warm.tpr"));
    EXPECT_EQ(presetNames(), juce::StringArray("Warm"));
    // The lock is lifted by its path in the home and not through locked, which may be the kernel
    // folder. Left read-only, the folder could get in the way of later cleaning up.
    environment.home.getChildFile("locked").setReadOnly(false, false);
}

TEST_F(ToolbarFiles, AnExportReplacesAnOldFileWholeOrNotAtAll)
{
    openToolbar();
    const auto target = folder("out").getChildFile("Mine.tpr");
    // The old text is not XML, so finding a preset element afterwards proves that new content took
    // its place.
    ASSERT_TRUE(target.replaceWithText("old"));
    dialogs.files = {target};
    choose("burger menu", "Export.../Current state");
    EXPECT_TRUE(target.loadFileAsString().contains("<preset"));
    EXPECT_EQ(filesIn(target.getParentDirectory()), juce::StringArray("Mine.tpr")) << "no temporary file is left";
}

} // namespace
