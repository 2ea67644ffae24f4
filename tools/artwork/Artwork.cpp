/*
 * Paints a control panel's images in code: knob and switch sprites, meter and LED frames, panel
 * backgrounds and scribble tape. drawAsset looks up an asset's kind, calls the matching painter
 * and returns the finished images with their names; knobs, switches, meters and the LED also get a
 * mask for hit testing. Most painters work in panel units, and a scaled graphics context turns
 * these into pixels. Backgrounds and sprites are separate images that must fit together, so both
 * take sizes from spriteSizeOf, and pointers and ticks take their angles from knobAngle. The grain
 * and the torn tape come from a generator with fixed seeds.
 */
#include "Artwork.h"

#include <cmath>

namespace qor::art
{

namespace
{

constexpr float pi = juce::MathConstants<float>::pi;
// Applied once to a graphics context whose image was made assetPixelScale times larger, so the
// painters' measures stay in panel units whatever the pixel density.
constexpr float scale = static_cast<float>(assetPixelScale);

// The product line's palette and the panel's own shades.
const juce::Colour ink{0xffbcbbb5};
const juce::Colour dimInk{0xff8a8984};
const juce::Colour accent{0xffeb6046};
const juce::Colour frameGrey{0xff282828};
const juce::Colour panelTop{0xff1f1f21};
const juce::Colour panelBottom{0xff161617};

// The light comes from the upper left; shadows fall down and to the right by this much.
constexpr float shadowDx = 1.5f;
constexpr float shadowDy = 2.5f;

// A small generator of our own, so that the texture is the same on every run and machine.
struct Noise
{
    uint32_t state = 1;
    float next()
    {
        // The unsigned product wraps at 32 bits, which is well defined and part of the sequence.
        // The lowest bits of such a generator repeat after a few steps, so bits 8 to 23 are used;
        // dividing by 65535 gives 0 to 1, both ends included.
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 8) & 0xffff) / 65535.0f;
    }
};

juce::Colour capColourOf(Section section)
{
    switch (section)
    {
    case Section::highPass:
        return juce::Colour(0xff5b6f86);
    case Section::vintageDrive:
        return accent;
    case Section::equaliser:
        return juce::Colour(0xff4f8a7c);
    case Section::hfSmoother:
        return juce::Colour(0xffd09a3a);
    case Section::stereoImage:
        return juce::Colour(0xff5a7fb8);
    case Section::transformer:
        return juce::Colour(0xffb8794f);
    default:
        return juce::Colour(0xff9a9a98);
    }
}

juce::Image newImage(SpriteSize size, bool opaque)
{
    return juce::Image(opaque ? juce::Image::RGB : juce::Image::ARGB, size.width * assetPixelScale,
                       size.height * assetPixelScale, true);
}

juce::Font fontOf(const juce::Typeface::Ptr& face, float height, float kerning = 0.0f)
{
    return juce::Font(face).withHeight(height).withExtraKerningFactor(kerning);
}

// A soft shadow: a stack of widening, faint copies of the shape.
void softShadow(juce::Graphics& g, const juce::Path& shape, float dx, float dy, float spread, float alpha)
{
    // The copies overlap, so the shadow is darkest in the middle and fades outwards. Six layers at
    // a sixth of alpha add up to less than alpha: 0.75 gives layers of 0.125 and 1 - 0.875^6,
    // about 0.55, where all six lie on top of each other. Call this before painting the shape, or
    // it darkens the shape itself.
    for (int n = 6; n >= 1; --n)
    {
        const float grow = spread * static_cast<float>(n) / 6.0f;
        const auto bounds = shape.getBounds();
        juce::Path copy(shape);
        // Scaling about the centre by (width + 2 * grow) / width moves the edge out by grow on
        // both sides: a disc 23 wide with a spread of 1.5 becomes 26 wide at n = 6 and 23.5 at n =
        // 1. The shape must have some width and height, as both are divisors.
        copy.applyTransform(juce::AffineTransform::scale((bounds.getWidth() + 2 * grow) / bounds.getWidth(),
                                                         (bounds.getHeight() + 2 * grow) / bounds.getHeight(),
                                                         bounds.getCentreX(), bounds.getCentreY())
                                .translated(dx, dy));
        g.setColour(juce::Colours::black.withAlpha(alpha / 6.0f));
        g.fillPath(copy);
    }
}

juce::Path disc(juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
    return p;
}

juce::Image maskOf(SpriteSize size, const std::function<void(juce::Graphics&)>& shape)
{
    auto image = newImage(size, false);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    g.setColour(juce::Colours::white);
    shape(g);
    return image;
}

// ---- knobs ----

struct KnobLook
{
    juce::Colour cap;
    bool selector = false;
    float sweepDegrees = 270.0f;
};

