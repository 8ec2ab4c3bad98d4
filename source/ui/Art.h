#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing the embedded pictures, which are made at double density.
namespace art
{

// Draws `image` as a nine-patch filling `area`. `border` is the frame width
// in image pixels on every side; on screen it is half that.
void nine (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, int border);

// Fills `area` with `image` repeated at half scale, anchored at `origin`.
// The fill stays set on `g`.
void tile (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, juce::Point<float> origin);

// The decoded picture for an embedded resource (decoded once, then cached).
juce::Image picture (const char* data, int size);

} // namespace art
