#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

// What a desk's faceplate looks like. Each editor's look holds its own, so two
// windows on different desks each keep theirs; the editor's theme step writes
// it, the painters only read it.
struct RackSkin
{
    bool themed = false; // a desk theme has been applied
    bool light = false;  // the faceplate is light (engraving gets a highlight, not a shadow)
    juce::Colour ink { 0xffeee2c9 };
    juce::Colour inkDim { 0xffa69a87 };
    juce::Colour accent { 0xff6ec8ff };
    juce::Colour led { 0xffff4a2a };
    juce::Colour knobInk { 0xfff2ebdc };
    juce::Image plate;
    int handleStyle = 0;
    bool powerLed = false;
    juce::Colour powerLedColour { 0xffff3b2a };
};

} // namespace ui