// Paints everything but the pointer, from back to front, so that drawKnob can do it once and reuse
// the result for all frames. The shadow may fall outside the disc; the skirt and cap stay within
// it, which is the area the hit mask covers.
void drawKnobBody(juce::Graphics& g, const KnobLook& look, juce::Point<float> c)
{
    const float r = knobDiscDiameter / 2.0f;
    softShadow(g, disc(c, r), shadowDx, shadowDy, 3.5f, 0.75f);

    // The skirt: dark anodised metal, lit from the upper left.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff4a4a4c), c.x - r, c.y - r, juce::Colour(0xff111112),
                                           c.x + r * 0.8f, c.y + r, false));
    g.fillPath(disc(c, r));
    // Grip ribs around the skirt.
    for (int n = 0; n < 36; ++n)
    {
        // Angles run clockwise from straight up: x takes the sine and y the negative cosine, as y
        // grows downwards. The pointer and the ticks use the same convention.
        const float a = 2 * pi * static_cast<float>(n) / 36.0f;
        const float lit = 0.5f + 0.5f * std::cos(a + pi * 0.75f);
        g.setColour(juce::Colours::white.withAlpha(0.05f + 0.10f * lit));
        g.drawLine(c.x + std::sin(a) * (r - 3.2f), c.y - std::cos(a) * (r - 3.2f), c.x + std::sin(a) * (r - 0.6f),
                   c.y - std::cos(a) * (r - 0.6f), 0.7f);
    }
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    // The line is 0.6 wide and drawn 0.3 inside the edge, so its outer side ends on the disc's
    // radius.
    g.drawEllipse(c.x - r + 0.3f, c.y - r + 0.3f, 2 * r - 0.6f, 2 * r - 0.6f, 0.6f);

    // The cap, coloured by section, a shallow dome.
    const float cr = r - 5.5f;
    softShadow(g, disc(c, cr), 0.6f, 1.0f, 1.2f, 0.6f);
    g.setGradientFill(juce::ColourGradient(look.cap.brighter(0.35f), c.x - cr * 0.7f, c.y - cr * 0.8f,
                                           look.cap.darker(0.55f), c.x + cr * 0.7f, c.y + cr, true));
    g.fillPath(disc(c, cr));
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.28f), c.x - cr * 0.35f, c.y - cr * 0.55f,
                                           juce::Colours::transparentWhite, c.x - cr * 0.35f, c.y + cr * 0.2f, true));
    g.fillPath(disc(c, cr * 0.9f));
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.drawEllipse(c.x - cr, c.y - cr, 2 * cr, 2 * cr, 0.5f);
}

void drawPointer(juce::Graphics& g, juce::Point<float> c, float angle)
{
    const float r = knobDiscDiameter / 2.0f;
    const auto along = [&](float radius) { return c + juce::Point<float>(std::sin(angle), -std::cos(angle)) * radius; };
    // A white line across cap and skirt, with a dark edge so that it reads on every cap colour.
    const auto inner = along(4.0f);
    const auto outer = along(r - 1.2f);
    // The wider dark line comes first and the light one covers its middle, which leaves an edge of
    // (3.4 - 1.9) / 2 = 0.75 on either side.
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.drawLine({inner, outer}, 3.4f);
    g.setColour(juce::Colour(0xfff4f2ea));
    g.drawLine({inner, outer}, 1.9f);
}

std::vector<NamedImage> drawKnob(const KnobLook& look)
{
    const auto size = spriteSizeOf(look.selector ? AssetKind::selector : AssetKind::knob);
    const juce::Point<float> c(static_cast<float>(size.width) / 2.0f, static_cast<float>(size.height) / 2.0f);
    const int frames = look.selector ? selectorFrameCount : knobFrameCount;

    auto body = newImage(size, false);
    {
        juce::Graphics g(body);
        g.addTransform(juce::AffineTransform::scale(scale));
        drawKnobBody(g, look, c);
    }

    std::vector<NamedImage> images;
    for (int f = 0; f < frames; ++f)
    {
        // Copies of a juce::Image share their pixels, so a plain assignment would draw all the
        // pointers into the one body.
        auto image = body.createCopy();
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        // Dividing by frames - 1 puts the first and last frame on the two ends of the sweep: over
        // 270 degrees, frame 0 points to -135 and the last to +135. There must be at least two
        // frames.
        drawPointer(g, c, knobAngle(static_cast<float>(f) / static_cast<float>(frames - 1), look.sweepDegrees));
        images.push_back({juce::String(f), image});
    }
    // The mask is the disc alone, so the shadow and the sprite's corners do not count as the knob.
    images.push_back(
        {"_hit_test", maskOf(size, [&](juce::Graphics& g) { g.fillPath(disc(c, knobDiscDiameter / 2)); })});
    return images;
}

// ---- switches ----

enum class SwitchState
{
    normal,
    over,
    pressed
};

void drawToggle(juce::Graphics& g, juce::Colour lamp, bool on, SwitchState state)
{
    // This centre and the bezel's radius of 11.5 appear again in the mask in drawToggleArchive;
    // change them together.
    const juce::Point<float> c(13.0f, 13.0f);
    // Bezel ring, then a push button with a lamp ring that lights when on.
    softShadow(g, disc(c, 11.5f), shadowDx * 0.6f, shadowDy * 0.6f, 1.5f, 0.7f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a5a5c), 3, 3, juce::Colour(0xff141415), 23, 23, false));
    g.fillPath(disc(c, 11.5f));
    g.setColour(juce::Colours::black);
    g.fillPath(disc(c, 9.6f));

    // Lit, the ring glows in the dark well round the cap and tints the cap, so that the state reads at half size.
    const auto lit = on ? lamp.brighter(0.25f) : lamp.darker(2.2f).withSaturation(0.35f);
    if (on)
    {
        // The glow is a ring: clear up to 0.66 of the radius, 6.3 of 9.6, strongest at 0.85, about
        // 8.2, where the lamp ring runs, and down to 0.3 at the well's edge. The cap, 6.6 in
        // radius, covers the clear middle.
        juce::ColourGradient glow(lamp.withAlpha(0.0f), c.x, c.y, lamp.withAlpha(0.3f), c.x + 9.6f, c.y, true);
        glow.addColour(0.66, lamp.withAlpha(0.0f));
        glow.addColour(0.85, lamp.withAlpha(0.85f));
        g.setGradientFill(glow);
        g.fillPath(disc(c, 9.6f));
    }
    g.setColour(lit);
    g.drawEllipse(c.x - 8.2f, c.y - 8.2f, 16.4f, 16.4f, on ? 2.0f : 1.6f);

    // A pressed cap moves 0.6 down and 0.24 to the right, the way the shadows fall, and shrinks
    // from 6.6 to 6.36. Bezel and lamp ring stay put.
    const float press = state == SwitchState::pressed ? 0.6f : 0.0f;
    auto face = state == SwitchState::over ? juce::Colour(0xff3e3e41) : juce::Colour(0xff2f2f31);
    if (on)
        face = face.interpolatedWith(lamp, 0.12f);
    const auto fc = c.translated(press * 0.4f, press);
    g.setGradientFill(
        juce::ColourGradient(face.brighter(0.5f), fc.x - 6, fc.y - 6, face.darker(0.6f), fc.x + 6, fc.y + 6, false));
    g.fillPath(disc(fc, 6.6f - press * 0.4f));
    g.setColour(juce::Colours::white.withAlpha(state == SwitchState::pressed ? 0.06f : 0.14f));
    g.drawEllipse(fc.x - 5.9f, fc.y - 5.9f, 11.8f, 11.8f, 0.6f);
}

