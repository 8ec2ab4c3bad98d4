#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The names a saved song uses for one parameter's setting, wherever one is
// written or read (the parameter tree itself, and the A/B slot beside it).
namespace stateNames
{
inline const juce::Identifier param { "PARAM" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier value { "value" };
} // namespace stateNames
