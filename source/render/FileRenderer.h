#pragma once

#include "Automation.h"
#include "GateSummary.h"
#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// What a render measured, for the report line.
struct RenderReport
{
    juce::File input, output;
    juce::File key; // the key input, when one was given
    double seconds = 0.0;
    double sampleRate = 0.0;
    float inputPeakDb = -100.0f, outputPeakDb = -100.0f;
    double inputLufs = 0.0, outputLufs = 0.0; // -inf for silence
    float maxGrDb = 0.0f;
    GateSummary gate; // what the gate took out, block by block
    float colourDb = -100.0f, matchDb = 0.0f;
    int32_t seed = 0;
    int32_t voicing = 0;
    juce::String format;            // "wav" or "flac"
    juce::int64 clippedSamples = 0; // beyond full scale in a fixed-point file (counted per channel), written clipped
    std::vector<ScheduledChange> script; // what --at changed, in the order it played
    juce::StringArray warnings;          // about what the script did (a latency it changed), each naming the output
};

// Runs `input` through `processor` block by block, as a host would, and
// writes `output` (WAV or FLAC). The output appears only when complete: it is
// written beside its final name and renamed at the end, so a failure or an
// interruption leaves no partial file and an existing file untouched. With
// the options' keepsExistingOutput it replaces no file, not even one that
// appeared while it rendered. An input or key that another program cuts
// short or writes over while it is read fails the render.
// The options' script (--at) plays on the way, each change from its own
// sample: the block it falls in is split there.
// Returns false with a one-line `error` naming the file on failure.
// `afterBlock` is called after every block (with the report so far) for
// what only the caller can read from the processor.
bool renderFile (juce::AudioProcessor& processor, const RenderOptions& options, const juce::File& input,
                 const juce::File& output, RenderReport& report, juce::String& error,
                 const std::function<void (RenderReport&)>& afterBlock = {},
                 const std::function<void (double)>& progress = {}, const std::atomic<bool>* cancel = nullptr);

// True when the two paths name the same file (also through links).
bool isSameFile (const juce::File& a, const juce::File& b);