// The two states' images, each plain, under the pointer and pressed, and the mask.
std::vector<NamedImage> drawSwitchArchive(AssetKind kind, const char* firstName, const char* secondName,
                                          const std::function<void(juce::Graphics&, bool, SwitchState)>& draw,
                                          const std::function<void(juce::Graphics&)>& mask)
{
    const auto size = spriteSizeOf(kind);
    std::vector<NamedImage> images;
    // firstName goes with draw's true and secondName with false, so the caller must give the names
    // in that order. A toggle yields on, on_over, on_pressed, off, off_over, off_pressed and then
    // the mask.
    for (const bool first : {true, false})
        for (const auto& [suffix, state] : {std::pair<const char*, SwitchState>{"", SwitchState::normal},
                                            {"_over", SwitchState::over},
                                            {"_pressed", SwitchState::pressed}})
        {
            auto image = newImage(size, false);
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            draw(g, first, state);
            images.push_back({juce::String(first ? firstName : secondName) + suffix, image});
        }
    images.push_back({"_hit_test", maskOf(size, mask)});
    return images;
}

std::vector<NamedImage> drawToggleArchive(juce::Colour lamp)
{
    return drawSwitchArchive(
        AssetKind::toggle, "on", "off",
        [lamp](juce::Graphics& g, bool on, SwitchState state) { drawToggle(g, lamp, on, state); },
        [](juce::Graphics& g) {
            g.fillPath(disc({13.0f, 13.0f}, 11.5f));
        });
}

void drawLever(juce::Graphics& g, bool down, SwitchState state)
{
    const auto size = spriteSizeOf(AssetKind::lever);
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    // A metal plate with a slot; the bat stands in the slot's upper or lower end.
    juce::Path plate;
    // The margin of 2 leaves room for the shadow. drawLeverArchive repeats this rectangle for its
    // mask, so the two must agree.
    plate.addRoundedRectangle(2.0f, 2.0f, w - 4.0f, h - 4.0f, 4.0f);
    softShadow(g, plate, shadowDx * 0.6f, shadowDy * 0.6f, 1.5f, 0.7f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff55555a), 2, 2, juce::Colour(0xff1a1a1c), w, h, false));
    g.fillPath(plate);
    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(w / 2 - 3.0f, 8.0f, 6.0f, h - 16.0f, 3.0f);

    const float press = state == SwitchState::pressed ? 1.0f : 0.0f;
    // The tip rests 14 from the sprite's upper or lower end; pressing moves it 1 towards the
    // middle from either side.
    const float y = down ? h - 14.0f - press : 14.0f + press;
    const juce::Point<float> tip(w / 2, y);
    juce::Path bat;
    // The bat runs between the middle and the tip, whichever is higher; min and abs keep its
    // height positive. With h = 60, down gives y = 46 and a bat from 30 to 46, up gives y = 14 and
    // one from 14 to 30.
    bat.addRoundedRectangle(w / 2 - 2.2f, std::min(h / 2, y), 4.4f, std::abs(y - h / 2), 2.0f);
    g.setColour(juce::Colour(0xffc9c8c2));
    g.fillPath(bat);
    // Painted after the bat, so that the tip's shadow falls on it.
    softShadow(g, disc(tip, 5.5f), 0.8f, 1.4f, 1.0f, 0.6f);
    const auto knobTop = state == SwitchState::over ? juce::Colour(0xfff6f5f0) : juce::Colour(0xffe2e0d9);
    g.setGradientFill(
        juce::ColourGradient(knobTop, tip.x - 4, tip.y - 4, juce::Colour(0xff6d6c68), tip.x + 4, tip.y + 5, false));
    g.fillPath(disc(tip, 5.5f));
    g.setColour(accent.withAlpha(down ? 0.9f : 0.0f));
    g.fillPath(disc(tip, 1.6f));
}

std::vector<NamedImage> drawLeverArchive()
{
    const auto size = spriteSizeOf(AssetKind::lever);
    return drawSwitchArchive(AssetKind::lever, "down", "up", drawLever,
                             [size](juce::Graphics& g)
                             {
                                 g.fillRoundedRectangle(2.0f, 2.0f, static_cast<float>(size.width) - 4.0f,
                                                        static_cast<float>(size.height) - 4.0f, 4.0f);
                             });
}

// ---- meters and LEDs: opaque windows, so that 257 frames stay small ----

juce::Colour levelColour(float fraction)
{
    // Green to -12 dB, amber to -3 dB, the accent above.
    if (fraction > 57.0f / 60.0f)
        return accent;
    if (fraction > 48.0f / 60.0f)
        return juce::Colour(0xffe6b24a);
    return juce::Colour(0xff7fc46a);
}

