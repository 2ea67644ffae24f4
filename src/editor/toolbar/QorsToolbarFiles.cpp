// Export of the current state and of every preset to preset files, and import of preset files.

#include "editor/QorsEditor.h"
#include "editor/toolbar/QorsToolbar.h"

#include "core/platform/FileReplacement.h"
#include "core/resources/PluginResources.h"
#include "core/resources/PreferencesSet.h"
#include "core/util/FileNames.h"
#include "core/util/ForeignXml.h"
#include "core/util/UserDialogs.h"
#include "product/Resources.h"

#include "ProductInfo.h"

namespace
{

// Moves presets between the toolbar and preset files on disk. Each export or import command fills
// in a chooser request and returns; chooseThen later passes the choice to a second method, which
// does the reading or writing. Both directions share one remembered folder, which is read when a
// request is built and stored as soon as a choice arrives. Work on several files collects its
// failures and shows them in one message at the end, so a bad file does not stop the others.
constexpr int presetState = static_cast<int>(qx::StateMode::preset);
// Held without a dot. The chooser patterns spell the same extension out as "*.tpr", so the two
// have to change together.
const juce::String presetExtension{"tpr"};

juce::String quoted(const juce::String& text)
{
    return "\"" + text + "\"";
}

// A preset file replaced whole or not at all.
juce::Result writePresetFile(const juce::XmlElement& preset, const juce::File& file)
{
    return qx::replaceFileText(file, preset.toString());
}

// One line per file: its name and what went wrong.
juce::String listOfFailures(const juce::StringArray& failures)
{
    return failures.joinIntoString("\n");
}

// The chooser answers later, when the toolbar may be gone; then is called only while it exists and with a choice.
template <typename Then>
void chooseThen(QorsToolbar& toolbar, const qx::UserDialogs::FileRequest& request, Then then)
{
    // The callback holds this pointer and not the reference, because the pointer turns null when
    // the toolbar is deleted and the reference would dangle.
    const juce::Component::SafePointer<QorsToolbar> self(&toolbar);
    // The callback keeps its own copy of then and runs after the caller has returned, so then must
    // not capture the caller's locals by reference.
    qx::UserDialogs::get().chooseFilesAsync(request,
                                            [self, then](const juce::Array<juce::File>& chosen)
                                            {
                                                // Callers rely on the second test: they take the
                                                // first file of the array without checking that
                                                // there is one.
                                                if (self != nullptr && !chosen.isEmpty())
                                                    then(*self, chosen);
                                            });
}

} // namespace

