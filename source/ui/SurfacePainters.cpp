/*
 * Paints rack hardware and LED displays by stacking fills, each hiding part of the one before, so
 * the order of the steps is what makes the depth. The skin's light flag selects the edge shades
 * and its led colour tints the display window. Nothing is kept between calls, but the painters
 * leave the context's colour or font changed.
 */
#include "SurfacePainters.h"

#include "Art.h"
#include "Fonts.h"
#include "RackSkin.h"
#include "TamselArt.h"

namespace ui
{

namespace
{
juce::Colour black (juce::uint8 alpha)
{
    return juce::Colours::black.withAlpha (alpha);
}

juce::Colour white (juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}

// Holds both sizes at zero or more, so insetting a tiny area cannot make them negative: 1 wide
// less 2 gives 0, not -1.
juce::Rectangle<float> shrunk (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}
} // namespace

void rackSlot (juce::Graphics& g, const RackSkin& skin, juce::Point<float> c)
{
    const bool light = skin.light;
    const juce::Rectangle<float> slot (c.x - 7.5f, c.y - 12.0f, 15.0f, 24.0f);

    // The slot covers this copy except for a thin shadow along its top edge.
    g.setColour (black (light ? 0x59 : 0x80));
    g.fillRoundedRectangle (slot.translated (0.0f, -1.0f), 7.5f);
    g.setColour (juce::Colour (0xff060607));
    g.fillRoundedRectangle (slot, 7.5f);
    g.setColour (white (light ? 0x8c : 0x1f));
    g.drawLine (slot.getX() + 3.0f, slot.getY() + 24.5f, slot.getX() + 12.0f, slot.getY() + 24.5f, 1.0f);

    // The screw's head is a third of its picture across: 6 units on screen.
    const float side = 6.0f / 0.33f;
    g.drawImage (art::picture (TamselArt::screw_png, TamselArt::screw_pngSize),
                 juce::Rectangle<float> (side, side).withCentre ({ c.x, c.y + 2.0f }), juce::RectanglePlacement::stretchToFit);
}

void paintLedWindow (juce::Graphics& g, const RackSkin& skin, juce::Rectangle<float> a)
{
    const bool light = skin.light;

    // The bezel painted next has the same size but starts one unit higher, so a strip of this fill
    // stays visible at the bottom: for an area from y 10 to 30 it spans 8 to 34, the bezel 7 to
    // 33.
    g.setColour (white (light ? 0x99 : 0x1a));
    g.fillRoundedRectangle ({ a.getX() - 3.0f, a.getY() - 2.0f, a.getWidth() + 6.0f, a.getHeight() + 6.0f }, 8.0f);
    g.setColour (juce::Colour (light ? 0xff2a2b2e : 0xff050605));
    g.fillRoundedRectangle ({ a.getX() - 3.0f, a.getY() - 3.0f, a.getWidth() + 6.0f, a.getHeight() + 6.0f }, 8.0f);

    const auto top = juce::Colour (0xff0b0807).interpolatedWith (skin.led, 0.05f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, a.getY(), juce::Colour (0xff030303), 0.0f, a.getBottom(), false));
    g.fillRoundedRectangle (a, 6.0f);

    g.setGradientFill (juce::ColourGradient (black (0xb2), 0.0f, a.getY(), black (0x00), 0.0f, a.getY() + 12.0f, false));
    g.fillRoundedRectangle ({ a.getX(), a.getY(), a.getWidth(), 12.0f }, 6.0f);
}

void paintLedGlass (juce::Graphics& g, juce::Rectangle<float> a)
{
    {
        // The picture fills a plain rectangle, so the clip rounds its corners; the saved state
        // lifts that clip again before the sheen and outline are drawn.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (a, 6.0f);
        g.reduceClipRegion (clip);
        g.setOpacity (0.3f);
        g.drawImage (art::picture (TamselArt::glass_png, TamselArt::glass_pngSize), a,
                     juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }

    g.setGradientFill (juce::ColourGradient (white (0x17), a.getX(), a.getY(), white (0x00),
                                             a.getX() + 0.25f * a.getWidth(), a.getY() + 0.55f * a.getHeight(), false));
    g.fillRoundedRectangle (shrunk (a.getX() + 1.0f, a.getY() + 1.0f, a.getWidth() - 2.0f, a.getHeight() - 2.0f), 6.0f);

    g.setColour (white (0x0f));
    g.drawRoundedRectangle (shrunk (a.getX() + 0.5f, a.getY() + 0.5f, a.getWidth() - 1.0f, a.getHeight() - 1.0f), 6.0f,
                            1.0f);
}

void paintLedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, float height, juce::Colour colour)
{
    g.setFont (monoFont (height, true).withExtraKerningFactor (0.06f));

    // A soft glow of eight faint copies, then the bright core.
    static constexpr float offsets[8][2] = { { -1.5f, 0 }, { 1.5f, 0 },   { 0, -1.5f }, { 0, 1.5f },
                                             { -2.5f, -1 }, { 2.5f, 1 }, { -1, 2.5f }, { 1, -2.5f } };
    // withAlpha replaces the alpha passed in, so the glow does not fade with the colour. Each copy
    // adds about 10%, which builds up to about 58% where all eight overlap.
    g.setColour (colour.withAlpha ((juce::uint8) 0x1a));
    for (const auto& o : offsets)
        g.drawText (text, area.translated (o[0], o[1]), justification, false);

    // White takes the colour's own alpha here, so the mix brightens the core without making a
    // faded colour more opaque.
    g.setColour (colour.interpolatedWith (juce::Colours::white.withAlpha (colour.getAlpha()), 0.25f));
    g.drawText (text, area, justification, false);
}

} // namespace ui
