#pragma once

#include "Batch.h"
#include "RenderOptions.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// Renders `input` to its output under `options` with a new plug-in instance
// set from `settings` (a state block), as a fresh copy in a host would be:
// nothing carries over from another file. Safe to run on several threads at once.
BatchResult renderWithFreshInstance (const RenderOptions& options, const juce::MemoryBlock& settings, const juce::File& input,
                                     const std::function<void (double)>& progress, const std::atomic<bool>* cancel);
