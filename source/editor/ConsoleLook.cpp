#include "ConsoleLook.h"

#include "Fonts.h"

namespace
{
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
}

juce::Rectangle<float> disc (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

// A linear gradient across the disc's bounding square, top-left to bottom-right.
void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour from, juce::Colour to)
{
    const auto box = disc (centre, radius);
    g.setGradientFill (juce::ColourGradient (from, box.getTopLeft(), to, box.getBottomRight(), false));
    g.fillEllipse (box);
}

void highlight (juce::Graphics& g, juce::Rectangle<float> discBox, juce::uint8 alpha)
{
    const float d = discBox.getWidth();
    const juce::Rectangle<float> spot (discBox.getX() + 0.1f * d, discBox.getY() + 0.06f * d, 0.6f * d, 0.6f * d);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (alpha), spot.getCentre(),
                                             juce::Colours::white.withAlpha ((juce::uint8) 0), spot.getBottomRight(), true));
    g.fillEllipse (spot);
}

float luma (juce::Colour c)
{
    const float r = c.getFloatRed(), gr = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b);
}
} // namespace

ConsoleLook::~ConsoleLook() = default;

juce::Font ConsoleLook::getTextButtonFont (juce::TextButton&, int)
{
    return ui::engraved (10.5f, true, 0.14f);
}

juce::Font ConsoleLook::getPopupMenuFont()
{
    return ui::monoFont (15.0f, true);
}

juce::Colour ConsoleLook::nashvillePointer (juce::Colour accent) noexcept
{
    return juce::Colour (luma (accent) > 0.6f ? 0xff11151b : 0xfff6f1e6);
}

void ConsoleLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (plateIndex != 0)
    {
        drawDeskKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat(), pos, rotaryStartAngle, rotaryEndAngle,
                      slider);
        drawKnobFocus (g, juce::Rectangle<int> (x, y, width, height).toFloat(), slider);
        return;
    }

    // Desk 0: saturated accents on the knobs that ask for one become caps; greys stay bare.
    const auto accent = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const int mx = juce::jmax (accent.getRed(), accent.getGreen(), accent.getBlue());
    const int mn = juce::jmin (accent.getRed(), accent.getGreen(), accent.getBlue());
    const bool wantsCap = (bool) slider.getProperties().getWithDefault ("capKnob", false);
    if (mx > 0 && (float) (mx - mn) / (float) mx > 0.3f && wantsCap)
        slider.getProperties().set ("cap", (juce::int64) accent.getARGB());
    else
        slider.getProperties().remove ("cap");

    ui::TandemLook::drawRotarySlider (g, x, y, width, height, pos, rotaryStartAngle, rotaryEndAngle, slider);
}

void ConsoleLook::drawDeskKnob (juce::Graphics& g, juce::Rectangle<float> area, float pos, float startAngle,
                                float endAngle, juce::Slider& slider)
{
    const auto c = area.getCentre();
    const float radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f - 3.0f;
    const float k = 0.72f * radius;
    auto angle = [&] (float t) { return startAngle + t * (endAngle - startAngle); };
    const float theta = angle (pos);
    const auto accent = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const bool enabled = slider.isEnabled();

    // A disabled knob fades as a whole, whatever colours it is drawn in.
    if (! enabled)
        g.beginTransparencyLayer (0.45f);

    for (int i = 0; i <= 10; ++i)
    {
        const float t = (float) i / 10.0f;
        const bool major = i == 0 || i == 5 || i == 10;
        g.setColour (ink.withAlpha ((juce::uint8) (! enabled ? 0x40 : (major ? 0xd9 : 0x80))));
        g.drawLine (juce::Line<float> (polar (c, radius - 4.0f, angle (t)), polar (c, radius, angle (t))),
                    i == 5 ? 1.6f : 1.1f);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (disc (c + juce::Point<float> (1.5f, 3.5f), 1.02f * k));

    float a0 = 0.15f, a1 = 0.86f;
    auto pointer = juce::Colour (0xfff6f1e6);

    switch (plateIndex)
    {
        case 1:
            fillDisc (g, c, k, accent.darker (0.6f), accent.darker (1.6f));
            fillDisc (g, c, 0.8f * k, accent.brighter (0.4f), accent.darker (0.4f));
            highlight (g, disc (c, 0.8f * k), 0x4c);
            break;
        case 2:
            fillDisc (g, c, k, juce::Colour (0xffe9ebee), juce::Colour (0xff6d7178));
            fillDisc (g, c, 0.74f * k, juce::Colour (0xff35363a), juce::Colour (0xff060607));
            highlight (g, disc (c, 0.74f * k), 0x1f);
            break;
        case 3:
            fillDisc (g, c, k, accent.brighter (0.3f), accent.darker (1.2f));
            highlight (g, disc (c, k), 0x59);
            pointer = juce::Colour (0xfff1e2c0);
            break;
        case 4:
            fillDisc (g, c, k, juce::Colour (0xff9aa2ad), juce::Colour (0xff2f343b));
            fillDisc (g, c, 0.76f * k, accent.brighter (0.2f), accent.darker (0.45f));
            highlight (g, disc (c, 0.76f * k), 0x4c);
            pointer = nashvillePointer (accent);
            break;
        default:
        {
            // A winged knob: a round body with a pointed wing along the pointer.
            fillDisc (g, c, 0.86f * k, accent.brighter (0.45f), accent.darker (0.8f));
            const auto tip = polar (c, 1.12f * k, theta);
            const auto base = c + juce::Point<float> (-0.55f * k * std::sin (theta), 0.55f * k * std::cos (theta));
            const juce::Point<float> across (0.34f * k * std::cos (theta), 0.34f * k * std::sin (theta));
            juce::Path wing;
            wing.addTriangle (tip, base + across, base - across);
            g.setColour (accent.darker (0.3f));
            g.fillPath (wing);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
            g.strokePath (wing, juce::PathStrokeType (1.0f));
            highlight (g, disc (c, 0.86f * k), 0x2e);
            a0 = 0.35f;
            a1 = 1.05f;
            break;
        }
    }

    const juce::Line<float> line (polar (c, a0 * k, theta), polar (c, a1 * k, theta));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.drawLine (line.getStartX(), line.getStartY() + 1.0f, line.getEndX(), line.getEndY() + 1.0f, juce::jmax (0.08f * k, 2.2f));
    g.setColour (pointer);
    g.drawLine (line, juce::jmax (0.065f * k, 1.7f));

    if (! enabled)
        g.endTransparencyLayer();
}

void ConsoleLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.72f));
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void ConsoleLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                        bool highlighted, bool down)
{
    if (! button.isEnabled())
    {
        g.setColour (background);
        g.fillRoundedRectangle (button.getLocalBounds().toFloat().reduced (0.5f), 6.0f);
    }
    ui::TandemLook::drawButtonBackground (g, button, background, highlighted, down);
}
