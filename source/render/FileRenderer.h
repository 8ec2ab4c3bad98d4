#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Runs options.input through `processor` block by block, as a host would, and
// writes a 24-bit WAV to options.output. The output appears only when it is
// complete: it is written beside its final name and renamed at the end, so a
// failure leaves no partial file and leaves an existing file untouched.
// Returns false with a one-line `error` naming the file on failure.
bool renderFile (juce::AudioProcessor& processor, const RenderOptions& options, juce::String& error);

// True when the two paths name the same file (also through links).
bool isSameFile (const juce::File& a, const juce::File& b);
