#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What an input file's own bytes say it is, found before any audio is read,
// so that the reader is chosen by content (not by the name's extension) and a
// file that cannot be read whole is refused instead of rendered with silence
// or glitches in place of what is missing.
struct InputCheck
{
    enum class Container
    {
        unknown,
        wav,
        aiff,
        flac
    };
    Container container = Container::unknown;

    // Empty when the file can be read whole; otherwise one line without the
    // file's name, such as "ends at frame 4410 of 48000".
    juce::String problem;
    // Set when the file holds fewer frames than it promises: how many it holds.
    std::optional<juce::int64> framesPresent;

    // A WAV of 64-bit float samples, which JUCE's WAV reader cannot read.
    bool float64 = false;
    juce::int64 dataStart = 0, frames = 0;
    int channels = 0;
    double sampleRate = 0.0;
};

// Reads `in` (an open file) from its start.
InputCheck checkInput (juce::InputStream& in);
