/*
 * Checks the small widget helpers by calling them directly and comparing indices, pixels or
 * counters with values worked out by hand. The traverser tests often carry one index from step to
 * step, so a check can depend on where the previous step left it. The drawing tests paint into a
 * small image in memory and read single pixels, picked so that smoothing at an edge does not
 * change the answer.
 */
#include "ui/widgets/SmallWidgets.h"

#include "ui/UiFixtures.h"

#include <gtest/gtest.h>

using tesk::RangeTraverser;

TEST(RangeTraverser, StepsSkipsAndWraps)
{
    // The indices run from 0 to 4; 5 is the exclusive end. A failed step without wrapping leaves
    // the index just outside the range: 5 going forward, -1 going back.
    RangeTraverser<int> traverser(5);
    const auto odd = [](const int& i) { return i % 2 == 1; };

    int index = 0;
    EXPECT_TRUE(traverser.step(true, index, odd));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(traverser.step(true, index, odd));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(traverser.step(true, index, odd));
    EXPECT_EQ(index, 5) << "without wrapping, the end of the range";

    index = 1;
    EXPECT_FALSE(traverser.step(false, index, odd));
    EXPECT_EQ(index, -1);

    traverser.wrapAround = true;
    // Forward from 3: 4 is refused, the walk goes on at 0, and 1 is accepted. Backward from 1 it
    // passes 0 and 4 and stops at 3.
    index = 3;
    EXPECT_TRUE(traverser.step(true, index, odd));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(traverser.step(false, index, odd));
    EXPECT_EQ(index, 3);

    // The start is tried last, so a lone accepted index is found again.
    index = 2;
    EXPECT_TRUE(traverser.step(true, index, [](const int& i) { return i == 2; }));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(traverser.step(true, index, [](const int&) { return false; }));
    EXPECT_EQ(index, 3) << "one past the start";

    index = 7;
    EXPECT_FALSE(traverser.step(true, index, {}));
    EXPECT_EQ(index, 7);
}

TEST(RangeTraverser, EdgeRanges)
{
    RangeTraverser<int> single(1);
    single.rangeFunction = [] { return juce::Range<int>(4, 5); };
    single.wrapAround = true;
    std::vector<int> asked;
    int index = 4;
    EXPECT_TRUE(single.step(true, index,
                            [&](const int& i)
                            {
                                asked.push_back(i);
                                return true;
                            }));
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(single.step(false, index,
                            [&](const int& i)
                            {
                                asked.push_back(i);
                                return true;
                            }));
    // One question per step: with wrapping, the start must not be tried both as the first and as
    // the last candidate.
    EXPECT_EQ(asked, (std::vector<int>{4, 4}));

    // A negative size counts as an empty range. Wrapping is on here because a walk round an empty
    // range has no index at which to stop; the step has to fail first.
    RangeTraverser<int> negative(-3);
    negative.wrapAround = true;
    index = 0;
    EXPECT_FALSE(negative.step(true, index, {}));

    RangeTraverser<int> none;
    EXPECT_FALSE(none.step(true, index, {}));
}

TEST(RangeTraverser, TwoLevelsSkipEmptySlotsAcrossBanks)
{
    // Bank sizes 3, 0, 2; the filled slots are (bank 0, 0), (0, 2), (2, 1).
    const std::vector<int> sizes{3, 0, 2};
    const std::set<std::pair<int, int>> filled{{0, 0}, {0, 2}, {2, 1}};
    RangeTraverser<int, int> traverser;
    // The inner range depends on the bank, so it has to be asked for again when the outer index
    // moves. The predicate takes the preset before the bank, while the set and the steps below
    // hold the bank first.
    traverser.innerRangeFunction = [&](const int& bank) { return juce::Range<int>(0, std::max(0, sizes[bank])); };
    traverser.outer = RangeTraverser<int>(static_cast<int>(sizes.size()));
    traverser.outer.wrapAround = true;
    const auto qualifies = [&](const int& preset, const int& bank) { return filled.count({bank, preset}) > 0; };

    struct Step
    {
        bool forward;
        std::pair<int, int> from, to;
    };
    const Step steps[] = {
        {true, {0, 0}, {0, 2}},  {true, {0, 2}, {2, 1}},  {true, {2, 1}, {0, 0}}, {false, {0, 0}, {2, 1}},
        {false, {2, 1}, {0, 2}}, {false, {0, 2}, {0, 0}}, {true, {0, 1}, {0, 2}},
    };
    for (const auto& step : steps)
    {
        int bank = step.from.first, preset = step.from.second;
        ASSERT_TRUE(traverser.step(step.forward, preset, bank, qualifies));
        EXPECT_EQ(std::make_pair(bank, preset), step.to) << step.from.first << "/" << step.from.second;
    }

    // The only filled slot is found again from itself.
    const std::set<std::pair<int, int>> lone{{2, 1}};
    int bank = 2, preset = 1;
    EXPECT_TRUE(traverser.step(true, preset, bank, [&](const int& p, const int& b) { return lone.count({b, p}) > 0; }));
    EXPECT_EQ(std::make_pair(bank, preset), std::make_pair(2, 1));

    bank = 1;
    preset = 0;
    EXPECT_FALSE(traverser.step(true, preset, bank, qualifies)) << "an empty bank has no position to start from";
}

