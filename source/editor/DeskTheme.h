#pragma once

#include <juce_graphics/juce_graphics.h>

// Each desk's faceplate colours.
struct DeskTheme
{
    juce::Colour plate;     // decides whether the plate counts as light
    juce::Colour ink;       // engraving and text
    juce::Colour panelTint; // laid over each section panel
    juce::Colour accent;    // lamps, underlines, the response curve
    juce::Colour lfColour, lmfColour, hmfColour, hfColour;
    juce::Colour filterColour, driveColour, dynamicsColour, masterColour;
    int plateIndex;
    // Black laid over a mid-tone plate picture, so that its lettering stands
    // out 4.5:1 or more; 0 where the plate is dark or light enough already.
    juce::uint8 plateShade = 0;

    bool isLight() const noexcept;
    juce::Colour dimmedInk() const noexcept;
    juce::Colour deepAccent() const noexcept;
    // The accent as lettering: darkened on a light plate, brought towards the ink on a dark one.
    juce::Colour accentInk() const noexcept;
};

// The theme of `desk`, clamped to 0..5.
const DeskTheme& deskTheme (int desk);

// Perceived brightness, 0..1: sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2).
float luma (juce::Colour c) noexcept;

// The LED green of the editor's displays and menus.
inline const juce::Colour kLedGreen { 0xff5dff8e };
