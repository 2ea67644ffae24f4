#pragma once

#include "core/resources/PreferencesSet.h"
#include "product/QorsCore.h"
#include "ui/shell/PluginSimpleEditorContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace qx::box
{
class Box;
}

class QorsScribbleComponent;

// The base of every editor content of the product line: the component the shell shows, zoomed as a whole by the
// "userScalePercent" preference, and the owner of one note component per scribble of the current set-up.
class QorsEditor : public juce::Component,
                   public qx::PluginSimpleEditorContent,
                   public QorsCoreListener,
                   public qx::PreferencesSet::Listener
{
public:
    // What the toolbar reads of its editor.
    struct Options
    {
        int presetNameWidth = 0;
        juce::File manualFile;
        // Presets are stepped and saved by id across banks, and the name button opens the banks window.
        bool multiBankPresets = false;
        // The toolbar menu ends with the export and import entries.
        bool importExportMenu = false;
        // Undo and redo sit at the toolbar's right end rather than after the A/B group.
        bool undoRedoButtons = false;

        [[nodiscard]] Options withManualFile(const juce::File& file) const;
        [[nodiscard]] Options withImportExportMenu(bool shown) const;
        [[nodiscard]] Options withUndoRedoButtons(bool atRightEnd) const;
    };

    // The small window in which a product shows its preferences panel: a hidden child until shown, hidden again by
    // its close button, never deleted by closing.
    class PreferencesWindow : public juce::DocumentWindow
    {
    public:
        PreferencesWindow();
        ~PreferencesWindow() override;

        void closeButtonPressed() override;
        void activeWindowStatusChanged() override;
        juce::BorderSize<int> getBorderThickness() override { return {2, 2, 2, 2}; }
    };

    // Ordered by scribble id.
    using ScribbleComponentMap = std::map<int, std::unique_ptr<QorsScribbleComponent>>;

    static constexpr int minZoomPercent = 50;
    static constexpr int maxZoomPercent = 200;

    QorsEditor(QorsCore* coreToShow, const Options& toolbarOptions);
    ~QorsEditor() override;

    // Where notes are placed and kept while they are moved, in the content's coordinates.
    [[nodiscard]] virtual juce::Rectangle<int> getContentArea();
    // What the toolbar's "Preferences" entry shows and hides; null when the product has none.
    [[nodiscard]] virtual juce::Component* getPreferencesComponent();
    // The archive the notes take their tape and typeface from.
    [[nodiscard]] virtual qx::box::Box& getScribbleBox() = 0;

    void stateApplied(qx::PluginCore* applied, int mode) override;
    void scribbleAdded(QorsCore*, int id) override;
    void scribbleRemoved(QorsCore*, int id) override;
    void startupFinished() override;
    void preferenceChanged(qx::PreferencesSet* set, int id) override;

    [[nodiscard]] bool areScribblesShown() const;
    // Replaces every note component by a fresh one for each scribble of the current set-up.
    void rebuildScribbles();

    [[nodiscard]] QorsCore* getQorsCore() const { return qorsCore; }
    [[nodiscard]] const Options& getEditorOptions() const { return editorOptions; }
    [[nodiscard]] const ScribbleComponentMap& getScribbleComponents() const { return scribbleComponents; }

    // The stored zoom as it applies: above the maximum gives the maximum, anything below 51 gives the minimum.
    [[nodiscard]] static int limitZoomPercent(int storedPercent);

private:
    void applyZoom();
    void showScribbles(bool shown);

    QorsCore* const qorsCore;
    qx::PreferencesSet* const preferences;
    const Options editorOptions;
    ScribbleComponentMap scribbleComponents;
    std::unique_ptr<qx::PreferencesSet::LambdaPreferenceCarer> zoomCarer;
};
