#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

// No lettering is smaller than this many units: at the editor's smallest
// zoom (80 %) a capital is still 5 px tall.
inline constexpr float smallestLettering = 10.0f;

// The plate's typeface, chosen by name so every machine renders the same
// letters (DejaVu, installed by the set-up script); never below smallestLettering.
juce::Font uiFont (float height, bool bold);

// uiFont with extra letter spacing, for engraved plate lettering.
juce::Font engraved (float height, bool bold, float kerning);

// The LED and menu typeface: monospaced, same family.
juce::Font monoFont (float height, bool bold);

} // namespace ui
