#include "FileClashes.h"

#include "FileRenderer.h"
#include "UserPresets.h"

#include <filesystem>
#include <vector>

namespace
{
struct Named
{
    juce::File file;
    juce::String role; // "the state file", "the output of 'a.wav'", ...
    juce::String remedy = {}; // what to do instead, when it is not "give a file name"
};

juce::String quoted (const juce::File& f)
{
    return "'" + f.getFullPathName() + "'";
}

// What a path that exists but is no regular file is (following links); empty
// for a regular file or a path that does not exist yet.
juce::String specialKind (const juce::File& f)
{
    std::error_code ec;
    const auto status = std::filesystem::status (f.getFullPathName().toStdString(), ec);
    if (ec || ! std::filesystem::exists (status) || std::filesystem::is_regular_file (status))
        return {};
    if (std::filesystem::is_directory (status))
        return "a folder";
    if (std::filesystem::is_fifo (status))
        return "a pipe (FIFO)";
    if (std::filesystem::is_character_file (status) || std::filesystem::is_block_file (status))
        return "a device";
    if (std::filesystem::is_socket (status))
        return "a socket";
    return "no regular file";
}
} // namespace

juce::String fileClash (const RenderOptions& options)
{
    std::vector<Named> inputs, outputs;
    for (const auto& input : options.inputs)
        inputs.push_back ({ input, "an input" });
    if (options.stateIn != juce::File())
        inputs.push_back ({ options.stateIn, "the state read by --state" });
    if (options.key != juce::File())
        inputs.push_back ({ options.key, "the key read by --key" });

    if (options.renders())
        for (const auto& input : options.inputs)
            outputs.push_back ({ outputFor (options, input), "the output of " + quoted (input) });
    if (options.stateOut != juce::File())
        outputs.push_back ({ options.stateOut, "the state written by --save-state" });
    if (options.plot != juce::File())
        outputs.push_back ({ options.plot, "the plot written by --plot" });
    if (options.snapshot != juce::File())
        outputs.push_back ({ options.snapshot, "the snapshot written by --snapshot" });
    if (options.presetOut.isNotEmpty())
    {
        const auto option = options.replacesPreset ? "--replace-preset" : "--save-preset";
        outputs.push_back ({ presets::UserPresets().fileFor (options.presetOut), juce::String ("the preset written by ") + option,
                             "move it away or give the preset another name" });
    }

    // Only regular files are read or written: a pipe would block the read, and
    // renaming a finished file over a device or a folder would replace it.
    for (const auto& in : inputs)
        if (const auto kind = specialKind (in.file); kind.isNotEmpty() && kind != "a folder")
            return quoted (in.file) + " is " + kind + ", not a file that can be read";
    for (const auto& out : outputs)
        if (const auto kind = specialKind (out.file); kind.isNotEmpty())
        {
            auto remedy = out.remedy;
            if (remedy.isEmpty())
                remedy = kind == "a folder" ? "give a file name (--out-dir DIR names outputs after their inputs)"
                                            : "give a file name";
            return quoted (out.file) + " is " + kind + ", not a file " + out.role + " can replace; " + remedy;
        }

    for (size_t o = 0; o < outputs.size(); ++o)
    {
        for (const auto& in : inputs)
            if (isSameFile (outputs[o].file, in.file))
                return quoted (outputs[o].file) + " is " + in.role + " and would be overwritten by " + outputs[o].role
                       + "; choose another name";
        for (size_t other = o + 1; other < outputs.size(); ++other)
            if (isSameFile (outputs[o].file, outputs[other].file))
                return quoted (outputs[o].file) + " would be written twice, as " + outputs[o].role + " and as "
                       + outputs[other].role + "; give each its own name";
    }
    if (options.keepsExistingOutput && options.output.existsAsFile())
        return quoted (options.output) + " exists, and INPUT OUTPUT never replaces a file: give -o to replace it on"
                                         " purpose, or --out-dir DIR for several inputs";
    return {};
}