void drawMeterFrame(juce::Graphics& g, int frame, bool reduction)
{
    const auto size = spriteSizeOf(AssetKind::levelMeter);
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    g.fillAll(juce::Colour(0xff060606));
    constexpr int segments = 32;
    const float inner = h - 4.0f;
    // frame goes from 0 to 256, which is why there are 257 frames; 256 stands for the full inner
    // height.
    const float lit = inner * static_cast<float>(frame) / 256.0f;
    for (int s = 0; s < segments; ++s)
    {
        const float y0 = 2.0f + inner * static_cast<float>(s) / segments;
        const float y1 = 2.0f + inner * static_cast<float>(s + 1) / segments - 1.0f;
        // Level bars rise from the bottom; gain reduction hangs from the top.
        const float fromLit = reduction ? y0 - 2.0f : (h - 2.0f) - y1;
        // Position of the segment's upper edge, 1 at the top. In levelColour that gives the top
        // two segments (1 and 0.97) the accent, the next five (0.94 to 0.81) amber and the other
        // 25 green.
        const float fraction = reduction ? 0.0f : 1.0f - (y0 - 2.0f) / inner;
        const auto colour = reduction ? juce::Colour(0xffe6b24a) : levelColour(fraction);
        // How much of this segment is lit. One segment is worth 256 / 32 = 8 frames, and the one
        // at the end of the bar is blended between dark and lit, so frames within a segment
        // differ: in a reduction meter, frame 12 lights the first segment fully and the second by
        // half.
        const float on = juce::jlimit(0.0f, 1.0f, (lit - fromLit) / (y1 - y0 + 1.0f));
        g.setColour(colour.darker(2.8f).withMultipliedSaturation(0.4f).interpolatedWith(colour, on));
        g.fillRect(juce::Rectangle<float>(2.0f, y0, w - 4.0f, y1 - y0));
    }
    g.setColour(juce::Colours::white.withAlpha(0.05f));
    g.fillRect(juce::Rectangle<float>(2.0f, 2.0f, (w - 4.0f) / 2.0f, inner));
}

std::vector<NamedImage> drawMeterArchive(bool reduction)
{
    const auto size = spriteSizeOf(AssetKind::levelMeter);
    std::vector<NamedImage> images;
    for (int f = 0; f < meterFrameCount; ++f)
    {
        auto image = newImage(size, true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        drawMeterFrame(g, f, reduction);
        images.push_back({juce::String(f), image});
    }
    images.push_back({"_hit_test", maskOf(size, [](juce::Graphics& g) { g.fillAll(); })});
    return images;
}

std::vector<NamedImage> drawLedArchive()
{
    const auto size = spriteSizeOf(AssetKind::led);
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    std::vector<NamedImage> images;
    for (int f = 0; f < meterFrameCount; ++f)
    {
        auto image = newImage(size, true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.fillAll(juce::Colour(0xff060606));
        const float glow = static_cast<float>(f) / 256.0f;
        const auto lens = juce::Rectangle<float>(3.0f, 3.0f, w - 6.0f, h - 6.0f);
        const auto dark = juce::Colour(0xff3a1510);
        // glow runs from 0 to 1 over the frames and drives three things at once: the lens colour
        // on its way from dark to the accent, the brighter centre and the strength of the
        // reflection.
        const auto colour = dark.interpolatedWith(accent.brighter(0.3f), glow);
        g.setGradientFill(juce::ColourGradient(colour.brighter(0.4f * glow), lens.getCentreX(), lens.getCentreY(),
                                               colour.darker(0.6f), lens.getX(), lens.getY(), true));
        g.fillRoundedRectangle(lens, 2.0f);
        g.setColour(juce::Colours::white.withAlpha(0.10f + 0.15f * glow));
        g.fillRoundedRectangle(lens.withHeight(lens.getHeight() * 0.4f).reduced(1.5f, 0.5f), 1.5f);
        images.push_back({juce::String(f), image});
    }
    images.push_back({"_hit_test", maskOf(size, [](juce::Graphics& g) { g.fillAll(); })});
    return images;
}

// ---- backgrounds ----

constexpr int panelWidth = 1030;
constexpr int panelHeight = 205;

juce::Rectangle<float> rowBounds(const ControlRow& row, PanelPoint origin)
{
    // The sprite's size comes from its kind and the position from the control's row, shifted by
    // the panel's origin, so what is painted around this rectangle meets the sprite laid over it.
    const auto size = spriteSizeOf(infoOf(row.asset).kind);
    return {static_cast<float>(row.topLeft.x + origin.x), static_cast<float>(row.topLeft.y + origin.y),
            static_cast<float>(size.width), static_cast<float>(size.height)};
}

const char* titleOf(Section section)
{
    switch (section)
    {
    case Section::inputTrim:
    case Section::outputTrim:
        return "TRIM";
    case Section::highPass:
        return "HIGH-PASS";
    case Section::vintageDrive:
        return "VINTAGE DRIVE";
    case Section::equaliser:
        return "EQ";
    case Section::hfSmoother:
        return "HF SMOOTHER";
    case Section::levelMeters:
        return "LEVEL";
    case Section::mode:
        return "MODE";
    case Section::stereoImage:
        return "STEREO IMAGE";
    case Section::transformer:
        return "TRANSFORMER";
    }
    return "";
}

void drawTexture(juce::Image& image)
{
    // A fine brushed grain: each row shifts a little, each pixel a little more.
    Noise noise;
    // Works on real pixels and not panel units, so the grain is one pixel fine. Nothing else may
    // be drawing into the image meanwhile; drawBackground closes its first graphics context before
    // calling this.
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
    {
        const float rowShade = (noise.next() - 0.5f) * 5.0f;
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour(x, y);
            // The row adds up to 2.5 levels either way and the pixel up to 3, at most 5.5
            // together. The same shift goes to red, green and blue, so the grain changes
            // brightness and hardly the tint.
            const float d = rowShade + (noise.next() - 0.5f) * 6.0f;
            const auto v = [d](juce::uint8 channel)
            {
                // Limited before the cast, as a uint8 would wrap: 3 - 5 would become 254 instead
                // of 0.
                return static_cast<juce::uint8>(
                    juce::jlimit(0, 255, static_cast<int>(std::lround(static_cast<float>(channel) + d))));
            };
            pixels.setPixelColour(x, y, juce::Colour(v(c.getRed()), v(c.getGreen()), v(c.getBlue())));
        }
    }
}

void drawScrew(juce::Graphics& g, juce::Point<float> c)
{
    softShadow(g, disc(c, 4.2f), 0.8f, 1.2f, 1.0f, 0.6f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff8a8a8c), c.x - 3, c.y - 3, juce::Colour(0xff2a2a2c),
                                           c.x + 3, c.y + 3, false));
    g.fillPath(disc(c, 4.2f));
    g.setColour(juce::Colour(0xff141414));
    g.drawLine(c.x - 3.0f, c.y + 1.2f, c.x + 3.0f, c.y - 1.2f, 1.1f);
}

