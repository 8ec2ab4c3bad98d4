/*
 * Draws dials, push-button switches and value labels in the style of the desk's faceplate. JUCE
 * calls the draw functions at each paint; they combine the look's skin, colours set on the
 * component and properties such as "bipolar" and "cap" with pictures scaled to fit. Other painters
 * reach the same skin through skinOf(), which finds the look from any component. Dials and their
 * value boxes are handled separately: drawRotarySlider() paints the dial, while
 * createSliderTextBox() and drawLabel() see to the text below it.
 */
#include "TandemLook.h"

#include "Art.h"
#include "Fonts.h"
#include "Palette.h"
#include "PlateInk.h"
#include "TamselArt.h"

namespace ui
{

namespace
{
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // Angles run clockwise from straight up, as JUCE's rotary angles do, and y grows downwards: 0
    // lands at (0, -radius) from the centre, a quarter turn at (radius, 0).
    return centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

bool enabledAll (const juce::Component& c)
{
    return c.isEnabled(); // false when it or any parent is disabled
}
} // namespace

TandemLook::TandemLook()
{
    using namespace colours;
    const auto clear = juce::Colours::transparentBlack;
    // These are defaults for the whole look; a colour set on a component itself wins, as Knob's
    // fill colour does. Colours that depend on the skin are not set here, since the skin can
    // change after construction.
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Slider::textBoxHighlightColourId, copper.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::backgroundColourId, well);
    setColour (juce::TextEditor::outlineColourId, clear);
    setColour (juce::TextEditor::focusedOutlineColourId, clear);
    setColour (juce::CaretComponent::caretColourId, text);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff111112));
    setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::arrowColourId, copper);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1a1a1b));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, copper.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff1a1a1b));
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, copper.withAlpha ((juce::uint8) 0x80));
}

TandemLook::~TandemLook() = default;

const RackSkin& skinOf (const juce::Component& component)
{
    // getLookAndFeel() climbs to the nearest parent with a look of its own, so each window finds
    // its own skin. Under any other look the painters get a default skin instead. The reference
    // into a look lasts only as long as that look.
    if (auto* look = dynamic_cast<const TandemLook*> (&component.getLookAndFeel()))
        return look->skin;
    static const RackSkin plain;
    return plain;
}

juce::Font TandemLook::getLabelFont (juce::Label&)
{
    // JUCE's own label painting and the disabled branch of drawLabel() both ask here, so a value
    // keeps its lettering when its knob is disabled.
    return uiFont (12.5f, false);
}

bool TandemLook::dotLit (float t, float pos, bool bipolar) noexcept
{
    // Dots light between the resting point and the value, on either side of it. A bipolar dial at
    // 0.7 lights t from 0.5 to 0.7, at 0.3 from 0.3 to 0.5; a plain one at 0.3 lights 0 to 0.3.
    // Within 0.004 of rest nothing lights, not even the dot there. The 0.001 margin keeps rounding
    // from dropping a dot that sits exactly on an end.
    const float centre = bipolar ? 0.5f : 0.0f;
    if (std::abs (pos - centre) <= 0.004f)
        return false;
    return t >= juce::jmin (pos, centre) - 0.001f && t <= juce::jmax (pos, centre) + 0.001f;
}

