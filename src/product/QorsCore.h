#pragma once

#include "core/processor/PluginAutomation.h"
#include "core/processor/PluginCore.h"

#include <juce_graphics/juce_graphics.h>

class QorsCore;
class QorsSetup;

// Changes of the product line's own state: the compare slot and the notes. Every callback defaults to nothing.
class QorsCoreListener
{
public:
    virtual ~QorsCoreListener() = default;
    virtual void compareSlotChanged(QorsCore*) {}
    virtual void scribbleAdded(QorsCore*, int /*id*/) {}
    virtual void scribbleRemoved(QorsCore*, int /*id*/) {}
    virtual void scribbleTextChanged(QorsCore*, int /*id*/) {}
    virtual void scribbleHeightChanged(QorsCore*, int /*id*/) {}
    virtual void scribblePositionChanged(QorsCore*, int /*id*/) {}
};

// The product line's processor core: the start-up state files, A/B compare, the notes and the version text.
class QorsCore : public qx::PluginCore
{
public:
    // The host's view of one engine parameter, "ga" followed by its id.
    class Automation : public qx::PluginAutomation
    {
    public:
        Automation(QorsCore* core, const qx::ParameterAddress& address);

        bool isBoundTo(const qx::ParameterAddress& other) const override;
        void refreshFromCore() override;
        void applyHostValue(bool changed) override;

    private:
        qx::ParameterAddress address;
    };

    QorsCore(const Settings& settings, bool loadFirstBankPreset);
    ~QorsCore() override;

    [[nodiscard]] virtual int getBuildNumber() { return 0; }
    [[nodiscard]] virtual juce::String getRevision() { return {}; }

    // "1.0.2 (App, Intel 64-bit, #2571)", with the revision before the bracket closes when asked.
    [[nodiscard]] juce::String getVersionDescription(bool withRevision);

    // A/B compare. The current state is slot A or slot B; the other is kept as a state block.
    void selectCompareSlot(bool slotA, bool notify);
    void copyCurrentToOtherSlot();
    [[nodiscard]] bool isCompareSlotA() const { return compareSlotA; }

    void addListener(QorsCoreListener* listener) { qorsListeners.add(listener); }
    void removeListener(QorsCoreListener* listener) { qorsListeners.remove(listener); }
    using qx::PluginCore::addListener;
    using qx::PluginCore::removeListener;

    // Notes of the current set-up. An id that is not there changes nothing.
    int addScribble(const juce::String& text, juce::Point<int> position, bool notify, float height);
    void removeScribble(int id, bool notify);
    void setScribbleText(int id, const juce::String& text, bool notify);
    void setScribbleHeight(int id, bool notify, float height);
    void setScribblePosition(int id, juce::Point<int> position, bool notify);

    // Writes the preset state to the file, replacing it only once the new content is complete. With makeCurrent the
    // state becomes the unmodified preset of that name.
    [[nodiscard]] juce::Result saveStateToFile(const juce::File& file, bool makeCurrent, const juce::String& presetName,
                                               const juce::String& presetIdText);

    [[nodiscard]] const juce::File& getDefaultFile() const { return defaultFile; }
    [[nodiscard]] const juce::File& getInitialFile() const { return initialFile; }

protected:
    [[nodiscard]] QorsSetup* getQorsSetup() const;

private:
    template <typename Change, typename Notify>
    void changeScribble_(int id, bool notify, Change&& change, Notify&& notification);

    juce::File defaultFile;
    juce::File initialFile;
    bool compareSlotA = true;
    juce::MemoryBlock otherSlot;
    juce::ListenerList<QorsCoreListener> qorsListeners;
};