void drawRackFrame(juce::Graphics& g)
{
    const float w = panelWidth;
    const float h = panelHeight;
    // Bevel: a lit top and left edge, a dark bottom and right edge.
    g.setColour(juce::Colours::white.withAlpha(0.10f));
    g.fillRect(0.0f, 0.0f, w, 1.0f);
    g.fillRect(0.0f, 0.0f, 1.0f, h);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillRect(0.0f, h - 1.5f, w, 1.5f);
    g.fillRect(w - 1.0f, 0.0f, 1.0f, h);
    // Rack ears, with their screws.
    for (const float x : {0.0f, w - 18.0f})
    {
        g.setColour(juce::Colours::black.withAlpha(0.25f));
        g.fillRect(x, 1.0f, 18.0f, h - 2.5f);
        g.setColour(juce::Colours::white.withAlpha(0.05f));
        g.fillRect(x == 0.0f ? 17.0f : x, 1.0f, 1.0f, h - 2.5f);
        drawScrew(g, {x + 9.0f, 22.0f});
        drawScrew(g, {x + 9.0f, h - 22.0f});
    }
}

void drawText(juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
              juce::Rectangle<float> area, juce::Justification justification = juce::Justification::centred)
{
    // Engraved: a dark line below the lit letters.
    g.setFont(font);
    // Dark first, 0.6 lower, then the real colour on top, so the dark copy shows as a thin edge
    // under the strokes.
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawText(text, area.translated(0.0f, 0.6f), justification, false);
    g.setColour(colour);
    g.drawText(text, area, justification, false);
}

