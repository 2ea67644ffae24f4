/*
 * Turns the layout table's rows into live controls on a panel. buildPanelControls walks the rows:
 * knobs and switches take a shared look from ControlLooks and are tied to a parameter by a carer,
 * while meters and LEDs become sprites stored in the record's own slots. Carers are given raw
 * pointers to their widgets, so teardown runs carer first, and a control is released before it is
 * rebuilt. The record also paints the panel's background, from a cached reduced copy when the
 * display is coarse.
 */
#include "editor/panels/PanelControls.h"

#include "editor/assets/GuiAssets.h"

namespace
{

const juce::Colour labelBackground{0xff282828};
const juce::Colour labelInk{0xffbcbbb5};

// The value label sits above the knob's disc, centred on it.
constexpr int valueLabelWidth = 65;
constexpr int valueLabelHeight = 20;
// Measured from the disc's top up to the label's top, so with a height of 20 the label ends 14
// points above the disc.
constexpr int valueLabelRise = 34;
constexpr float valueLabelFontHeight = 18.0f;

qx::box::SpriteComponent::Options spriteOptions()
{
    return {qx::box::Box::PreloadFrames::onFirstFrameRequest, true};
}

// Puts the widget at its look's bounds on the panel and binds it to the parameter through its carer, refreshed once.
template <typename Widget, typename Carer>
void addBoundWidget(qx::PluginCore& core, juce::Component& panel, const juce::String& id, juce::Point<int> topLeft,
                    const qx::box::LookAndFeelBase& look, const typename Widget::Options& options,
                    std::unique_ptr<Widget>& widget, std::unique_ptr<Carer>& carer)
{
    // Expects both pointers to be empty. The widget is assigned first, so an old carer still held
    // here would be left pointing at a destroyed widget; callers run release() beforehand.
    widget = std::make_unique<Widget>(id, options);
    widget->setBounds(look.getWidgetBounds(topLeft));
    panel.addAndMakeVisible(*widget);
    carer = std::make_unique<Carer>(&core, qx::ParameterAddress(id), widget.get());
    carer->refresh();
}

std::unique_ptr<qx::box::SpriteComponent> addSprite(juce::Component& panel, GuiAsset asset, PanelPoint topLeft)
{
    auto sprite = std::make_unique<qx::box::SpriteComponent>(boxOf(asset), spriteOptions());
    // Only the position is set, in contrast to addBoundWidget, where the look supplies the whole
    // bounds.
    sprite->setTopLeftPosition(topLeft.x, topLeft.y);
    panel.addAndMakeVisible(*sprite);
    return sprite;
}

} // namespace

void KnobControl::release()
{
    // Both carers hold raw pointers to the widgets reset after them. Resetting an empty pointer
    // does nothing, so a control that was never built can be released too.
    valueCarer.reset();
    valueLabel.reset();
    carer.reset();
    knob.reset();
}

void SwitchControl::release()
{
    carer.reset();
    button.reset();
}

namespace
{

// The member that holds a meter or LED row's sprite; null for knobs and switches.
template <typename Record>
auto spriteSlotOf(Record& record, ControlKind kind) -> decltype(&record.driveLed)
{
    // Returns the address of the owning pointer, not the sprite. Constness follows Record:
    // spriteFor reads through a const slot, while buildPanelControls gets a mutable one it can
    // assign to.
    switch (kind)
    {
    case ControlKind::driveLed:
        return &record.driveLed;
    case ControlKind::reductionMeter:
        return &record.gainReductionMeter;
    case ControlKind::levelMeter1:
        return &record.levelMeter1;
    case ControlKind::levelMeter2:
        return &record.levelMeter2;
    case ControlKind::knob:
    case ControlKind::toggle:
        break;
    }
    return nullptr;
}

} // namespace

qx::box::SpriteComponent* PanelRecord::spriteFor(ControlKind kind) const
{
    // The result is also null when the slot exists but holds no sprite, as before the panel is
    // built or for the master panel's drive LED.
    const auto* slot = spriteSlotOf(*this, kind);
    return slot != nullptr ? slot->get() : nullptr;
}

void PanelRecord::paintBackground(juce::Graphics& g, PanelPoint at)
{
    const int density = background.getScale();
    const float physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The full image is drawn when it has no extra density to average away, or when a point covers
    // more than one device pixel. With a density of 4, a factor of 2.0 draws the original and a
    // factor of 0.5 draws the reduced copy.
    if (density <= 1 || physical > 1.0f)
    {
        background.drawAt(g, at.x, at.y);
        return;
    }
    // Image comparison looks at the shared pixel data's identity, not its contents, so the
    // averaging runs again only after the background is given another image; pixels edited in
    // place would go unnoticed. Keeping reducedFrom holds a reference, so a new image cannot reuse
    // the old one's address and pass as unchanged.
    if (reducedFrom != background.getImage())
    {
        reducedFrom = background.getImage();
        reducedBackground = qx::ScaledImage(averagedDown(reducedFrom, density), 1);
    }
    reducedBackground.drawAt(g, at.x, at.y);
}

