#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Sets a parameter of `processor` from text typed by a user: a bare number in
// the parameter's own units ("drive" "6", "desk" "2", "comp_on" "1"), or the
// value as the current desk shows it ("lmf_freq" "2 kHz", "hpf" "Off",
// "comp_on" "on", "desk" "Sol 69"). On bad input changes nothing, returns
// false and sets `error` to one line.
bool applyParameterSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                            juce::String& error);

// The plain value that applyParameterSetting would set, with text read as
// `desk` shows it, and the same checks and messages; sets nothing.
std::optional<float> readParameterSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                                           int desk, juce::String& error);

// Where the parameter `id` is in processor.getParameters(); -1 when it has none.
int parameterIndex (juce::AudioProcessor& processor, const juce::String& id);

// The IDs of `processor`'s parameters, in the host's order.
juce::StringArray parameterIds (juce::AudioProcessor& processor);
