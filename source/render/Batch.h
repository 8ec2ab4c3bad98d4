#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

// What one file of a batch came to: its report line, or the error that stopped it.
struct BatchResult
{
    bool ok = false;
    juce::String line;    // the report, as printed
    juce::String warning; // a line naming the file for each flaw (clipped, a key not heard); may be empty
    juce::String error;   // one line naming the file
};

// Renders a batch of files, up to `jobs` at once. `render` runs on a worker
// thread and renders one file, reporting its own progress; it must not
// depend on what the worker rendered before, so that the outputs are the
// same for any `jobs`. `finished` is called on this thread for each file in
// input order, as soon as it and every file before it are done; `progress`
// (on this thread, about ten times a second) gets the fraction of the whole
// batch done. After an interruption no file is started; those not started
// are left out.
struct BatchRun
{
    std::function<BatchResult (size_t index, const std::function<void (double)>& progress)> render;
    std::function<void (size_t index, const BatchResult&)> finished;
    std::function<void (double fraction)> progress;
};

// The number of files rendered at once when the user gives none: one per core.
int defaultJobs();

// Returns the number of files that failed.
int renderBatch (const std::vector<juce::File>& inputs, int jobs, const BatchRun& run, const std::atomic<bool>& interrupted);
