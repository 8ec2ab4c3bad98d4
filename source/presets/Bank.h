#pragma once

#include "Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <climits>
#include <optional>
#include <vector>

namespace presets
{

// The list of presets and the means to apply one to a parameter tree. The
// index of the preset loaded last is saved with the song as the state's
// "preset" property. A host may load programs and state on a thread of its
// own while the editor reads them, so the index is an atomic and the live
// tree is never written here (only the parameters move).
class Bank
{
public:
    Bank (juce::AudioProcessorValueTreeState& tree, std::vector<Preset> list);

    // Every parameter except the ignored ones back to its default, then the
    // preset's values, each as a host-notified gesture. Out-of-range: nothing.
    void load (int index);

    // Normalised values of the ranged, non-ignored parameters, in host order.
    std::vector<float> values() const;

    // True when loading preset `index` sets `p` (false for an ignored
    // parameter it does not list, and for an index out of range).
    bool sets (int index, const juce::RangedAudioParameter& p) const;

    // What values() reads right after loading preset `index`; empty when out of range.
    std::vector<float> valuesOf (int index) const;

    // The preset loaded last, or -1 for none. A stored index that names no
    // preset in this list (a state from elsewhere) also reads as none.
    int current() const;

    // True when settings moved away from the current preset's own values.
    bool isEdited() const;

    // The "preset" property: read from a state being restored, written into a
    // copy being saved. An index from elsewhere is kept as it was. A restored
    // preset is edited or not by its own values, whatever was loaded before.
    void restoreFrom (const juce::ValueTree& state);
    void storeInto (juce::ValueTree& state) const;
    static const juce::Identifier presetProperty;

    const std::vector<Preset>& list() const noexcept { return presetList; }
    int size() const noexcept { return (int) presetList.size(); }

    // Parameters that a load never resets and the edited test never looks at.
    juce::StringArray ignored;

private:
    bool isIgnored (const juce::RangedAudioParameter& p) const;

    // Where preset `index` puts parameter `p`, normalised; nothing when it
    // leaves the parameter alone (an ignored one it does not list).
    std::optional<float> targetOf (int index, const juce::RangedAudioParameter& p) const;
    void rememberLoaded (std::vector<float> values);

    static constexpr int noPreset = INT_MIN;
    std::atomic<int> stored { noPreset }; // as the song has it, maybe out of range

    juce::CriticalSection loadedLock; // never taken on the audio thread
    std::vector<float> loadedValues;  // the current preset's own values; empty for none

    juce::AudioProcessorValueTreeState& tree;
    std::vector<Preset> presetList;
};

} // namespace presets