void drawSectionFrame(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                      const std::vector<juce::Rectangle<float>>& controls, const Typefaces& faces)
{
    // A shallow recess with a title set into its top edge.
    g.setColour(juce::Colours::black.withAlpha(0.22f));
    g.fillRoundedRectangle(area, 5.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.drawRoundedRectangle(area.translated(0.0f, -0.5f), 5.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.drawRoundedRectangle(area.translated(0.0f, 0.7f), 5.0f, 0.8f);

    // The title keeps clear of a control that reaches into its band, such as the drive LED.
    auto band = area.withHeight(16.0f).translated(0.0f, 3.0f);
    // controls holds the whole panel's controls. One counts when it overlaps the band and its
    // centre is between the band's left and right ends; the title then centres in what is left to
    // the right of it. With a band from 100 to 200 and a control from 110 to 130, the band becomes
    // 134 to 200 and the title's centre moves from 150 to 167.
    for (const auto& control : controls)
        if (control.intersects(band) && band.contains(control.getCentre().withY(band.getCentreY())))
            band = band.withLeft(control.getRight() + 4.0f);
    const auto font = fontOf(faces.semibold, 10.0f, 0.12f);
    drawText(g, title, font, ink, band);
}

bool circleTouches(juce::Point<float> centre, float radius, juce::Rectangle<float> box)
{
    // Clamping the centre to the box gives the box's nearest point, or the centre itself when it
    // lies inside. A box at exactly radius does not count as touched.
    const juce::Point<float> nearest(juce::jlimit(box.getX(), box.getRight(), centre.x),
                                     juce::jlimit(box.getY(), box.getBottom(), centre.y));
    return nearest.getDistanceFrom(centre) < radius;
}

// Where a tick's value goes: beyond the tick, or, where a neighbouring control sits there, turned towards the gap
// at the bottom of the scale until it is clear of the neighbours, the knob and its legend.
juce::Rectangle<float> valueBoxFor(const juce::String& text, const juce::Font& font, juce::Point<float> c, float angle,
                                   juce::Rectangle<float> self, const std::vector<juce::Rectangle<float>>& controls,
                                   juce::Rectangle<float> legend, juce::Rectangle<float> unit)
{
    const float r = knobDiscDiameter / 2.0f;
    const auto boxAt = [&](float a, float radius)
    {
        const auto at = c + juce::Point<float>(std::sin(a), -std::cos(a)) * radius;
        // A tight box round the text, used for the collision tests; the text itself is later drawn
        // in an area of fixed size with the same centre.
        return juce::Rectangle<float>(font.getStringWidthFloat(text) + 2.0f, 7.0f).withCentre(at);
    };
    const auto clear = [&](juce::Rectangle<float> box)
    {
        for (const auto& other : controls)
        {
            if (other == self)
                continue;
            // Another control of the same size is taken for a knob and tested as a circle, which
            // leaves the corners of its sprite free for a value. Others block with their whole
            // rectangle.
            const bool knob = other.getWidth() == self.getWidth() && other.getHeight() == self.getHeight();
            // A neighbouring knob's disc and the ticks around it.
            if (knob ? circleTouches(other.getCentre(), r + 6.0f, box) : other.intersects(box))
                return false;
        }
        return !circleTouches(c, r + 1.0f, box) && !legend.intersects(box) && !unit.intersects(box);
    };
    const auto radial = boxAt(angle, r + 12.0f);
    if (clear(radial))
        return radial;
    const float towardsGap = angle < 0.0f ? -1.0f : 1.0f;
    // Small turns come first, and at each turn the outer radius before the inner, so a value stays
    // as near its tick as it can. For a tick at -90 degrees the order is -95 at r + 9, -95 at r +
    // 7, -100 at r + 9 and so on to -150.
    for (int turn = 5; turn <= 60; turn += 5)
        for (const float radius : {r + 9.0f, r + 7.0f})
            if (const auto box = boxAt(angle + towardsGap * juce::degreesToRadians(static_cast<float>(turn)), radius);
                clear(box))
                return box;
    // With no clear place among the 24 tried, the value goes straight out from its tick all the
    // same.
    return radial;
}

void drawKnobScale(juce::Graphics& g, const ControlRow& row, juce::Rectangle<float> bounds, const KnobScale& knobScale,
                   bool selector, const std::vector<juce::Rectangle<float>>& controls, const Typefaces& faces)
{
    const auto c = bounds.getCentre();
    const float r = knobDiscDiameter / 2.0f;
    // The shelf frequencies are staggered above their gain knobs: their names go above them, under the shelf's
    // title, which leaves the bottom of the scale for the end values.
    const auto legend =
        juce::Rectangle<float>(90.0f, 11.0f).withCentre(c.translated(0.0f, row.shelfSnaps ? -r - 13.0f : r + 12.5f));
    const auto legendFont = fontOf(faces.semibold, 9.0f, 0.08f);
    // The legend is drawn in a 90 wide area, but the values have to avoid the words themselves,
    // not the empty ends of that area.
    const auto legendBox =
        juce::Rectangle<float>(legendFont.getStringWidthFloat(row.legend) + 2.0f, 8.0f).withCentre(legend.getCentre());

    const auto unitFont = fontOf(faces.regular, 7.5f);
    const auto unitArea = juce::Rectangle<float>(30.0f, 9.0f).withCentre(c.translated(0.0f, r + 3.5f));
    const auto unitBox = knobScale.unit.isEmpty()
                             ? juce::Rectangle<float>()
                             : juce::Rectangle<float>(unitFont.getStringWidthFloat(knobScale.unit) + 2.0f, 6.0f)
                                   .withCentre(unitArea.getCentre());

    const auto font = fontOf(faces.regular, 8.5f);
    for (const auto& tick : knobScale.ticks)
    {
        // The same sweep and angle functions place the pointer in the knob frames, so a tick at
        // position 0.5 points straight up, as the pointer does in the middle of its sweep.
        const float a = knobAngle(tick.position, knobSweepDegrees(row, selector));
        const juce::Point<float> dir(std::sin(a), -std::cos(a));
        // A tick with text is a major one: longer, brighter and labelled. The label may move aside
        // in valueBoxFor, while the tick keeps its true angle.
        const bool major = tick.text.isNotEmpty();
        g.setColour(major ? ink : dimInk);
        g.drawLine({c + dir * (r + 2.0f), c + dir * (r + (major ? 5.5f : 4.0f))}, major ? 1.2f : 0.8f);
        if (major)
        {
            const auto box = valueBoxFor(tick.text, font, c, a, bounds, controls, legendBox, unitBox);
            g.setFont(font);
            g.setColour(ink);
            g.drawText(tick.text, juce::Rectangle<float>(28.0f, 10.0f).withCentre(box.getCentre()),
                       juce::Justification::centred, false);
        }
    }
    drawText(g, row.legend, legendFont, ink, legend);
    if (row.shelfSnaps)
        drawText(g, juce::String(row.parameterId).contains("low") ? "LOW SHELF" : "HIGH SHELF",
                 fontOf(faces.semibold, 8.0f, 0.1f), dimInk,
                 juce::Rectangle<float>(80.0f, 10.0f).withCentre(c.translated(0.0f, -r - 25.0f)));
    // The unit in the gap of the scale.
    if (knobScale.unit.isNotEmpty())
        drawText(g, knobScale.unit, unitFont, dimInk, unitArea);
}

void drawMeterScale(juce::Graphics& g, const std::vector<juce::Rectangle<float>>& meters, bool reduction,
                    const Typefaces& faces)
{
    // A panel may lack this kind of meter, and front() needs at least one.
    if (meters.empty())
        return;
    const auto& first = meters.front();
    const float inner = first.getHeight() - 4.0f;
    // Turns a frame into the height at which drawMeterFrame's rising bar ends: frame 256 is at the
    // top margin, 0 at the bottom one and 128 halfway.
    const auto yFor = [&](int frame)
    { return first.getY() + 2.0f + inner * (1.0f - static_cast<float>(frame) / 256.0f); };
    // Labels between a pair, or to the right of a single meter.
    const float left = first.getRight() + 1.0f;
    // Two meters must come in order from left to right, as the labels take the gap from the first
    // to the last. A single meter gets a strip 19 wide at its right.
    const float right = meters.size() > 1 ? meters.back().getX() - 1.0f : first.getRight() + 20.0f;
    const auto font = fontOf(faces.regular, 7.0f);

    const std::vector<float> marks = reduction ? std::vector<float>{0, -2, -4, -6, -8, -12, -16}
                                               : std::vector<float>{0, -6, -12, -18, -24, -30, -40, -50, -60};
    for (const float mark : marks)
    {
        // meterFrameFor turns decibels into a frame, so a mark stands where the bar of that frame
        // ends, even if the marks are not evenly spaced.
        const int frame = meterFrameFor(reduction ? MeterScale::gainReduction : MeterScale::level, mark);
        // The reduction bar hangs from the top, so its marks run downwards.
        const float y = reduction ? first.getY() + 2.0f + inner * static_cast<float>(frame) / 256.0f : yFor(frame);
        g.setColour(dimInk);
        g.drawLine(left, y, left + 2.5f, y, 0.8f);
        if (meters.size() > 1)
            g.drawLine(right - 2.5f, y, right, y, 0.8f);
        g.setColour(ink);
        g.setFont(font);
        const auto text = juce::String(static_cast<int>(std::abs(mark)));
        g.drawText(text, juce::Rectangle<float>(left + 2.0f, y - 4.0f, right - left - 4.0f, 8.0f),
                   meters.size() > 1 ? juce::Justification::centred : juce::Justification::centredRight, false);
    }
    for (const auto& m : meters)
    {
        // A lit lip round the window, which sits below the panel's face.
        g.setColour(juce::Colours::white.withAlpha(0.12f));
        g.drawRect(m.expanded(1.0f).translated(0.5f, 0.5f), 0.8f);
        g.setColour(juce::Colours::black.withAlpha(0.8f));
        g.drawRect(m.expanded(1.0f), 0.8f);
    }
    drawText(g, "dB", fontOf(faces.regular, 7.0f), dimInk,
             juce::Rectangle<float>(left, first.getBottom() + 1.0f, right - left, 8.0f));
}

juce::Image drawBackground(Panel panel, const juce::String& identity, const Typefaces& faces, const ScaleLookup& scales)
{
    juce::Image image(juce::Image::RGB, panelWidth * assetPixelScale, panelHeight * assetPixelScale, true);
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.setGradientFill(juce::ColourGradient(panelTop, 0, 0, panelBottom, 0, panelHeight, false));
        g.fillAll();
    }
    // Comes between the base colour and everything else: the grain must not roughen the lettering
    // and the lines.
    drawTexture(image);

    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    drawRackFrame(g);

    const auto origin = backgroundOriginOf(panel);
    const auto rows = rowsOf(panel);

    // Section frames around their controls, all of one height.
    std::map<Section, juce::Rectangle<float>> sections;
    for (const auto& row : rows)
    {
        auto b = rowBounds(row, origin);
        if (row.kind == ControlKind::knob)
            b = b.reduced(2.0f);
        // operator[] makes an empty rectangle for a section seen for the first time; its first
        // control then sets the area and later ones widen it.
        auto& area = sections[row.section];
        area = area.isEmpty() ? b : area.getUnion(b);
    }
    std::vector<juce::Rectangle<float>> controls;
    for (const auto& row : rows)
        controls.push_back(rowBounds(row, origin));
    for (const auto& [section, area] : sections)
    {
        // Only left and right come from the controls, with 6 added on each side; top and height
        // are the same for all sections. Controls from 100 to 180 get a frame from 94 to 186.
        const auto framed =
            juce::Rectangle<float>(area.getX() - 6.0f, 6.0f, area.getWidth() + 12.0f, panelHeight - 12.0f);
        drawSectionFrame(g, framed, titleOf(section), controls, faces);
    }

    // Meters are collected here and get their scales after the loop, because the labels of a pair
    // need the bounds of both.
    std::vector<juce::Rectangle<float>> levelMeters, reductionMeters;
    for (const auto& row : rows)
    {
        const auto bounds = rowBounds(row, origin);
        const auto kind = infoOf(row.asset).kind;
        switch (row.kind)
        {
        case ControlKind::knob:
            drawKnobScale(g, row, bounds, scales(parameterIdOf(panel, row), kind == AssetKind::selector),
                          kind == AssetKind::selector, controls, faces);
            break;
        case ControlKind::toggle:
            // The lever names both its positions, STEREO above for up and MID-SIDE below for down,
            // in place of the row's legend.
            if (kind == AssetKind::lever)
            {
                const auto font = fontOf(faces.semibold, 8.5f, 0.06f);
                drawText(g, "STEREO", font, ink,
                         juce::Rectangle<float>(60.0f, 10.0f)
                             .withCentre(bounds.getCentre().translated(0, -bounds.getHeight() / 2 - 8)));
                drawText(g, "MID-SIDE", font, ink,
                         juce::Rectangle<float>(60.0f, 10.0f)
                             .withCentre(bounds.getCentre().translated(0, bounds.getHeight() / 2 + 8)));
            }
            else
                drawText(g, row.legend, fontOf(faces.semibold, 8.0f, 0.08f), ink,
                         juce::Rectangle<float>(50.0f, 10.0f).withCentre(bounds.getCentre().translated(0, 19.0f)));
            break;
        case ControlKind::driveLed:
        {
            g.setColour(juce::Colours::white.withAlpha(0.12f));
            g.drawRect(bounds.expanded(1.0f).translated(0.5f, 0.5f), 0.8f);
            g.setColour(juce::Colours::black.withAlpha(0.8f));
            g.drawRect(bounds.expanded(1.0f), 0.8f);
            break;
        }
        case ControlKind::reductionMeter:
            reductionMeters.push_back(bounds);
            drawText(g, row.legend, fontOf(faces.semibold, 8.0f, 0.08f), ink,
                     juce::Rectangle<float>(30.0f, 10.0f).withCentre({bounds.getCentreX(), bounds.getY() - 7.0f}));
            break;
        case ControlKind::levelMeter1:
        case ControlKind::levelMeter2:
            levelMeters.push_back(bounds);
            break;
        }
    }
    drawMeterScale(g, reductionMeters, true, faces);
    drawMeterScale(g, levelMeters, false, faces);
    // MONO is painted from the stereo panel's layout too, so the identity decides whether a pair
    // of meters is lettered L and R.
    if (levelMeters.size() == 2 && (panel == Panel::master || identity == "STEREO"))
        for (const auto& [m, name] : {std::pair{levelMeters[0], "L"}, {levelMeters[1], "R"}})
            drawText(g, name, fontOf(faces.semibold, 8.0f), ink,
                     juce::Rectangle<float>(12.0f, 10.0f).withCentre({m.getCentreX(), m.getY() - 7.0f}));

    // The panel's identity at its left end.
    const auto plate = juce::Rectangle<float>(24.0f, 6.0f, panel == Panel::master ? 80.0f : 58.0f, panelHeight - 12.0f);
    if (panel == Panel::master)
    {
        drawText(g, "Qor", fontOf(faces.bold, 24.0f), ink, plate.withHeight(26.0f).withY(60.0f));
        drawText(g, "PLIX", fontOf(faces.bold, 24.0f, 0.08f), accent, plate.withHeight(26.0f).withY(84.0f));
        drawText(g, "TARNWICK", fontOf(faces.semibold, 8.5f, 0.25f), dimInk, plate.withHeight(12.0f).withY(116.0f));
        drawText(g, "MASTER", fontOf(faces.semibold, 9.0f, 0.2f), ink, plate.withHeight(12.0f).withY(176.0f));
    }
    else
    {
        g.setColour(juce::Colours::black.withAlpha(0.25f));
        g.fillRoundedRectangle(plate, 5.0f);
        g.setColour(accent);
        g.fillRect(plate.getX() + 14.0f, 88.0f, plate.getWidth() - 28.0f, 1.5f);
        // More than four letters take the smaller size to fit the plate: SIDE gets 17, STEREO 13.
        drawText(g, identity, fontOf(faces.bold, identity.length() > 4 ? 13.0f : 17.0f, 0.06f), ink,
                 plate.withHeight(24.0f).withY(62.0f));
        drawText(g, "CHANNEL", fontOf(faces.semibold, 7.5f, 0.2f), dimInk, plate.withHeight(10.0f).withY(94.0f));
    }
    return image;
}

std::vector<NamedImage> drawBackgrounds(const Typefaces& faces, const ScaleLookup& scales)
{
    return {
        {"bg_mid", drawBackground(Panel::mid, "MID", faces, scales)},
        {"bg_side", drawBackground(Panel::side, "SIDE", faces, scales)},
        {"bg_stereo", drawBackground(Panel::stereo, "STEREO", faces, scales)},
        {"bg_mono", drawBackground(Panel::stereo, "MONO", faces, scales)},
        {"bg_master", drawBackground(Panel::master, "", faces, scales)},
    };
}

// ---- scribble tape ----

std::vector<NamedImage> drawTape()
{
    constexpr int height = 32;
    const auto tape = juce::Colour(0xe0e9dfbf);
    const auto piece = [&](int width, int edge)
    {
        juce::Image image(juce::Image::ARGB, width * assetPixelScale, height * assetPixelScale, true);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        juce::Path p;
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        // Torn ends: a zigzag at the start (edge < 0) or the end (edge > 0); the middle tiles seamlessly.
        Noise noise{static_cast<uint32_t>(7 + edge)};
        // Each torn piece is one closed outline: it starts at the top of the straight side, runs
        // down the zigzag and returns along the bottom. The teeth sit 2 units apart, from y = 3 to
        // 29, at an x from 1 to 4; the end piece mirrors this, 6 to 9 at a width of 10. The seeds
        // 6 and 8 give the two ends different tears that are the same on every run.
        if (edge < 0)
        {
            p.startNewSubPath(w, 3.0f);
            for (int y = 3; y <= height - 3; y += 2)
                p.lineTo(1.0f + 3.0f * noise.next(), static_cast<float>(y));
            p.lineTo(w, h - 3.0f);
        }
        else if (edge > 0)
        {
            p.startNewSubPath(0.0f, 3.0f);
            for (int y = 3; y <= height - 3; y += 2)
                p.lineTo(w - 1.0f - 3.0f * noise.next(), static_cast<float>(y));
            p.lineTo(0.0f, h - 3.0f);
        }
        else
            p.addRectangle(0.0f, 3.0f, w, h - 6.0f);
        p.closeSubPath();
        g.setColour(juce::Colours::black.withAlpha(0.18f));
        g.fillPath(p, juce::AffineTransform::translation(0.6f, 1.2f));
        g.setColour(tape);
        g.fillPath(p);
        g.setColour(juce::Colours::white.withAlpha(0.18f));
        g.fillRect(0.0f, 4.0f, w, 2.0f);
        return image;
    };
    return {{"tape_start", piece(10, -1)}, {"tape_mid", piece(40, 0)}, {"tape_end", piece(10, 1)}};
}

} // namespace

