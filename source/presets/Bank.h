#pragma once

#include "Preset.h"
#include "UserPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <climits>
#include <optional>
#include <vector>

namespace presets
{

// A program-made change, announced to the host like a user's gesture.
void setAsGesture (juce::AudioProcessorParameter& p, float normalised);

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

    // The same for a user preset read from its file; it becomes the current one.
    void loadUser (const Preset& preset);

    // The user preset loaded last, or empty when the current one is a factory
    // preset or none.
    juce::String currentUser() const;

    // The plain values of the ranged, non-ignored parameters, in host order:
    // what a user preset of the settings now holds.
    std::vector<Value> settings() const;

    // The user's preset files, shared with every other instance and host.
    UserPresets& users() noexcept { return userPresets; }
    void setUserFolder (const juce::File& folder) { userPresets = UserPresets (folder); }

    // The current preset's name changed on disk (renamed, or deleted: `to` empty).
    void userPresetRenamed (const juce::String& from, const juce::String& to);

    // Which preset is current and what it set: taken and given back by undo
    // and by the A/B slots, which each remember their own.
    struct Choice
    {
        int stored = INT_MIN;
        juce::String user;
        std::vector<float> loaded;
        bool operator== (const Choice&) const = default;
    };
    Choice choice() const;
    void choose (const Choice& c);
    // The choice a state names, with what its preset sets (a user preset read from its file).
    Choice choiceIn (const juce::ValueTree& state) const;
    static const juce::Identifier userPresetProperty;
    // Writes a choice as a state names it ("preset" or "userPreset").
    static void storeChoice (juce::ValueTree& state, const Choice& c);

    // Normalised values of the ranged, non-ignored parameters, in host order.
    std::vector<float> values() const;

    // True when loading preset `index` sets `p` (false for an ignored
    // parameter it does not list, and for an index out of range).
    bool sets (int index, const juce::RangedAudioParameter& p) const;

    // What values() reads right after loading preset `index`; empty when out of range.
    std::vector<float> valuesOf (int index) const;
    // ... and right after loading `preset`.
    std::vector<float> valuesOf (const Preset& preset) const;

    // The preset loaded last, or -1 for none. A stored index that names no
    // preset in this list (a state from elsewhere) also reads as none.
    int current() const;

    // True when settings moved away from the current preset's own values
    // (factory or user).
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
    std::optional<float> targetOf (const Preset& preset, const juce::RangedAudioParameter& p) const;
    void apply (const Preset& preset);
    void rememberLoaded (std::vector<float> values, juce::String user);

    static constexpr int noPreset = INT_MIN;
    std::atomic<int> stored { noPreset }; // as the song has it, maybe out of range

    juce::CriticalSection loadedLock; // never taken on the audio thread
    std::vector<float> loadedValues;  // the current preset's own values; empty for none
    juce::String userName;            // the current user preset; empty for none

    UserPresets userPresets;

    juce::AudioProcessorValueTreeState& tree;
    std::vector<Preset> presetList;
};

} // namespace presets
