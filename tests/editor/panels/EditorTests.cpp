#include "editor/Editor.h"

#include "editor/EditorFixtures.h"
#include "ui/UiFixtures.h"

#include "core/processor/PluginEditorComponent.h"

#include <cmath>

using namespace qor::test;

namespace
{

constexpr int panelHeight = 205;

struct ProductEditor : EditorTest
{
    void SetUp() override
    {
        EditorTest::SetUp();
        if (HasFatalFailure())
            return;
        product = std::make_unique<Editor>(core.get());
        pumpOpening();
    }
    void TearDown() override
    {
        product.reset();
        EditorTest::TearDown();
    }

    void setMidSide(bool midSide) { core->setParameterNormalised({"master_mid_side"}, midSide ? 1.0f : 0.0f, true); }

    [[nodiscard]] juce::Image backgroundOf(const Editor::ChannelStripPanel& strip) const
    {
        return strip.background.getImage();
    }

    // A 1 kHz tone into the core as the audio device would play it, block by block, with the editor's ticks in
    // between: the processor takes a reading when the editor has asked for one.
    void playTone(std::initializer_list<float> levelsDb)
    {
        const int channels = static_cast<int>(levelsDb.size());
        core->prepareToPlay(44100.0, 512);
        juce::AudioBuffer<float> buffer(channels, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 40; ++b)
        {
            int c = 0;
            for (const float db : levelsDb)
            {
                for (int i = 0; i < 512; ++i)
                    buffer.setSample(c, i,
                                     juce::Decibels::decibelsToGain(db) *
                                         std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f *
                                                  static_cast<float>(b * 512 + i) / 44100.0f));
                ++c;
            }
            core->processBlock(buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(tesk::Ticker::tickMs + 5);
        }
    }

