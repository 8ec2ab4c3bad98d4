/*
 * Fixes the kit's colours as opaque ARGB constants; a painter that needs a translucent one derives
 * it with withAlpha at the point of use. Being inline, each is one object shared by the sources
 * that include the header.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's dark, warm palette. The editor draws with eight of these; the
// rest are kept so that the palette stays one table.
namespace ui::colours
{
inline const juce::Colour bg { 0xff161514 };
inline const juce::Colour panel { 0xff1b1a19 };
inline const juce::Colour panelTop { 0xff201f1d };
inline const juce::Colour border { 0xff38332d };
inline const juce::Colour well { 0xff0a0a0a };
inline const juce::Colour track { 0xff2d2924 };
// text and dim hold the same values as the default ink and inkDim in RackSkin. plateInk and
// plateInkDim return this pair until a theme is applied, so change both places together.
inline const juce::Colour text { 0xffeee2c9 };
inline const juce::Colour dim { 0xffa69a87 };
inline const juce::Colour copper { 0xffc8925e };
inline const juce::Colour lamp { 0xffffb84d };
inline const juce::Colour meterFace { 0xfff3e2bd };
inline const juce::Colour fet { 0xffffa53c };
inline const juce::Colour opto { 0xff3ee0c5 };
inline const juce::Colour master { 0xffd9b98c };
inline const juce::Colour space { 0xff6ec8ff };
inline const juce::Colour creative { 0xffc79bf2 };
inline const juce::Colour compare { 0xffff6b5b };
inline const juce::Colour echo { 0xffffb347 };
inline const juce::Colour tone { 0xff7fdca6 };
inline const juce::Colour voice { 0xffff7ab0 };
inline const juce::Colour synth { 0xff8cbcff };
inline const juce::Colour align { 0xff6fd3f5 };
inline const juce::Colour tune { 0xffffd166 };
inline const juce::Colour rec { 0xffff4d4d };
inline const juce::Colour eqAccent { 0xffd8e26a };
inline const juce::Colour mirror { 0xffa8ecf2 };
} // namespace ui::colours
