/*
 * Keeps an editor's zoom and its scribble notes in step with the preferences and the current
 * set-up. Applied states, added or removed scribbles and the end of startup all rebuild the notes
 * from the set-up's ids, while a change of the show preference only switches their visibility. The
 * zoom is a transform on the whole component, set once during construction and again when its
 * preference changes. Listeners registered in the constructor are removed in the destructor.
 */
#include "editor/QorsEditor.h"

#include "core/resources/PluginResources.h"
#include "editor/scribbles/QorsScribbleComponent.h"
#include "product/QorsSetup.h"
#include "product/Resources.h"
#include "ui/looks/QorsLookAndFeels.h"

#include <vector>

namespace
{

// Null when there are no resources; the editor then runs without a zoom carer and keeps its notes
// hidden.
qx::PreferencesSet* resourcePreferences()
{
    auto* resources = qx::PluginResources::getInstance();
    return resources != nullptr ? resources->getPreferences() : nullptr;
}

} // namespace

//==============================================================================
QorsEditor::Options QorsEditor::Options::withManualFile(const juce::File& file) const
{
    // Each of these setters changes a copy and returns it, so calls can be chained and the
    // original options stay as they were.
    auto copy = *this;
    copy.manualFile = file;
    return copy;
}

QorsEditor::Options QorsEditor::Options::withImportExportMenu(bool shown) const
{
    auto copy = *this;
    copy.importExportMenu = shown;
    return copy;
}

QorsEditor::Options QorsEditor::Options::withUndoRedoButtons(bool atRightEnd) const
{
    auto copy = *this;
    copy.undoRedoButtons = atRightEnd;
    return copy;
}

//==============================================================================
QorsEditor::PreferencesWindow::PreferencesWindow()
    : juce::DocumentWindow("Preferences", juce::Colour(0xff000000), juce::DocumentWindow::closeButton, false)
{
    setLookAndFeel(&QorsDocumentWindowLookAndFeel::getInstance());
}

QorsEditor::PreferencesWindow::~PreferencesWindow()
{
    // Detaches the shared look and feel, so that the window no longer refers to it while it is
    // torn down.
    setLookAndFeel(nullptr);
}

void QorsEditor::PreferencesWindow::closeButtonPressed()
{
    setVisible(false);
}

void QorsEditor::PreferencesWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    // A window would disable its buttons while another holds the focus. This one lives inside the editor, where the
    // focus is elsewhere most of the time, and a click on its close button would only move the focus.
    if (auto* close = getCloseButton())
        close->setEnabled(true);
}

//==============================================================================
QorsEditor::QorsEditor(QorsCore* coreToShow, const Options& toolbarOptions)
    : juce::Component("content")
    , qx::PluginSimpleEditorContent(coreToShow, {false, false})
    , qorsCore(coreToShow)
    , preferences(resourcePreferences())
    , editorOptions(toolbarOptions)
{
    setAccessible(false);

    // The zoom applies before the content is first shown.
    if (preferences != nullptr)
    {
        zoomCarer = std::make_unique<qx::PreferencesSet::LambdaPreferenceCarer>(
            *preferences, QorsResources::userScalePercentId, [this] { applyZoom(); });
        zoomCarer->refresh();
        preferences->addListener(this);
    }
    // The core must not be null. The cast names the listener base to register, and the destructor
    // removes the same one.
    qorsCore->addListener(static_cast<QorsCoreListener*>(this));
}

QorsEditor::~QorsEditor()
{
    qorsCore->removeListener(static_cast<QorsCoreListener*>(this));
    if (preferences != nullptr)
        preferences->removeListener(this);
    // The carer's callback runs applyZoom on this editor, so it goes while the editor is still
    // whole; so do the notes, which were given a pointer to it.
    zoomCarer.reset();
    scribbleComponents.clear();
}

juce::Rectangle<int> QorsEditor::getContentArea()
{
    return getLocalBounds();
}

juce::Component* QorsEditor::getPreferencesComponent()
{
    return nullptr;
}

//==============================================================================
void QorsEditor::stateApplied(qx::PluginCore* applied, int mode)
{
    // The base handles the new state first, then the notes are rebuilt, since the set-up may now
    // hold other scribbles.
    qx::PluginSimpleEditorContent::stateApplied(applied, mode);
    rebuildScribbles();
}

void QorsEditor::scribbleAdded(QorsCore*, int)
{
    rebuildScribbles();
}

void QorsEditor::scribbleRemoved(QorsCore*, int)
{
    rebuildScribbles();
}

void QorsEditor::startupFinished()
{
    rebuildScribbles();
}

void QorsEditor::preferenceChanged(qx::PreferencesSet*, int id)
{
    // The ids haven't changed, so the existing components are kept and only shown or hidden.
    if (id == QorsResources::showScribblesId)
        showScribbles(areScribblesShown());
}

bool QorsEditor::areScribblesShown() const
{
    return preferences != nullptr && static_cast<bool>(preferences->get(QorsResources::showScribblesId));
}

void QorsEditor::rebuildScribbles()
{
    // Cleared before the set-up is looked at, so that without a usable one no notes of an earlier
    // set-up remain.
    scribbleComponents.clear();

    auto* setup = dynamic_cast<QorsSetup*>(qorsCore->getCurrentSetup());
    if (setup == nullptr)
        return;

    // A copy: building a component must not depend on the list staying put.
    const std::vector<int> ids = setup->getScribbleIds();
    for (const int id : ids)
    {
        auto note = std::make_unique<QorsScribbleComponent>(id, this);
        // Added invisible; the showScribbles call at the end reveals all notes together if the
        // preference asks for it.
        addChildComponent(*note);
        // The map takes ownership, and the reference stays valid because the component itself
        // doesn't move.
        auto& placed = *(scribbleComponents[id] = std::move(note));
        placed.refresh();
    }
    showScribbles(areScribblesShown());
}

void QorsEditor::showScribbles(bool shown)
{
    for (auto& [id, note] : scribbleComponents)
        note->setVisible(shown);
}

//==============================================================================
int QorsEditor::limitZoomPercent(int storedPercent)
{
    if (storedPercent > maxZoomPercent)
        return maxZoomPercent;
    // With limits of 50 and 200, a stored 0 gives 50, 51 stays 51 and 250 has already given 200.
    if (storedPercent < minZoomPercent + 1)
        return minZoomPercent;
    return storedPercent;
}

void QorsEditor::applyZoom()
{
    // preferences is used unchecked because only the zoom carer calls this, and it exists only
    // when they do. A stored 125 becomes a scale of 1.25.
    const int percent = limitZoomPercent(static_cast<int>(preferences->get(QorsResources::userScalePercentId)));
    // The transform tells the host, which sizes the window to the scaled content.
    setTransform(juce::AffineTransform::scale(static_cast<float>(percent) / 100.0f));
}