// Used for the sprites in drawAsset and for the printed ticks in drawKnobScale, so a change here
// moves both; knob images and backgrounds then have to be drawn again together.
float knobSweepDegrees(const ControlRow&, bool selector)
{
    // Knobs sweep 270 degrees; selectors click through 240.
    return selector ? 240.0f : 270.0f;
}

// Position 0 gives minus half the sweep and 1 plus half, in radians clockwise from straight up. At
// 270 degrees, 0.25 gives -67.5 degrees. Values outside 0 to 1 are not limited and point beyond
// the ends of the sweep.
float knobAngle(float position, float sweepDegrees)
{
    return juce::degreesToRadians(-sweepDegrees / 2.0f + sweepDegrees * position);
}

std::vector<NamedImage> drawAsset(GuiAsset asset, const Typefaces& faces, const ScaleLookup& scales)
{
    const auto kind = infoOf(asset).kind;
    // The cap and lamp colours go by section, which is found through the first control that uses
    // the asset, with the panels searched in this order. The row is returned as a copy, valid
    // whatever becomes of the list. An asset that none of these rows uses gives a default row.
    const auto rowOf = [asset]
    {
        for (const auto panel : {Panel::mid, Panel::side, Panel::master})
            for (const auto& row : rowsOf(panel))
                if (row.asset == asset)
                    return row;
        return ControlRow{};
    };
    const auto sectionOf = [&rowOf] { return rowOf().section; };

    switch (kind)
    {
    case AssetKind::backgrounds:
        return drawBackgrounds(faces, scales);
    case AssetKind::knob:
    case AssetKind::selector:
    {
        const bool selector = kind == AssetKind::selector;
        return drawKnob({capColourOf(sectionOf()), selector, knobSweepDegrees(rowOf(), selector)});
    }
    case AssetKind::toggle:
    {
        const auto section = sectionOf();
        // The input trim has no colour of its own in capColourOf and would get a grey lamp, so the
        // accent takes its place.
        return drawToggleArchive(section == Section::inputTrim ? accent : capColourOf(section).brighter(0.4f));
    }
    case AssetKind::lever:
        return drawLeverArchive();
    case AssetKind::led:
        return drawLedArchive();
    case AssetKind::levelMeter:
        return drawMeterArchive(false);
    case AssetKind::reductionMeter:
        return drawMeterArchive(true);
    case AssetKind::scribble:
        return drawTape();
    case AssetKind::fonts:
        break;
    }
    return {};
}

} // namespace qor::art
