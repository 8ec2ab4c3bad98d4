#pragma once

#include "ParameterTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <optional>

// Reading what a saved song stores without trusting it: the numbers are read
// here, never by the framework's own number reader, which has no bound on an
// exponent's digits.
namespace storedValues
{
struct Reading
{
    enum Kind
    {
        absent,  // the element holds no value
        usable,  // `plain` is the value to set
        damaged, // it holds something no build of ours writes
    } kind = absent;
    float plain = 0.0f;
};

// The value attribute of a parameter's element for `row`: usable when it is a
// plain decimal number inside the row's range (one a rounding error outside
// is taken at the range's end), damaged when it is anything else (empty, not
// a number, not finite, far outside the range).
Reading read (const juce::ValueTree& element, const cs::ParameterRow& row);

// A whole number from `lo` to `hi` written as plain digits (a '-' first when
// `lo` is negative); nothing for anything else.
std::optional<int64_t> wholeNumber (const juce::var& stored, int64_t lo, int64_t hi);

// "drive (\"1e30\")": what held a damaged value, for a message, cut to what a line shows.
juce::String described (const juce::String& name, const juce::var& stored);

// The shape of a parameter ID: 1 to 64 ASCII letters, digits, '_', '-' or '.'.
bool isParameterIdShape (const juce::String& id);
} // namespace storedValues