// Tries the stored folder, then the documents folder, then the home, so a chooser gets a starting
// place even on first use.
juce::File QorsToolbar::getImportExportFolder() const
{
    auto* resources = qx::PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    if (preferences != nullptr)
    {
        const auto path = preferences->get(QorsResources::importExportDirectoryId).toString();
        // The absolute path test comes first because juce::File expects an absolute path. It also
        // turns down an unset, empty preference. A stored folder that has since been deleted fails
        // the second test and the documents folder is used.
        if (juce::File::isAbsolutePath(path) && juce::File(path).isDirectory())
            return juce::File(path);
    }
    // A home without a documents folder starts in the home itself.
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

void QorsToolbar::rememberImportExportFolder(const juce::File& folder)
{
    // The full path is stored because getImportExportFolder ignores a relative one. Without
    // resources or preferences the folder is simply not remembered.
    if (auto* resources = qx::PluginResources::getInstance())
        if (auto* preferences = resources->getPreferences())
            preferences->set(QorsResources::importExportDirectoryId, folder.getFullPathName(), true, true);
}

//==============================================================================
// Export of the current state

void QorsToolbar::exportCurrentState()
{
    auto name = sourcePresetName();
    if (name.isEmpty())
        name = "Untitled";
    // This name is only a suggestion for the chooser: a preset "Bass" with unsaved edits is
    // offered as "Bass (modified)", so that it does not land on an earlier export of "Bass" by
    // default.
    if (core().isSetupDirty())
        name << " (modified)";

    qx::UserDialogs::FileRequest request;
    request.kind = qx::UserDialogs::ChooserKind::saveFile;
    request.title = "Choose destination file";
    request.initialFile = getImportExportFolder().getChildFile(qx::fileNameFromName(name, presetExtension));
    request.patterns = "*.tpr";
    // The chooser has to ask about overwriting, since writeCurrentStateTo replaces the file
    // without a question.
    request.warnAboutOverwriting = true;

    chooseThen(*this, request,
               [](QorsToolbar& toolbar, const juce::Array<juce::File>& chosen)
               { toolbar.writeCurrentStateTo(chosen.getFirst()); });
}

void QorsToolbar::writeCurrentStateTo(const juce::File& file)
{
    // Stored before the write, so the folder is remembered even when the export fails.
    rememberImportExportFolder(file.getParentDirectory());

    qx::PresetData preset;
    // The preset is named after the file the user settled on, not after the loaded preset: saving
    // to "Lead 2.tpr" gives a preset called "Lead 2".
    preset.name = file.getFileNameWithoutExtension();
    core().getStateInformation(preset.content, presetState);
    // The build's own product name stands in when there is no user database, so the current state
    // can be exported without one.
    preset.productName = userPresets != nullptr ? userPresets->getProductName() : juce::String(qor::build::productName);
    const auto xml = qx::PresetManager::presetDataToXml(preset, false);
    // A null document becomes a failed result, so an empty state and a failed write share the
    // message below.
    const auto written = xml != nullptr ? writePresetFile(*xml, file) : juce::Result::fail("The state is empty");
    if (written.failed())
        showMessageBox("Export error",
                       "Unable to export to " + quoted(file.getFullPathName()) + ": " + written.getErrorMessage(),
                       "OK");
}

//==============================================================================
// Export of every preset

void QorsToolbar::exportAllPresets()
{
    // The export reads presets from the database, where unsaved edits are absent, so they have to
    // be saved first. A state without a preset id does not belong to a stored preset and is passed
    // over without a question.
    if (sourcePresetId().isNotEmpty() && core().isSetupDirty())
    {
        if (!askYesNo("Export all presets", "Pending changes must be saved. Proceed?", "Yes, save then export",
                      "Cancel"))
            return;
        // A failed save has said why; exporting the old content would pass it over.
        if (!saveCurrentPreset())
            return;
    }

    qx::UserDialogs::FileRequest request;
    request.kind = qx::UserDialogs::ChooserKind::chooseFolder;
    request.title = "Choose destination directory";
    request.initialFile = getImportExportFolder();

    chooseThen(*this, request,
               [](QorsToolbar& toolbar, const juce::Array<juce::File>& chosen)
               {
                   // The choice may be something other than an existing folder; in that case
                   // nothing is written.
                   if (chosen.getFirst().isDirectory())
                       toolbar.writeAllPresetsTo(chosen.getFirst());
               });
}

void QorsToolbar::writeAllPresetsTo(const juce::File& folder)
{
    rememberImportExportFolder(folder);
    if (userPresets == nullptr)
        return;

    juce::StringArray failures;
    for (int bank = 0; bank < userPresets->getNumBanks(); ++bank)
        for (int preset = 0; preset < userPresets->getNumPresets(bank); ++preset)
        {
            // The database position decides what is exported, and null marks a slot without
            // content, which is neither written nor counted as a failure.
            const auto xml = userPresets->createPresetXml(bank, preset, false);
            if (xml == nullptr)
                continue; // an empty slot
            // Always a file directly in the folder, whatever the preset's name holds.
            const auto file =
                qx::fileInFolderFromName(folder, userPresets->getPresetName(bank, preset), presetExtension);
            // Asked for each file in turn. Should two presets come to the same file name, the
            // second meets the file just written for the first and asks here too. Answering "No"
            // skips that preset without listing it as a failure.
            if (file.exists() &&
                !askYesNo("Export preset", "File " + quoted(file.getFileName()) + " exists.\nOverwrite?", "Yes", "No"))
                continue;
            if (const auto written = writePresetFile(*xml, file); written.failed())
                failures.add(file.getFileName() + ": " + written.getErrorMessage());
        }
    if (!failures.isEmpty())
        showMessageBox("Export error", "These presets were not exported:\n" + listOfFailures(failures), "OK");
}

//==============================================================================
// Import

void QorsToolbar::importPresets()
{
    qx::UserDialogs::FileRequest request;
    request.kind = qx::UserDialogs::ChooserKind::openFile;
    request.title = "Choose preset files to import";
    request.initialFile = getImportExportFolder();
    request.patterns = "*.tpr";
    request.multipleFiles = true;

    chooseThen(*this, request,
               [](QorsToolbar& toolbar, const juce::Array<juce::File>& chosen) { toolbar.importFiles(chosen); });
}

void QorsToolbar::importFiles(const juce::Array<juce::File>& files)
{
    // chooseThen passes on at least one file, so the first one is there to supply the folder.
    rememberImportExportFolder(files.getFirst().getParentDirectory());

    juce::StringArray failures;
    for (const auto& file : files)
    {
        auto parsed = qx::readForeignXmlFile(file);
        if (!parsed.wasOk())
        {
            failures.add(file.getFileName() + ": " + parsed.result.getErrorMessage());
            continue;
        }
        // The file's name goes along as the name to use in parsing. Without a user database the
        // result is empty and the loop moves on, so the userPresets calls further down are not
        // reached with a null pointer.
        auto preset = userPresets != nullptr
                          ? userPresets->parsePresetXml(parsed.element, file.getFileNameWithoutExtension())
                          : std::nullopt;
        if (!preset)
        {
            failures.add(file.getFileName() + ": not a preset of " + qor::build::productName);
            continue;
        }
        // No user preset may take the start-up state's name.
        if (preset->name.trim().equalsIgnoreCase(initialPresetName))
        {
            // askPresetName does not return the reserved name, so one call is enough. An empty
            // answer means the user cancelled, and the file is skipped without being reported.
            preset->name = askPresetName(false, preset->name);
            if (preset->name.isEmpty())
                continue;
        }

        bool stored = false;
        // The lookup uses the final name, after any renaming above. A hit is replaced in its own
        // slot once the user agrees; a miss is stored as a new preset, with -1 in place of a slot.
        // Both go to bank 0, the bank whose slots the name index holds.
        if (const int existing = findInIndex(preset->name); existing >= 0)
        {
            if (!askYesNo("Import preset", "Replace existing preset " + quoted(preset->name), "Yes", "No"))
                continue;
            stored = userPresets->storePreset(false, 0, existing, *preset, true);
        }
        else
            stored = userPresets->storePreset(true, 0, -1, *preset, true);
        // A refusal is noted and the remaining files are still tried.
        if (!stored)
            failures.add(file.getFileName() + ": the preset database refused it");
    }
    if (!failures.isEmpty())
        showMessageBox("Import error", "These files were not imported:\n" + listOfFailures(failures), "OK");
}
