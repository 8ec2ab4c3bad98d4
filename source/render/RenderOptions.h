#pragma once

#include "Automation.h"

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

    std::vector<juce::File> inputs;
    juce::File output; // -o, or the second plain argument after one input; ends in .wav or .flac
    juce::File outDir; // --out-dir, for any number of inputs
    bool keepsExistingOutput = false; // INPUT OUTPUT: an OUTPUT that exists is never replaced
    bool mono = false; // mono in, mono out instead of mono in, stereo out
    int blockSize = 512;
    int jobs = 0;        // files rendered at once; 0: one per core
    juce::String format; // "wav" or "flac"; empty: from -o's extension, else wav
    juce::String bits;   // "16", "24" or "32f"; empty: the input's depth (24 for FLAC)
    juce::String desk;   // a desk name or index; empty for none
    juce::String preset; // a preset name or index; empty for none
    juce::String presetOut; // --save-preset or --replace-preset: the user preset to write; empty for none
    bool replacesPreset = false; // --replace-preset: a user preset of that name may be replaced
    juce::File key;      // --key: what the detectors may listen to, for the one input
    juce::File stateIn;  // a saved state block to start from
    juce::File stateOut; // where to save the resulting state
    juce::File snapshot; // where to save a picture of the editor
    juce::File plot;     // where to save a picture of the response curve
    int scale = 1;       // the snapshot's pixel density, 1 or 2
    float zoom = 1.0f;   // the editor's zoom in the snapshot, 0.5 to 2
    std::optional<int32_t> seed;
    std::optional<int32_t> voicing; // --voicing: over whatever the state or the new instance plays
    std::vector<Setting> settings;
    std::vector<ScriptPoint> script; // --at, in the order given; they play from the settings above
    bool json = false;
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;
    bool listDesks = false;
    bool listParams = false;

    bool renders() const noexcept { return ! inputs.empty(); }
};

// Parses the arguments after the program name; `parameterIds` are the IDs
// that id=value may name. On a usage error returns nothing and sets `error`
// to one line saying what is wrong.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, const juce::StringArray& parameterIds,
                                                 juce::String& error);

// Where the output of `input` goes, with the right extension.
juce::File outputFor (const RenderOptions& options, const juce::File& input);

// "wav" or "flac".
juce::String outputFormat (const RenderOptions& options);

juce::String renderUsage();
