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
    bool mono = false; // mono in, mono out instead of mono in, stereo out
    int blockSize = 512;
    std::vector<Setting> settings;
    bool showHelp = false;
    bool showVersion = false;
};

// Parses the arguments after the program name. On a usage error returns
// nothing and sets `error` to one line saying what is wrong.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error);

juce::String renderUsage();
