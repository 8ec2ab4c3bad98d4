#pragma once

#include <juce_core/juce_core.h>

// The IDs a mistyped parameter ID most likely meant, nearest first: the one it
// is once case and '-' for '_' are set aside, else those a few edits away or
// containing it. Empty when nothing is near.
juce::StringArray closestIds (const juce::String& typed, const juce::StringArray& ids);

// One line for an ID that is not one of `ids`, naming the closest ones
// ("unknown parameter 'Drive'; did you mean 'drive'?"), or all of them when
// none is near.
juce::String unknownParameterMessage (const juce::String& typed, const juce::StringArray& ids);