juce::Image averagedDown(const juce::Image& image, int factor)
{
    if (!image.isValid() || factor <= 1)
        return image;
    // Integer division drops the remainder: an image 10 pixels wide reduced by 4 becomes 2 wide,
    // and its last 2 columns are not read.
    const int width = image.getWidth() / factor;
    const int height = image.getHeight() / factor;
    juce::Image reduced(image.getFormat(), std::max(1, width), std::max(1, height), false);
    const juce::Image::BitmapData source(image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target(reduced, juce::Image::BitmapData::writeOnly);
    const int count = factor * factor;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Premultiplied, so that transparent pixels add nothing.
            int sum[4] = {};
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                {
                    const auto pixel = source.getPixelColour(x * factor + i, y * factor + j).getPixelARGB();
                    sum[0] += pixel.getAlpha();
                    sum[1] += pixel.getRed();
                    sum[2] += pixel.getGreen();
                    sum[3] += pixel.getBlue();
                }
            // Adding half the count rounds to the nearest value. With a factor of 4 the count is
            // 16, so a total of 40 gives (40 + 8) / 16 = 3, and the largest total, 4080, gives
            // 255.
            const auto mean = [count](int total) { return static_cast<juce::uint8>((total + count / 2) / count); };
            juce::PixelARGB average(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
            // juce::Colour takes plain components, so the premultiplied mean is converted back.
            // One opaque white pixel among three transparent ones, at a factor of 2, averages to
            // 64 in all four channels and becomes white at alpha 64, not grey.
            average.unpremultiply();
            target.setPixelColour(x, y, juce::Colour(average));
        }
    return reduced;
}

//==============================================================================
ControlLooks& ControlLooks::getInstance()
{
    // The constructor calls boxOf, so the store of opened archives is complete before this object
    // is. Statics are destroyed in reverse order, hence the looks go before the boxes they were
    // made from.
    static ControlLooks instance;
    return instance;
}

ControlLooks::ControlLooks()
{
    const qx::box::KnobLaF::Options knobOptions{qx::box::Box::PreloadFrames::onFirstFrameRequest, true, -1};
    const qx::box::SwitchLaF::Options switchOptions{-1};
    // The lever's down position is its toggled one: on is "Mid-Side".
    constexpr int onOffType = 0;
    constexpr int downUpType = 3;

    // Slots are indexed by asset number. Assets that are neither knobs nor switches, such as fonts
    // and meters, leave theirs null.
    for (std::size_t n = 0; n < guiAssetCount; ++n)
    {
        const auto asset = static_cast<GuiAsset>(n);
        switch (infoOf(asset).kind)
        {
        case AssetKind::knob:
        case AssetKind::selector:
            looks[n] = std::make_unique<qx::box::KnobLaF>(boxOf(asset), knobOptions);
            break;
        case AssetKind::toggle:
            looks[n] = std::make_unique<qx::box::SwitchLaF>(boxOf(asset), onOffType, switchOptions);
            break;
        case AssetKind::lever:
            looks[n] = std::make_unique<qx::box::SwitchLaF>(boxOf(asset), downUpType, switchOptions);
            break;
        default:
            break;
        }
    }
}

qx::box::KnobLaF& ControlLooks::knobLook(GuiAsset asset) const
{
    // The asset must be of the knob or selector kind. Other slots are empty or hold a SwitchLaF,
    // and the cast yields null for both; jassert reports that in debug builds only.
    auto* look = dynamic_cast<qx::box::KnobLaF*>(looks[static_cast<std::size_t>(asset)].get());
    jassert(look != nullptr);
    return *look;
}

qx::box::SwitchLaF& ControlLooks::switchLook(GuiAsset asset) const
{
    // Likewise, the asset must be of the toggle or lever kind.
    auto* look = dynamic_cast<qx::box::SwitchLaF*>(looks[static_cast<std::size_t>(asset)].get());
    jassert(look != nullptr);
    return *look;
}

//==============================================================================
void addParameterKnob(qx::PluginCore& core, KnobControl& control, juce::Component& panel, const juce::String& id,
                      juce::Point<int> topLeft, qx::box::KnobLaF& look)
{
    qx::ProSlider::Options options;
    // The slider works on the normalised range from 0 to 1, the same scale as shelfSnapPoints. An
    // interval of 0 leaves it continuous.
    options.minimum = 0.0;
    options.maximum = 1.0;
    options.interval = 0.0;
    options.style = juce::Slider::RotaryVerticalDrag;
    options.textBoxPosition = juce::Slider::NoTextBox;
    options.textBoxReadOnly = true;
    options.snapsToMousePosition = false;
    options.unboundedMouseDrag = true;
    options.restoreMousePositionAfterDrag = true;
    options.inverted = false;
    // JUCE's command modifier is Cmd on macOS and Ctrl elsewhere.
    options.resetModifiers = juce::ModifierKeys::commandModifier;
    options.noSnapModifiers = juce::ModifierKeys::altModifier;
    options.fineModifiers = juce::ModifierKeys::shiftModifier;
    options.lookAndFeel = &look;

    // A replaced control goes before the new one is stored.
    control.release();
    addBoundWidget(core, panel, id, topLeft, look, options, control.knob, control.carer);

    // The label is centred on the opaque part of the artwork, not on the widget, whose bounds may
    // include a transparent margin. For a disc at x 100 and 50 wide, the centre is 125 and the
    // label starts at 125 - 32 = 93, since 65 / 2 truncates.
    const auto disc = look.getOpaqueBounds(*control.knob);
    const int centreX = disc.getX() + disc.getWidth() / 2;
    control.valueLabel = std::make_unique<juce::Label>();
    control.valueLabel->setBounds(centreX - valueLabelWidth / 2, disc.getY() - valueLabelRise, valueLabelWidth,
                                  valueLabelHeight);
    control.valueLabel->setColour(juce::Label::backgroundColourId, labelBackground);
    control.valueLabel->setColour(juce::Label::outlineColourId, labelInk);
    control.valueLabel->setColour(juce::Label::textColourId, labelInk);
    control.valueLabel->setFont(fontsBox().getFont("Myriad Pro Regular", valueLabelFontHeight));
    control.valueLabel->setJustificationType(juce::Justification::centredRight);
    panel.addAndMakeVisible(*control.valueLabel);

    // A second carer on the same parameter id drives the label, independently of the knob's own.
    control.valueCarer =
        std::make_unique<qx::ParameterDisplayCarer>(&core, qx::ParameterAddress(id), control.valueLabel.get());
    control.valueCarer->setVisibleOnlyWhileEditing(true);
    control.valueCarer->refresh();
}

void addParameterSwitch(qx::PluginCore& core, SwitchControl& control, juce::Component& panel, const juce::String& id,
                        juce::Point<int> topLeft, qx::box::SwitchLaF& look)
{
    qx::RichTextButton::Options options;
    options.clickingTogglesState = true;
    options.lookAndFeel = &look;
    options.radioGroupId = 0;
    options.wantsKeyboardFocus = true;

    control.release();
    addBoundWidget(core, panel, id, topLeft, look, options, control.button, control.carer);
}

void buildPanelControls(qx::PluginCore& core, Panel panel, PanelRecord& record)
{
    const auto rows = rowsOf(panel);
    auto& looks = ControlLooks::getInstance();
    // Sizing by the row counts keeps the knob and button indices below in range, since each
    // matching row advances its index once. The mid strip gives 11 knobs and 4 switches.
    record.knobs.resize(countOf(rows, ControlKind::knob));
    record.switches.resize(countOf(rows, ControlKind::toggle));

    std::size_t knob = 0;
    std::size_t button = 0;
    // The rows must be taken by reference. parameterIdOf recognises the stereo strip's first row
    // by its address, so a copy would bind mid_in_trim instead of master_in_trim.
    for (const auto& row : rows)
    {
        const juce::Point<int> topLeft{row.topLeft.x, row.topLeft.y};
        const juce::String id(parameterIdOf(panel, row));
        switch (row.kind)
        {
        case ControlKind::knob:
        {
            auto& control = record.knobs[knob++];
            addParameterKnob(core, control, record.panel, id, topLeft, looks.knobLook(row.asset));
            // Snap points belong to the slider just created, so they are added again on each
            // build.
            if (row.shelfSnaps)
                for (const float point : shelfSnapPoints)
                    control.knob->addSnapPoint(point, shelfSnapWidth);
            break;
        }
        case ControlKind::toggle:
            addParameterSwitch(core, record.switches[button++], record.panel, id, topLeft, looks.switchLook(row.asset));
            break;
        // These four kinds always have a slot, so the dereference is valid. On a rebuild the new
        // sprite joins the panel before the assignment destroys the old one.
        case ControlKind::driveLed:
        case ControlKind::reductionMeter:
        case ControlKind::levelMeter1:
        case ControlKind::levelMeter2:
            *spriteSlotOf(record, row.kind) = addSprite(record.panel, row.asset, row.topLeft);
            break;
        }
    }
}
