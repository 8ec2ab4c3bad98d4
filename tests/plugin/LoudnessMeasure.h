#pragma once

// Playing material through a processor as a host does, and measuring it as a
// loudness meter does.

#include "ConsoleProcessor.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace loudness
{
// Integrated loudness (EBU R 128) of samples from..to of `b`, from a meter started at `from`.
inline double ofSamples (const juce::AudioBuffer<float>& b, int from, int to, double rate)
{
    ebur128_state* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I);
    std::vector<float> frames;
    for (int i = from; i < to; ++i)
    {
        frames.push_back (b.getSample (0, i));
        frames.push_back (b.getSample (1, i));
    }
    ebur128_add_frames_float (state, frames.data(), (size_t) (to - from));
    double lufs = -HUGE_VAL;
    ebur128_loudness_global (state, &lufs);
    ebur128_destroy (&state);
    return lufs;
}

// The gated mean of the 400 ms blocks a loudness meter completes in the last
// `seconds` of `b`, one every 100 ms (fed from 300 ms earlier, so the first of
// them is whole).
inline double ofTheLast (const juce::AudioBuffer<float>& b, double seconds, double rate)
{
    const int to = b.getNumSamples();
    return ofSamples (b, to - (int) ((seconds + 0.3) * rate), to, rate);
}

// From `fromSeconds` to `toSeconds`, the 400 ms blocks starting with the span.
inline double between (const juce::AudioBuffer<float>& b, double fromSeconds, double toSeconds, double rate)
{
    return ofSamples (b, (int) (fromSeconds * rate), std::min (b.getNumSamples(), (int) (toSeconds * rate)), rate);
}

// `in` through `processor`, prepared at `rate`, in blocks of `block`.
inline juce::AudioBuffer<float> render (ConsoleProcessor& processor, const juce::AudioBuffer<float>& in, double rate,
                                        int block)
{
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < out.getNumSamples(); pos += block)
    {
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, pos, juce::jmin (block, out.getNumSamples() - pos));
        processor.processBlock (part, midi);
    }
    return out;
}
} // namespace loudness
