#pragma once

#include "RackSkin.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{

// Text colour for the skin's plate, and its dimmer companion.
juce::Colour plateInk (const RackSkin& skin);
juce::Colour plateInkDim (const RackSkin& skin);

// Engraved lettering: a relief one unit below (a highlight on a light plate,
// a shadow on a dark one), then the text. Never shortened with an ellipsis.
void plateText (juce::Graphics& g, const RackSkin& skin, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification justification, juce::Font font, juce::Colour colour);

} // namespace ui
