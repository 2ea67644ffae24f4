#pragma once

#include "core/resources/ScaledImage.h"
#include "product/QorsCore.h"
#include "product/QorsSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QorsEditor;

// One note on the panel: a line of marker text on a strip of tape. It sends every edit to the core and changes its
// own look only when the core reports the change back; an added or removed note rebuilds all of them.
class QorsScribbleComponent : public juce::Component, public QorsCoreListener
{
public:
    static constexpr float minHeight = 17.0f;
    static constexpr float maxHeight = 42.0f;
    static constexpr int maxTextLength = 32;

    // The context menu's result ids.
    enum MenuItem : int
    {
        setTextItem = 1,
        duplicateItem = 2,
        deleteItem = 3,
        tinyItem = 4,
        smallItem = 5,
        normalItem = 6,
        bigItem = 7,
        hugeItem = 8,
    };

    QorsScribbleComponent(int id, QorsEditor* editor);
    ~QorsScribbleComponent() override;

    // Takes text, height and position from the scribble in the core's current set-up.
    void refresh();
    // Opens the text dialog and returns at once.
    void showTextDialog();
    static void textDialogClosed(int result, QorsScribbleComponent* component);

    // The height that a size item of the context menu stores.
    [[nodiscard]] static float heightOfSizeItem(int item);

    [[nodiscard]] int getScribbleId() const { return id; }
    [[nodiscard]] const juce::String& getText() const { return text; }
    [[nodiscard]] juce::Rectangle<int> getNaturalBounds() const { return naturalBounds; }
    [[nodiscard]] juce::Component& getResizer() { return *resizer; }
    [[nodiscard]] juce::AlertWindow* getTextDialog() const { return textDialog.get(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    void scribbleTextChanged(QorsCore*, int changedId) override;
    void scribbleHeightChanged(QorsCore*, int changedId) override;
    void scribblePositionChanged(QorsCore* notifying, int changedId) override;

private:
    [[nodiscard]] const ScribbleData* findRecord(QorsCore& from) const;
    [[nodiscard]] bool isOwnEvent(const juce::MouseEvent& e) const;
    void moveTo(juce::Point<int> dragOffset);
    void resizeBy(juce::Point<int> dragOffset);
    void showContextMenu();

    const int id;
    QorsEditor* const editor;
    QorsCore& core;
    qx::ScaledImage tapeStart, tapeMid, tapeEnd;
    juce::Font font;
    juce::String text;
    juce::String drawnText; // the text, or a longer one's start and an ellipsis
    bool textShownOnce = false;
    juce::Rectangle<int> naturalBounds;
    juce::AffineTransform transform;
    std::unique_ptr<juce::Component> resizer;
    std::unique_ptr<juce::AlertWindow> textDialog;
    juce::Rectangle<int> dragArea;
    juce::Rectangle<int> dragStartBounds;
};