TEST(RoundedCorners, RadiiShapeTheCorners)
{
    const auto coverage = [](tesk::CornerRadii radii, juce::Rectangle<float> area, juce::Point<int> at)
    {
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        juce::Graphics g(image);
        tesk::fillRoundedRectangleWithCorners(g, juce::Colours::black, area, radii);
        return image.getPixelAt(at.x, at.y).getAlpha();
    };
    const juce::Rectangle<float> square{0, 0, 20, 20};
    EXPECT_EQ(coverage({}, square, {0, 0}), 255) << "square corners";
    // The radii go top left first, bottom left third and bottom right fourth. With radius 8 the
    // arc is centred on (8, 8), and even the inner corner of pixel (0, 0), at (1, 1), is 9.9 away
    // from it, so nothing of the pixel is painted.
    EXPECT_EQ(coverage({8, 0, 0, 0}, square, {0, 0}), 0);
    EXPECT_EQ(coverage({8, 0, 0, 0}, square, {19, 0}), 255);
    EXPECT_EQ(coverage({0, 0, 0, 8}, square, {19, 19}), 0);
    EXPECT_EQ(coverage({0, 0, 8, 0}, square, {0, 19}), 0);
    // Radii beyond half the side make a circle: pixel (1, 1) lies outside it, 12 from the centre.
    EXPECT_EQ(coverage({50, 50, 50, 50}, square, {1, 1}), 0);
    EXPECT_EQ(coverage({50, 50, 50, 50}, square, {3, 3}), 255);
    EXPECT_EQ(coverage({50, 50, 50, 50}, square, {10, 1}), 255);

    juce::Path path;
    // A radius of 50 has to shrink to 5, half the shorter side; the bounds would differ if a curve
    // left the 30 by 10 area.
    tesk::addRoundedRectangleWithCorners(path, {0, 0, 30, 10}, {50, 50, 50, 50});
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(0, 0, 30, 10)); // a pill
}

TEST(FlatScrollBar, DrawsTrackAndThumbOnly)
{
    tesk::FlatScrollBarLookAndFeel look;
    // Insets are top 1, left 2, bottom 3, right 4. The smallest thumb is as long as the inset bar
    // is wide, 20 - 2 - 4 = 14 and not under 10, plus 1 and 3 for the insets at its ends: 18.
    look.thumbInsets = juce::BorderSize<int>(1, 2, 3, 4);
    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&look);
    bar.setBounds(0, 0, 20, 100);
    EXPECT_EQ(look.getMinimumScrollbarThumbSize(bar), 1 + 3 + std::max(20 - 2 - 4, 10));
    EXPECT_EQ(look.getScrollbarButtonSize(bar), 20);
    EXPECT_EQ(look.getDefaultScrollbarWidth(), 12);
    EXPECT_EQ(look.findColour(tesk::FlatScrollBarLookAndFeel::thumbHoverColourId), juce::Colour(0x1affffff));

    bar.setColour(juce::ScrollBar::backgroundColourId, juce::Colours::red);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::blue);
    juce::Image image(juce::Image::ARGB, 20, 100, true);
    {
        juce::Graphics g(image);
        // The thumb is given as 10 to 40 along the bar and the insets narrow it to x from 2 to 16,
        // so (10, 20) hits it, (10, 5) lies above it and (1, 20) beside it.
        look.drawScrollbar(g, bar, 0, 0, 20, 100, true, 10, 30, false, false);
    }
    EXPECT_EQ(image.getPixelAt(10, 5), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 20), juce::Colours::blue);
    EXPECT_EQ(image.getPixelAt(1, 20), juce::Colours::red) << "the left inset";

    bar.setEnabled(false);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        look.drawScrollbar(g, bar, 0, 0, 20, 100, true, 10, 30, false, false);
    }
    EXPECT_EQ(image.getPixelAt(10, 20), juce::Colours::red) << "a disabled bar has no thumb";

    bar.setColour(juce::ScrollBar::trackColourId, juce::Colours::green);
    image.clear(image.getBounds());
    {
        juce::Graphics g(image);
        look.drawScrollbar(g, bar, 0, 0, 20, 100, true, 10, 30, false, false);
    }
    EXPECT_EQ(image.getPixelAt(10, 5), juce::Colours::green);
    bar.setLookAndFeel(nullptr);
}

TEST(LambdaPaint, OrdersItselfAroundTheBase)
{
    struct Base : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::red); }
    };
    tesk::WithLambdaPaint<Base> component;
    component.setSize(4, 4);
    EXPECT_EQ(fixtures::paintOf(component).getPixelAt(1, 1), juce::Colours::red);

    // The function sets no colour and so paints the left half in the default black of a graphics
    // context. The pixels then show the order: black over red after the base, red throughout
    // before it.
    component.paintFunction = [](juce::Graphics& g) { g.fillRect(0, 0, 2, 4); };
    component.paintMode = decltype(component)::afterBase;
    auto image = fixtures::paintOf(component);
    EXPECT_EQ(image.getPixelAt(0, 1), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(3, 1), juce::Colours::red);

    component.paintMode = decltype(component)::beforeBase;
    EXPECT_EQ(fixtures::paintOf(component).getPixelAt(0, 1), juce::Colours::red);

    component.paintMode = decltype(component)::replaceBase;
    image = fixtures::paintOf(component);
    EXPECT_EQ(image.getPixelAt(0, 1), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(3, 1).getAlpha(), 0);
}

TEST(LambdaMouseListener, CallsWhatIsSet)
{
    tesk::LambdaMouseListener listener;
    juce::Component host;
    const auto e = fixtures::mouseEvent(host, {1, 1}, 0, {1, 1}, false);
    int downs = 0;
    listener.mouseDown(e); // nothing set: nothing happens
    listener.onMouseDown = [&](const juce::MouseEvent&) { ++downs; };
    listener.mouseDown(e);
    listener.mouseUp(e);
    float magnified = 0.0f;
    listener.onMouseMagnify = [&](const juce::MouseEvent&, float scale) { magnified = scale; };
    listener.mouseMagnify(e, 1.5f);
    EXPECT_EQ(downs, 1);
    EXPECT_FLOAT_EQ(magnified, 1.5f);
}
