#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// What one run of the command-line renderer was asked to do.
struct RenderOptions
{
    struct Setting
    {
        juce::String id;
        juce::String value; // as typed; checked against the parameter once it is known
    };

    juce::File input;
    juce::File output;
    bool render = false; // input and output were given
    bool mono = false;   // mono in, mono out instead of mono in, stereo out
    int blockSize = 512;
    juce::String preset; // a name or an index; empty for none
    juce::File stateIn;  // a saved state block to start from
    juce::File stateOut; // where to save the resulting state
    juce::File snapshot; // where to save a picture of the editor
    int scale = 1;       // the snapshot's pixel density, 1 or 2
    std::optional<int32_t> seed;
    std::vector<Setting> settings;
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;
};

// Parses the arguments after the program name. On a usage error returns
// nothing and sets `error` to one line saying what is wrong.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

juce::String renderUsage();
