#pragma once

#include "Preset.h"

namespace presets
{

// The folder that every plug-in format, every host and the renderer share:
// $XDG_DATA_HOME/tamsel-vuvezed/presets, or ~/.local/share/tamsel-vuvezed/presets
// when that is unset or not an absolute path.
juce::File userPresetFolder();

// Why `name` cannot name a user preset (it becomes a file name, so that the
// folder can be copied to any system); empty when it can.
juce::String presetNameProblem (const juce::String& name);
inline constexpr int maxPresetNameLength = 64;

// The category user presets are listed under.
inline const juce::String userCategory = "User";

// One file of the folder: its preset, or why it cannot be used.
struct UserPreset
{
    juce::String name; // the file's name without ".preset"
    Preset preset;     // category "User", values as the file gives them
    juce::String problem;

    bool readable() const noexcept { return problem.isEmpty(); }
};

// The user's presets, one "NAME.preset" file each. Reads and writes never
// run on the audio thread; a write appears whole or not at all.
class UserPresets
{
public:
    explicit UserPresets (juce::File folder = userPresetFolder());

    const juce::File& folder() const noexcept { return where; }
    juce::File fileFor (const juce::String& name) const;

    // Every preset file in the folder, sorted by name ignoring case; the
    // unreadable ones with their problem. A missing folder holds none.
    std::vector<UserPreset> scan() const;

    // The preset named exactly `name`, or else the only one named so
    // ignoring case; nothing (with `problem` saying why) when there is none.
    std::optional<UserPreset> find (const juce::String& name, juce::String& problem) const;

    bool exists (const juce::String& name) const;

    // Writes `text` as preset `name`; with `replace` false, a preset of that
    // name (even one made a moment ago by another instance) stays and the save fails.
    bool save (const juce::String& name, const juce::String& text, juce::String& error, bool replace = true) const;

    // The name of a preset that differs from `name` only in case (other
    // systems would take the two for one file), other than `except`; empty for none.
    juce::String caseClash (const juce::String& name, const juce::String& except = {}) const;
    // Renames a preset; a preset that has the new name is replaced only with
    // `replace` (one made meanwhile by another instance stays otherwise).
    bool rename (const juce::String& from, const juce::String& to, juce::String& error, bool replace = false) const;

    // The names of the preset files, without reading them.
    juce::StringArray names() const;
    bool remove (const juce::String& name, juce::String& error) const;

    // The name of the preset a file in the folder holds; empty when it holds
    // none (another extension, or a name no preset may have).
    static juce::String presetNameOf (const juce::File& file);

    // Reads one file as a preset named `name`.
    static UserPreset read (const juce::File& file, const juce::String& name);

    static inline const juce::String extension = ".preset";
    // Folders with more files than this are read only this far.
    static constexpr int maxListed = 1000;

private:
    juce::File where;
};

} // namespace presets
