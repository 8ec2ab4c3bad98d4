#pragma once

#include "DeskTypes.h"
#include "ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

// The value texts read backwards: what a user types into a value box, the
// host's generic editor or the renderer ("2k", "2 kHz", "100 Hz", "Off",
// "Auto", "4:1", "Q 1.5", "-6 dB", "50%") becomes the plain value that the
// desk would show that way. Case and spaces do not matter. Each returns
// nothing when it cannot read the text, and the caller then changes nothing.
namespace valuetext
{

// The grid of every 0..1 knob position; a position read from text lies on it.
using cs::positionStep;

// "-6 dB", "-6", "+3.0dB".
std::optional<float> readDb (const juce::String& text);
// "50%", "50".
std::optional<float> readPercent (const juce::String& text);
// "400 ms", "1.5 s", "400" (a bare number is milliseconds): milliseconds.
std::optional<float> readMilliseconds (const juce::String& text);
// "On"/"Off", "1"/"0", "true"/"false", "yes"/"no": 1 or 0.
std::optional<float> readSwitch (const juce::String& text);
// A desk's name ("Sol 69", "sol69"): its index.
std::optional<float> readDesk (const juce::String& text);
// One of a choice's names, whole ("Clean (8x)"), by its word ("clean") or
// by the part in brackets ("8x"), in any case and spacing.
std::optional<float> readChoice (const char* const* names, int count, const juce::String& text);

// The desk-aware ones give a knob position (stepped controls take the nearest
// step) or, for band gains, the gain in dB the band would apply.
std::optional<float> readHighPass (const cs::DeskDef& desk, const juce::String& text);
std::optional<float> readLowPass (const cs::DeskDef& desk, const juce::String& text);
std::optional<float> readBandGain (const cs::DeskDef& desk, int band, const juce::String& text);
std::optional<float> readBandFreq (const cs::DeskDef& desk, int band, const juce::String& text);
std::optional<float> readBandWidth (const cs::DeskDef& desk, int band, const juce::String& text);
std::optional<float> readRatio (const cs::DeskDef& desk, const juce::String& text);
std::optional<float> readRelease (const cs::DeskDef& desk, const juce::String& text);

} // namespace valuetext
