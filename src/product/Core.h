#pragma once

#include "product/QorsCore.h"

#include <functional>
#include <memory>

class Setup;

// This product's processor core: stereo buses, one host parameter per catalogue parameter, and its editor.
class Core : public QorsCore
{
public:
    static constexpr int buildNumber = 2571;
    static constexpr const char* revision = "94f7774b2";

    Core();

    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    juce::Component* createEditorContent() override;
    int getBuildNumber() override { return buildNumber; }
    juce::String getRevision() override { return revision; }

    [[nodiscard]] Setup* getProductSetup() const;

    // The editor library installs this; without it, or when it answers null (damaged graphic assets), the window
    // shows the error label.
    using EditorFactory = std::function<std::unique_ptr<juce::Component>(Core&)>;
    static void setEditorFactory(EditorFactory factory);

private:
    [[nodiscard]] static Settings coreSettings();
};

// A label on dark red that says what went wrong, sized to its text.
[[nodiscard]] std::unique_ptr<juce::Label> createErrorLabel(const juce::String& text);

// The size of the text's lines set in the font, each dimension rounded up.
[[nodiscard]] juce::Point<int> getTextBlockSize(const juce::String& text, const juce::Font& font);

// Measures how long a scope took and hands a line about it to the sink, indented by how deep such scopes nest.
class ScopedTimingRecord
{
public:
    using Sink = std::function<void(const juce::String&)>;

    explicit ScopedTimingRecord(const juce::String& label, Sink sink = {});
    ~ScopedTimingRecord();

    ScopedTimingRecord(const ScopedTimingRecord&) = delete;
    ScopedTimingRecord& operator=(const ScopedTimingRecord&) = delete;

private:
    juce::String label;
    Sink sink;
    juce::uint32 startMs = 0;
};
