#pragma once

#include <juce_core/juce_core.h>

class ConsoleProcessor;

namespace presets
{
class UserPresets;
}

// What --list-desks, --list-presets and --list-params print. For people and
// shell scripts alike: lines of fixed form, columns as wide as what they hold
// (at least two spaces between them), nothing but the listing on standard
// output. With `json`, one JSON document for programs.
struct Listing
{
    juce::String out;   // for standard output
    juce::String notes; // for standard error: where things are, what could not be read
};

// "INDEX  NAME  SUBTITLE", one desk a line.
Listing desksListing (bool json);

// One preset a line:
//    " 7  Vocals: Solid Vocal Polish"   a factory preset: its index, its category and name
//    "user  Lead Vox"                   a user preset, by the name --preset takes
//    "unreadable  Old Vox: WHY"         a user preset file that cannot be used, and why
//    "shadowed  7: WHICH"               a user preset --preset cannot reach: a factory
//                                       preset has its name or index
// A user preset's name never holds a ':', a control character or a space at
// either end, so the first word says which kind a line is and the rest is the
// name (up to the first ':' on the last two kinds). The folder is in `notes`.
Listing presetsListing (const presets::UserPresets& users, bool json);

// A heading, then one parameter a line: ID, name, range, default and value in
// the parameter's own units (as a preset file holds them), and the value as
// the desk in use shows it. IDs hold no spaces; the other columns may.
Listing paramsListing (ConsoleProcessor& processor, bool json);