// Paints from the back forwards: dots, knob picture, optional coloured cap, pointer, focus ring.
// `pos` is the value's share of the travel, 0 to 1, and angle() maps it onto the rotary angles:
// with Knob's 1.25 pi to 2.75 pi, 0.5 gives 2 pi, straight up.
void TandemLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                   float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float w = (float) width, h = (float) height;
    const juce::Point<float> c ((float) x + w / 2.0f, (float) y + h / 2.0f);
    const float radius = juce::jmin (w, h) / 2.0f - 3.0f;
    const float span = rotaryEndAngle - rotaryStartAngle;
    auto angle = [&] (float t) { return rotaryStartAngle + t * span; };
    const auto accent = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const bool enabled = enabledAll (slider);
    const bool bipolar = (bool) slider.getProperties().getWithDefault ("bipolar", false);

    // Scale dots, lit along the travel from the start (or the middle) to the value.
    const int n = dotCount (radius);
    const auto glow = accent.interpolatedWith (colours::lamp, 0.55f);
    for (int i = 0; i < n; ++i)
    {
        // The first dot is at 0 and the last at 1, so there must be at least two. With 11 dots the
        // larger middle one is i = 5, t = 0.5, exactly at the top of a bipolar dial.
        const float t = (float) i / (float) (n - 1);
        const auto p = polar (c, radius - 1.5f, angle (t));
        const float d = (i == 0 || i == n / 2 || i == n - 1) ? 2.8f : 2.0f;
        if (enabled && dotLit (t, pos, bipolar))
        {
            g.setColour (glow.withAlpha ((juce::uint8) 0x59));
            fillCircle (g, p, 2.6f * d);
            g.setColour (glow);
            fillCircle (g, p, d);
        }
        else
        {
            g.setColour (plateInk (skin).withAlpha ((juce::uint8) 0x73));
            fillCircle (g, p, d);
        }
    }

    // The body: the knob in the picture has radius 100 of its 320 pixels.
    const float r = 0.62f * radius;
    // Disabled, the knob fades far enough to show on the darkest plate too.
    g.setOpacity (enabled ? 1.0f : 0.35f);
    // 320 / 100 = 3.2, so a square of side 3.2 r puts the pictured knob's edge at r. A 60 x 60
    // dial has radius 27, r about 16.7 and a picture about 53.6 across.
    g.drawImage (art::picture (TamselArt::rack_knob_png, TamselArt::rack_knob_pngSize),
                 juce::Rectangle<float> (3.2f * r, 3.2f * r).withCentre (c), juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);

    if (slider.getProperties().contains ("cap"))
    {
        // The property holds the cap's ARGB value as an integer. Going through 64 bits keeps the
        // low 32 whether it was stored signed or unsigned: -1 and 0xffffffff both give opaque
        // white.
        const juce::Colour k ((juce::uint32) (juce::int64) slider.getProperties()["cap"]);
        const float cr = 0.62f * r;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        // The shadow reaches 0.7 above the cap but 2.3 below it, so the cap seems lit from above.
        g.fillEllipse (c.x - cr - 1.5f, c.y - cr - 0.7f, 2.0f * cr + 3.0f, 2.0f * cr + 3.0f);

        // Radial, centred up and to the left: brightest there, the plain colour 45% of the way
        // out, darkest towards the lower right.
        juce::ColourGradient body (k.brighter (0.55f), c.x - 0.45f * cr, c.y - 0.55f * cr, k.darker (0.55f), c.x + cr,
                                   c.y + cr, true);
        body.addColour (0.45, k);
        g.setGradientFill (body);
        fillCircle (g, c, 2.0f * cr);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x61));
        g.fillEllipse (juce::Rectangle<float> (0.7f * cr, 0.38f * cr).withCentre ({ c.x - 0.28f * cr, c.y - 0.48f * cr }));

        if (! enabled)
        {
            // The cap is painted after the opacity is restored, so it needs its own dimming.
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
            fillCircle (g, c, 2.0f * cr);
        }
    }

    const float theta = angle (pos);
    const float thickness = juce::jmax (0.07f * r, 1.8f);
    g.setColour (enabled ? skin.knobInk : colours::dim.withAlpha ((juce::uint8) 0x59));
    // The pointer is two strokes with a gap at the knob's rim: one on the body, one just outside
    // it. The outer one ends at 1.24 r, about 0.77 of the dial's radius, short of the dots.
    g.drawLine (juce::Line<float> (polar (c, 0.14f * r, theta), polar (c, 0.9f * r, theta)), thickness);
    g.drawLine (juce::Line<float> (polar (c, 1.04f * r, theta), polar (c, 1.24f * r, theta)), 0.85f * thickness);

    drawKnobFocus (g, { (float) x, (float) y, w, h }, slider);
}

void TandemLook::drawKnobFocus (juce::Graphics& g, juce::Rectangle<float> area, const juce::Slider& slider)
{
    // False leaves out child components, so the ring goes while the value box is being typed in.
    // KnobSlider repaints whenever its focus changes, which brings the ring up or clears it.
    if (! slider.hasKeyboardFocus (false))
        return;
    // One unit in from the edge leaves room for the outer half of the 1.5 wide stroke, 0.75, so it
    // is not clipped.
    const float radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f - 1.0f;
    g.setColour (colours::lamp.withAlpha ((juce::uint8) 0xb2));
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (area.getCentre()), 1.5f);
}

void TandemLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const float ih = h - 2.0f;
    // A switch the desk lacks looks the same whichever way it is set: its
    // value changes nothing there, so it is never drawn down or lit.
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState() && enabled;
    down = down && enabled;
    highlighted = highlighted && enabled;

    // The key goes down as soon as it is pressed, but the lamp below follows the toggle state
    // alone.
    const auto keyImage = on || down ? art::picture (TamselArt::button_down_png, TamselArt::button_down_pngSize)
                                     : art::picture (TamselArt::button_up_png, TamselArt::button_up_pngSize);
    art::nine (g, keyImage, { -0.5f, -0.5f, juce::jmax (0.0f, w + 1.0f), juce::jmax (0.0f, h + 1.0f) }, 22);

    if (highlighted && ! on)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0a));
        g.fillRoundedRectangle ({ 2.5f, 2.5f, juce::jmax (0.0f, w - 5.0f), juce::jmax (0.0f, h - 5.0f) }, 5.0f);
    }

    // The lamp in the pictures is 0.468 of their width across.
    const float d = juce::jlimit (7.0f, 11.0f, 0.36f * ih);
    const juce::Point<float> lamp (1.0f + juce::jmax (0.55f * ih, 12.0f), 1.0f + ih / 2.0f);
    const auto lampColour = button.findColour (juce::ToggleButton::tickColourId).interpolatedWith (colours::lamp, 0.55f);
    // Sizes the whole picture so that the lamp in it comes out d across: a key 30 high has ih 28,
    // d about 10.1 and a side of about 21.5. The glow pictures use the same square and so line up
    // with the unlit lamp.
    const float side = d / 0.468f;
    const auto square = juce::Rectangle<float> (side, side).withCentre (lamp);

    // ... and has no lamp at all; its caption stays readable.
    if (enabled)
        g.drawImage (art::picture (TamselArt::lamp_off_png, TamselArt::lamp_off_pngSize), square,
                     juce::RectanglePlacement::stretchToFit);
    if (on && enabled)
    {
        const auto glowImage = art::picture (TamselArt::lamp_glow_png, TamselArt::lamp_glow_pngSize);
        // The final `true` in these calls uses the picture's alpha as a stencil for the current
        // colour, so one glow picture serves every lamp colour. A wide faint halo goes first, then
        // the bright core on top.
        g.setColour (lampColour.withAlpha ((juce::uint8) 0x73));
        g.drawImage (glowImage, square.withSizeKeepingCentre (1.7f * side, 1.7f * side),
                     juce::RectanglePlacement::stretchToFit, true);
        g.setColour (lampColour);
        g.drawImage (glowImage, square, juce::RectanglePlacement::stretchToFit, true);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        fillCircle (g, lamp + juce::Point<float> (-0.08f * d, -0.1f * d), 0.28f * d);
    }

    const float textX = lamp.x + d / 2.0f + 4.0f;
    // The caption is centred in what is left to the right of the lamp. On a key too narrow for any
    // text the width stops at 0 rather than going negative.
    const juce::Rectangle<float> textArea (textX, 1.0f, juce::jmax (0.0f, juce::jmax (0.0f, (w - 1.0f) - textX) - 6.0f), ih);
    const auto caption = keyCaption (button.getButtonText());
    g.setFont (engraved (10.5f, true, 0.14f));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    g.drawText (caption, textArea.translated (0.0f, 1.0f), juce::Justification::centred, false);
    g.setColour (on && enabled ? colours::text : colours::dim);
    g.drawText (caption, textArea, juce::Justification::centred, false);
}

juce::String TandemLook::keyCaption (const juce::String& text)
{
    // Capitals, but a decibel stays "dB": "MATCH +1.5 dB", not "DB".
    auto caption = text.toUpperCase();
    // The search is case-sensitive and the replacement has the same length, so going on from i + 2
    // stays in step and cannot find the same place twice. A digit does not count as a letter:
    // "3DB" becomes "3dB", while "DBX" and "ADB" stay as they are.
    for (int i = caption.indexOf ("DB"); i >= 0; i = caption.indexOf (i + 2, "DB"))
    {
        const bool startsWord = i == 0 || ! juce::CharacterFunctions::isLetter (caption[i - 1]);
        const bool endsWord = i + 2 >= caption.length() || ! juce::CharacterFunctions::isLetter (caption[i + 2]);
        if (startsWord && endsWord)
            caption = caption.replaceSection (i, 2, "dB");
    }
    return caption;
}

void TandemLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A disabled knob's value ("Fixed", "Auto") says why it is out of use: it
    // keeps its ink, where JUCE would halve it on top of the dimmed dial.
    if (label.isEnabled() || label.isBeingEdited() || dynamic_cast<juce::Slider*> (label.getParentComponent()) == nullptr)
    {
        // A label being edited comes here too, as JUCE then leaves the text to the editor on top
        // of it.
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (font);
    // Allows as many lines as fit the height, but at least one: an area 40 high with a font 12
    // high gives 3, one lower than the font still gives 1.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

juce::Label* TandemLook::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asked for the box takes ownership of it. Its ink is read from the skin once,
    // here, unlike the painters, which read the skin at each paint; a box made before the skin
    // changes keeps the ink it was given.
    auto* box = juce::LookAndFeel_V4::createSliderTextBox (slider);
    box->setFont (engraved (11.5f, false, 0.06f));
    // Softened on a dark plate; at full strength on a light one, where the softening would cost legibility.
    box->setColour (juce::Label::textColourId, plateInk (skin).withAlpha ((juce::uint8) (skin.light ? 0xff : 0xd9)));
    box->setJustificationType (juce::Justification::centred);
    return box;
}

} // namespace ui
