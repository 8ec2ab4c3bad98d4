#pragma once

#include "Preset.h"

// Finds a factory preset by index ("13") or by name, ignoring case ("autopro
// drum smash" or "Drums: AutoPro Drum Smash"). Returns -1 when none matches.
int findPreset (const std::vector<presets::Preset>& list, const juce::String& nameOrIndex);
