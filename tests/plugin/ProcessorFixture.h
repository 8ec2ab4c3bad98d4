#pragma once

#include "ConsoleProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

// The desks in the order of the "desk" parameter.
enum Desk
{
    solid,
    melbourn,
    autopro,
    triton,
    nashville,
    sol
};

// Sets a parameter to a plain value the way a host's automation would.
inline void setParam (ConsoleProcessor& processor, const char* id, float plainValue)
{
    auto* param = processor.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

// The song as a host saves it.
inline juce::MemoryBlock saved (ConsoleProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// A desk with no Drift and no crosstalk: the ideal channel, the same on both sides.
inline void plainChannel (ConsoleProcessor& processor, int desk)
{
    setParam (processor, "desk", (float) desk);
    setParam (processor, "drift", 0.0f);
    setParam (processor, "crosstalk", 0.0f);
}

// A layout as a host asks for it: the main input and output, and the key
// input (off unless given).
inline juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in,
                                                     const juce::AudioChannelSet& out,
                                                     const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled())
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (key);
    layout.outputBuses.add (out);
    return layout;
}

inline float gainOfDb (float db)
{
    return std::pow (10.0f, db / 20.0f);
}
