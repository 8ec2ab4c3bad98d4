#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// One --at TIME ID=VALUE: a setting changed during the render, as a host's
// automation changes it.
struct ScriptPoint
{
    juce::String time;                  // as typed: "2.5" (seconds) or "96000smp" (samples)
    double seconds = 0.0;               // when given in seconds
    std::optional<juce::int64> samples; // when given in samples, at the input's rate
    juce::String id, value;             // the setting, as typed

    // "--at 2.5 comp_on=on", for messages.
    juce::String asTyped() const { return "--at " + time + " " + id + "=" + value; }
};

// Reads TIME: a plain number of seconds ("2.5", "0") or a whole number of
// samples followed by "smp" ("96000smp"). On anything else returns nothing
// and sets `error` to one line.
std::optional<ScriptPoint> parseScriptTime (const juce::String& text, juce::String& error);

// A point as it plays in one file: from which sample, which parameter, what value.
struct ScheduledChange
{
    juce::int64 sample = 0;
    int parameter = -1;     // its place in the processor's getParameters()
    float plain = 0.0f;     // in the parameter's own units
    float normalised = 0.0f; // as the host hands it over
    ScriptPoint point;
};

// The points in the order they play: by sample, points at one sample in the
// order they were given. Each value is read as the command line's settings
// are, on the desk in use when it comes (so a scripted desk change before it
// counts). With a `rate`, times become samples of that rate (seconds to the
// nearest sample) and a point at or past `length` samples is refused, naming
// `input` and its length. Without one the times are compared as typed, which
// the caller may do only when every point uses one unit or none is a desk
// change. Changes nothing in `processor`; on a bad point returns false with
// one line in `error`.
bool scheduleScript (juce::AudioProcessor& processor, const std::vector<ScriptPoint>& points, std::optional<double> rate,
                     juce::int64 length, const juce::File& input, std::vector<ScheduledChange>& schedule,
                     juce::String& error);

// Whether the order of `points` is the same at every sample rate, so that
// scheduleScript can check them without one.
bool scriptOrderKnownWithoutRate (const std::vector<ScriptPoint>& points);
