#pragma once

#include "Preset.h"

#include <functional>
#include <optional>

namespace presets
{

// A user preset as a text file that people can read and diff:
//
//     tamsel-vuvezed-preset = 1
//     desk = 1                  # Melbourn 80
//     drive = 6                 # +6.0 dB
//
// One parameter a line by its ID, the value in the parameter's own units
// (what `vuvezed-render --list-params` lists, written so that it reads back
// to the same bits); after a '#', what the desk shows, for reading only.

// Larger files are not presets: nothing is read from them.
inline constexpr size_t maxPresetFileBytes = 64 * 1024;

// The shortest text that reads back as the same float, whatever the locale:
// how a preset file writes a value.
juce::String numberText (float value);

// Reads what numberText writes, and any plain decimal number: digits with an
// optional sign, point and exponent, whatever the locale; nothing for
// hexadecimal, "inf", "nan", a number out of a double's range or anything
// else, which no writer of ours makes and a person would not mean.
std::optional<double> readNumber (const juce::String& text);

// The text of a preset holding `values`; `describe` gives each value's
// comment (the value as the desk shows it), or nothing.
juce::String presetFileText (const std::vector<Value>& values, const std::function<juce::String (const Value&)>& describe);

// What a file holds: its values, or why they cannot be used (one line that
// says where). A file is used whole or not at all.
struct PresetFileReading
{
    std::vector<Value> values;
    juce::String problem; // empty when the values can be used

    bool ok() const noexcept { return problem.isEmpty(); }
};

// Reads the bytes of a file. Every ID must be a parameter's, once, with a
// finite value inside its range (a whole number for a switch or a choice).
PresetFileReading readPresetFile (const void* data, size_t size);

} // namespace presets
