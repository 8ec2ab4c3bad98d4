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
// Control characters, and the marks that turn text around: they would play
// tricks in a terminal or a file manager, so no name holds one.
bool isControlCharacter (juce::juce_wchar c) noexcept;
inline constexpr int maxPresetNameLength = 64;
// Bytes of UTF-8, as the file system counts a name: NAME.preset within the
// 255 a folder's entry may have, less ".preset". (A save's hidden temporary
// is cut to fit; a longer limit could never have been saved.)
inline constexpr int maxPresetNameBytes = 255 - 7;

// The category user presets are listed under.
inline const juce::String userCategory = "User";

// One file of the folder: its preset, or why it cannot be used.
struct UserPreset
{
    juce::String name; // the file's name without ".preset"
    Preset preset;     // category "User", values as the file gives them
    juce::String problem;
    juce::File file; // where it was read from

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

    // Which files a scan lists: the presets a name reaches, or also the
    // files named like presets that no preset may be named as ("Vox.PRESET",
    // " Vox.preset", ".Vox.preset"), as unreadable, so that a list the user
    // browses shows every file there is. Hidden temporaries of saves under
    // way are never listed.
    enum class Scope
    {
        presets,
        everyFile
    };

    // Every preset file in the folder, sorted by name ignoring case; the
    // unreadable ones with their problem. A missing folder holds none.
    std::vector<UserPreset> scan (Scope which = Scope::presets) const;

    // The preset named exactly `name`, or else the only one named so
    // ignoring case; nothing (with `problem` saying why) when there is none.
    std::optional<UserPreset> find (const juce::String& name, juce::String& problem) const;

    bool exists (const juce::String& name) const;

    // Writes `text` as preset `name`; with `replace` false, a preset of that
    // name (even one made a moment ago by another instance) stays and the save fails.
    // A new name that differs only in case from a preset's is refused with
    // caseClashProblem, checked and written in one step against every other
    // program saving in the folder.
    bool save (const juce::String& name, const juce::String& text, juce::String& error, bool replace = true) const;

    // The name of a preset that differs from `name` only in case (other
    // systems would take the two for one file), other than `except`; empty for none.
    juce::String caseClash (const juce::String& name, const juce::String& except = {}) const;
    // What the user is told of a clash with the preset named `clash`.
    static juce::String caseClashProblem (const juce::String& clash);
    // Renames a preset; a preset that has the new name is replaced only with
    // `replace` (one made meanwhile by another instance stays otherwise). A
    // case clash with another preset is refused, as a save refuses it.
    bool rename (const juce::String& from, const juce::String& to, juce::String& error, bool replace = false) const;

    // The names of the preset files that a name reaches, without reading
    // them: every one, in the order the folder gives.
    juce::StringArray names() const;
    bool remove (const juce::String& name, juce::String& error) const;

    // The name of the preset a file in the folder holds; empty when it holds
    // none (another extension, or a name no preset may have).
    static juce::String presetNameOf (const juce::File& file);

    // Reads one file as a preset named `name`.
    static UserPreset read (const juce::File& file, const juce::String& name);

    static inline const juce::String extension = ".preset";

    // Everything in `folder` (files, and pipes, folders, links named like
    // them, which a preset's name takes as well) as the system lists it, but
    // a name that is not UTF-8 text: no preset has such a name, and the
    // framework's strings run past their end on some of them, so these are
    // listed with the system's own calls and checked first.
    static std::vector<juce::File> entriesIn (const juce::File& folder);

private:
    // The name before ".preset" of every file that ends so, refused names too.
    juce::StringArray fileNames() const;

    juce::File where;
};

} // namespace presets