    std::unique_ptr<Editor> product;
};

TEST_F(ProductEditor, StacksItsPanelsUnderTheToolbarStripAndFollowsTheMode)
{
    auto& e = *product;
    const auto bounds = [](const PanelRecord& record) { return record.panel.getBounds(); };
    EXPECT_EQ(e.getWidth(), 1030);
    EXPECT_EQ(bounds(e.getMidStrip()), juce::Rectangle<int>(0, 40, 1030, panelHeight));
    EXPECT_EQ(bounds(e.getSideStrip()), juce::Rectangle<int>(0, 40 + panelHeight, 1030, panelHeight));
    EXPECT_EQ(bounds(e.getStereoStrip()), juce::Rectangle<int>(0, 40, 1030, panelHeight));
    EXPECT_EQ(e.getContentArea(), juce::Rectangle<int>(0, 40, 1030, e.getHeight() - 40));
    const auto& midTrims = e.getMidStrip().knobs;

    // The stored state starts in stereo mode.
    EXPECT_FALSE(e.getMidStrip().panel.isVisible());
    EXPECT_FALSE(e.getSideStrip().panel.isVisible());
    EXPECT_TRUE(e.getStereoStrip().panel.isVisible());
    EXPECT_EQ(bounds(e.getMasterPanel()).getY(), 40 + panelHeight);
    EXPECT_EQ(e.getHeight(), 40 + 2 * panelHeight);
    EXPECT_FALSE(midTrims.front().knob->isVisible());
    EXPECT_FALSE(midTrims.back().knob->isVisible());

    setMidSide(true);
    EXPECT_TRUE(e.getMidStrip().panel.isVisible());
    EXPECT_TRUE(e.getSideStrip().panel.isVisible());
    EXPECT_FALSE(e.getStereoStrip().panel.isVisible());
    EXPECT_EQ(bounds(e.getMasterPanel()).getY(), 40 + 2 * panelHeight);
    EXPECT_EQ(e.getHeight(), 40 + 3 * panelHeight);
    EXPECT_TRUE(midTrims.front().knob->isVisible());
    EXPECT_TRUE(midTrims.back().knob->isVisible());
    EXPECT_EQ(e.getContentArea(), juce::Rectangle<int>(0, 40, 1030, 2 * panelHeight + panelHeight));

    setMidSide(false);
    EXPECT_EQ(e.getHeight(), 40 + 2 * panelHeight);
    EXPECT_EQ(bounds(e.getMasterPanel()).getY(), 40 + panelHeight);
}

TEST_F(ProductEditor, TheShellTakesTheEditorsHeightAndZoom)
{
    Core::setEditorFactory([](Core& c) { return std::make_unique<Editor>(&c); });
    qx::PluginEditorComponent shell(core.get());
    Core::setEditorFactory({});
    ASSERT_NE(dynamic_cast<Editor*>(shell.getContent()), nullptr);
    EXPECT_EQ(shell.getHeight(), 40 + 2 * panelHeight);
    setMidSide(true);
    EXPECT_EQ(shell.getHeight(), 40 + 3 * panelHeight);
    setPreference(QorsResources::userScalePercentId, 50);
    EXPECT_EQ(shell.getWidth(), 515);
    EXPECT_EQ(shell.getHeight(), (40 + 3 * panelHeight + 1) / 2);
}

TEST_F(ProductEditor, AMonoInputShowsTheMonoBackgroundAndOneLevelOnBothMeters)
{
    auto& backgrounds = backgroundsBox();
    EXPECT_EQ(backgroundOf(product->getStereoStrip()), backgrounds.getImage("bg_stereo").getImage());

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    ASSERT_TRUE(core->setBusesLayout(mono));
    ASSERT_TRUE(fixtures::pumpUntil(
        [&] { return backgroundOf(product->getStereoStrip()) == backgrounds.getImage("bg_mono").getImage(); }));
    EXPECT_EQ(backgroundOf(product->getMidStrip()), backgrounds.getImage("bg_mid").getImage());
    EXPECT_EQ(backgroundOf(product->getSideStrip()), backgrounds.getImage("bg_side").getImage());
    EXPECT_EQ(backgroundOf(product->getMasterPanel()), backgrounds.getImage("bg_master").getImage());

    // A tone at -30 dBFS lights the mono strip's two meters to half.
    playTone({-30.0f});
    for (const auto* meter : {product->getStereoStrip().levelMeter1.get(), product->getStereoStrip().levelMeter2.get()})
        EXPECT_NEAR(meter->getFrame(), 128, 1);
}

TEST_F(ProductEditor, MetersFollowAToneOnTheTickerEvenOnHiddenPanels)
{
    playTone({-30.0f, -15.0f});
    const auto& stereo = product->getStereoStrip();
    const auto& master = product->getMasterPanel();
    EXPECT_NEAR(stereo.levelMeter1->getFrame(), 128, 1);
    EXPECT_NEAR(stereo.levelMeter2->getFrame(), 192, 1);
    EXPECT_NEAR(master.levelMeter1->getFrame(), 128, 1);
    EXPECT_NEAR(master.levelMeter2->getFrame(), 192, 1);
    // The hidden mid strip shows the same section.
    EXPECT_EQ(product->getMidStrip().levelMeter1->getFrame(), stereo.levelMeter1->getFrame());
}

TEST_F(ProductEditor, TheTickerStopsRefreshingWithTheEditor)
{
    EXPECT_TRUE(tesk::Ticker::getInstance().isTicking());
    product.reset();
    EXPECT_FALSE(tesk::Ticker::getInstance().isTicking());
}

TEST_F(ProductEditor, ASecondEditorSharesTheLooksOfTheFirst)
{
    const Editor second(core.get());
    const auto lookOf = [](const Editor& e, std::size_t knob)
    { return &e.getMasterPanel().knobs[knob].knob->getLookAndFeel(); };
    for (std::size_t n = 0; n < product->getMasterPanel().knobs.size(); ++n)
        EXPECT_EQ(lookOf(*product, n), lookOf(second, n));
    EXPECT_EQ(&product->getStereoStrip().knobs[3].knob->getLookAndFeel(),
              &second.getMidStrip().knobs[3].knob->getLookAndFeel());
}

} // namespace
