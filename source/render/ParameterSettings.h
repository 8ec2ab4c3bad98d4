#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a parameter of `processor` from text typed by a user, in the
// parameter's own units ("drive" "6", "desk" "2", "comp_on" "on"). On bad
// input changes nothing, returns false and sets `error` to one line.
bool applyParameterSetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text,
                            juce::String& error);
