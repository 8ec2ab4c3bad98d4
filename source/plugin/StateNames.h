#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The names a saved song uses: its root and the instance's own properties,
// and one parameter's setting, wherever one is written or read (the
// parameter tree itself, and the A/B slot beside it).
namespace stateNames
{
inline const juce::Identifier root { "TAMSELConsoleState" };
inline const juce::Identifier seed { "seed" };
inline const juce::Identifier zoom { "zoom" };
// Absent from every song saved before voicings existed: those play voicing 0.
inline const juce::Identifier voicing { "voicing" };
inline const juce::Identifier param { "PARAM" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier value { "value" };
} // namespace stateNames
