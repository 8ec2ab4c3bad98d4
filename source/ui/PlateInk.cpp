/*
 * Picks lettering colours for a faceplate and draws the lettering: a themed skin supplies its own
 * inks, an unthemed one falls back to the palette.
 */
#include "PlateInk.h"

#include "Palette.h"

namespace ui
{

juce::Colour plateInk (const RackSkin& skin)
{
    return skin.themed ? skin.ink : colours::text;
}

juce::Colour plateInkDim (const RackSkin& skin)
{
    return skin.themed ? skin.inkDim : colours::dim;
}

void plateText (juce::Graphics& g, const RackSkin& skin, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification justification, juce::Font font, juce::Colour colour)
{
    g.setFont (font);
    g.setColour (skin.light ? juce::Colours::white.withAlpha ((juce::uint8) 0x73)
                                  : juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
    // The relief goes down first, so the text covers all but its lower edge.
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

} // namespace ui
