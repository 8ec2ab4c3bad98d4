/*
 * Builds the interface's fonts by typeface name; the proportional faces share a minimum height,
 * while the monospaced one takes its height as given.
 */
#include "Fonts.h"

namespace ui
{

juce::Font uiFont (float height, bool bold)
{
    return juce::Font ("DejaVu Sans", juce::jmax (height, smallestLettering), bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font engraved (float height, bool bold, float kerning)
{
    return uiFont (height, bold).withExtraKerningFactor (kerning);
}

juce::Font monoFont (float height, bool bold)
{
    return juce::Font ("DejaVu Sans Mono", height, bold ? juce::Font::bold : juce::Font::plain);
}

} // namespace ui
