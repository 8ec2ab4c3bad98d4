#pragma once

#include "Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace presets
{

// The list of presets and the means to apply one to a parameter tree. The
// index of the preset loaded last lives in the tree (property "preset"), so it
// is saved with the song.
class Bank
{
public:
    Bank (juce::AudioProcessorValueTreeState& tree, std::vector<Preset> list);

    // Every parameter except the ignored ones back to its default, then the
    // preset's values, each as a host-notified gesture. Out-of-range: nothing.
    void load (int index);

    // Normalised values of the ranged, non-ignored parameters, in host order.
    std::vector<float> values() const;

    // The preset loaded last, or -1 for none. A stored index that names no
    // preset in this list (a state from elsewhere) also reads as none.
    int current() const;

    // True when settings moved since the last load in this instance.
    bool isEdited() const;

    const std::vector<Preset>& list() const noexcept { return presetList; }
    int size() const noexcept { return (int) presetList.size(); }

    // Parameters that a load never resets and the edited test never looks at.
    juce::StringArray ignored;

    // values() right after the last load; empty until then.
    std::vector<float> loadedValues;

private:
    bool isIgnored (const juce::RangedAudioParameter& p) const;

    juce::AudioProcessorValueTreeState& tree;
    std::vector<Preset> presetList;
};

} // namespace presets
