#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

// The plate's typeface, chosen by name so every machine renders the same
// letters (DejaVu, installed by the set-up script).
juce::Font uiFont (float height, bool bold);

// uiFont with extra letter spacing, for engraved plate lettering.
juce::Font engraved (float height, bool bold, float kerning);

// The LED and menu typeface: monospaced, same family.
juce::Font monoFont (float height, bool bold);

} // namespace ui
