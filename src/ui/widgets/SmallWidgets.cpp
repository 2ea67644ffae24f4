/*
 * Builds and fills rectangles with four separate corner radii, steps indices through one-level or
 * two-level ranges, and paints flat scroll bars. The scroll bar code draws both track and thumb
 * through the rounded fill, which in turn fills the path built by the first function. The
 * two-level traverser walks the inner range itself and hands each move between outer values to a
 * one-level traverser. Ranges come from callbacks asked during each step, so a traverser keeps no
 * copy of them.
 */
#include "ui/widgets/SmallWidgets.h"

namespace tesk
{

void addRoundedRectangleWithCorners(juce::Path& path, juce::Rectangle<float> area, CornerRadii radii)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float half = std::min(w, h) / 2.0f;
    // A 40 by 10 area has half = 5, so a radius of 8 becomes 5 and neighbouring arcs can't
    // overlap. A negative radius passes through unchanged and takes the square branch below.
    const auto limit = [half](float r) { return std::min(r, half); };
    const float tl = limit(radii.topLeft), tr = limit(radii.topRight);
    const float bl = limit(radii.bottomLeft), br = limit(radii.bottomRight);
    constexpr float pi = juce::MathConstants<float>::pi;

    // The outline runs clockwise from the left end of the top-left corner. JUCE measures arc
    // angles clockwise from the top, so this arc goes from -pi/2 to 0. Only this corner opens a
    // new sub-path; the later arcs pass false, which joins them to the outline with straight
    // edges.
    if (tl > 0.0f)
        path.addCentredArc(x + tl, y + tl, tl, tl, 0.0f, -pi / 2.0f, 0.0f, true);
    else
        path.startNewSubPath(x, y);

    if (tr > 0.0f)
        path.addCentredArc(x + w - tr, y + tr, tr, tr, 0.0f, 0.0f, pi / 2.0f, false);
    else
        path.lineTo(x + w, y);

    if (br > 0.0f)
        path.addCentredArc(x + w - br, y + h - br, br, br, 0.0f, pi / 2.0f, pi, false);
    else
        path.lineTo(x + w, y + h);

    if (bl > 0.0f)
        path.addCentredArc(x + bl, y + h - bl, bl, bl, 0.0f, pi, 3.0f * pi / 2.0f, false);
    else
        path.lineTo(x, y + h);

    path.closeSubPath();
}

void fillRoundedRectangleWithCorners(juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area,
                                     CornerRadii radii)
{
    juce::Path path;
    addRoundedRectangleWithCorners(path, area, radii);
    // Restores the caller's colour on return.
    const juce::Graphics::ScopedSaveState saved(g);
    g.setColour(colour);
    g.fillPath(path);
}

RangeTraverser<int>::RangeTraverser(const int& size)
{
    // A negative size becomes an empty range, on which every step fails. The lambda holds its own
    // copy of the count, so it doesn't depend on the caller's variable.
    const int count = std::max(size, 0);
    rangeFunction = [count] { return juce::Range<int>(0, count); };
}

bool RangeTraverser<int>::step(bool forward, int& index, const Accept& accept) const
{
    const auto range = rangeFunction ? rangeFunction() : juce::Range<int>();
    // A start outside the range fails at once and leaves index untouched, unlike the failures
    // below, which move it.
    if (range.isEmpty() || !range.contains(index))
        return false;

    const int d = forward ? 1 : -1;
    const int origin = index;
    const auto accepted = [&accept](int candidate) { return !accept || accept(candidate); };

    // Tries the rest of the range in the direction of travel. Without wrapping, a failed search
    // leaves index just outside: 4 going forward in 0..3, or -1 going backward.
    for (index = origin + d; range.contains(index); index += d)
        if (accepted(index))
            return true;

    if (!wrapAround)
        return false;

    // The range is asked for again because the predicate has run since the first reading. Wrapping
    // then continues from the far end up to and including the origin: in 0..3, going forward from
    // 2 tries 3, 0, 1, 2, and going backward from 1 tries 0, 3, 2, 1.
    const auto again = rangeFunction ? rangeFunction() : juce::Range<int>();
    if (forward)
    {
        if (origin < again.getStart())
        {
            index = origin + 1;
            return false;
        }
        for (index = std::min(again.getStart(), origin + 1); index <= origin; ++index)
            if (accepted(index))
                return true;
    }
    else
    {
        if (origin >= again.getEnd())
        {
            index = origin - 1;
            return false;
        }
        for (index = std::max(again.getEnd(), origin) - 1; index >= origin; --index)
            if (accepted(index))
                return true;
    }
    // The origin was the last candidate, so one past it is origin + d.
    index = origin + d;
    return false;
}

