#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace presets
{

// One parameter setting inside a preset, in the parameter's own units.
struct Value
{
    juce::String id;
    float value = 0.0f;
};

// A named set of settings; parameters it does not list take their defaults.
struct Preset
{
    juce::String category;
    juce::String name;
    std::vector<Value> values;
};

// The built-in presets, in menu and host-program order.
std::vector<Preset> factoryPresets();

} // namespace presets
