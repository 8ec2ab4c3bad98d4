#pragma once

#include "RackSkin.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{

// An oblong rack-mounting slot with its screw, centred at `centre`.
void rackSlot (juce::Graphics& g, const RackSkin& skin, juce::Point<float> centre);

// An LED display is painted window, then content, then glass. Callers pass
// their bounds reduced by 3 on every side: the bezel fills the rest.
void paintLedWindow (juce::Graphics& g, const RackSkin& skin, juce::Rectangle<float> area);
void paintLedGlass (juce::Graphics& g, juce::Rectangle<float> area);
void paintLedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, float height, juce::Colour colour);

} // namespace ui