bool RangeTraverser<int, int>::step(bool forward, int& inner, int& outerIndex, const Qualifies& qualifies) const
{
    const auto innerRange = [this](int o) { return innerRangeFunction ? innerRangeFunction(o) : juce::Range<int>(); };
    // Captures outerIndex by reference, so the predicate sees the bank reached so far and not the
    // one the step began in.
    const auto ok = [&qualifies, &outerIndex](int candidate) { return !qualifies || qualifies(candidate, outerIndex); };
    const int d = forward ? 1 : -1;

    auto range = innerRange(outerIndex);
    if (range.isEmpty() || !range.contains(inner))
        return false;
    const int inner0 = inner;
    const int outer0 = outerIndex;

    // The rest of the current bank comes first. With banks of 3, 0 and 2 presets and outer
    // wrapping on, going forward from bank 0, preset 2 leaves bank 0, skips the empty bank 1 and
    // lands on bank 2, preset 0.
    for (inner = inner0 + d; range.contains(inner); inner += d)
        if (ok(inner))
            return true;

    // Each bank is visited once before coming back to the first; the bound guards against a range that grows.
    const auto bankRange = outer.rangeFunction ? outer.rangeFunction() : juce::Range<int>();
    for (int visits = 0; visits <= bankRange.getLength(); ++visits)
    {
        // The empty predicate accepts every bank, and empty ones are skipped below. Whether the
        // search passes the last bank depends on outer.wrapAround; without it this fails there and
        // outerIndex is left outside the bank range.
        if (!outer.step(forward, outerIndex, {}))
            return false;
        range = innerRange(outerIndex);
        if (outerIndex != outer0)
        {
            if (range.isEmpty())
                continue;
            // A newly entered bank is searched from the end that travel reaches first: its first
            // preset going forward, its last going backward.
            for (inner = forward ? range.getStart() : range.getEnd() - 1; range.contains(inner); inner += d)
                if (ok(inner))
                    return true;
            continue;
        }
        // Back in the starting bank, only the part not tried at the beginning remains, ending with
        // the starting preset itself. A single wrapping bank also arrives here, on the first
        // visit.
        if (forward)
        {
            for (inner = std::min(range.getStart(), inner0 + 1); inner <= inner0; ++inner)
                if (ok(inner))
                    return true;
        }
        else
        {
            for (inner = std::max(range.getEnd(), inner0) - 1; inner >= inner0; --inner)
                if (ok(inner))
                    return true;
        }
        return false;
    }
    return false;
}

FlatScrollBarLookAndFeel::FlatScrollBarLookAndFeel()
{
    // Translucent white, about 10% and 20% opaque, laid over the thumb colour when drawing, so
    // hover and press lighten whatever colour is set.
    setColour(thumbHoverColourId, juce::Colour(0x1affffff));
    setColour(thumbDownColourId, juce::Colour(0x33ffffff));
}

void FlatScrollBarLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                             int height, bool isScrollbarVertical, int thumbStartPosition,
                                             int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // The track colour is used only if the bar or its look-and-feel sets it, since JUCE asserts
    // and returns black for a colour that nobody has set. Otherwise the background colour fills
    // the track.
    const bool trackSpecified = scrollbar.isColourSpecified(juce::ScrollBar::trackColourId) ||
                                scrollbar.getLookAndFeel().isColourSpecified(juce::ScrollBar::trackColourId);
    const auto track =
        scrollbar.findColour(trackSpecified ? juce::ScrollBar::trackColourId : juce::ScrollBar::backgroundColourId);
    fillRoundedRectangleWithCorners(g, track, juce::Rectangle<int>(x, y, width, height).toFloat(), cornerRadii);

    if (!scrollbar.isEnabled())
        return;

    auto thumb = scrollbar.findColour(juce::ScrollBar::thumbColourId);
    if (isMouseDown)
        thumb = thumb.overlaidWith(scrollbar.findColour(thumbDownColourId));
    else if (isMouseOver)
        thumb = thumb.overlaidWith(scrollbar.findColour(thumbHoverColourId));

    const auto area = isScrollbarVertical ? juce::Rectangle<int>(x, thumbStartPosition, width, thumbSize)
                                          : juce::Rectangle<int>(thumbStartPosition, y, thumbSize, height);
    // With insets of 2 on each side, a 12 by 40 thumb is painted as 8 by 36. Insets that use up
    // the whole thumb leave nothing to paint.
    const auto inset = juce::Rectangle<int>(area.getX() + thumbInsets.getLeft(), area.getY() + thumbInsets.getTop(),
                                            area.getWidth() - thumbInsets.getLeftAndRight(),
                                            area.getHeight() - thumbInsets.getTopAndBottom());
    if (inset.getWidth() > 0 && inset.getHeight() > 0)
        fillRoundedRectangleWithCorners(g, thumb, inset.toFloat(), cornerRadii);
}

int FlatScrollBarLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& scrollbar)
{
    // Adds the insets back so that the painted thumb is at least as long as it is thick, and no
    // shorter than 10. A 12 wide bar with insets of 2 gives 4 + max(8, 10) = 14.
    if (scrollbar.isVertical())
        return thumbInsets.getTopAndBottom() + std::max(scrollbar.getWidth() - thumbInsets.getLeftAndRight(), 10);
    return thumbInsets.getLeftAndRight() + std::max(scrollbar.getHeight() - thumbInsets.getTopAndBottom(), 10);
}

int FlatScrollBarLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& scrollbar)
{
    return scrollbar.isVertical() ? scrollbar.getWidth() : scrollbar.getHeight();
}

} // namespace tesk
