#pragma once

#include "DeskTypes.h"

#include <juce_core/juce_core.h>

// The texts the host and the editor show for parameter values. The desk-aware
// ones take the desk record so that the text names what that desk would play.
namespace valuetext
{

// "+3.0 dB", "0.0 dB", "-6.0 dB": a plus sign only above 0.04.
juce::String db (float value);

// "120 Hz", "1.5 kHz", "3 kHz", "12 kHz".
juce::String hz (float value);

juce::String highPass (const cs::DeskDef& desk, float position);
juce::String lowPass (const cs::DeskDef& desk, float position);
juce::String bandGain (const cs::DeskDef& desk, int band, float gainDb);
juce::String bandFreq (const cs::DeskDef& desk, int band, float position);
juce::String bandWidth (const cs::DeskDef& desk, int band, float position);
juce::String ratio (const cs::DeskDef& desk, float position);
juce::String release (const cs::DeskDef& desk, float position);

// What a switch reads on a desk where it does nothing, whichever way it is set.
inline constexpr const char* notOnThisDesk = "Not on this desk";

// Whether `band` of `desk` can be turned from a shelf into a bell.
bool hasBellSwitch (const cs::DeskDef& desk, int band);

// "On" or "Off"; notOnThisDesk for both where the band has no bell switch,
// "-" where the desk has no such band.
juce::String bellSwitch (const cs::DeskDef& desk, int band, bool on);

// A time in milliseconds: "0 ms", "7.5 ms", "400 ms", "1.5 s".
juce::String milliseconds (float ms);

} // namespace valuetext
